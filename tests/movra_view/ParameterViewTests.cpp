// Views on a real processor endpoint: tracked parameter registrations and the developer view.
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include <thread>

using namespace movra;
using ::testing::ElementsAre;

namespace
{
class ProcessorSide
{
public:
    ParameterInstanceSet parameters;
    MemoryViewParameterHelpers registry;
    ProcessorMemory memory;
    ProcessingGraph::MemoryProcessorNode node;
    // Built from the members above, so it has to stay last: it is constructed after them and
    // destroyed before them.
    ProcessorEndpoint endpoint { "arvoQuintel", "1.0.3", "Processor-00112233445566778899aabbccddeeff", memory, parameters, registry, node };
};

class ValueRecorder : public ParameterListener
{
public:
    // Unlike a plain value text, this one marks the type: an int 1 is recorded as "i1" and a float
    // gets an "f", so a value delivered with the wrong type fails the comparison.
    void parameterValueChanged (std::string_view id, const ParameterValue& value) override
    {
        std::string text = std::string (id) + "=";
        if (const auto* f = std::get_if<float> (&value)) text += "f" + juce::String (*f).toStdString();
        else if (const auto* i = std::get_if<int> (&value)) text += "i" + std::to_string (*i);
        else text += std::get<bool> (value) ? "true" : "false";
        calls.push_back (text);
    }
    std::vector<std::string> calls;
};

/** A view with a listener for three parameters, a slider and a toggle bound to parameters. */
class ControlsView : public ViewComponentOfType<juce::Component>
{
public:
    explicit ControlsView (ViewLinkBase& parent) : ViewComponentOfType (parent, "ControlsView")
    {
        // The order of the parameters here is the order in which their current values are heard at
        // connection, and the first test relies on it.
        registerTrackedParameterListeners (&recorder, Parameters::general_bypass, Parameters::general_analyzer_speed,
                                           Parameters::hose_auto_follow_enabled);
        registerTrackedParameterAttachment (Parameters::hose_target_mean, slider);
        registerTrackedParameterAttachment (Parameters::general_measurement_paused, toggle);
        // The 2 is the on-value: the button is on while the parameter equals 2 and writes 2 when
        // it is switched on.
        registerTrackedParameterAttachment (Parameters::general_quality_check_mode, modeButton, 2);
    }

    // The recorder and the widgets are destroyed before the base class, which holds the tracked
    // registrations, so those outlive what they point to for a moment.
    ValueRecorder recorder;
    juce::Slider slider;
    juce::ToggleButton toggle;
    juce::TextButton modeButton;
};

class Root : public TopLevelViewComponent
{
public:
    using TopLevelViewComponent::TopLevelViewComponent;
    // Created once the base is complete, since the child needs its parent link, and before a test
    // can connect, so its registrations take part in the first connection.
    std::unique_ptr<ControlsView> controls = std::make_unique<ControlsView> (*this);
};

class ParameterViewTest : public ::testing::Test
{
protected:
    // Call this only on a connected view, since the lock is used without a check. The lock ends on
    // return, so the reference is good only while the view keeps its link.
    ParameterLink& parameterLinkOf (TopLevelViewComponent& view) { return view.lockLinkToProcessor()->getParameterLink(); }

    ProcessorSide processor;
    MemoryViewEndpoint viewEndpoint { "MainView-0" };
};
} // namespace

TEST_F (ParameterViewTest, ListenersHearEachCurrentValueInOrderAtConnectionThenLiveChanges)
{
    Root root (viewEndpoint);
    EXPECT_TRUE (root.controls->recorder.calls.empty());

    // Set before connecting, so that the listener must hear 1 and not the default of 2.
    processor.parameters.general_analyzer_speed.setValue (1);
    ASSERT_TRUE (root.connectToProcessor (processor.endpoint, {}));
    // Compared without pumping messages: the current values arrive during connectToProcessor
    // itself.
    EXPECT_THAT (root.controls->recorder.calls,
                 ElementsAre ("general_bypass=false", "general_analyzer_speed=i1", "hose_auto_follow_enabled=true"));

    root.controls->recorder.calls.clear();
    std::thread host ([&] { processor.parameters.general_bypass.setValue (true); });
    host.join();
    // A change made on another thread arrives through the message thread, so it has to be pumped
    // for.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! root.controls->recorder.calls.empty(); }));
    EXPECT_THAT (root.controls->recorder.calls, ElementsAre ("general_bypass=true"));
}

TEST_F (ParameterViewTest, WidgetsFollowTheirParametersAndADestroyedViewTakesItsAttachmentsAlong)
{
    Root root (viewEndpoint);
    processor.parameters.hose_target_mean.setValue (-20.0f);
    ASSERT_TRUE (root.connectToProcessor (processor.endpoint, {}));

    // Fetched from the root, whose link stays up when the child view is destroyed, so the
    // reference can still be used after the reset below.
    auto& parameters = parameterLinkOf (root);
    // One attachment for each of the three widgets; the parameter listeners are not counted.
    EXPECT_EQ (parameters.getNumAttachments(), 3u);
    EXPECT_EQ (root.controls->slider.getValue(), -20.0);

    root.controls->toggle.setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (processor.parameters.general_measurement_paused.get());
    root.controls->modeButton.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (processor.parameters.general_quality_check_mode.get(), 2);

    root.controls.reset(); // its widgets go before its view link disconnects
    EXPECT_EQ (parameters.getNumAttachments(), 0u);
    processor.parameters.hose_target_mean.setValue (-10.0f); // nobody may be called any more
    processor.parameters.general_bypass.setValue (true);
    // Gives a late delivery the chance to run, and so to fail here, if something were still
    // registered.
    arvo::test::pumpMessages (30);
}

TEST_F (ParameterViewTest, AViewReadsParameterValuesThroughItsLinkOrElseTheDefaults)
{
    Root root (viewEndpoint);
    processor.parameters.general_analyzer_speed.setValue (0);
    // The processor already holds 0, so getting 2 shows that an unconnected view does not see it.
    EXPECT_EQ (root.controls->getParameterValue (Parameters::general_analyzer_speed), 2); // not connected: default
    EXPECT_EQ (root.controls->getParameterValue (Parameters::view_axis_y_offset), -18.0f);

    ASSERT_TRUE (root.connectToProcessor (processor.endpoint, {}));
    EXPECT_EQ (root.controls->getParameterValue (Parameters::general_analyzer_speed), 0);
}

//==============================================================================
TEST_F (ParameterViewTest, TheDeveloperViewListsEveryParameterWithAControl)
{
    // Must come before the view is built, because the constructor composes the title.
    processor.node.setTrackName ("Drums");
    juce::String title;
    // The constructor connects to the processor by itself and writes the title into the string
    // passed in.
    DeveloperViewComponent view (viewEndpoint, processor.endpoint, title);
    EXPECT_EQ (title, "arvoQuintel on track Drums");
    EXPECT_EQ (view.getWidth(), 800);

    auto& rows = view.getParameterComponent();
    EXPECT_EQ (rows.getComponentID(), "GenericViewParameterComponent");
    EXPECT_EQ (rows.getBounds().getWidth(), 790);
    // 18 rows of 30 make 540, plus 10 above and 10 below. The width of 790 is the 200 left of the
    // controls plus the 590 of a slider.
    EXPECT_EQ (rows.getBounds().getHeight(), 560);
    ASSERT_EQ (rows.getToggles().size(), 7u);
    ASSERT_EQ (rows.getSliders().size(), 11u);
    // One label per control: 7 toggles and 11 sliders.
    ASSERT_EQ (rows.getLabels().size(), 18u);

    const std::pair<const char*, const char*> firstLabels[] = {
        { "general_analyzer_resolution", "Analyzer Resolution" },
        { "general_analyzer_speed", "Analyzer Speed" },
        { "general_bypass", "Bypass On/Off" },
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rows.getLabels()[i]->getName(), firstLabels[i].first);
        EXPECT_EQ (rows.getLabels()[i]->getText(), firstLabels[i].second);
    }
    EXPECT_EQ (rows.getLabels()[17]->getText(), "Reference Zone Current Target");

    // Seven toggle rows from y 10, then eleven slider rows from y 220 to 520.
    EXPECT_EQ (rows.getToggles().front()->getBounds(), juce::Rectangle<int> (200, 10, 40, 30));
    // The seventh toggle sits at 10 + 6 * 30 = 190, so the sliders start one row lower at 220 and
    // the eleventh is at 220 + 10 * 30 = 520.
    EXPECT_EQ (rows.getToggles().back()->getBounds(), juce::Rectangle<int> (200, 190, 40, 30));
    EXPECT_EQ (rows.getSliders().front()->getBounds(), juce::Rectangle<int> (200, 220, 590, 30));
    EXPECT_EQ (rows.getSliders().back()->getBounds(), juce::Rectangle<int> (200, 520, 590, 30));
    EXPECT_EQ (rows.getSliders().front()->getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_TRUE (rows.getSliders().front()->isTextBoxEditable());
    // Labels follow the parameter order while the rows put toggles first, so label 0 belongs to
    // the first slider, in the eighth row.
    EXPECT_EQ (rows.getLabels()[0]->getAttachedComponent(), rows.getSliders().front().get());

    EXPECT_EQ (view.lockLinkToProcessor()->getParameterLink().getNumAttachments(), 18u);
}

TEST_F (ParameterViewTest, DeveloperViewAndEditorFollowEachOtherThroughTheProcessor)
{
    juce::String title;
    DeveloperViewComponent developer (viewEndpoint, processor.endpoint, title);
    MemoryViewEndpoint editorEndpoint ("MainView-1");
    Root editor (editorEndpoint);
    ASSERT_TRUE (editor.connectToProcessor (processor.endpoint, {}));

    // The slider is found through its label, whose name is the parameter id. The cast gives null
    // if the control were a toggle, which the assertion below catches.
    juce::Slider* found = nullptr;
    for (auto& label : developer.getParameterComponent().getLabels())
        if (label->getName() == "hose_target_mean")
            found = dynamic_cast<juce::Slider*> (label->getAttachedComponent());
    ASSERT_NE (found, nullptr);
    auto& meanSlider = *found;
    // Everything up to the other view's slider happens within this call, so the checks below need
    // no pumping.
    meanSlider.setValue (-33.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.hose_target_mean.get(), -33.0f);
    EXPECT_EQ (editor.controls->slider.getValue(), -33.0);

    editor.controls->slider.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_EQ (meanSlider.getValue(), -12.0);

    std::thread host ([&] { processor.parameters.hose_target_mean.setValue (-70.0f); });
    host.join();
    // Coming from another thread, the change reaches the two views through the message thread, so
    // the test waits until both have it.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return meanSlider.getValue() == -70.0 && editor.controls->slider.getValue() == -70.0; }));
}

TEST_F (ParameterViewTest, ADeveloperViewWithoutLinkShowsNoRows)
{
    MemoryViewEndpoint notAProcessor ("MainView-2");
    juce::String title;
    // A view endpoint gives no link to a processor. The constructor must cope with that without
    // throwing, leaving the title untouched and building no rows.
    DeveloperViewComponent view (viewEndpoint, notAProcessor, title);
    EXPECT_TRUE (title.isEmpty());
    EXPECT_TRUE (view.getParameterComponent().getSliders().empty());
    EXPECT_FALSE (view.lockLinkToProcessor().has_value());
}
