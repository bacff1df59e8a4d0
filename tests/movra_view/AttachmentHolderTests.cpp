#include "ViewTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace viewtest;

namespace
{
constexpr movra::RequestSpecConstants<void> targetUpdated { "post_current_reference_target_updated" };

/** A view that listens to a stream, a request notification and the corridor mean. */
class ListeningView : public movra::ViewComponentOfType<juce::Component>
{
public:
    ListeningView (movra::ViewLinkBase& parent, const juce::String& name)
        : ViewComponentOfType (parent, name)
    {
        registerTrackedStreamSubscription ("meter_levels", [this] (const movra::ReadChannels&) { ++packets; }, 60.0f);
        registerTrackedRequestHandler (targetUpdated, [this] { ++notifications; });
        registerTrackedResourceListener (movra::ResourceSpecs::hoseTargetMean, [this] (float mean) { means.push_back (mean); });
    }

    std::atomic<int> packets { 0 };
    int notifications = 0;
    std::vector<float> means;
};

class Editor : public movra::TopLevelViewComponent
{
public:
    explicit Editor (movra::Endpoint& endpoint) : movra::TopLevelViewComponent (endpoint) {}

    std::unique_ptr<ListeningView> first = std::make_unique<ListeningView> (*this, "First");
    std::unique_ptr<ListeningView> second = std::make_unique<ListeningView> (*this, "Second");
};

class AttachmentHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& stream = processor.memory.memoryStream;
        stream.setRateNegotiator ("meter_levels", [] (float requested, std::string_view) { return requested; });
        stream.setFormat ("meter_levels", 2, 2);
        ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    }

    bool writePacket()
    {
        auto* channels = processor.memory.stream.beginWrite ("meter_levels");
        if (channels == nullptr)
            return false;
        for (auto& channel : *channels)
            for (auto& sample : channel)
                sample = -6.0f;
        processor.memory.stream.finishWrite ("meter_levels");
        return true;
    }

    TestProcessorEndpoint processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    Editor editor { viewEndpoint };
};
} // namespace

TEST_F (AttachmentHolderTest, ConnectedViewsReceiveStreamsNotificationsAndResourcesWhereTheyBelong)
{
    // Stream data arrives on the delivery thread.
    ASSERT_TRUE (processor.memory.stream.hasSubscribers ("meter_levels"));
    ASSERT_TRUE (writePacket());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.first->packets > 0 && editor.second->packets > 0; }));

    // Notifications on the notifying thread, at once.
    processor.memory.requests.notify (targetUpdated);
    EXPECT_EQ (editor.first->notifications, 1);
    EXPECT_EQ (editor.second->notifications, 1);

    // The corridor mean: its current value once, then changes, on the message thread.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! editor.first->means.empty() && ! editor.second->means.empty(); }));
    processor.memory.resources.setResource (movra::ResourceSpecs::hoseTargetMean, -30.0f);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.first->means.back() == -30.0f && editor.second->means.back() == -30.0f; }));
    EXPECT_EQ (editor.first->means.front(), -48.0f);
}

TEST_F (AttachmentHolderTest, ADestroyedViewUnregistersEverythingOnceAndLeavesItsNeighbourListening)
{
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! editor.second->means.empty(); }));
    editor.first.reset();

    processor.memory.requests.notify (targetUpdated);
    EXPECT_EQ (editor.second->notifications, 1);

    processor.memory.resources.setResource (movra::ResourceSpecs::hoseTargetMean, -20.0f);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.second->means.back() == -20.0f; }));

    // A stream is unsubscribed by name for the whole link, so the neighbour's subscription to the
    // same stream ended too (the product has one subscriber per stream).
    EXPECT_FALSE (processor.memory.stream.hasSubscribers ("meter_levels"));
    editor.second.reset();
    processor.memory.requests.notify (targetUpdated); // nobody left; must not reach a destroyed view
}

TEST_F (AttachmentHolderTest, AViewBuiltAfterTheConnectionGetsNothingUntilTheNextOne)
{
    ListeningView late (editor, "Late");
    processor.memory.requests.notify (targetUpdated);
    EXPECT_EQ (late.notifications, 0);
    arvo::test::pumpMessages (50);
    EXPECT_TRUE (late.means.empty());

    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    processor.memory.requests.notify (targetUpdated);
    EXPECT_EQ (late.notifications, 1);
    EXPECT_EQ (editor.first->notifications, 2); // once per connection, never twice

    // Streams keep flowing over the new link (the old link released only its own consumer).
    ASSERT_TRUE (writePacket());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return late.packets > 0; }));
}
