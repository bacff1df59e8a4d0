/*
 * Follows a resource value from the store to view-side callbacks: a set marks the key as waiting,
 * and the callback runs later on the message thread, either when the pumped message loop reaches a
 * delivery or when a test calls deliverWaitingMessages itself. The fixture joins one listener to a
 * real MemoryResources and collects the delivered means in one vector, which tests clear after the
 * registration's own delivery. CountingResources replaces the store where the number of
 * registrations passed on matters.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <movra_processor_link/movra_processor_link.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace movra;
using Resources::MemoryMessageThreadResourceListener;

namespace
{
class ResourceListenerTest : public ::testing::Test
{
protected:
    MemoryResources resources;
    // Declared after resources so that it is destroyed first: its destructor still unregisters
    // leftovers from them.
    MemoryMessageThreadResourceListener listener { resources };
    std::vector<float> received;

    void listen (const std::string& owner)
    {
        listener.registerListener (ResourceSpecs::hoseTargetMean, owner, [this] (float mean) { received.push_back (mean); });
    }

    void set (float mean) { resources.setResource (ResourceSpecs::hoseTargetMean, mean); }
};

/** Counts what reaches the processor side. */
class CountingResources : public Resources::Listener
{
public:
    Value getResource (std::string_view) override { return makeValue (1.0f); }
    void registerListener (std::string_view, const std::string&, Callback callback) override
    {
        ++registered;
        // Reports a value from inside the registration, so callbacks have something to deliver
        // although no test sets a value here.
        callback (Value());
    }
    void unregisterListener (std::string_view, const std::string&) override { ++unregistered; }

    int registered = 0, unregistered = 0;
};
} // namespace

TEST (ResourceListenerKeys, AreJuceStringHashes)
{
    // The hash is h * 31 + character: 97 * 961 + 98 * 31 + 99 = 96354.
    EXPECT_EQ (MemoryMessageThreadResourceListener::keyOfText ("abc"), 96354);
    EXPECT_EQ (MemoryMessageThreadResourceListener::keyOfText ("hose_target_mean"), juce::String ("hose_target_mean").hashCode());
}

TEST_F (ResourceListenerTest, RegisteringDeliversTheCurrentValueOnceLaterOnTheMessageThread)
{
    listen ("UniqueTrackedAttachment1");
    EXPECT_TRUE (received.empty()); // not inside the registration

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! received.empty(); }));
    // Pumping on for three more intervals would bring a second delivery to light.
    arvo::test::pumpMessages (3 * MemoryMessageThreadResourceListener::deliveryIntervalMs);
    EXPECT_EQ (received, std::vector<float> { -48.0f });
    EXPECT_EQ (listener.getResource (ResourceSpecs::hoseTargetMean), -48.0f);
}

TEST_F (ResourceListenerTest, SetsBeforeOneDeliveryArriveOnceWithTheLatestValue)
{
    listen ("UniqueTrackedAttachment1");
    listener.deliverWaitingMessages();
    received.clear();

    set (-30.0f);
    set (-20.0f);
    // Both sets share one waiting message, and the value is the one current at delivery, so -30 is
    // never seen.
    listener.deliverWaitingMessages();
    EXPECT_EQ (received, std::vector<float> { -20.0f });

    set (-10.0f); // pushed again once the first delivery took the mark
    listener.deliverWaitingMessages();
    EXPECT_EQ (received, (std::vector<float> { -20.0f, -10.0f }));
}

TEST_F (ResourceListenerTest, UnregisteringDropsWhatIsStillWaitingAndLeavesOtherOwners)
{
    listen ("UniqueTrackedAttachment1");
    std::vector<float> other;
    listener.registerListener (ResourceSpecs::hoseTargetMean, "UniqueTrackedAttachment2", [&] (float mean) { other.push_back (mean); });
    listener.deliverWaitingMessages();
    received.clear();
    other.clear();

    set (-12.0f);
    // The -12 is already waiting for both owners at this point; removal goes by name and owner, so
    // just the first one loses it.
    listener.unregisterListener ("hose_target_mean", "UniqueTrackedAttachment1");
    listener.deliverWaitingMessages();
    EXPECT_TRUE (received.empty());
    EXPECT_EQ (other, std::vector<float> { -12.0f });

    set (-11.0f);
    listener.deliverWaitingMessages();
    EXPECT_TRUE (received.empty());
    EXPECT_EQ (other, (std::vector<float> { -12.0f, -11.0f }));
}

// The audio thread sets the corridor mean far more often than the message thread looks; it never
// waits, and the view ends with the last value.
TEST_F (ResourceListenerTest, ThousandsOfSetsFromAnotherThreadNeitherBlockNorLoseTheLastValue)
{
    listen ("UniqueTrackedAttachment1");
    std::thread audio ([this] { for (int i = 0; i < 5000; ++i) set (-96.0f + (float) (i % 960) * 0.1f); set (-1.5f); });
    audio.join(); // finishes although the message thread took nothing meanwhile
    // The 5001 sets concern one key, so they leave at most one message and cannot fill the queue.
    EXPECT_LE (listener.getNumWaitingMessages(), 1);

    // The loop ends at about -76.1 (4999 % 960 = 199), and delivery starts after the join, so -1.5
    // can only be the final set.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! received.empty() && received.back() == -1.5f; }));
}

TEST (ResourceListenerRegistrations, DuplicatesAreIgnoredAndLeftoversRemovedOnDestruction)
{
    CountingResources manager;
    int calls = 0;
    {
        MemoryMessageThreadResourceListener listener (manager);
        listener.registerListener ("hose_target_mean", "a", [&] (const Value&) { ++calls; });
        // Same name and owner as the line before: the first callback stays, and this one would
        // show up as 100 in the count.
        listener.registerListener ("hose_target_mean", "a", [&] (const Value&) { calls += 100; });
        listener.registerListener ("hose_target_mean", "b", [&] (const Value&) { ++calls; });
        EXPECT_EQ (manager.registered, 2);

        listener.deliverWaitingMessages();
        EXPECT_EQ (calls, 2);
    }
    // The test unregisters nothing itself, so both removals come from the listener's destructor.
    EXPECT_EQ (manager.unregistered, 2);
}

TEST_F (ResourceListenerTest, ACallbackThatRaisesDoesNotStopTheOthers)
{
    // The stored value is a float, so asking for a string throws inside the delivery; the second
    // owner must still get its value.
    listener.registerListener ("hose_target_mean", "UniqueTrackedAttachment1", [] (const Value& v) { (void) getValueAs<std::string> (v); });
    listen ("UniqueTrackedAttachment2");
    listener.deliverWaitingMessages();
    EXPECT_EQ (received, std::vector<float> { -48.0f });
}
