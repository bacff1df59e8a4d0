/*
 * Checks the table through which parts of the program call each other by name: request asks the
 * one handler of a name for an answer, notify passes a value to its listeners in turn. Arguments
 * and results travel as a Value, and the typed specs convert to and from it, raising
 * bad_variant_access when the alternative does not match. The first assertions pin the layout of
 * Value at compile time. The fixture tests run on one thread; the last test calls the table from a
 * second thread while its entries change.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

using namespace movra;
using ::testing::ElementsAre;

namespace
{
template <std::size_t Index, typename T>
constexpr bool alternativeIs = std::is_same_v<std::variant_alternative_t<Index, Value>, T>;

// The order matters as well as the count: Value::index() depends on it, so an alternative inserted
// in the middle would shift the numbers of those after it.
static_assert (std::variant_size_v<Value> == 11);
static_assert (alternativeIs<0, std::monostate> && alternativeIs<1, float> && alternativeIs<2, std::int32_t>
               && alternativeIs<3, bool> && alternativeIs<4, std::string>
               && alternativeIs<5, std::vector<std::uint8_t>> && alternativeIs<6, std::vector<float>>
               && alternativeIs<7, std::vector<std::int32_t>> && alternativeIs<8, std::vector<std::string>>
               && alternativeIs<9, std::map<std::int32_t, std::string>>
               && alternativeIs<10, std::map<std::string, std::int32_t>>);

// The first type is the result, the second the argument. A void result marks a name that is
// notified rather than asked, and NoValue one whose callback takes no argument.
constexpr RequestSpecConstants<bool, std::string> savePreset { "save_preset" };
constexpr RequestSpecConstants<std::vector<float>, std::int32_t> getLtas { "get_reference_target_ltas" };
constexpr RequestSpecConstants<void, NoValue> updatePresetList { "update_preset_list" };
constexpr RequestSpecConstants<void, std::string> showPresetError { "show_preset_error" };

/** Runs the call and returns the text of the error it raised, or "" for none. */
template <typename Error>
std::string errorText (const std::function<void()>& call)
{
    // Only the given Error type is caught. Any other exception passes through and fails the test,
    // so it cannot be mistaken for the expected one.
    try
    {
        call();
    }
    catch (const Error& e)
    {
        return e.what();
    }
    return {};
}

class RequestsTest : public ::testing::Test
{
protected:
    MemoryRequests table;
    // The tests call through the Requests interface, so they hold to what it offers rather than to
    // the table behind it.
    Requests& requests = table;
    std::vector<std::string> calls;

    Requests::Listener recorder (std::string tag)
    {
        return [this, tag] (const Value& v)
        {
            // A value that is not a string is noted as "?" and does not throw, so this listener
            // never stops a notification itself.
            calls.push_back (tag + ":" + (std::holds_alternative<std::string> (v) ? std::get<std::string> (v) : "?"));
        };
    }
};
} // namespace

TEST_F (RequestsTest, HandlersAnswerAndMissingOnesRaiseBadFunctionCall)
{
    EXPECT_EQ (errorText<std::bad_function_call> ([&] { requests.request ("get_preset_list", {}); }),
               "bad function call");

    requests.registerHandler ("get_preset_list", [] (const Value&) { return makeValue (std::string ("first")); });
    // A name has a single handler: the later registration replaces the earlier one.
    requests.registerHandler ("get_preset_list", [] (const Value&) { return makeValue (std::string ("second")); });
    EXPECT_EQ (std::get<std::string> (requests.request ("get_preset_list", {})), "second");

    requests.unregisterHandler ("get_preset_list");
    // Removing a handler that is already gone does nothing.
    requests.unregisterHandler ("get_preset_list");
    EXPECT_EQ (errorText<std::bad_function_call> ([&] { requests.request ("get_preset_list", {}); }),
               "bad function call");
}

TEST_F (RequestsTest, ListenersRunInRegistrationOrderAndLeaveOnlyByAUniqueOwner)
{
    requests.notify ("update_preset_list", makeValue (std::string ("x"))); // nobody listens: nothing

    requests.registerListener ("update_preset_list", "PresetController", recorder ("a"));
    requests.registerListener ("update_preset_list", "UniqueTrackedAttachment1", recorder ("b"));
    // Same owner under another name. Entries belong to a name and an owner together, so this one
    // stays silent when "update_preset_list" is notified.
    requests.registerListener ("select_preset", "PresetController", recorder ("other"));
    requests.notify ("update_preset_list", makeValue (std::string ("x")));
    EXPECT_THAT (calls, ElementsAre ("a:x", "b:x"));

    calls.clear();
    requests.unregisterListener ("update_preset_list", "PresetController");
    requests.unregisterListener ("update_preset_list", "nobody");
    requests.notify ("update_preset_list", makeValue (std::string ("y")));
    EXPECT_THAT (calls, ElementsAre ("b:y"));

    // An owner registered twice under one name cannot be told apart: neither entry goes.
    calls.clear();
    requests.registerListener ("update_preset_list", "UniqueTrackedAttachment1", recorder ("c"));
    // Two entries now match this owner, so the call removes neither and both still hear "z".
    requests.unregisterListener ("update_preset_list", "UniqueTrackedAttachment1");
    requests.notify ("update_preset_list", makeValue (std::string ("z")));
    EXPECT_THAT (calls, ElementsAre ("b:z", "c:z"));
}

TEST_F (RequestsTest, TypedHandlersConvertArgumentsAndResults)
{
    std::string saved;
    requests.registerHandler (savePreset, "PresetController", [&] (const std::string& name)
                              {
                                  saved = name;
                                  return true;
                              });
    // The track number becomes the content of the answer: 2 in gives { 2, 2, 2 } out, which shows
    // that the argument arrived and the vector came back.
    requests.registerHandler (getLtas, "SpectralAnalysisController", [] (std::int32_t track)
                              { return std::vector<float> (3, (float) track); });

    EXPECT_TRUE (requests.request (savePreset, "Mix A"));
    EXPECT_EQ (saved, "Mix A");
    // An untyped call reaches the same typed handler, and its bool comes back as alternative 3 of
    // Value.
    EXPECT_EQ (requests.request ("save_preset", makeValue (std::string ("B"))).index(), 3u);
    EXPECT_EQ (requests.request (getLtas, 2), std::vector<float> ({ 2, 2, 2 }));

    // 7 is stored as an int32 and Value() as a monostate; neither is converted to the string the
    // handler takes.
    EXPECT_EQ (errorText<std::bad_variant_access> ([&] { requests.request ("save_preset", makeValue (7)); }),
               "bad variant access");
    EXPECT_EQ (errorText<std::bad_variant_access> ([&] { requests.request ("save_preset", Value()); }),
               "bad variant access");

    // A caller expecting another result alternative than the handler gives.
    constexpr RequestSpecConstants<std::string, std::string> wronglyTyped { "save_preset" };
    // The argument is a string as the handler wants, so it runs and answers with a bool. Reading
    // that bool as a string is what throws.
    EXPECT_EQ (errorText<std::bad_variant_access> ([&] { requests.request (wronglyTyped, "C"); }),
               "bad variant access");
}

TEST_F (RequestsTest, TypedListenersRejectOtherAlternativesAndStopTheNotification)
{
    int updates = 0;
    std::vector<std::string> errors;
    // With a void result, registerHandler adds a listener under the owner "view1", and notify
    // reaches it.
    requests.registerHandler (updatePresetList, "view1", [&] { ++updates; });
    requests.registerHandler (showPresetError, "view1", [&] (const std::string& text) { errors.push_back (text); });
    // Registered after the typed listener, so it is called second and shows whether a notification
    // got past the first one.
    requests.registerListener ("show_preset_error", "view2", recorder ("after"));

    requests.notify (updatePresetList);
    requests.notify ("update_preset_list", makeValue (5)); // no argument expected: any value is ignored
    EXPECT_EQ (updates, 2);

    requests.sendString (showPresetError, "Preset not found");
    EXPECT_THAT (errors, ElementsAre ("Preset not found"));
    EXPECT_THAT (calls, ElementsAre ("after:Preset not found"));

    calls.clear();
    // The error from the typed listener reaches the caller of notify.
    EXPECT_EQ (errorText<std::bad_variant_access> ([&] { requests.notify ("show_preset_error", makeValue (3)); }),
               "bad variant access");
    EXPECT_TRUE (calls.empty()); // listeners after the failing one are not called
}

TEST (Requests, NotifyAndRequestFromAnotherThreadWhileTheMessageThreadChangesEntries)
{
    // A host thread reaching the table (a state restore) while views connect and disconnect.
    MemoryRequests table;
    std::atomic<bool> running { true };
    std::atomic<int> calls { 0 };
    // Must be in place before the host thread starts: a request without a handler throws, and an
    // exception leaving a thread function ends the program.
    table.registerHandler ("get_value", [&] (const Value&) { return Value (1.0f); });

    std::thread host ([&] {
        while (running)
        {
            table.notify ("restored", Value());
            calls += (int) std::get<float> (table.request ("get_value", Value()));
        }
    });

    // The host thread is under way before the views change the table (on a fast machine the
    // rounds below could otherwise all finish before it made a single call).
    while (calls.load() == 0)
        std::this_thread::yield();

    for (int round = 0; round < 20000; ++round)
    {
        // Seven owner names take turns. Each round removes its own entries before the name
        // returns, since an owner entered twice under one name could not be removed.
        const auto owner = "view" + std::to_string (round % 7);
        // The captured text has 64 characters, too long for the usual in-place string buffer, so
        // the listener owns heap memory that must stay valid while the host thread is calling it.
        // Each call adds 64.
        table.registerListener ("restored", owner, [&, text = std::string (64, 'x')] (const Value&) { calls += (int) text.size(); });
        table.registerListener ("other", owner, [] (const Value&) {});
        // Replaces the handler without unregistering it, so the host thread finds one at every
        // request.
        table.registerHandler ("get_value", [&] (const Value&) { return Value (1.0f); });
        table.unregisterListener ("restored", owner);
        table.unregisterListener ("other", owner);
    }
    running = false;
    // After the join no other thread touches the counter, so the comparison with before below is
    // exact.
    host.join();

    EXPECT_GT (calls.load(), 0);
    const auto before = calls.load();
    table.notify ("restored", Value());
    EXPECT_EQ (calls.load(), before) << "every view listener was removed";
    int heard = 0;
    // heard can be a plain int because this thread is the only one left. Registering does not call
    // the listener, so the single notification gives 1.
    table.registerListener ("restored", "last", [&] (const Value&) { ++heard; });
    table.notify ("restored", Value());
    EXPECT_EQ (heard, 1) << "the table is intact";
}
