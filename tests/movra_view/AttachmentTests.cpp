/*
 * Checks how widgets are tied to parameters by attachment adapters: the range, curve and texts a
 * slider takes over, what a widget writes back, and which gestures surround a write. Most tests
 * share a fixture with a parameter set, a link over it and a recorder. A widget change goes
 * through its adapter and the link to the parameter instance, while a change from elsewhere comes
 * back through the link to the attached widgets. Calls are recorded as text in one list, so a test
 * can compare values and gestures in their exact order.
 */
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include <thread>

using namespace movra;
using ::testing::ElementsAre;

namespace
{
// Both characters are spelled as UTF-8 bytes and go through fromUTF8, because the plain char
// constructor of juce::String expects ASCII.
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");
const juce::String thin = juce::String::fromUTF8 ("\xe2\x80\x89");

/** What a parameter instance reports, recorded as text. */
class Recorder : public ParameterListener
{
public:
    // The text does not show the value's type: a float of -40 becomes "hose_target_mean=-40" and
    // an int of 2 becomes "general_quality_check_mode=2".
    void parameterValueChanged (std::string_view id, const ParameterValue& value) override
    {
        juce::String text;
        if (const auto* f = std::get_if<float> (&value)) text = juce::String (*f);
        else if (const auto* i = std::get_if<int> (&value)) text = juce::String (*i);
        else text = std::get<bool> (value) ? "true" : "false";
        calls.push_back (std::string (id) + "=" + text.toStdString());
    }
    // Gestures land in the same list as values, which is what lets a test check that a value lies
    // between its start and its end.
    void parameterGestureStarted (std::string_view id) override { calls.push_back ("start " + std::string (id)); }
    void parameterGestureEnded (std::string_view id) override { calls.push_back ("end " + std::string (id)); }

    // No lock guards this list; the test that changes a value on a second thread joins that thread
    // before reading it.
    std::vector<std::string> calls;
};

/** An attachment that only counts what reaches its widget. */
class CountingAdapter : public ParameterAttachmentAdapter<1>
{
public:
    // The template argument 1 matches the single context passed on, so 0 is the only valid
    // parameter index here. The component's address later identifies the adapter in
    // removeAttachment.
    CountingAdapter (juce::Component& component, ParameterAttachmentContext context)
        : ParameterAttachmentAdapter<1> (component, { context })
    {
    }

    // Plays the part of a user moving the widget, so the write counts as this adapter's own and
    // must not come back into updates.
    void userWrites (float value) { writeParameter (0, value); }

    std::vector<std::pair<int, ParameterValue>> updates;

private:
    void updateComponent (int index, const ParameterValue& value) override { updates.emplace_back (index, value); }
};

class AttachmentTest : public ::testing::Test
{
protected:
    // This body runs before any member is destroyed, so the instances can still be reached.
    // Without it they would keep a pointer to the recorder, which is destroyed before them because
    // members go in reverse order.
    ~AttachmentTest() override
    {
        for (auto* instance : watched)
            instance->removeListener (&recorder);
    }

    /** Records what the instance reports, gestures included. */
    void watch (ParameterInstanceBase& instance)
    {
        instance.addListener (&recorder);
        watched.push_back (&instance);
    }

    // The id is passed on as a view, not as a copy; the tests hand in string literals, which live
    // as long as the program.
    ParameterAttachmentContext context (std::string_view id) { return { &link, id }; }

    ParameterInstanceSet parameters;
    // Built from the parameter set, so it must stay declared after it.
    MemoryParameterLink link { parameters };
    Recorder recorder;
    std::vector<ParameterInstanceBase*> watched;
};

// Gives access to the drag callbacks so a test can call them without mouse events. The reference
// cast throws std::bad_cast if the adapter is not a slider listener.
juce::Slider::Listener& listenerOf (ParameterAttachmentBase& adapter)
{
    return dynamic_cast<juce::Slider::Listener&> (adapter);
}
} // namespace

//==============================================================================
struct RangeCase
{
    std::int32_t mapping;
    // The value halfway along the slider. From 20 to 20000, mapping 0 gives (20 + 20000) / 2 =
    // 10010, mapping 1 gives sqrt (20 * 20000) = 632.46, mapping 2 gives 20 + 19980 * 0.25 = 5015
    // and mapping 3 gives 20 + 19980 * 0.125 = 2517.5. Mapping 7 expects the same linear middle as
    // 0.
    double atHalf;
};

class SliderRanges : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P (SliderRanges, MapTheMiddleOfTwentyToTwentyThousand)
{
    const auto range = detail::makeSliderRange (20.0, 20000.0, GetParam().mapping);
    EXPECT_NEAR (range.convertFrom0to1 (0.5), GetParam().atHalf, 0.01);
    // The inverse must lead back to the same position, or a slider would jump when its value is
    // set again.
    EXPECT_NEAR (range.convertTo0to1 (GetParam().atHalf), 0.5, 1e-7);
    EXPECT_NEAR (range.convertFrom0to1 (0.0), 20.0, 1e-9);
    EXPECT_NEAR (range.convertFrom0to1 (1.0), 20000.0, 1e-6);
}

// The generated names, such as "Type0", must be unique and contain only letters, digits and
// underscores, so a mapping may appear once and must not be negative.
INSTANTIATE_TEST_SUITE_P (Mappings, SliderRanges,
                          ::testing::Values (RangeCase { 0, 10010.0 }, RangeCase { 1, 632.455532 }, RangeCase { 2, 5015.0 },
                                             RangeCase { 3, 2517.5 }, RangeCase { 7, 10010.0 }),
                          [] (const auto& info) { return "Type" + std::to_string (info.param.mapping); });

TEST_F (AttachmentTest, ASliderTakesTheParametersRangeMappingAndValue)
{
    juce::Slider lower, mean;
    // The adapter configures the slider while it is created. The test keeps it instead of giving
    // it to the link, and it is destroyed before the slider because it is declared later.
    auto lowerAdapter = createSliderAttachmentAdapter (lower, context ("general_spectral_lower_limit"));
    auto meanAdapter = createSliderAttachmentAdapter (mean, context ("hose_target_mean"));
    ASSERT_NE (lowerAdapter, nullptr);
    ASSERT_NE (meanAdapter, nullptr);

    EXPECT_EQ (lower.getMinimum(), 20.0);
    EXPECT_EQ (lower.getMaximum(), 20000.0);
    EXPECT_EQ (lower.getValue(), 150.0);
    // ln (632.456 / 20) / ln (20000 / 20) is 0.5, whereas a linear slider would put this value
    // near 0.03.
    EXPECT_NEAR (lower.valueToProportionOfLength (632.456), 0.5, 1e-5); // logarithmic
    EXPECT_NEAR (mean.valueToProportionOfLength (-48.0), 0.5, 1e-9);    // linear
    EXPECT_EQ (mean.getValue(), -48.0);
    EXPECT_THAT (lowerAdapter->getParameterIds(), ElementsAre ("general_spectral_lower_limit"));
}

struct TextCase
{
    const char* id;
    double value;
    juce::String text;
};

TEST_F (AttachmentTest, SliderTextsUseTheMinusSignAndAThinSpaceBeforeTheUnit)
{
    const TextCase cases[] = {
        { "general_spectral_lower_limit", 999.0, "999" + thin + "Hz" },
        { "general_spectral_lower_limit", 1000.0, "1.0" + thin + "kHz" },
        { "general_spectral_lower_limit", 999.5, "value out of range" }, // between the two segments
        { "hose_target_mean", -12.4, minus + "12" },                     // no unit: nothing after the value
        { "hose_target_mean", 0.0, "0" },
        { "view_axis_y_offset", 5.0, "value out of range" },
        { "general_analyzer_resolution", 1.9, "medium" },                // ints truncate toward zero
        { "general_analyzer_speed", 0.2, "slow" },
    };

    for (const auto& c : cases)
    {
        // A fresh slider for each case, so no range or text function is left over from the
        // previous parameter.
        juce::Slider slider;
        auto adapter = createSliderAttachmentAdapter (slider, context (c.id));
        ASSERT_NE (adapter, nullptr) << c.id;
        EXPECT_EQ (slider.getTextFromValue (c.value), c.text) << c.id << " " << c.value;
        // Catches a plain hyphen that slipped through in place of the minus sign.
        EXPECT_FALSE (slider.getTextFromValue (c.value).containsChar ('-'));
    }
}

TEST_F (AttachmentTest, TypedTextsSetTheSliderAndUnreadableTextsKeepIt)
{
    juce::Slider slider;
    auto adapter = createSliderAttachmentAdapter (slider, context ("general_spectral_lower_limit"));
    // The unit scales the number: 1.5 with kHz becomes 1500, while a bare number is taken as it
    // is.
    EXPECT_EQ (slider.getValueFromText ("1.5 kHz"), 1500.0);
    EXPECT_EQ (slider.getValueFromText ("250"), 250.0);
    // getValueFromText only converts and leaves the slider alone, so the fallback is still the
    // initial 150 and not the 250 read just before.
    EXPECT_EQ (slider.getValueFromText ("nonsense"), 150.0);
    EXPECT_EQ (slider.getValueFromText ("99999"), 20000.0); // clamped
}

TEST_F (AttachmentTest, AnIntSliderWritesTheTruncatedValue)
{
    juce::Slider slider;
    auto adapter = createSliderAttachmentAdapter (slider, context ("general_analyzer_resolution"));
    // The synchronous notification reaches the adapter before setValue returns, so the link can be
    // read on the next line. Rounding would give 2 here.
    slider.setValue (1.9, juce::sendNotificationSync);
    EXPECT_EQ (std::get<int> (link.getValue ("general_analyzer_resolution")), 1);
}

TEST_F (AttachmentTest, ADragIsBracketedByOneGestureAndAPressWithoutMovementSendsNone)
{
    watch (parameters.hose_target_mean);
    juce::Slider slider;
    auto adapter = createSliderAttachmentAdapter (slider, context ("hose_target_mean"));
    auto& listener = listenerOf (*adapter);

    // Press and release without movement.
    listener.sliderDragStarted (&slider);
    // Ending the drag must also drop the start that is still waiting for a first change.
    listener.sliderDragEnded (&slider);
    EXPECT_TRUE (recorder.calls.empty());

    // A drag: the start goes out with the first change, the end when it ends.
    listener.sliderDragStarted (&slider);
    slider.setValue (-40.0, juce::sendNotificationSync);
    slider.setValue (-30.0, juce::sendNotificationSync);
    listener.sliderDragEnded (&slider);
    EXPECT_THAT (recorder.calls, ElementsAre ("start hose_target_mean", "hose_target_mean=-40", "hose_target_mean=-30",
                                              "end hose_target_mean"));

    // A typed value after a press without movement: written, and no gesture is left open.
    recorder.calls.clear();
    // If the waiting start survived this press, the typed value below would open a gesture that
    // nothing closes.
    listener.sliderDragStarted (&slider);
    listener.sliderDragEnded (&slider);
    slider.setValue (-20.0, juce::sendNotificationSync);
    EXPECT_THAT (recorder.calls, ElementsAre ("hose_target_mean=-20"));
}

TEST_F (AttachmentTest, AWidgetsOwnWriteIsNotEchoedButOtherAttachmentsFollow)
{
    juce::Component first, second;
    auto writer = std::make_unique<CountingAdapter> (first, context ("hose_target_mean"));
    auto follower = std::make_unique<CountingAdapter> (second, context ("hose_target_mean"));
    // The link takes ownership below, so these pointers are valid only until removeAttachment is
    // called for their component.
    auto* writerPtr = writer.get();
    auto* followerPtr = follower.get();
    link.addAttachment (std::move (writer));
    link.addAttachment (std::move (follower));

    writerPtr->userWrites (-12.34f);
    EXPECT_TRUE (writerPtr->updates.empty());
    ASSERT_EQ (followerPtr->updates.size(), 1u);
    EXPECT_EQ (followerPtr->updates[0].first, 0);
    EXPECT_NEAR (std::get<float> (followerPtr->updates[0].second), -12.3f, 1e-4); // quantised to the step

    // A gesture of another source changes nothing; a change of another source reaches both.
    parameters.hose_target_mean.notifyGesture (ParameterGesture::started);
    // The writer now has its first update and the follower its second; the gesture before added
    // none to either.
    link.setValue ("hose_target_mean", -6.0f);
    EXPECT_EQ (writerPtr->updates.size(), 1u);
    EXPECT_EQ (followerPtr->updates.size(), 2u);

    link.removeAttachment (&first);
    link.removeAttachment (&first); // nothing left for it
    EXPECT_EQ (link.getNumAttachments(), 1u);
    link.removeAttachment (&second);
    EXPECT_EQ (link.getNumAttachments(), 0u);
}

TEST_F (AttachmentTest, AHostChangeMovesTheSliderWithoutWritingBackOrGestures)
{
    ParameterInstanceSet set;
    MemoryViewParameterHelpers registry;
    MemoryMessageThreadParameterLink viewLink (set, registry);
    juce::Slider slider;
    // The slider is declared after the link and so is destroyed first, while its adapter still
    // belongs to the link.
    viewLink.addAttachment (createSliderAttachmentAdapter (slider, { &viewLink, "general_spectral_upper_limit" }));

    set.general_spectral_upper_limit.addListener (&recorder);
    std::thread host ([&] { set.general_spectral_upper_limit.setValue (8000.0f); });
    host.join();
    // The change was made on another thread, so the slider follows only once messages have been
    // pumped.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return slider.getValue() == 8000.0; }));
    // Leaves time for a wrong write-back or gesture to show up before the calls are compared.
    arvo::test::pumpMessages (50);
    EXPECT_THAT (recorder.calls, ElementsAre ("general_spectral_upper_limit=8000"));
    set.general_spectral_upper_limit.removeListener (&recorder);
}

TEST_F (AttachmentTest, AnIntButtonIsOnForItsOnValueOnlyAndWritesBetweenGestures)
{
    watch (parameters.general_quality_check_mode);
    juce::ToggleButton button;
    attachButton (link, "general_quality_check_mode", button, 2);

    link.setValue ("general_quality_check_mode", 2);
    EXPECT_TRUE (button.getToggleState());
    // 1 is not zero, yet the button goes off: the value is compared with the on-value 2, not
    // tested for being set.
    link.setValue ("general_quality_check_mode", 1);
    EXPECT_FALSE (button.getToggleState());

    recorder.calls.clear();
    button.setToggleState (true, juce::sendNotification); // as a click turns it on
    button.setToggleState (false, juce::sendNotification);
    EXPECT_THAT (recorder.calls, ElementsAre ("start general_quality_check_mode", "general_quality_check_mode=2",
                                              "end general_quality_check_mode", "start general_quality_check_mode",
                                              "general_quality_check_mode=0", "end general_quality_check_mode"));
}

TEST_F (AttachmentTest, ButtonsAndSlidersRefuseParametersOfTheWrongType)
{
    juce::TextButton button;
    juce::Slider slider;

    // EXPECT_THROW would check the type only; the message is checked here as well.
    try
    {
        createButtonAttachmentAdapter (button, context ("hose_target_mean"));
        FAIL() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "A button can only be attached to a bool or an int parameter!");
    }
    EXPECT_THROW (attachButton (link, "view_axis_y_offset", button, 1), std::runtime_error);
    EXPECT_EQ (link.getNumAttachments(), 0u);

    // Unlike the button, the slider factory reports a wrong type with a null pointer, so callers
    // must check the result.
    EXPECT_EQ (createSliderAttachmentAdapter (slider, context ("general_bypass")), nullptr);

    // A bool button bound with an on-value of 0 is on while the flag is false.
    attachButton (link, "general_bypass", button, 0);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (AttachmentTest, AnAdapterWhoseWidgetIsGoneDoesNothing)
{
    auto slider = std::make_unique<juce::Slider>();
    // Gives the address of the complete object, and must be taken while the slider still exists
    // because the cast needs a living object.
    const void* identity = dynamic_cast<const void*> (slider.get());
    link.addAttachment (createSliderAttachmentAdapter (*slider, context ("hose_target_mean")));
    slider.reset();

    link.setValue ("hose_target_mean", -10.0f);
    // The address serves purely as a key here, which is why removal works after the slider is
    // gone.
    link.removeAttachment (identity);
    EXPECT_EQ (link.getNumAttachments(), 0u);
}
