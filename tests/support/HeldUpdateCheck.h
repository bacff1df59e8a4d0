#pragma once

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <editor/settings/UpdateNotifier.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace arvo::test
{
/** An update check that cannot end before the test lets it go: the update server holds its
    reply, and the check's thread, whatever became of its transfer, waits for the test when it
    lets go of its checker (the notifier drops the checker on that thread, before the check ends).
    Whether closing waited for the check is then a matter of counting, not of the clock: a close
    that returns while the check is still held did not wait for it. Held for a minute at most, so
    a close that does wait fails the test instead of hanging it. */
class HeldUpdateCheck
{
    struct State
    {
        void waitForRelease()
        {
            using namespace std::chrono;
            for (const auto until = steady_clock::now() + minutes (1); ! released.load();)
            {
                if (steady_clock::now() > until)
                {
                    gaveUp = true;
                    return;
                }
                std::this_thread::sleep_for (milliseconds (5));
            }
        }

        std::atomic<bool> held { false }, released { false }, checkerGone { false }, gaveUp { false };
    };

    /** Keeps the state alive for the check's thread, which may outlive the test's scope. */
    class Checker : public zuvo::UpdateChecker
    {
    public:
        Checker (const std::string& url, std::shared_ptr<State> s)
            : zuvo::UpdateChecker (url, "20", "1.0.3", "device"), state (std::move (s))
        {
        }

        ~Checker() override
        {
            state->waitForRelease();
            state->checkerGone = true;
        }

    private:
        std::shared_ptr<State> state;
    };

    // Before the server, whose thread reaches it.
    std::shared_ptr<State> state = std::make_shared<State>();

public:
    /** The server answers the version once it is let go. */
    explicit HeldUpdateCheck (std::string version)
        : server ([held = state, version] (const LocalHttpServer::Request&)
          {
              held->held = true;
              held->waitForRelease();
              LocalHttpServer::Reply reply;
              reply.body = version;
              return reply;
          })
    {
    }

    ~HeldUpdateCheck() { release(); }

    /** A checker asking the holding server, for UpdateNotifier::startCheck. */
    std::unique_ptr<zuvo::UpdateChecker> makeChecker() const { return std::make_unique<Checker> (server.url(), state); }

    void release() { state->released = true; }

    /** Waits until the server holds the check's request, then closes (the test's way of closing:
        the notifier or the editor that owns it) and checks that the check was still held when the
        close returned. Then lets the check go and waits until it has ended; whatever it found
        was dropped by then, so the caller checks that nothing reached its listeners. */
    void closeWhileHeld (const std::function<void()>& close)
    {
        ASSERT_TRUE (pumpUntil ([this] { return state->held.load(); }, 30000)) << "the server never got the request";
        close();
        EXPECT_FALSE (state->checkerGone.load()) << "the close waited for the check";
        EXPECT_FALSE (state->gaveUp.load()) << "the close waited for the check until the hold gave up";

        release();
        ASSERT_TRUE (pumpUntil ([] { return UpdateNotifier::getNumberOfRunningChecks() == 0; }, 30000));
        EXPECT_TRUE (state->checkerGone.load());
        // Anything the check posted to the message thread runs now.
        pumpMessages (50);
    }

    LocalHttpServer server;
};
} // namespace arvo::test
