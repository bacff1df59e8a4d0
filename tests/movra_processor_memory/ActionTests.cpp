/*
 * Issues named actions and checks which handlers run, in what order and on which thread.
 * issueAction only queues a delivery; the handlers are called when the message loop is pumped, so
 * tests wait for an expected number of calls or for a marker posted behind the actions. Handlers
 * are looked up at delivery and not when the action is issued, which decides what happens to late
 * registrations and destroyed tables.
 */
#include "LogCapture.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace movra;
using ::testing::ElementsAre;

TEST (MemoryActions, HandlersRunLaterOnTheMessageThreadInRegistrationOrder)
{
    MemoryActions actions;
    std::vector<std::string> calls;
    const auto handler = [&] (std::string tag)
    {
        // The tag is copied because the handler runs long after this outer call has returned; the
        // list is shared by reference and outlives the pumping.
        return [&calls, tag] (const Actions::Arguments& args)
        {
            EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
            // One call becomes tag, float, string and vector size, for example "a:-24:drag:332".
            calls.push_back (tag + ":" + juce::String (getValueAs<float> (args.at (0))).toStdString()
                             + ":" + getValueAs<std::string> (args.at (1))
                             + ":" + std::to_string (getValueAs<std::vector<float>> (args.at (2)).size()));
        };
    };
    actions.registerActionHandler ("update_hose_target_mean", "TargetMeanController", handler ("a"));
    actions.registerActionHandler ("update_hose_target_mean", "other", handler ("b"));

    // The caller's list is moved away and may be reused at once.
    Actions::Arguments args { makeValue (-24.0f), makeValue (std::string ("drag")), makeValue (std::vector<float> (332)) };
    actions.issueAction ("update_hose_target_mean", std::move (args));
    // Overwritten before the delivery runs: handlers that saw the caller's list would report 0,
    // "reused" and size 0.
    args.assign ({ makeValue (0.0f), makeValue (std::string ("reused")), makeValue (std::vector<float>()) });
    EXPECT_TRUE (calls.empty()); // never inside issueAction

    std::thread other ([&] { actions.issueAction ("update_hose_target_mean", { makeValue (-12.0f), makeValue (std::string ("t")), makeValue (std::vector<float> (1)) }); });
    // Joining before pumping fixes the order: the -24 action is queued before the -12 one.
    other.join();

    // Two actions for two handlers each make four calls.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return calls.size() == 4; }));
    EXPECT_THAT (calls, ElementsAre ("a:-24:drag:332", "b:-24:drag:332", "a:-12:t:1", "b:-12:t:1"));
}

TEST (MemoryActions, DeliveriesForADestroyedTableAreDropped)
{
    auto called = std::make_shared<std::atomic<int>> (0);
    {
        ProcessorMemory memory;
        memory.actions.registerActionHandler ("update_hose_target_mean", "owner",
                                              [called] (const Actions::Arguments&) { ++*called; });
        // The test runs on the message thread and does not pump in this scope, so the delivery is
        // still queued when the memory is destroyed.
        memory.actions.issueAction ("update_hose_target_mean", { makeValue (-3.0f) });
    }

    // A marker posted after the action tells when the message loop has handled it.
    std::atomic<bool> drained { false };
    juce::MessageManager::callAsync ([&] { drained = true; });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return drained.load(); }));
    EXPECT_EQ (called->load(), 0);
}

TEST (MemoryActions, RemovalNeedsAUniqueOwnerAndHandlersMayRegisterWhileDelivered)
{
    MemoryActions actions;
    std::vector<std::string> calls;
    actions.registerActionHandler ("act", "a", [&] (const Actions::Arguments&) { calls.push_back ("a"); });
    actions.registerActionHandler ("act", "twice", [&] (const Actions::Arguments&) { calls.push_back ("t1"); });
    actions.registerActionHandler ("act", "twice", [&] (const Actions::Arguments&) { calls.push_back ("t2"); });
    actions.registerActionHandler ("act", "adder", [&] (const Actions::Arguments&)
                                   {
                                       calls.push_back ("adder");
                                       // Adds to the table while "act" is being delivered, so the
                                       // delivery must tolerate a table that changes under it.
                                       actions.registerActionHandler ("later", "adder", [&] (const Actions::Arguments&)
                                                                      { calls.push_back ("later"); });
                                   });
    actions.unregisterActionHandler ("act", "a");
    // Two handlers share this owner, so the name does not single one out and both stay. The next
    // call matches no owner and changes nothing.
    actions.unregisterActionHandler ("act", "twice");
    actions.unregisterActionHandler ("act", "missing");

    actions.issueAction ("act", {});
    // No handler for "later" exists yet; the "act" delivery ahead of it in the queue registers one
    // in time.
    actions.issueAction ("later", {});
    actions.issueAction ("nobody", {});
    std::atomic<bool> drained { false };
    juce::MessageManager::callAsync ([&] { drained = true; });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return drained.load(); }));
    EXPECT_THAT (calls, ElementsAre ("t1", "t2", "adder", "later"));
}

TEST (MemoryActions, AFailingHandlerStaysInsideTheDelivery)
{
    LogCapture log;
    MemoryActions actions;
    std::vector<float> received;
    // The argument is a string, so getValueAs throws before push_back and this handler leaves no
    // entry.
    actions.registerActionHandler ("update_hose_target_mean", "wants float", [&] (const Actions::Arguments& args)
                                   { received.push_back (getValueAs<float> (args.at (0))); });
    actions.registerActionHandler ("update_hose_target_mean", "next", [&] (const Actions::Arguments&)
                                   { received.push_back (1.0f); });

    actions.issueAction ("update_hose_target_mean", { makeValue (std::string ("not a float")) });
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! received.empty(); }));
    EXPECT_THAT (received, ElementsAre (1.0f));
    // The failure is logged once, with the action's name and the exception's text, and the next
    // handler still ran.
    EXPECT_THAT (log.getLines(), ElementsAre ("MOVRA - arvoQuintel: Action update_hose_target_mean failed: bad variant access"));
}
