/*
 * Checks that a dragable and its parameter stay in step in both directions. A drag passes through
 * the attachment into the parameter; a parameter change comes back as a new position, at once when
 * made on the test's own thread and after an explicit delivery when made on another. The link owns
 * the attachments added to it but not the dragable they move, so they have to be removed before
 * the dragable goes. Threads are joined before anything is checked, which makes the results
 * repeatable.
 */
#include <gtest/gtest.h>

#include <zuvo_dragables/zuvo_dragables.h>
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include <thread>

#include "NullAudioProcessor.h"

namespace
{
using zuvo::Attachment::OneDimensionalDragable;

/** Gestures and values a parameter reports, as text. */
struct ParameterRecorder : public movra::ParameterListener
{
    // std::get throws if the parameter carries another type than float. A whole number prints
    // without decimals, so 632 is recorded as "value 632".
    void parameterValueChanged (std::string_view, const movra::ParameterValue& value) override
    {
        calls.push_back ("value " + juce::String (std::get<float> (value)).toStdString());
    }
    void parameterGestureStarted (std::string_view) override { calls.push_back ("start"); }
    void parameterGestureEnded (std::string_view) override { calls.push_back ("end"); }

    std::vector<std::string> calls;
};

struct AxisCase
{
    const char* id;
    float value;
    float position;
};

TEST (DragableAttachment, ParameterAxesFollowTheParametersScaling)
{
    movra::ParameterInstanceSet parameters;
    movra::MemoryParameterLink link (parameters);

    const AxisCase cases[] = {
        { "general_spectral_lower_limit", 632.456f, 0.5f }, // logarithmic: log10 (31.623) / log10 (1000)
        { "general_spectral_lower_limit", 20.0f, 0.0f },
        { "general_spectral_upper_limit", 20000.0f, 1.0f },
        { "hose_target_mean", -48.0f, 0.5f },               // linear over -96 .. 0
    };

    for (const auto& c : cases)
    {
        const auto axis = zuvo::Attachment::makeParameterAxis (*link.getParameter (c.id));
        EXPECT_NEAR (axis.valueToPosition (c.value), c.position, 1e-5f) << c.id << " " << c.value;
        // The tolerance grows with the value: about 0.2 at 20000, 0.0064 at 632.456. abs keeps it
        // positive for -48, and the constant part covers rounding near 0.
        EXPECT_NEAR (axis.positionToValue (c.position), c.value, std::abs (c.value) * 1e-5f + 1e-4f) << c.id << " " << c.position;
    }
}

/** A frequency line over 1000 pixels bound to the lower spectral limit (20 .. 20000 Hz, logarithmic). */
class OneDimensionalDragableTest : public ::testing::Test
{
protected:
    static constexpr std::string_view id = "general_spectral_lower_limit";

    OneDimensionalDragableTest()
    {
        parent.setSize (1000, 100);
        parent.addAndMakeVisible (line);
        line.setSize (4, 100);
        // Without this the position would follow the pixel: 150 Hz lies at 0.29169 and would read
        // 0.292, outside the 1e-5 the tests allow.
        line.setNormalisedFollowsPixels (false);
        parameters.general_spectral_lower_limit.addListener (&recorder);

        auto made = std::make_unique<OneDimensionalDragable> (line, movra::ParameterAttachmentContext { &link, id });
        // Taken before the move: the link owns the attachment from the next line on, and this
        // pointer is good no longer than until removeAttachment.
        attachment = made.get();
        link.addAttachment (std::move (made));
    }

    ~OneDimensionalDragableTest() override
    {
        // The cast to const void* gives the address of the whole object whichever base it is seen
        // through, and the link finds the attachment by it. Both removals run before the members
        // are destroyed, since recorder goes before parameters and link before line.
        link.removeAttachment (dynamic_cast<const void*> (&line));
        parameters.general_spectral_lower_limit.removeListener (&recorder);
    }

    float hertz() { return std::get<float> (link.getValue (id)); }

    void userDrag (float toPosition)
    {
        const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, &line, &line, juce::Time::getCurrentTime(), {},
                                             juce::Time::getCurrentTime(), 1, false);
        line.sendDragStart (event);
        line.setNormalisedPosition ({ toPosition, 0.0f }, true);
        line.sendDragEnd (event);
    }

    juce::Component parent;
    zuvo::Dragable line { juce::Rectangle<int> (0, 0, 1000, 0) };
    movra::ParameterInstanceSet parameters;
    movra::MemoryParameterLink link { parameters };
    ParameterRecorder recorder;
    OneDimensionalDragable* attachment = nullptr;
};

TEST_F (OneDimensionalDragableTest, PlacesTheLineAtTheParameterAndDragsItBackAsOneGesture)
{
    // 150 Hz, the default, sits at log10 (7.5) / 3.
    EXPECT_NEAR (line.getNormalisedPosition().x, std::log10 (7.5f) / 3.0f, 1e-5f);

    userDrag (0.5f);
    EXPECT_NEAR (hertz(), 632.46f, 0.5f); // the parameter keeps whole hertz
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "start", "value 632", "end" }));
    // 632 Hz alone would put the line at about 0.4999; it stays where the user left it, so the
    // rounded value does not pull it back.
    EXPECT_NEAR (line.getNormalisedPosition().x, 0.5f, 1e-6f);
    EXPECT_EQ (line.getAnchorPosition().x, 500);
}

TEST_F (OneDimensionalDragableTest, ClicksWithoutMovementAndRightButtonDragsChangeNothing)
{
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                         0.0f, &line, &line, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    // A press and release with no movement between them leaves no gesture, so the start is
    // reported no earlier than the first change of position.
    line.sendDragStart (event);
    line.sendDragEnd (event);
    EXPECT_TRUE (recorder.calls.empty());

    const auto before = juce::ModifierKeys::currentModifiers;
    // The modifiers are global to the process and are read while the position is set, hence the
    // restore right after; left in place they would make later drags fail.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    line.setNormalisedPosition ({ 0.9f, 0.0f }, true);
    juce::ModifierKeys::currentModifiers = before;
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_FLOAT_EQ (hertz(), 150.0f);
}

TEST_F (OneDimensionalDragableTest, DoubleClickReturnsToTheDefaultInsideOneGesture)
{
    userDrag (0.8f);
    recorder.calls.clear();

    attachment->mouseDoubleClick ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    &line, &line, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false });
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "start", "value 150", "end" }));
    EXPECT_NEAR (line.getNormalisedPosition().x, std::log10 (7.5f) / 3.0f, 1e-5f);
}

TEST_F (OneDimensionalDragableTest, ChangesFromAnotherThreadMoveTheLineOnTheMessageThread)
{
    std::thread host ([this] { link.setValue (id, movra::ParameterValue (1000.0f)); });
    host.join();

    // Queued, not applied: the line moves only when the message thread delivers.
    EXPECT_NEAR (line.getNormalisedPosition().x, std::log10 (7.5f) / 3.0f, 1e-5f);
    // Delivers the queue here in place of the message loop, which does not run in this test. 1000
    // / 20 = 50 gives log10 (50) / 3, about 0.566.
    attachment->applyPendingChanges();
    EXPECT_NEAR (line.getNormalisedPosition().x, std::log10 (50.0f) / 3.0f, 1e-5f);

    // Several changes arrive in order; the last one wins.
    std::thread automation ([this]
    {
        for (const float hz : { 200.0f, 2000.0f, 632.0f })
            link.setValue (id, movra::ParameterValue (hz));
    });
    automation.join();
    attachment->applyPendingChanges();
    EXPECT_NEAR (line.getNormalisedPosition().x, std::log10 (632.0f / 20.0f) / 3.0f, 1e-5f);
    EXPECT_EQ (recorder.calls.size(), 4u); // the four values; moving the line wrote nothing back
}

/** A link that offers parameters only, as a connected editor's view tree sees them. */
struct ParametersOnlyLink : public movra::LinkToProcessor
{
    explicit ParametersOnlyLink (movra::ParameterLink& parametersToUse) : parameters (parametersToUse) {}

    movra::ParameterLink& getParameterLink() override { return parameters; }
    // This getter and those below throw, so an attachment that reaches beyond the parameters ends
    // the test with an error.
    movra::Requests& getRequests() override { throw std::logic_error ("parameters only"); }
    movra::Resources::Listener& getResourceListener() override { throw std::logic_error ("parameters only"); }
    movra::Actions& getActions() override { throw std::logic_error ("parameters only"); }
    movra::Endpoint& getProcessorEndpoint() override { throw std::logic_error ("parameters only"); }
    movra::Endpoint& getViewEndpoint() override { throw std::logic_error ("parameters only"); }
    movra::StreamConsumer& getStreamConsumer() override { throw std::logic_error ("parameters only"); }
    movra::ProcessingGraph::ProcessorNode& getProcessingNode() override { throw std::logic_error ("parameters only"); }

    movra::ParameterLink& parameters;
};

TEST (DragableAttachment, AViewRegistersItForEachConnection)
{
    movra::ParameterInstanceSet parameters;
    movra::MemoryParameterLink link (parameters);
    ParametersOnlyLink connection (link);
    juce::Component parent;
    parent.setSize (1000, 10);
    zuvo::Dragable line (juce::Rectangle<int> (0, 0, 1000, 0));
    parent.addAndMakeVisible (line);
    line.setSize (2, 10);

    movra::AttachmentHolder holder;
    // Registering attaches nothing yet: the attachment is made per connection, which the counts of
    // 1 after connecting and 0 after disconnecting show.
    holder.registerTrackedParameterAttachment (Parameters::general_spectral_upper_limit, line,
                                               zuvo::Attachment::makeOneDimensionalDragable (line));
    holder.connectTrackedAttachments (connection);
    EXPECT_EQ (link.getNumAttachments(), 1u);
    EXPECT_EQ (line.getAnchorPosition().x, 767); // 4 kHz, the default: log10 (200) / 3

    link.setValue ("general_spectral_upper_limit", movra::ParameterValue (2000.0f));
    // The change was made on this thread, so it applies without a delivery step: 2000 / 20 = 100,
    // and 2 / 3 of 1000 rounds to 667.
    EXPECT_EQ (line.getAnchorPosition().x, 667);

    holder.disconnectTrackedAttachments (connection, true);
    EXPECT_EQ (link.getNumAttachments(), 0u);
    link.setValue ("general_spectral_upper_limit", movra::ParameterValue (200.0f));
    // 200 Hz would stand at 333 if the attachment were still connected.
    EXPECT_EQ (line.getAnchorPosition().x, 667);
}

//==============================================================================

TEST (APVTSDraggableAttachment, DrivesThePresentParameterAndFollowsChangesFromAnyThread)
{
    arvo::test::NullAudioProcessor processor;
    juce::AudioProcessorValueTreeState state (processor, nullptr, "state",
                                              { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("x", 1), "x",
                                                                                             juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f) });
    juce::Component parent;
    parent.setSize (200, 100);
    zuvo::Dragable handle ({ 0, 0, 100, 100 });
    parent.addAndMakeVisible (handle);
    handle.setSize (10, 10);

    // The y axis names a parameter that state does not have: its value reads 0 and the handle
    // still works along x. The default 2 of 0 .. 10 lies at 0.2 * 100 = 20.
    zuvo::APVTSDraggableAttachment attachment (state, "x", "missing", handle);
    EXPECT_EQ (attachment.getParameterValues(), juce::Point<float> (2.0f, 0.0f));
    EXPECT_EQ (handle.getAnchorPosition(), juce::Point<int> (20, 0));

    handle.setNormalisedPosition ({ 0.7f, 0.4f }, true);
    EXPECT_FLOAT_EQ (state.getRawParameterValue ("x")->load(), 7.0f);

    // setValueNotifyingHost takes a normalised value, so 0.5 means 5.0. The handle remains at 70
    // until the pending update runs on this thread, then goes to 50.
    std::thread automation ([&] { state.getParameter ("x")->setValueNotifyingHost (0.5f); });
    automation.join();
    EXPECT_EQ (handle.getAnchorPosition().x, 70);
    attachment.handleUpdateNowIfNeeded();
    EXPECT_EQ (handle.getAnchorPosition().x, 50);
}
} // namespace
