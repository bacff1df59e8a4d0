/*
 * Exercises the centre part of the editor, with its plots, level strip, meter, frequency lines and
 * measurement row, inside a fake editor tied to a fake processor. Tests push parameter values in
 * from the processor side and read the components back, or feed mouse events to a component and
 * read the parameter it wrote. The shared fixture starts unconnected, so a test that needs
 * parameters to flow calls connect() first. Where a reaction arrives through the message queue,
 * the test pumps messages before checking. The last test also feeds frames from a second thread
 * while the main thread paints.
 */
#include "../editor_targets/FakeProcessor.h"

#include <editor/CenterContainer.h>
#include <editor/LookAndFeel_ArvoQuintel.h>
#include <processing/ProcessingRequests.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace targetviews;

namespace
{
/** Every value and gesture the view sends for the parameters it watches. */
struct ParameterLog : public movra::ParameterListener
{
    // Gestures share one list, so begins and ends keep their relative order; values are stored
    // apart, by parameter.
    void parameterGestureStarted (std::string_view id) override { log.push_back ("begin " + std::string (id)); }
    void parameterGestureEnded (std::string_view id) override { log.push_back ("end " + std::string (id)); }
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override
    {
        // A value of another type is dropped without a trace. That suits the watched parameters,
        // which the tests read and write as floats.
        if (const auto* f = std::get_if<float> (&value))
            values[std::string (id)].push_back (*f);
    }

    std::vector<std::string> log;
    std::map<std::string, std::vector<float>> values;
};

// Positions are in the component's own coordinates. The press position is passed separately
// because a drag is measured from it: the same pair of points describes the same movement wherever
// the component now sits in its parent.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                             juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time::getCurrentTime(), downPosition, juce::Time::getCurrentTime(), 1, false);
}

/** The container as the editor holds it: below a 184-pixel top container, 700 or more wide. */
class Centre : public ::testing::Test
{
protected:
    // The look and feel is set on the editor before the container is built and added, so it is
    // already in place when the children first look it up. The container gets 420 of the editor's
    // 700 pixels in height, the same 0.6 the layout test uses.
    Centre()
    {
        editor.setLookAndFeel (&lookAndFeel);
        container = std::make_unique<CenterContainer> (editor);
        editor.setBounds (0, 0, 700, 700);
        editor.addAndMakeVisible (*container);
        container->setBounds (0, 184, 700, 420);
        // Plots draw only while they are showing.
        editor.addToDesktop (0);
        editor.setVisible (true);
        // The handler counts requests as they reach the processor, so a test can tell a click that
        // was passed on from one that was swallowed.
        processor.memory.requests.registerHandler (ProcessingRequests::resetMagnitudeIntegration, "test", [this] { ++resets; });
        processor.parameterLink.addListener (watched, &parameters);
    }

    // The order matters. The listener goes first, because the log is destroyed before the
    // processor that would call it. The container was built on a reference to the editor, so it is
    // destroyed while the editor still exists. The look and feel is detached last, since JUCE
    // expects no component to be using one when it is deleted.
    ~Centre() override
    {
        processor.parameterLink.removeListener (watched, &parameters);
        container.reset();
        editor.removeFromDesktop();
        editor.setLookAndFeel (nullptr);
    }

    // A failed ASSERT here returns from this helper and not from the calling test, which carries
    // on unconnected with the failure already recorded.
    void connect() { ASSERT_TRUE (editor.connectToProcessor (processor, {})); }

    // Writes on the processor's side of the link, as a host would, so what the view does
    // afterwards is its reaction to a change it did not make.
    void set (const movra::ParameterSpecConstants<float>& spec, float value) { processor.parameterLink.setValue (spec.id, movra::ParameterValue { value }); }
    // std::get throws if the parameter holds another type, so this fits float parameters; the int
    // mode is read with its own std::get.
    float get (const movra::ParameterSpecConstants<float>& spec) { return std::get<float> (processor.parameterLink.getValue (spec.id)); }

    /** The pixel row of a level on the plots' current axis. */
    static float plotY (const zuvo::DataPlot& plot) { return plot.getStrokePath().getBounds().getCentreY(); }

    // Declared first, so the ids exist when the constructor body registers the listener and still
    // exist when the destructor removes it.
    const std::array<std::string_view, 3> watched { Parameters::view_axis_y_offset.id, Parameters::general_spectral_lower_limit.id,
                                                    Parameters::general_spectral_upper_limit.id };
    // Declared ahead of the editor that points to it, and therefore destroyed after it.
    LookAndFeel_ArvoQuintel lookAndFeel;
    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<CenterContainer> container;
    ParameterLog parameters;
    int resets = 0;
};
} // namespace

TEST_F (Centre, LayoutAtTheSmallestAndLargestEditorSizes)
{
    struct Case
    {
        int width, height;
        // Expected bounds in the container's coordinates. At 700 wide the strip takes 0..28, the
        // plot 28..609 and the meter 609..672, each starting where the last one ends.
        juce::Rectangle<int> plot, meter, strip;
        // The row ends on the plot's bottom edge: 362 + 24 = 386 at the small size and 542 + 36 =
        // 578 at the large one.
        int rowY, rowH;
    };
    // The editor gives the container its full width and 0.6 of its height.
    for (const auto& c : { Case { 700, 420, { 28, 0, 581, 386 }, { 609, 0, 63, 386 }, { 0, 0, 28, 386 }, 362, 24 },
                           Case { 1050, 630, { 42, 0, 872, 578 }, { 914, 0, 94, 578 }, { 0, 0, 42, 578 }, 542, 36 } })
    {
        SCOPED_TRACE (c.width);
        // JUCE calls resized() from within setSize when the size changes, so the bounds can be
        // checked at once without pumping messages.
        container->setSize (c.width, c.height);
        EXPECT_EQ (container->getPlotArea(), c.plot);
        EXPECT_EQ (container->getSpectrumLinePlot().getBounds(), c.plot);
        EXPECT_EQ (container->getReferenceTrackPlot (7).getBounds(), c.plot);
        EXPECT_EQ (container->getMultiChannelMeter().getBounds(), c.meter);
        EXPECT_EQ (container->getDragableAxisOffset().getBounds(), c.strip);
        // Setting both widths to zero leaves x, y and height to compare; the drag container's
        // width is deliberately not pinned here.
        EXPECT_EQ (container->getHoseDragContainer().getBounds().withWidth (0), c.plot.withWidth (0));

        // The control row: side by side along the bottom of the plot, inside the plot's width.
        std::vector<juce::Component*> row { &container->getMeasurementPauseButton(), &container->getMeasurementResetButton(),
                                            &container->getMeasurementAutoResetButton(), &container->getAnalyzerSpeedLabel(),
                                            &container->getAnalyzerSpeedSlider(), &container->getAnalyzerResolutionLabel(),
                                            &container->getAnalyzerResolutionSlider() };
        for (std::size_t i = 0; i < row.size(); ++i)
        {
            EXPECT_EQ (row[i]->getY(), c.rowY);
            EXPECT_EQ (row[i]->getHeight(), c.rowH);
            EXPECT_GT (row[i]->getWidth(), 0);
            if (i > 0)
            {
                // Neighbours must touch exactly: a gap or an overlap of one pixel from rounding
                // fails.
                EXPECT_EQ (row[i]->getX(), row[i - 1]->getRight());
            }
        }
        // The meter starts at the plot's right edge, so this keeps the row from running under it.
        EXPECT_LE (row.back()->getRight(), c.meter.getX());

        // Both lines span the plot's height, centred on their frequency.
        for (auto* line : { &container->getLowerFrequencyLine(), &container->getUpperFrequencyLine() })
        {
            EXPECT_EQ (line->getY(), c.plot.getY());
            EXPECT_EQ (line->getHeight(), c.plot.getHeight());
        }
    }
}

TEST_F (Centre, FrequencyLinesFollowTheParametersAndKeepTheirPlaceAcrossLayouts)
{
    connect();
    set (Parameters::general_spectral_lower_limit, 200.0f);
    set (Parameters::general_spectral_upper_limit, 2000.0f);
    arvo::test::pumpMessages (50);

    // Going back to 700 shows that a layout does not build on the previous one: any error added by
    // resizing would still be there on the third pass.
    for (const auto width : { 700, 1050, 700 })
    {
        container->setSize (width, juce::roundToInt (0.6f * (float) width));
        const auto plot = container->getPlotArea();
        for (const auto& [line, frequency] : { std::pair { &container->getLowerFrequencyLine(), 200.0f },
                                               std::pair { &container->getUpperFrequencyLine(), 2000.0f } })
        {
            // The axis turns the frequency into a fraction of the plot's width. The plot's left
            // edge is added because the line's bounds are in the container's coordinates, where
            // the strip comes first.
            const auto expectedX = plot.getX() + (float) plot.getWidth() * zuvo::frequencyAxis.valueToPosition (frequency);
            // Component bounds are whole pixels, so the centre may be up to a pixel away from the
            // exact position.
            EXPECT_NEAR ((float) line->getBounds().getCentreX(), expectedX, 1.0f) << width << " " << frequency;
        }
    }
    // The text is read after three layouts and shows whole hertz, so a stored position that had
    // slipped by a few hertz would show up here.
    EXPECT_EQ (FrequencyDragLine::frequencyText (FrequencyDragLine::frequencyOfPosition (container->getLowerFrequencyLine().getNormalisedPosition().x)),
               "200 Hz");
    EXPECT_EQ (FrequencyDragLine::frequencyText (FrequencyDragLine::frequencyOfPosition (container->getUpperFrequencyLine().getNormalisedPosition().x)),
               "2.0 kHz");
}

TEST_F (Centre, FrequencyTextsAndTheLinesMovementLimits)
{
    // Below 1000 Hz the text is in whole hertz, above it in kilohertz with one decimal.
    for (const auto& [frequency, text] : { std::pair { 150.0f, "150 Hz" }, std::pair { 4000.0f, "4.0 kHz" }, std::pair { 20.0f, "20 Hz" } })
        EXPECT_EQ (FrequencyDragLine::frequencyText (frequency), text);
    // A position beyond the right end, 1.2 here, reads as the top frequency and does not
    // extrapolate.
    EXPECT_EQ (FrequencyDragLine::frequencyText (FrequencyDragLine::frequencyOfPosition (1.2f)), "20.0 kHz");
    // The opposite conversion is not held at the left end: a frequency below the axis gives a
    // negative position.
    EXPECT_LT (FrequencyDragLine::positionOfFrequency (0.5f), 0.0f);

    // The lower line never enters the plot's rightmost tenth, the upper one never its leftmost;
    // both still read the frequency they were given.
    const auto plot = container->getPlotArea();
    auto& lower = container->getLowerFrequencyLine();
    auto& upper = container->getUpperFrequencyLine();
    lower.setFrequency (20000.0f, false);
    upper.setFrequency (20.0f, false);
    // With the plot at 28..609, a tenth is 581 / 10 = 58 pixels, so the centre may be at most 609
    // - 58 + 1 = 552. The extra pixel allows for rounding.
    EXPECT_LE (lower.getBounds().getCentreX(), plot.getRight() - plot.getWidth() / 10 + 1);
    // The mirrored limit: 28 + 58 - 1 = 85 at the least.
    EXPECT_GE (upper.getBounds().getCentreX(), plot.getX() + plot.getWidth() / 10 - 1);
    EXPECT_EQ (FrequencyDragLine::frequencyText (FrequencyDragLine::frequencyOfPosition (lower.getNormalisedPosition().x)), "20.0 kHz");

    // Only the label band and the middle half of the width take the mouse; the rest reaches the plot.
    const auto label = lower.getLabelBounds();
    // The last pixel row lies outside the label band, so the checks on it see the width rule
    // alone.
    const auto bottom = lower.getHeight() - 1;
    EXPECT_TRUE (lower.hitTest (lower.getWidth() / 2, bottom));
    // The left edge is outside the middle half, so this hit can come from the label band alone.
    EXPECT_TRUE (lower.hitTest (0, label.getCentreY()));
    EXPECT_FALSE (lower.hitTest (0, bottom));
    EXPECT_FALSE (lower.hitTest (lower.getWidth() - 1, bottom));
}

// Sends a press, two moves and a release straight to the line, then checks the gesture log and the
// value the processor ended up with.
TEST_F (Centre, DraggingALineWritesItsParameterInOneGesture)
{
    connect();
    arvo::test::pumpMessages (50);
    auto& line = container->getUpperFrequencyLine();
    const auto plot = container->getPlotArea();
    const auto target = plot.getX() + juce::roundToInt ((float) plot.getWidth() * zuvo::frequencyAxis.valueToPosition (8000.0f));
    // The grip is in the line's own coordinates, at its centre, so the distance between centres is
    // also the distance the mouse must travel.
    const juce::Point<float> grip ((float) line.getWidth() / 2.0f, (float) line.getHeight() / 2.0f);
    const auto dx = (float) (target - line.getBounds().getCentreX());

    // The whole way is split in two moves so that the test covers a drag whose component has
    // already shifted since the press.
    line.mouseDown (mouseEvent (line, grip, grip));
    line.mouseDrag (mouseEvent (line, grip + juce::Point<float> (dx / 2.0f, 0.0f), grip));
    // The line moved under the mouse by the first half, so the second move is relative again.
    line.mouseDrag (mouseEvent (line, grip + juce::Point<float> (dx / 2.0f, 0.0f), grip));
    line.mouseUp (mouseEvent (line, grip + juce::Point<float> (dx / 2.0f, 0.0f), grip));
    arvo::test::pumpMessages (50);

    const auto upperId = std::string (Parameters::general_spectral_upper_limit.id);
    // Two moves but one begin and one end: a begin per move would split a single drag into several
    // gestures for the host.
    EXPECT_EQ (std::count (parameters.log.begin(), parameters.log.end(), "begin " + upperId), 1);
    EXPECT_EQ (std::count (parameters.log.begin(), parameters.log.end(), "end " + upperId), 1);
    // Within the few pixels the grip and the line's centre round apart, and exactly where the line ended.
    EXPECT_NEAR (get (Parameters::general_spectral_upper_limit), 8000.0f, 8000.0f * 0.04f);
    // The loose check above allows 320 Hz for pixel rounding. This one ties the parameter to the
    // line's own position within 1 Hz, so the two cannot drift apart.
    EXPECT_NEAR (get (Parameters::general_spectral_upper_limit), FrequencyDragLine::frequencyOfPosition (line.getNormalisedPosition().x), 1.0f);
    // Dragging the upper line in this range leaves the lower limit at its default.
    EXPECT_FLOAT_EQ (get (Parameters::general_spectral_lower_limit), Parameters::general_spectral_lower_limit.defaultValue);
}

// The lower limit is pushed to 10 kHz, past the upper one at 4 kHz. The upper line has to give way
// on screen, but its parameter must stay as the host set it.
TEST_F (Centre, AHostPushOfOneLimitMovesTheOtherLineWithoutWritingIt)
{
    connect();
    set (Parameters::general_spectral_upper_limit, 4000.0f);
    arvo::test::pumpMessages (50);
    const auto upperBefore = container->getUpperFrequencyLine().getBounds().getCentreX();
    // Drops the 4 kHz the test itself has just set, so that a later entry for the upper limit
    // could come only from the view. It follows the pumping, so nothing still queued from that set
    // slips in afterwards.
    parameters.values.clear();

    set (Parameters::general_spectral_lower_limit, 10000.0f);
    arvo::test::pumpMessages (50);

    EXPECT_GT (container->getUpperFrequencyLine().getBounds().getCentreX(), upperBefore);
    // The key must not exist at all: writing back even an unchanged value would create it.
    EXPECT_EQ (parameters.values.count (std::string (Parameters::general_spectral_upper_limit.id)), 0u);
}

// Position 0 stands for -18 dB, 1 for -36 dB and -1 for 0 dB, so the offset is -18 - 18 *
// position. The drags, the double-click and the wheel are all checked against both the position
// and the parameter.
TEST_F (Centre, TheLevelScaleDragsWheelsAndResetsTheOffset)
{
    connect();
    auto& strip = container->getDragableAxisOffset();
    const auto h = (float) strip.getHeight();
    const auto offset = [this] { return get (Parameters::view_axis_y_offset); };
    EXPECT_FLOAT_EQ (offset(), -18.0f);
    EXPECT_FLOAT_EQ (strip.getPosition(), 0.0f);

    struct Drag
    {
        // A fraction of the strip's height, negative upwards. The strip's full height covers the
        // two units from -1 to 1, so -0.25 gives 0.5, or 0.25 with Ctrl; -3 would give 6 and stops
        // at 1.
        float dy;
        bool ctrl;
        float position;
    };
    // Up raises the position: the whole strip covers the whole range, half with Ctrl; it stops at the ends.
    for (const auto& d : { Drag { -0.25f, false, 0.5f }, Drag { -0.25f, true, 0.25f }, Drag { -3.0f, false, 1.0f }, Drag { 3.0f, false, -1.0f } })
    {
        // Double-clicking returns the strip to position 0, so each case starts from the same place
        // and not from where the last drag ended.
        strip.mouseDoubleClick (mouseEvent (strip, {}, {}));
        const juce::Point<float> down (5.0f, h / 2.0f);
        const auto mods = d.ctrl ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)
                                 : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        strip.mouseDown (mouseEvent (strip, down, down, mods));
        strip.mouseDrag (mouseEvent (strip, down + juce::Point<float> (0.0f, d.dy * h), down, mods));
        EXPECT_NEAR (strip.getPosition(), d.position, 0.01f) << d.dy << d.ctrl;
        // The two tolerances match: 0.01 of position is 0.18 dB of offset.
        EXPECT_NEAR (offset(), CenterContainer::offsetOfScalePosition (d.position), 0.2f);
    }
    // The last case dragged down to position -1, which is the 0 dB end.
    EXPECT_FLOAT_EQ (offset(), 0.0f);

    strip.mouseDoubleClick (mouseEvent (strip, {}, {}));
    EXPECT_FLOAT_EQ (offset(), -18.0f);

    juce::MouseWheelDetails wheel {};
    // The wheel subtracts its delta from the position: 0.1 up gives -0.1, and -18 + 1.8 = -16.2
    // dB.
    wheel.deltaY = 0.1f;
    strip.mouseWheelMove (mouseEvent (strip, {}, {}), wheel);
    EXPECT_NEAR (strip.getPosition(), -0.1f, 1e-6f);
    EXPECT_NEAR (offset(), -16.2f, 1e-3f);
    wheel.deltaY = -5.0f;
    strip.mouseWheelMove (mouseEvent (strip, {}, {}), wheel);
    // From -0.1 the wheel would reach 4.9; the position stops at 1, so the offset stays within its
    // range.
    EXPECT_FLOAT_EQ (strip.getPosition(), 1.0f);
    EXPECT_FLOAT_EQ (offset(), -36.0f);
}

TEST_F (Centre, TheOffsetShiftsEveryLevelViewButTheMonoCheckCurve)
{
    connect();
    set (Parameters::view_axis_y_offset, -36.0f);
    // Mode 2 shows the mono-check plot, which has to be visible before it will draw the curve
    // measured below.
    processor.parameterLink.setValue (Parameters::general_quality_check_mode.id, movra::ParameterValue { 2 });
    EXPECT_FLOAT_EQ (container->getDragableAxisOffset().getPosition(), 1.0f);
    // The unshifted -60..0 dB moved down by the offset of -36 dB.
    EXPECT_EQ (container->getShiftedLevelAxis().getRange(), (juce::Range<float> { -96.0f, -36.0f }));

    DisplayFrame frame;
    frame.spectrum.curve1 = makeDisplayCurve (-66.0f);
    frame.spectrum.curve2 = makeDisplayCurve (-66.0f);
    frame.spectrum.curve3 = makeDisplayCurve (-30.0f);
    frame.plotData.zoneVisible = true;
    frame.plotData.zoneCurveA = makeDisplayCurve (-60.0f);
    frame.plotData.zoneCurveB = makeDisplayCurve (-72.0f);
    frame.plotData.tracks[3].visible = true;
    // The colour travels as a signed 32-bit integer, and an opaque ARGB value is too large for one
    // without the cast.
    frame.plotData.tracks[3].colour = (std::int32_t) 0xff123456;
    frame.plotData.tracks[3].curve = makeDisplayCurve (-81.0f);
    container->updatePlots (frame);

    const auto plot = container->getPlotArea().toFloat();
    // On -96 .. -36 dB: -66 is the middle, -81 three quarters down; the mono curve's -30 dB is
    // half way down the unshifted -60 .. 0 dB.
    EXPECT_NEAR (plotY (container->getSpectrumLinePlot()), 0.5f * plot.getHeight(), 2.0f);
    // On the shifted axis -30 dB would lie above the top edge at -36 dB, so the middle row is
    // reached only if this plot keeps the unshifted axis.
    EXPECT_NEAR (plotY (container->getMonoCheckPlot()), 0.5f * plot.getHeight(), 2.0f);
    // (-36 + 81) / 60 = 0.75 of the height, measured from the top.
    EXPECT_NEAR (plotY (container->getReferenceTrackPlot (3)), 0.75f * plot.getHeight(), 2.0f);
    EXPECT_TRUE (container->getReferenceTrackPlot (3).isVisible());
    EXPECT_FALSE (container->getReferenceTrackPlot (2).isVisible());
    EXPECT_EQ (container->getReferenceTrackPlot (3).getStyle().colour, juce::Colour (0xff123456));
    EXPECT_TRUE (container->getReferenceZonePlot().isVisible());
    // The two zone curves are 12 dB apart, so the area between them cannot be empty.
    EXPECT_FALSE (container->getReferenceZonePlot().getFillPath().isEmpty());
    // The spectrum is filled down to the bottom edge.
    EXPECT_NEAR (container->getSpectrumFillPlot().getFillPath().getBounds().getBottom(), plot.getHeight(), 2.0f);

    // The level grid's lines moved with the range: 0 dB is above the plot now, -36 dB on its top edge.
    const auto lines = container->getLevelGrid().getLines();
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [] (auto r) { return r.getY() < 1.0f; }));

    // The curves stay in the frame and just the flags change, so visibility must follow the flags
    // and not whether there is data.
    frame.plotData.zoneVisible = false;
    frame.plotData.tracks[3].visible = false;
    container->updatePlots (frame);
    EXPECT_FALSE (container->getReferenceZonePlot().isVisible());
    EXPECT_FALSE (container->getReferenceTrackPlot (3).isVisible());
}

TEST_F (Centre, ParameterReactionsShowTheVerdictsAndTheAutoResetState)
{
    connect();
    const auto visibleLabels = [this]
    {
        std::string shown;
        // One character for each label in index order, then one for the mono plot, so a mismatch
        // prints the whole state at once.
        for (std::size_t i = 0; i < 5; ++i)
            shown += container->getQualityLabel (i).isVisible() ? '1' : '0';
        return shown + (container->getMonoCheckPlot().isVisible() ? "m" : "-");
    };
    // Mode 1 shows the last three labels; mode 2 shows the first two and the mono plot. Mode 0
    // comes again at the end to check that what mode 2 showed is hidden again.
    for (const auto& [mode, shown] : { std::pair { 0, "00000-" }, std::pair { 1, "00111-" }, std::pair { 2, "11000m" }, std::pair { 0, "00000-" } })
    {
        processor.parameterLink.setValue (Parameters::general_quality_check_mode.id, movra::ParameterValue { mode });
        EXPECT_EQ (visibleLabels(), shown) << mode;
    }

    // The mono-check button switches between modes 2 and 0.
    container->getMonoCheckButton().triggerClick();
    // triggerClick posts the click to the message queue, so the button has not acted until
    // messages are pumped. The loop left the mode at 0, so one click switches it to 2.
    arvo::test::pumpMessages (20);
    EXPECT_EQ (std::get<int> (processor.parameterLink.getValue (Parameters::general_quality_check_mode.id)), 2);

    auto& autoReset = container->getMeasurementAutoResetButton();
    processor.parameterLink.setValue (Parameters::general_playhead_position_info_available.id, movra::ParameterValue { false });
    EXPECT_FALSE (autoReset.isEnabled());
    EXPECT_EQ (autoReset.getTooltip(), "Auto reset is disabled, as the audio playback event of your DAW could not be detected.");
    processor.parameterLink.setValue (Parameters::general_playhead_position_info_available.id, movra::ParameterValue { true });
    EXPECT_TRUE (autoReset.isEnabled());
    EXPECT_EQ (autoReset.getTooltip(), "Enable to automatically reset the measurement before each playback.");
}

TEST_F (Centre, TheResetButtonAsksForAResetOnlyWhileConnected)
{
    container->getMeasurementResetButton().triggerClick();
    // Without pumping, the count would be zero simply because the click had not been delivered
    // yet.
    arvo::test::pumpMessages (20);
    EXPECT_EQ (resets, 0);

    connect();
    container->getMeasurementResetButton().triggerClick();
    arvo::test::pumpMessages (20);
    EXPECT_EQ (resets, 1);
}

TEST_F (Centre, FramesFromTheDrawingThreadRaceOffsetChangesAndPainting)
{
    connect();
    // Makes the mono-check plot visible too, so it takes part in the race.
    processor.parameterLink.setValue (Parameters::general_quality_check_mode.id, movra::ParameterValue { 2 });
    // The threads coordinate through these two atomics: one ends the frame loop, the other reports
    // the progress of painting.
    std::atomic<bool> stop { false };
    std::atomic<int> painted { 0 };
    std::thread frames ([this, &stop, &painted]
    {
        DisplayFrame frame;
        int paintedBefore = 0, framesSincePaint = 0;
        for (int i = 0; ! stop.load(); ++i)
        {
            // A drawing thread renders a frame at a time, not back to back, and a few frames for
            // each one painted: without that, a loaded machine (ThreadSanitizer, other suites
            // beside it) wakes the painting thread too late to ever take the plots' lock between
            // two frames, and it waits for minutes.
            if (const auto now = painted.load(); now != paintedBefore)
                paintedBefore = now, framesSincePaint = 0;
            // At most four frames go out for each paint seen. Waiting sleeps instead of spinning,
            // and the loop counter keeps running, so the next frame may differ by more than one
            // step.
            if (framesSincePaint >= 4)
            {
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                continue;
            }
            ++framesSincePaint;

            // Runs from -90 to -11 dB and starts again, so successive frames hold different
            // curves.
            const auto level = -90.0f + (float) (i % 80);
            frame.spectrum.curve1 = makeDisplayCurve (level);
            frame.spectrum.curve2 = makeDisplayCurve (level);
            frame.plotData.zoneVisible = (i % 7) < 3;
            // The frame is reused, so the other tracks keep the flags from earlier rounds and the
            // mix of visible tracks keeps changing.
            frame.plotData.tracks[(std::size_t) i % numReferenceTracks].visible = (i % 3) == 0;
            frame.levels.rms.fill (level);
            container->updatePlots (frame);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    juce::Image image (juce::Image::ARGB, 700, 420, true);
    for (int i = 0; i < 200; ++i)
    {
        // Steps the position from -1 to 1 in tenths, 21 values in a cycle, so the axis changes
        // before almost every paint while frames come in.
        container->getDragableAxisOffset().setPosition ((float) (i % 21) / 10.0f - 1.0f);
        juce::Graphics g (image);
        // Paints the container and its children into the image on this thread, without waiting for
        // the window to be repainted.
        container->paintEntireComponent (g, false);
        // Counted after the paint has finished; this is what allows the frame thread another
        // batch.
        painted.fetch_add (1);
        arvo::test::pumpMessages (1);
    }
    stop = true;
    // The thread uses this test's locals and the container, so it has to end before they go. A
    // std::thread destroyed while still joinable would terminate the program.
    frames.join();
    arvo::test::pumpMessages (20);
    // The last round has i = 199, and 199 % 21 = 10 gives position 0, so the offset must end at
    // -18 dB whatever frames arrived in between.
    EXPECT_FLOAT_EQ (get (Parameters::view_axis_y_offset), CenterContainer::offsetOfScalePosition ((float) (199 % 21) / 10.0f - 1.0f));
}
