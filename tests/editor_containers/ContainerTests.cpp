// The editor's top and bottom strips: their layout at the smallest and largest editor sizes, the
// readouts showing what a frame hands them, and the preset strip on a real processor.
#include "../editor_targets/FakeProcessor.h"
#include "../zuvo_utilities/TemporaryHome.h"
#include "PluginProcessor.h"
#include "editor/BottomContainer.h"
#include "editor/LookAndFeel_ArvoQuintel.h"
#include "editor/TopContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using targetviews::FakeEditor;
using Rect = juce::Rectangle<int>;

namespace
{
// The preset strip's processor writes preferences and presets: HOME points at a temporary folder
// before the first test (and any thread) starts, never while threads that may read it run.
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);

// The values are ARGB with alpha in the top byte, the form in which Colour::getARGB returns them,
// so the expectations compare plain integers.
constexpr juce::uint32 accent = 0xff00c79c, warning = 0xffffff61, white = 0xffffffff;

// Input and output share one channel set, and sample rate and block size are fixed, so the channel
// layout is the one thing that differs between callers.
movra::ProcessSpec specWith (const juce::AudioChannelSet& channels)
{
    movra::ProcessSpec spec;
    spec.sampleRate = 48000.0;
    spec.maximumBlockSize = 512;
    spec.inputChannels = movra::DynamicAudioBusChannelSet (channels);
    spec.outputChannels = spec.inputChannels;
    return spec;
}

/** The editor's root with both strips, under the product look-and-feel, as the editor places them. */
class Strips : public ::testing::Test
{
protected:
    // The order matters: the request handlers must be there before a test connects the editor,
    // because the preset strip asks during the connection. The look-and-feel is set on the editor
    // before the strips join it, so they inherit it through their parent. place() comes last since
    // it dereferences both strips.
    Strips()
    {
        // What the preset strip asks on connection; its own road is tested on a real processor.
        auto& requests = processor.memory.requests;
        requests.registerHandler (PresetRequests::getPresetList, "Strips", [] { return std::vector<std::string> { "default" }; });
        requests.registerHandler (PresetRequests::getSelectedPreset, "Strips", [] { return std::string ("default"); });
        requests.registerHandler (PresetRequests::getPresetFolder, "Strips", [] { return std::string ("/presets"); });

        editor.setLookAndFeel (&lookAndFeel);
        top = std::make_unique<TopContainer> (editor, editor.controller);
        bottom = std::make_unique<BottomContainer> (editor);
        editor.addAndMakeVisible (*top);
        editor.addAndMakeVisible (*bottom);
        place (700);
    }

    ~Strips() override
    {
        // The strips go first, while the editor and its look-and-feel still exist. lookAndFeel is
        // declared after editor and so is destroyed before it; the editor has to let go of it
        // here, as JUCE asserts when a look-and-feel dies while a component still uses it.
        bottom.reset();
        top.reset();
        editor.setLookAndFeel (nullptr);
    }

    /** The editor's rule: the top strip takes 26.3 % of the height, the bottom one 14.3 %. */
    void place (int size)
    {
        // At 700, 184.1 rounds to 184 and 100.1 to 100, so the bottom strip starts at y = 600. At
        // 1050, 276.15 gives 276 and 150.15 gives 150, starting at y = 900. The layout test's
        // rectangles rest on these heights.
        editor.setSize (size, size);
        const auto t = juce::roundToInt (size * 0.263);
        const auto b = juce::roundToInt (size * 0.143);
        top->setBounds (0, 0, size, t);
        bottom->setBounds (0, size - b, size, b);
    }

    // Writes the parameter on the processor's side, not on the button, so what the strips show
    // afterwards has come through the connection. The tests that use it connect the editor first.
    void setMode (int mode) { processor.setInt (Parameters::general_quality_check_mode.id, mode); }

    ReadoutContainer& readouts() { return top->getReadoutContainer(); }

    // Members are destroyed in reverse order, so the processor and the view endpoint outlive the
    // editor that refers to them.
    targetviews::FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    LookAndFeel_ArvoQuintel lookAndFeel;
    std::unique_ptr<TopContainer> top;
    std::unique_ptr<BottomContainer> bottom;
};
} // namespace

TEST_F (Strips, LayoutAtTheSmallestAndLargestEditorSizes)
{
    // Rectangles are x, y, width, height in the coordinates of each component's own parent. They
    // are whole pixels after rounding, so the 1050 row is not exactly 1.5 times the 700 row: the
    // readouts are 595 wide in one and 892, not 892.5, in the other.
    const struct
    {
        int size;
        Rect readouts, target, levels, presets, button, widthLow, widthHigh, overallWidth, corrMid, overallCorr;
    } cases[] = {
        // Top 700 x 184, bottom 700 x 100.
        { 700, { 0, 121, 595, 52 }, { 0, 66, 700, 47 }, { 609, 147, 63, 26 }, { 410, 22, 234, 21 }, { 600, 124, 80, 24 },
          { 21, 5, 154, 25 }, { 413, 5, 154, 25 }, { 560, 5, 140, 35 }, { 217, 50, 154, 25 }, { 560, 50, 140, 35 } },
        // Top 1050 x 276, bottom 1050 x 150.
        { 1050, { 0, 181, 892, 78 }, { 0, 99, 1050, 71 }, { 914, 221, 94, 39 }, { 614, 33, 351, 31 }, { 900, 186, 120, 36 },
          { 31, 8, 231, 37 }, { 619, 8, 231, 37 }, { 840, 8, 210, 52 }, { 325, 75, 231, 37 }, { 840, 75, 210, 52 } },
    };

    for (const auto& c : cases)
    {
        place (c.size);
        SCOPED_TRACE (c.size);
        EXPECT_EQ (readouts().getBounds(), c.readouts);
        EXPECT_EQ (top->getTargetContainer().getBounds(), c.target);
        EXPECT_EQ (top->getNumericLevelsContainer().getBounds(), c.levels);
        EXPECT_EQ (top->getPresetContainer().getBounds(), c.presets);
        EXPECT_EQ (top->getQuintelCheckButton().getBounds(), c.button);
        EXPECT_EQ (bottom->getWidthIndicator (0).getBounds(), c.widthLow);
        EXPECT_EQ (bottom->getWidthIndicator (2).getBounds(), c.widthHigh);
        EXPECT_EQ (bottom->getOverallWidthReadout().getBounds(), c.overallWidth);
        EXPECT_EQ (bottom->getCorrelationIndicator (1).getBounds(), c.corrMid);
        EXPECT_EQ (bottom->getOverallCorrelationReadout().getBounds(), c.overallCorr);
    }

    // The band row at 700: three columns of number and difference over three indicators.
    place (700);
    // One row per kind of component, one entry per band. The columns must join without gaps: 138 +
    // 60 = 198 starts the second and 396 the third, whose number is 139 wide so that 396 + 139 +
    // 60 reaches the full 595. The indicators end at 39 + 13 = 52, the row's height.
    const Rect expected[][3] = {
        { { 0, 0, 138, 31 }, { 198, 0, 138, 31 }, { 396, 0, 139, 31 } },
        { { 138, 0, 60, 31 }, { 336, 0, 60, 31 }, { 535, 0, 60, 31 } },
        { { 12, 39, 174, 13 }, { 210, 39, 174, 13 }, { 408, 39, 175, 13 } },
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (readouts().getLevelReadout (i).getBounds(), expected[0][i]) << i;
        EXPECT_EQ (readouts().getDifferenceReadout (i).getBounds(), expected[1][i]) << i;
        EXPECT_EQ (readouts().getLevelIndicator (i).getBounds(), expected[2][i]) << i;
    }
}

// The same frame is sent in each mode, so a colour that changes between rounds can come from the
// mode alone. The texts, zones and markers are checked once after the loop, as they do not depend
// on it.
TEST_F (Strips, BandReadoutsColourTheZoneAndFollowTheQualityCheckMode)
{
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));

    // Each entry holds level, target, tolerance and whether the level lies in the zone. Low has
    // -20 against -23 with a tolerance of 4, so its zone runs from -27 to -19.
    DisplayFrame frame;
    // Low inside its zone, Mid outside, High silent with an empty zone.
    frame.bandQuality = { BandQuality { -20.0f, -23.0f, 4.0f, true }, BandQuality { -30.5f, -24.0f, 3.0f, false },
                          BandQuality { -100.0f, -26.0f, 0.0f, false } };

    // Mode 1 is the one that lights the button and turns out-of-zone readouts to the warning
    // colour; mode 2 looks like mode 0 here. The closing 0 checks that the warning colour also
    // goes away again.
    const struct
    {
        int mode;
        bool buttonOn;
        juce::uint32 outColour;
    } modes[] = { { 0, false, white }, { 1, true, warning }, { 2, false, white }, { 0, false, white } };

    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.mode);
        setMode (m.mode);
        // Button and active flag are read before the frame is sent, so the mode must reach them
        // without waiting for one. The colours below are read after it.
        EXPECT_EQ (top->getQuintelCheckButton().getToggleState(), m.buttonOn);
        EXPECT_EQ (readouts().isQuintelCheckActive(), m.mode == 1);
        top->updateFromFrame (frame);

        // Low is in its zone and keeps the accent in each mode. Mid and the silent High both count
        // as outside, so silence is coloured like any other miss. The differences stay white
        // outside the zone even in mode 1.
        const juce::uint32 colours[] = { accent, m.outColour, m.outColour };
        const juce::uint32 differenceColours[] = { accent, white, white };
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (readouts().getLevelReadout (i).getState().valueColour.getARGB(), colours[i]) << i;
            EXPECT_EQ (readouts().getLevelIndicator (i).getState().markerColour.getARGB(), colours[i]) << i;
            EXPECT_EQ (readouts().getDifferenceReadout (i).getState().valueColour.getARGB(), differenceColours[i]) << i;
        }
    }

    // Low differs by -20 - (-23) = +3.0, with its sign written out, and Mid by -30.5 - (-24) =
    // -6.5. High at -100 counts as silent, so both its texts become a dash instead of a number.
    const char* numbers[] = { "-20.0", "-30.5", "-" };
    const char* differences[] = { "+3.0", "-6.5", "-" };
    const std::pair<float, float> zones[] = { { -27.0f, -19.0f }, { -27.0f, -21.0f }, { -26.0f, -26.0f } };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (readouts().getLevelReadout (i).getValueText(), numbers[i]) << i;
        EXPECT_EQ (readouts().getDifferenceReadout (i).getValueText(), differences[i]) << i;
        EXPECT_EQ (readouts().getLevelIndicator (i).getState().values, zones[i]) << i;
        // The marker takes the raw level, also for High, where the text shows a dash but the
        // marker still holds -100.
        EXPECT_EQ (readouts().getLevelIndicator (i).getState().marker, frame.bandQuality[i].level) << i;
    }
    EXPECT_EQ (readouts().getLevelReadout (0).getState().unit, "dB");
    EXPECT_EQ (readouts().getLevelReadout (2).getState().label, "High");

    // A reversed zone from a negative tolerance still reads low to high.
    frame.bandQuality[1].tolerance = -2.0f;
    top->updateFromFrame (frame);
    // The target -24 with tolerance -2 puts the ends at -22 and -26 when taken as minus and plus;
    // the indicator must hold the smaller one first.
    EXPECT_EQ (readouts().getLevelIndicator (1).getState().values, (std::pair { -26.0f, -22.0f }));
}

TEST_F (Strips, QuintelCheckButtonWritesTheModeAndLooksAsStyled)
{
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    setMode (0);
    auto& button = top->getQuintelCheckButton();
    // triggerClick() posts the click as a message instead of running it at once, so the loop has
    // to run before the parameter is read. The second click checks the way back from 1 to 0.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor.getInt (Parameters::general_quality_check_mode.id), 1);
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor.getInt (Parameters::general_quality_check_mode.id), 0);

    // Looked up under the product look-and-feel, not the default one it was built under.
    EXPECT_EQ (button.getProperties()["button_outlineColour"].toString(), "ff666666");
    EXPECT_EQ ((int) button.getProperties()["button_fontId"], 0x1000002);
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST_F (Strips, IndicatorWindowFollowsThePlotsLevelOffsetAndLevelNumbersTakeTheHeldPeaks)
{
    // Before a processor is connected the indicator has a default window of -60 to 0. The offset
    // is set before connecting, so the first check after it covers the value taken over at
    // connection, and the next one a change while connected.
    EXPECT_EQ (readouts().getLevelIndicator (0).getState().range, (std::pair { -60.0f, 0.0f }));
    processor.parameterLink.setValue (Parameters::view_axis_y_offset.id, movra::ParameterValue { -18.0f });
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    // The window is 30 wide and runs from offset - 45 to offset - 15: -18 gives -63 to -33, and 0
    // gives -45 to -15.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (readouts().getLevelIndicator (i).getState().range, (std::pair { -63.0f, -33.0f })) << i;
    processor.parameterLink.setValue (Parameters::view_axis_y_offset.id, movra::ParameterValue { 0.0f });
    EXPECT_EQ (readouts().getLevelIndicator (2).getState().range, (std::pair { -45.0f, -15.0f }));

    DisplayFrame frame;
    frame.levels.peakHold = { -3.0f, -6.25f, -12.0f, -100.0f, -100.0f, -100.0f };
    // Each RMS value is -40, which occurs nowhere among the held peaks, so numbers taken from the
    // wrong group would fail the comparison below.
    frame.levels.rms = MeterLevels::makeGroup (-40.0f);
    top->getNumericLevelsContainer().setNumChannels (2);
    top->updateFromFrame (frame);
    EXPECT_EQ (top->getNumericLevelsContainer().getLevels(), frame.levels.peakHold);
    EXPECT_EQ (top->getNumericLevelsContainer().getSlotText (0), "-3.0");
}

TEST_F (Strips, StereoFiguresOnlyForTwoChannelInput)
{
    // By index, 0 to 2 are the band correlations and 3 the overall one; 4 to 9 are the bands'
    // width ends in pairs, and 10 and 11 the overall pair.
    StereoProperties stereo { 0.5f, -0.25f, 0.987f, 0.987f, -10.0f, 30.0f, -5.0f, 5.0f, 0.0f, 0.0f, -40.0f, 40.0f };

    bottom->processSpecChanged (specWith (juce::AudioChannelSet::stereo()));
    bottom->updateFromFrame (stereo);
    // The width texts match half the distance between the two ends: -40 to 40 gives 40.0, and -10
    // to 30 gives 20 for the low band.
    EXPECT_EQ (bottom->getOverallWidthReadout().getValueText(), "40.0");
    EXPECT_EQ (bottom->getOverallCorrelationReadout().getValueText(), "0.99");
    EXPECT_EQ (bottom->getWidthIndicator (0).getReadout().getValueText(), "20");
    EXPECT_EQ (bottom->getWidthIndicator (0).getLine().getState().values, (std::pair { -10.0f, 30.0f }));
    EXPECT_EQ (bottom->getCorrelationIndicator (1).getReadout().getValueText(), "-0.25");
    EXPECT_EQ (bottom->getCorrelationIndicator (1).getLine().getState().marker, -0.25f);
    EXPECT_EQ (bottom->getOverallWidthReadout().getState().unit, "Width");
    EXPECT_EQ (bottom->getOverallCorrelationReadout().getState().unit, "Corr");

    // One layout with fewer channels than two and one with more. The strip still holds the stereo
    // figures from above when the first of them arrives.
    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::create5point1() })
    {
        SCOPED_TRACE (layout.getDescription());
        bottom->processSpecChanged (specWith (layout));
        EXPECT_FALSE (bottom->isEnabled());
        // The copy differs in the overall correlation and in one end of the low width. If the
        // disabled strip took the frame in, the stored 0.987 and the pair -10 to 30 would change,
        // so the dashes alone are not taken as proof.
        auto other = stereo;
        other[3] = -0.5f;
        other[5] = 0.0f;
        bottom->updateFromFrame (other);
        EXPECT_EQ (bottom->getOverallWidthReadout().getValueText(), "-");
        EXPECT_EQ (bottom->getOverallCorrelationReadout().getValueText(), "-");
        EXPECT_EQ (bottom->getOverallCorrelationReadout().getState().value, 0.987f) << "kept, not updated";
        EXPECT_EQ (bottom->getWidthIndicator (0).getLine().getState().values, (std::pair { -10.0f, 30.0f }));
    }

    // The host prepares on its own thread: the strip switches on the message thread.
    std::thread preparing ([this] { bottom->processSpecChanged (specWith (juce::AudioChannelSet::stereo())); });
    // Joining first means the call has returned on its own thread; running the loop then lets the
    // message thread carry out the switch, and only after that is the strip expected to be
    // enabled.
    preparing.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (bottom->isEnabled());
    // Rounds to two decimals as -0.13, a text that differs from both the dash and the earlier
    // 0.99, so it shows that updates flow again.
    stereo[3] = -0.126f;
    bottom->updateFromFrame (stereo);
    EXPECT_EQ (bottom->getOverallCorrelationReadout().getValueText(), "-0.13");
}

TEST_F (Strips, FramesFromTheDrawingThreadRaceTheLevelWindowResizingAndPainting)
{
    // Run under ThreadSanitizer by scripts/test.d: every value a frame hands the readouts and
    // indicators crosses to paint as a whole, and the areas they queue come from the size the
    // message thread keeps, not from the component.
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    bottom->processSpecChanged (specWith (juce::AudioChannelSet::stereo()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    top->getNumericLevelsContainer().setNumChannels (2);

    // Runs from -80 up to -11 and starts over after 70 frames. Being a plain function of the frame
    // index, it lets the test work out the last values drawn without sharing them between threads.
    const auto levelOf = [] (int i) { return -80.0f + (float) (i % 70); };
    std::atomic<bool> stop { false };
    std::atomic<int> framesDrawn { 0 };
    std::thread frames ([&]
    {
        DisplayFrame frame;
        // Stops once the main loop is done and at least 50 frames are drawn, so a slow start of
        // this thread cannot leave the test without frames. Each pass adds one to the count, which
        // keeps the last index at framesDrawn - 1.
        for (int i = 0; ! stop.load() || framesDrawn.load() < 50; ++i)
        {
            const auto level = levelOf (i);
            for (std::size_t r = 0; r < 3; ++r)
                frame.bandQuality[r] = { level + (float) r, level - 3.0f, (float) (i % 5), (i % 3) == 0 };
            frame.levels.peakHold = MeterLevels::makeGroup (level);
            StereoProperties stereo {};
            stereo.fill (level / 100.0f);
            stereo[10] = level;
            stereo[11] = -level;
            top->updateFromFrame (frame);
            bottom->updateFromFrame (stereo);
            ++framesDrawn;
            // A drawing thread renders a frame at a time, not back to back.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    juce::Image image (juce::Image::ARGB, 1050, 1050, true);
    // Each pass changes the window and the mode, and every tenth one the size, starting with 1050
    // and then 700 in turn, while the other thread keeps sending frames. The image is as large as
    // the larger size.
    for (int i = 0; i < 120; ++i)
    {
        processor.parameterLink.setValue (Parameters::view_axis_y_offset.id, movra::ParameterValue { -(float) (i % 37) });
        setMode (i % 3);
        if (i % 10 == 0)
            place ((i / 10) % 2 == 0 ? 1050 : 700);
        {
            juce::Graphics g (image);
            top->paintEntireComponent (g, false);
            bottom->paintEntireComponent (g, false);
        }
        // Lets the message thread handle what has been queued for it between two paints.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    stop = true;
    // After the join no frame can arrive any more, so the values read below are final.
    frames.join();

    // The message thread set the window last; the frames' values are all there.
    EXPECT_EQ (readouts().getLevelIndicator (0).getState().range, (std::pair { -(float) (119 % 37) - 45.0f, -(float) (119 % 37) - 15.0f }));
    const auto lastLevel = levelOf (framesDrawn.load() - 1);
    // The frames add the band index to the level, so band 2 must hold the last level plus 2. A
    // marker left from an earlier frame would not match.
    EXPECT_EQ (readouts().getLevelIndicator (2).getState().marker, lastLevel + 2.0f);
    EXPECT_EQ (top->getNumericLevelsContainer().getLevels(), MeterLevels::makeGroup (lastLevel));
    EXPECT_EQ (bottom->getCorrelationIndicator (1).getLine().getState().marker, lastLevel / 100.0f);
}

namespace
{
/** A real processor, its preset folder under the temporary home (emptied first), and the top
    strip connected to it. */
class PresetStrip : public ::testing::Test
{
protected:
    PresetStrip()
    {
        // Goes before the processor is made, so presets left by an earlier test cannot be found by
        // it.
        PresetController::getPresetFolder().deleteRecursively();
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<FakeEditor> (viewEndpoint);
        top = std::make_unique<TopContainer> (*editor, editor->controller);
        editor->addAndMakeVisible (*top);
        editor->setSize (700, 700);
        top->setBounds (0, 0, 700, 184);
    }

    ~PresetStrip() override
    {
        // The strip goes before the editor it sits in, and the editor before the processor it is
        // connected to. The resets are written out so that the folder is deleted after the
        // processor has gone, not while it still exists.
        top.reset();
        editor.reset();
        processor.reset();
        PresetController::getPresetFolder().deleteRecursively();
    }

    PresetContainer& strip() { return top->getPresetContainer(); }

    std::unique_ptr<PluginProcessor> processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    std::unique_ptr<FakeEditor> editor;
    std::unique_ptr<TopContainer> top;
};
} // namespace

TEST_F (PresetStrip, SavesAndSelectsPresetsThroughTheProcessorUnderItsHome)
{
    const auto folder = PresetController::getPresetFolder();
    // If the preset folder lay elsewhere, the test would end here, before it saves a preset.
    ASSERT_TRUE (folder.isAChildOf (arvo::test::TemporaryHome::get().getFolder()));
    ASSERT_TRUE (editor->connectToProcessor (processor->getProcessorEndpoint(), {}));
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "default");

    strip().getSaveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // An ASSERT, since the steps below type into this dialog and submit it.
    ASSERT_TRUE (strip().getAddDialog().isVisible());
    EXPECT_EQ (strip().getAddDialog().getParentComponent(), editor.get()) << "the dialog covers the whole editor";
    strip().getAddDialog().getNameField().setText ("Mix A", false);
    strip().getAddDialog().submit();

    // No message loop runs between submit() and these checks, so file, selection and shown text
    // must all be up to date when it returns. The file bears the preset's name without an
    // extension.
    EXPECT_TRUE (folder.getChildFile ("Mix A").existsAsFile());
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "Mix A");

    strip().getDropdown().choosePreset ("default");
    EXPECT_EQ (strip().getDropdown().getDisplayedText(), "default");
    // Asks the processor itself, so a dropdown that changed its own text without passing the
    // choice on would fail here.
    EXPECT_EQ (processor->getProcessorMemory().requests.request (PresetRequests::getSelectedPreset), "default");
}
