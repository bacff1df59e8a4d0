// The relay destinations against a relay of the test's own: settings, lines, batches, back-off,
// failing relays and consent.
#include "AnalyticsTestSupport.h"
#include "DecimalCommaLocale.h"

#include <cstdio>

namespace
{
using namespace arvo::test;

using Relayed = zuvo::RelayedGoogleAnalyticsDestination;

// Splits on every newline, so a trailing one would add an empty last entry, and an empty body
// gives no entries at all.
juce::StringArray linesOf (const LocalHttpServer::Request& post)
{
    return juce::StringArray::fromTokens (juce::String (post.body), "\n", {});
}

class Destinations : public AnalyticsTest
{
};
} // namespace

// Both events are logged before sending starts, so they wait in the queue and leave together in
// the first post. That lets one body show a startup line next to a plain slider line.
TEST_F (Destinations, StartupLineIsEscapedAndEndsWithTheCommonPairs)
{
    setConsent ("true");
    TestRelay relay;
    Relayed destination (analyticsTestApplicationId, "u&1", false, relay.address());

    juce::StringPairArray startup;
    // Mixes a space, the two characters that separate form pairs, a two-byte UTF-8 letter and
    // parentheses. The letter must come out as its two bytes, %C3%A4, while the parentheses stay
    // as they are.
    startup.set ("wrapperType", juce::String::fromUTF8 ("VST 3&=\xc3\xa4(x)"));
    destination.logEvent (makeEvent ("startup", 0, startup));
    juce::StringPairArray slider;
    slider.set ("SliderValue", "0.5");
    destination.logEvent (makeEvent ("gain slider", 23, slider));
    destination.startSending();

    ASSERT_TRUE (relay.waitForPosts (1));
    // The settings request comes before any post, which is why the GET is looked for at index 0.
    const auto requests = relay.server.getRequests();
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/ga/com.korvane.arvoquintel");

    const auto post = relay.posts()[0];
    EXPECT_EQ (post.target, "/ga/com.korvane.arvoquintel");
    EXPECT_EQ (post.headers.at ("content-type"), "application/x-www-form-urlencoded");
    // Newlines stand between lines, not after them. A closing one would make the count of two
    // below come out as three.
    EXPECT_NE (post.body.back(), '\n');

    const auto lines = linesOf (post);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].startsWith ("ec=info&ea=processorStarted&el=processorStarted&cd1=JUCE%20v")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("&cd5=Plugin&cd6=arvoQuintel&cd7=1.0.3&cd8=korvane&cd9=")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("&cd11=VST%203%26%3D%C3%A4(x)&cd12=")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("&an=arvoQuintel&av=1.0.3&ul=")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("&cid=u%261&v=1&aip=1&t=event")) << lines[0];
    // No OpenGL version was given with this event, so the pair is left out rather than sent empty.
    EXPECT_FALSE (lines[0].contains ("cd10=")) << lines[0];
    // Compared as a whole: the cd pairs and an, av and ul belong to the startup line, and any
    // other event carries just its own values and the common ending.
    EXPECT_EQ (lines[1], "ec=slider_drag&ea=gain%20slider&el=0.5&cid=u%261&v=1&aip=1&t=event");
    EXPECT_TRUE (destination.isEnabledByServer());
}

// A host may run in a locale that groups digits (de_DE writes 1.000): the device hash is still
// the plain lower-case hexadecimal of the unsigned 64-bit hash.
TEST_F (Destinations, TheDeviceHashIsPlainHexadecimalWhateverTheLocale)
{
    // Before the relay's thread starts, and given back after it ended.
    const DecimalCommaLocale comma;
    // Without a locale that really groups digits the test would pass without proving anything, so
    // a failed switch ends it here.
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;
    setConsent ("true");
    TestRelay relay;
    Relayed destination (analyticsTestApplicationId, "u", false, relay.address());
    destination.logEvent (makeEvent ("startup", 0));
    destination.startSending();
    ASSERT_TRUE (relay.waitForPosts (1));

    // The expected value is computed from the same identifiers, joined with colons, because it
    // differs from one machine to the next.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const auto identifiers = juce::SystemStats::getDeviceIdentifiers();
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    char hash[24];
    // The hash is signed in JUCE, and the cast makes a negative one print as its 64-bit pattern.
    // That is at most 16 digits plus the terminator, within the 24 bytes.
    std::snprintf (hash, sizeof (hash), "%llx", (unsigned long long) identifiers.joinIntoString (":").hashCode64());
    const auto lines = linesOf (relay.posts()[0]);
    ASSERT_FALSE (lines.isEmpty());
    // Including the start of the next pair pins the whole field, so extra digits or a separator
    // after the hash would not match.
    const auto field = "&cd4=" + juce::String (hash) + "&cd5=";
    EXPECT_TRUE (lines[0].contains (field)) << field << " in " << lines[0];
}

// Six events are offered and three become lines: type 0 is switched off, 41 is allowed but has no
// line format, and 300 lies outside the types that are read.
TEST_F (Destinations, SettingsDecideWhichEventsBecomeLines)
{
    setConsent ("true");
    TestRelay relay (R"({"eventTypes":{"0":false,"2":true,"3":true,"23":true,"41":true,"300":true}})");
    Relayed destination (analyticsTestApplicationId, "", false, relay.address());

    juce::StringPairArray gl;
    gl.set ("OpenGlVersion", "4.6 Mesa 22");
    juce::StringPairArray error;
    error.set ("ErrorMessage", "bad & worse");

    destination.logEvent (makeEvent ("startup", 0));     // blocked by the settings
    destination.logEvent (makeEvent ("a", 41));          // allowed, but no line format for it
    destination.logEvent (makeEvent ("b", 300));         // only types 0 to 255 are read
    destination.logEvent (makeEvent ("gl", 2, gl));
    destination.logEvent (makeEvent ("bad & worse", 3, error));
    destination.logEvent (makeEvent ({}, 23));            // unnamed slider: empty action
    destination.startSending();

    ASSERT_TRUE (relay.waitForPosts (1));
    const auto lines = linesOf (relay.posts()[0]);
    ASSERT_EQ (lines.size(), 3);
    // "4.6 Mesa 22" is cut to its leading version number, which fills both ea and cd10. The empty
    // user id still leaves its cid pair in place.
    EXPECT_EQ (lines[0], "ec=openGlContext_created&ea=4.6&cd10=4.6&cid=&v=1&aip=1&t=event");
    EXPECT_EQ (lines[1], "ec=exception&ea=bad%20%26%20worse&cid=&v=1&aip=1&t=event");
    EXPECT_EQ (lines[2], "ec=slider_drag&ea=&el=&cid=&v=1&aip=1&t=event");
}

TEST_F (Destinations, NothingIsSentWhenTheSettingsOrConsentForbidIt)
{
    // The two expectations are separate because a relay that answers badly leaves sending enabled
    // while no event type is allowed; only an explicit "enabled":false, or missing consent, leaves
    // the flag false.
    struct Case
    {
        const char* what;
        const char* consent;
        std::string settings;
        int settingsStatus;
        bool expectSettingsRequest;
        bool expectEnabledByServer;
    };

    const Case cases[] = {
        { "relay switched off", "true", R"({"enabled":false,"eventTypes":{"0":true}})", 200, true, false },
        { "no eventTypes", "true", R"({"enabled":true})", 200, true, true },
        { "error page", "true", "<html>Internal error</html>", 500, true, true },
        { "garbage settings", "true", "\x01\x02{{{", 200, true, true },
        { "consent false", "false", R"({"eventTypes":{"0":true}})", 200, false, false },
        { "consent never given", "", R"({"eventTypes":{"0":true}})", 200, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setConsent (c.consent);
        TestRelay relay (c.settings);
        // Set before the destination exists, so its first and only settings request already gets
        // this status.
        relay.settingsStatus = c.settingsStatus;

        {
            // The inner scope destroys the destination before the final counts are taken, so
            // nothing can still be on its way when they are read.
            Relayed destination (analyticsTestApplicationId, "", false, relay.address());
            destination.logEvent (makeEvent ("startup", 0));
            destination.startSending();

            if (c.expectSettingsRequest)
            {
                EXPECT_TRUE (relay.server.waitForRequests (1, 5000));
            }

            // A batch follows the settings at once, and a second one a period later.
            juce::Thread::sleep (1300);
            // Read after the wait, when the settings reply has been handled. Without consent no
            // request is made and the flag stays false.
            EXPECT_EQ (destination.isEnabledByServer(), c.expectEnabledByServer);
        }

        EXPECT_TRUE (relay.posts().empty());
        // An exact count also proves that a bad reply does not lead to a second settings request
        // within the wait.
        EXPECT_EQ (relay.server.getRequests().size(), c.expectSettingsRequest ? 1u : 0u);
    }
}

TEST_F (Destinations, BatchesHoldAtMostTwentyLines)
{
    setConsent ("true");
    TestRelay relay;
    Relayed destination (analyticsTestApplicationId, "id", false, relay.address());

    for (int i = 0; i < 25; ++i)
    {
        juce::StringPairArray value;
        // Each event carries its own index, so the lines show their order as well as their number.
        value.set ("SliderValue", juce::String (i));
        destination.logEvent (makeEvent ("s", 23, value));
    }

    destination.startSending();
    ASSERT_TRUE (relay.waitForPosts (2));

    const auto posts = relay.posts();
    EXPECT_EQ (linesOf (posts[0]).size(), 20);
    // Values 0 to 19 fill the first batch and 20 to 24 the second, so nothing is lost, repeated or
    // reordered at the boundary.
    EXPECT_TRUE (linesOf (posts[0])[19].startsWith ("ec=slider_drag&ea=s&el=19&"));
    EXPECT_EQ (linesOf (posts[1]).size(), 5);
    EXPECT_TRUE (linesOf (posts[1])[4].startsWith ("ec=slider_drag&ea=s&el=24&"));
    // One settings request plus two posts makes three.
    EXPECT_EQ (relay.server.getRequests().size(), 3u) << "settings are fetched once";
}

TEST_F (Destinations, FailedPostsBackOffAndASuccessResetsThePeriod)
{
    setConsent ("true");
    TestRelay relay;
    relay.hangUpOnPost = true;
    Relayed destination (analyticsTestApplicationId, "id", false, relay.address());
    destination.logEvent (makeEvent ("s", 23));
    destination.startSending();

    ASSERT_TRUE (relay.waitForPosts (1));
    // The first failure doubles the period from 1000 to 2000 ms. Waiting for that value makes sure
    // the failure was registered before the relay is told to behave again.
    ASSERT_TRUE (pumpUntil ([&] { return destination.getCurrentBatchPeriodMs() == 2000; }, 5000));
    relay.hangUpOnPost = false;

    // The same event is offered again after the longer period, and this time it is delivered.
    ASSERT_TRUE (relay.waitForPosts (2, 6000));
    // Equal bodies show that a failed batch is kept and sent again unchanged.
    EXPECT_EQ (relay.posts()[1].body, relay.posts()[0].body);
    // The relay records a post before the destination has handled the reply, so the reset has to
    // be waited for.
    EXPECT_TRUE (pumpUntil ([&] { return destination.getCurrentBatchPeriodMs() == 1000; }, 5000));
}

TEST (DestinationBackOff, DoublesUpToOneHourAndResetsOnSuccess)
{
    using Base = zuvo::BaseAnalyticsDestination;
    std::vector<int> periods;
    int period = Base::initialBatchPeriodMs;

    // Far more failures than the limit needs: doubling 1000 without a limit would pass the range
    // of a 32-bit int at the 22nd failure, and the order check below would catch a wrapped value.
    for (int failures = 0; failures < 40; ++failures)
        periods.push_back (period = Base::nextBatchPeriod (period, false));

    EXPECT_EQ (periods[0], 2000);
    EXPECT_EQ (periods[1], 4000);
    // Index 11 is the twelfth failure: 1000 * 2^12 is 4096000, the first value above one hour, so
    // it is held at 3600000. The one before it is still 2048000.
    EXPECT_EQ (periods[11], 3600000);
    EXPECT_EQ (periods.back(), 3600000);
    EXPECT_TRUE (std::is_sorted (periods.begin(), periods.end()));
    EXPECT_EQ (Base::nextBatchPeriod (period, true), 1000);
}

// Two ways of getting no settings are tried in turn: an address where nothing listens, and a relay
// that holds its reply for four seconds. The relay is declared outside the loop so that it
// outlives the destination using it.
TEST_F (Destinations, UnreachableOrSlowRelayDropsEventsAndStopsPromptly)
{
    setConsent ("true");

    TestRelay slow;
    slow.settingsDelayMs = 4000;

    for (const auto& address : { juce::String (LocalHttpServer::unusedUrl()), slow.address() })
    {
        SCOPED_TRACE (address);
        Relayed destination (analyticsTestApplicationId, "id", false, address);
        destination.logEvent (makeEvent ("startup", 0));
        destination.startSending();

        // No reply: sending stays allowed, but no event type is, so the events go nowhere.
        EXPECT_TRUE (pumpUntil ([&] { return destination.isEnabledByServer(); }, 6000));
    }

    EXPECT_TRUE (slow.posts().empty());
}

TEST_F (Destinations, DestroyingWhileAPostHangsDoesNotWaitForTheRelay)
{
    setConsent ("true");
    TestRelay relay;
    relay.holdPosts = true;

    // Held by pointer so that the test chooses the moment of destruction, while the post is still
    // unanswered.
    auto destination = std::make_unique<Relayed> (analyticsTestApplicationId, "id", false, relay.address());
    destination->logEvent (makeEvent ("s", 23));
    destination->startSending();
    // Destroying earlier could hit the destination before it had a request open, and the test
    // would prove nothing about a hanging one.
    ASSERT_TRUE (pumpUntil ([&] { return relay.postsHeld.load() == 1; }, 30000));

    // The relay answers only when the test lets it: a destination that waited for the answer
    // would return when the hold gave up.
    destination.reset();
    EXPECT_FALSE (relay.postHoldGaveUp.load()) << "the destination waited for the relay";

    // Letting go only now allows the held post to be recorded, and the pause after it gives a
    // stray second post time to show up.
    relay.holdPosts = false;
    ASSERT_TRUE (relay.waitForPosts (1, 30000));
    pumpMessages (50);
    EXPECT_EQ (relay.postsHeld.load(), 1) << "nothing is sent once the destination is gone";
}

// Unlike the relay lines, this destination needs no startSending call: logging is enough for the
// post to arrive.
TEST_F (Destinations, CollectorForwardsOnlyItsOwnTypeAndReplacesCommonKeysInPlace)
{
    setConsent ("true");
    TestRelay relay;

    juce::StringPairArray own;
    own.set ("tracking_id", "from the event");
    own.set ("screen", "main view");

    {
        zuvo::KorvaneAnalyticsDestination destination (analyticsTestApplicationId, "T-1", relay.address());
        // Type 0 is not forwarded, so the single post below comes from the type 41 event alone.
        destination.logEvent (makeEvent ("startup", 0));
        destination.logEvent (makeEvent ("x", 41, own));
        // Waited for inside the scope, since leaving it destroys the destination.
        ASSERT_TRUE (relay.waitForPosts (1));
    }

    const auto post = relay.posts()[0];
    EXPECT_EQ (post.target, "/collect/com.korvane.arvoquintel");
    // The event's own tracking_id is overwritten by T-1 but keeps its first place, the event's
    // other pair follows, and a common key the event lacks is appended at the end.
    EXPECT_EQ (post.body, "tracking_id=T-1&screen=main%20view&product_version=1.0.3");
}
