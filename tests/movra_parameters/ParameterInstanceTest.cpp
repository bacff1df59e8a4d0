// Live values: clamping and quantising, who is told and in which order, gestures, failures, and
// removing listeners while a notification walks the list.
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace movra;
using movra::test::RecordingListener;
using movra::test::ValueOnlyListener;

namespace
{
// The id picks the parameter at run time, so one table can mix float and int rows.
struct SetCase
{
    const char* id;
    ParameterValue input;
    ParameterValue stored;
};

ParameterValue f (float v) { return ParameterValue (std::in_place_type<float>, v); }
ParameterValue i (int v) { return ParameterValue (std::in_place_type<int>, v); }

// Single precision throughout: (-0.05 + 96) / 0.1f comes out just below 959.5.
const float nearTopOfHoseRange = 959.0f * 0.1f + -96.0f;

// Values are clamped first, then moved to the nearest step counted from the minimum: floor ((v -
// min) / step + 0.5) * step + min. So -47.96 is 480.4 steps up, rounds to 480 and is stored as
// -48; 150.5 is 130.5 steps up, goes to 131 and is stored as 151. Without the clamp, infinity
// would stay infinite. For the int rows the clamp alone explains the result.
const SetCase setCases[] = {
    { "hose_target_mean", f (-100.0f), f (-96.0f) },
    { "hose_target_mean", f (5.0f), f (0.0f) },
    { "hose_target_mean", f (0.0f), f (0.0f) },
    { "hose_target_mean", f (-96.0f), f (-96.0f) },
    { "hose_target_mean", f (-47.96f), f (-48.0f) },
    { "hose_target_mean", f (-0.05f), f (nearTopOfHoseRange) },
    { "hose_target_mean", f (std::numeric_limits<float>::infinity()), f (0.0f) },
    { "hose_target_mean_internal", f (-12.34f), f (std::floor ((-12.34f + 96.0f) / 0.1f + 0.5f) * 0.1f - 96.0f) },
    { "view_axis_y_offset", f (1.0f), f (0.0f) },
    { "view_axis_y_offset", f (-40.0f), f (-36.0f) },
    { "general_spectral_lower_limit", f (150.4f), f (150.0f) },
    { "general_spectral_lower_limit", f (150.5f), f (151.0f) },
    { "general_spectral_lower_limit", f (19.0f), f (20.0f) },
    { "general_spectral_upper_limit", f (1e9f), f (20000.0f) },
    { "general_spectral_upper_limit", f (19999.6f), f (20000.0f) },
    { "general_analyzer_resolution", i (7), i (2) },
    { "general_analyzer_resolution", i (-1), i (0) },
    { "target_selected_factory_reference", i (64), i (63) },
    { "target_selected_references_tracks", i (std::numeric_limits<int>::max()), i (255) },
    { "target_num_available_reference_tracks", i (std::numeric_limits<int>::min()), i (0) },
};
} // namespace

TEST (ParameterInstance, SetterClampsAndQuantisesToTheSpec)
{
    for (const auto& c : setCases)
    {
        // A new set per row, so no row starts from a value the previous one left.
        ParameterInstanceSet set;
        auto* instance = set.instancesById.at (c.id);
        instance->setValue (c.input);
        EXPECT_EQ (instance->getValue(), c.stored) << c.id << " set to " << RecordingListener::toText (c.input);
    }
    // Guards the expectation in the table itself: -0.05 has to land one step below the top, near
    // -0.1, and not at 0.
    EXPECT_NE (nearTopOfHoseRange, 0.0f);
    EXPECT_NEAR (nearTopOfHoseRange, -0.1f, 1e-4f);
}

TEST (ParameterInstance, EveryStoredValueStaysInsideTheRangeAtBothEnds)
{
    ParameterInstanceSet set;
    movra::test::forEachIndexed (set.allParameters, [] (auto& instance, std::size_t) {
        using T = typename std::decay_t<decltype (instance)>::ValueType;
        if constexpr (! std::is_same_v<T, bool>)
        {
            const auto& spec = instance.spec();
            // For a float, min() is a tiny positive number, which would leave the range -96 to 0
            // at the wrong end; lowest() is the most negative one.
            for (const T wayOut : { std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max() })
            {
                instance.setValue (wayOut);
                EXPECT_EQ (instance.get(), wayOut < spec.minValue ? spec.minValue : spec.maxValue) << spec.id;
            }
            // The ends have to survive quantising unchanged: 0 on hose_target_mean is 960 steps of
            // 0.1f above -96, and the result must come back to 0 exactly.
            for (const T end : { spec.minValue, spec.maxValue })
            {
                instance.setValue (end);
                EXPECT_EQ (instance.get(), end) << spec.id;
            }
        }
    });
}

TEST (ParameterInstance, NotANumberNeverEntersAParameter)
{
    ParameterInstanceSet set;
    std::vector<std::string> log;
    RecordingListener listener ("L", log);
    int callbacks = 0;
    set.hose_target_mean.changeCallback = [&] (float) { ++callbacks; };
    set.hose_target_mean.addListener (&listener);

    // A NaN compares false with both limits, so a clamp built from comparisons could let it
    // through, and it is unequal even to itself, so it would look like a change. Both ways in are
    // tried: the plain float and the ParameterValue.
    set.hose_target_mean.setValue (std::numeric_limits<float>::quiet_NaN());
    set.hose_target_mean.setValue (f (-std::numeric_limits<float>::quiet_NaN()));

    EXPECT_EQ (set.hose_target_mean.get(), -48.0f);
    EXPECT_EQ (callbacks, 0);
    EXPECT_TRUE (log.empty());
    set.hose_target_mean.removeListener (&listener);
}

TEST (ParameterInstance, ChangeCallsTheCallbackThenListenersNewestFirstAndUnchangedCallsNobody)
{
    ParameterInstanceSet set;
    std::vector<std::string> log;
    RecordingListener a ("A", log), b ("B", log), c ("C", log);
    auto& bypass = set.general_bypass;
    // The callback writes to the same log as the listeners, so one comparison shows its place in
    // the order.
    bypass.changeCallback = [&] (bool v) { log.push_back (std::string ("callback:") + (v ? "true" : "false")); };
    bypass.addListener (&a);
    bypass.addListener (&b);
    bypass.addListener (&c);

    bypass.setValue (false); // already false
    EXPECT_TRUE (log.empty());

    bypass.setValue (true);
    EXPECT_EQ (log, (std::vector<std::string> { "callback:true", "C:changed:general_bypass=b:true",
                                                "B:changed:general_bypass=b:true", "A:changed:general_bypass=b:true" }));

    // -47.96 lands on -48, which is stored already.
    log.clear();
    set.hose_target_mean.changeCallback = [&] (float) { log.push_back ("callback"); };
    set.hose_target_mean.addListener (&a);
    set.hose_target_mean.setValue (-47.96f);
    EXPECT_TRUE (log.empty());

    // A value of another type is ignored without a word.
    set.general_analyzer_resolution.addListener (&a);
    // 1 is in range for this parameter as an int, so a conversion would show up as a stored 1.
    set.general_analyzer_resolution.setValue (f (1.0f));
    set.general_analyzer_resolution.setValue (ParameterValue (std::in_place_type<bool>, true));
    EXPECT_EQ (set.general_analyzer_resolution.get(), 0);
    EXPECT_TRUE (log.empty());

    set.general_analyzer_resolution.setValue (i (1));
    // A reset notifies like any other change, here from 1 to 0.
    set.general_analyzer_resolution.resetToDefault();
    EXPECT_EQ (log, (std::vector<std::string> { "A:changed:general_analyzer_resolution=i:1", "A:changed:general_analyzer_resolution=i:0" }));

    // The listeners are declared after the set and are destroyed before it; taking them off leaves
    // no list pointing at a dead one.
    for (auto* l : { &a, &b, &c })
        bypass.removeListener (l);
    set.hose_target_mean.removeListener (&a);
    set.general_analyzer_resolution.removeListener (&a);
}

TEST (ParameterInstance, GesturesReachListenersAndLeaveTheValueAlone)
{
    ParameterInstanceSet set;
    std::vector<std::string> log;
    RecordingListener a ("A", log), b ("B", log);
    ValueOnlyListener quiet;
    int callbacks = 0;
    auto& mean = set.hose_target_mean;
    mean.changeCallback = [&] (float) { ++callbacks; };
    mean.addListener (&a);
    // Sits between the two recorders, so a gesture has to pass a listener with empty gesture
    // operations and still reach A.
    mean.addListener (&quiet);
    mean.addListener (&b);

    mean.notifyGesture (ParameterGesture::started);
    mean.notifyGesture (ParameterGesture::ended);
    // A value that is neither started nor ended calls neither operation, so the log holds four
    // lines for three notifications.
    mean.notifyGesture (static_cast<ParameterGesture> (7));

    EXPECT_EQ (log, (std::vector<std::string> { "B:started:hose_target_mean", "A:started:hose_target_mean",
                                                "B:ended:hose_target_mean", "A:ended:hose_target_mean" }));
    EXPECT_EQ (mean.get(), -48.0f);
    EXPECT_EQ (callbacks, 0);
    EXPECT_EQ (quiet.calls, 0);
    // The element type is spelled out because quiet has another type than a and b, and auto could
    // not deduce a common one.
    for (auto* l : std::initializer_list<ParameterListener*> { &a, &b, &quiet })
        mean.removeListener (l);
}

TEST (ParameterInstance, RegistrationsCountAndRemoveTheMostRecentOne)
{
    ParameterInstanceSet set;
    ValueOnlyListener twice, other, never;
    auto& speed = set.general_analyzer_speed;
    speed.addListener (&twice);
    speed.addListener (&other);
    // The list keeps duplicates: from the newest on it holds twice, other, twice.
    speed.addListener (&twice);

    EXPECT_FALSE (speed.removeListener (&never));
    // The parameter starts at 2 and goes to 0, 1 and back to 2, so each set is a real change. The
    // counts grow by the registrations left: twice by 2, then 1, then 0, and other by 1 each time.
    speed.setValue (0);
    EXPECT_EQ (twice.calls, 2);
    EXPECT_EQ (other.calls, 1);

    EXPECT_TRUE (speed.removeListener (&twice));
    speed.setValue (1);
    EXPECT_EQ (twice.calls, 3);
    EXPECT_TRUE (speed.removeListener (&twice));
    EXPECT_FALSE (speed.removeListener (&twice));
    speed.setValue (2);
    EXPECT_EQ (twice.calls, 3);
    EXPECT_EQ (other.calls, 3);
    EXPECT_TRUE (speed.removeListener (&other));
}

TEST (ParameterInstance, FailuresInsideTheSetterLeaveTheValueStoredAndTheListUsable)
{
    ParameterInstanceSet set;
    std::vector<std::string> log;
    RecordingListener first ("first", log), thrower ("thrower", log);
    auto& mode = set.general_quality_check_mode;
    mode.addListener (&first);
    mode.addListener (&thrower);
    // As the newest, thrower is called first, and it logs before it throws, so the log has its
    // line and none from first.
    thrower.onChange = [] { throw std::runtime_error ("listener failed"); };

    EXPECT_THROW (mode.setValue (2), std::runtime_error);
    // The value is stored before anyone is told, so the exception does not undo it.
    EXPECT_EQ (mode.get(), 2);
    EXPECT_EQ (log, (std::vector<std::string> { "thrower:changed:general_quality_check_mode=i:2" }));

    // The walk the exception left must not hold the list: removal goes through at once.
    EXPECT_TRUE (mode.removeListener (&thrower));

    log.clear();
    // The setter calls the callback without asking whether it has a target, so it must hold one.
    // An empty std::function throws after 2 has become 1 and before the listeners are reached.
    mode.changeCallback = nullptr;
    EXPECT_THROW (mode.setValue (1), std::bad_function_call);
    EXPECT_EQ (mode.get(), 1);
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (mode.removeListener (&first));
}

TEST (ParameterInstance, ListenersMayBeRemovedDuringAWalk)
{
    ParameterInstanceSet set;
    std::vector<std::string> log;
    RecordingListener a ("A", log), b ("B", log), c ("C", log), d ("D", log);
    auto& paused = set.general_measurement_paused;
    for (auto* l : { &a, &b, &c, &d })
        paused.addListener (l);

    // Walk order is D, C, B, A. C removes itself, then B (next in the walk), then the already
    // called D: the walk goes on from C straight to A, and a removed listener is never called.
    c.onChange = [&] {
        EXPECT_TRUE (paused.removeListener (&c));
        EXPECT_TRUE (paused.removeListener (&b));
        EXPECT_TRUE (paused.removeListener (&d));
    };
    // D logged its line before C took it off. The walk has to keep its place while entries on both
    // sides of it vanish, or it would miss A or call B.
    paused.setValue (true);
    EXPECT_EQ (log, (std::vector<std::string> { "D:changed:general_measurement_paused=b:true",
                                                "C:changed:general_measurement_paused=b:true",
                                                "A:changed:general_measurement_paused=b:true" }));

    // A listener added during a walk is heard from the next change on.
    log.clear();
    RecordingListener late ("late", log);
    bool lateAdded = false;
    a.onChange = [&] {
        if (! lateAdded)
            paused.addListener (&late);
        lateAdded = true;
    };
    // late joins while A, the last in the walk, is being called, so it misses the change to false.
    // It is now the newest and comes first in the change to true.
    paused.setValue (false);
    paused.setValue (true);
    EXPECT_EQ (log, (std::vector<std::string> { "A:changed:general_measurement_paused=b:false",
                                                "late:changed:general_measurement_paused=b:true",
                                                "A:changed:general_measurement_paused=b:true" }));
    EXPECT_TRUE (paused.removeListener (&a));
    EXPECT_TRUE (paused.removeListener (&late));
}

TEST (ParameterInstance, ParametersOfTheSecondKindBehaveLikeTheOthers)
{
    ParameterInstanceSet set;
    ValueOnlyListener listener;
    // One listener on two parameters hears both: -100 is clamped to -96, a change from the default
    // -48, and the flag turns true, which makes two calls.
    set.hose_target_mean_internal.addListener (&listener);
    set.general_measurement_auto_reset.addListener (&listener);
    set.hose_target_mean_internal.setValue (-100.0f);
    set.general_measurement_auto_reset.setValue (true);
    EXPECT_EQ (set.hose_target_mean_internal.get(), -96.0f);
    EXPECT_TRUE (set.general_measurement_auto_reset.get());
    EXPECT_EQ (listener.calls, 2);
    set.hose_target_mean_internal.removeListener (&listener);
    set.general_measurement_auto_reset.removeListener (&listener);
}
