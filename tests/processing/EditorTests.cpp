// The product editor as the host opens it: connected through the view wrapper, fed with the
// process spec, stream data and parameter changes, and leaving its view state behind on close.
#include "DecimalCommaLocale.h"
#include "GeneratedSignals.h"
#include "HeldUpdateCheck.h"
#include "LocalHttpServer.h"
#include "PluginProcessor.h"
#include "RealtimeProgramme.h"
#include "TestSupport.h"
#include "editor/ChannelMeters.h"
#include "editor/FrequencyDragLine.h"
#include "editor/IndicatorWidgets.h"
#include "editor/StereoPropertyViews.h"
#include "editor/targets/DifferenceReadout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <thread>

namespace
{
/** Counts the host notifications, sent on the message thread, that only non-parameter state
    changed. The internal "Audio Incoming" parameter sends the same notification when the activity
    timer turns it false (no audio reaches these tests; on a slow run the timer gets to tick),
    which is not what these tests count: a notification is passed over once for every change of
    that parameter the listener sees. */
struct HostListener : juce::AudioProcessorListener
{
    explicit HostListener (PluginProcessor& p) : processor (p) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.nonParameterStateChanged || details.latencyChanged || details.parameterInfoChanged
            || details.programChanged || ! juce::MessageManager::existsAndIsCurrentThread())
            return;

        const bool active = std::get<bool> (processor.getParameterLink().getValue ("general_processing_active"));
        if (active != audioIncoming)
            audioIncoming = active;
        else
            ++stateChanges;
    }

    PluginProcessor& processor;
    bool audioIncoming = true;
    std::atomic<int> stateChanges { 0 };
};

/** A software renderer that also reads back every glyph it draws as its character, so a test
    sees the texts as they reach the screen, from whatever view drew them. A glyph on another
    baseline, left of the one before or in another font starts a new text; spaces are not drawn. */
class TextReadingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit TextReadingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        const auto& font = getFont();
        const juce::Point<float> at (transform.getTranslationX(), transform.getTranslationY());
        if (texts.isEmpty() || font != lastFont || at.y != lastPosition.y || at.x < lastPosition.x)
            texts.add ({});
        texts.getReference (texts.size() - 1) += juce::String::charToString (characterOf (font, glyph));
        lastFont = font;
        lastPosition = at;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, transform);
    }

    juce::StringArray texts;

private:
    juce::juce_wchar characterOf (const juce::Font& font, int glyph)
    {
        auto* typeface = font.getTypefacePtr().get();
        auto& characters = charactersOfGlyphs[typeface];
        if (characters.empty() && typeface != nullptr)
        {
            juce::String printable;
            for (juce::juce_wchar c = 33; c < 127; ++c)
                printable += juce::String::charToString (c);
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (printable, glyphs, offsets);
            for (int i = 0; i < glyphs.size() && i < printable.length(); ++i)
                characters.emplace (glyphs[i], printable[i]);
        }
        const auto found = characters.find (glyph);
        return found != characters.end() ? found->second : (juce::juce_wchar) '?';
    }

    std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> charactersOfGlyphs;
    juce::Font lastFont;
    juce::Point<float> lastPosition;
};

/** A second of noise with a 1 kHz tone, the right channel partly the left's, to be played in a
    loop: every readout of the editor has something to show. */
juce::AudioBuffer<float> noiseWithTone (double rate)
{
    const auto left = arvo::test::uniformNoise ((std::size_t) rate, 3, 0.2f);
    const auto right = arvo::test::uniformNoise ((std::size_t) rate, 4, 0.2f);
    juce::AudioBuffer<float> programme (2, (int) rate);
    for (int i = 0; i < programme.getNumSamples(); ++i)
    {
        const auto tone = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate);
        programme.setSample (0, i, left[(std::size_t) i] + tone);
        programme.setSample (1, i, 0.6f * left[(std::size_t) i] + 0.4f * right[(std::size_t) i] + tone);
    }
    return programme;
}

/** The views of a kind that the editor shows: visible, below visible parents (the editor is
    not on the desktop here). */
template <typename View>
std::vector<View*> shownViewsOf (juce::Component& root)
{
    std::vector<View*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& component)
    {
        if (! component.isVisible())
            return;
        if (auto* view = dynamic_cast<View*> (&component))
            found.push_back (view);
        for (auto* child : component.getChildren())
            walk (*child);
    };
    walk (root);
    return found;
}

class EditorTest : public ::testing::Test
{
protected:
    EditorTest() { processor.addListener (&host); }
    ~EditorTest() override
    {
        editor.reset();
        processor.removeListener (&host);
    }

    void open()
    {
        editor.reset (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
    }

    PluginEditor& productEditor() { return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*editor).getEditor()); }

    /** Publishes one packet on a stream as an analysis controller does. */
    bool publish (std::string_view stream)
    {
        auto& producer = processor.getProcessorMemory().stream;
        auto* channels = producer.beginWrite (stream);
        if (channels == nullptr)
            return false;
        for (auto& channel : *channels)
            for (auto& sample : channel)
                sample = -20.0f;
        producer.finishWrite (stream);
        return true;
    }

    PluginProcessor processor;
    HostListener host { processor };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorTest, OpensConnectedAtItsSizeAndPassesTheChannelCountToMetersAndReadouts)
{
    open();
    auto& view = productEditor();
    {
        auto link = view.lockLinkToProcessor();
        ASSERT_TRUE (link.has_value());
        EXPECT_EQ (link->getViewEndpoint().id, processor.getViewEndpointId().toStdString());
    }
    EXPECT_EQ (view.getWidth(), 700);
    EXPECT_EQ (view.getHeight(), 700);
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_FALSE (view.getSettingsPage().getWrapperType().empty()) << "the plug-in format text is fetched on connection";

    struct Case
    {
        juce::AudioChannelSet layout;
        std::size_t meters;
        bool stereoViews;
    };
    for (const auto& c : { Case { juce::AudioChannelSet::create5point1(), 6, false },
                           Case { juce::AudioChannelSet::mono(), 1, false },
                           Case { juce::AudioChannelSet::stereo(), 2, true } })
    {
        processor.releaseResources();
        ASSERT_TRUE (processor.setBusesLayout ({ { c.layout }, { c.layout } })) << c.layout.getDescription();
        // The host prepares on a thread of its own while the editor is open.
        std::thread host ([&] { processor.prepareToPlay (48000.0, 256); });
        host.join();
        ASSERT_TRUE (arvo::test::pumpUntil ([&]
        {
            return view.getTopContainer().getNumericLevelsContainer().getNumChannels() == c.meters
                   && view.getBottomContainer().isEnabled() == c.stereoViews;
        })) << c.layout.getDescription();
        EXPECT_EQ (view.getCenterContainer().getMultiChannelMeter().getNumChannels(), c.meters);
    }
}

TEST_F (EditorTest, FramesCarryTheStreamsIntoTheViewsAndTheViewState)
{
    auto& producer = processor.getProcessorMemory().stream;
    producer.setRateNegotiator ("magnitudes", [] (float requested, std::string_view) { return requested; });
    producer.setFormat ("magnitudes", 3, 332);
    producer.setRateNegotiator ("meter_levels", [] (float requested, std::string_view) { return requested; });
    producer.setFormat ("meter_levels", 2, 6);

    // Without a display the frames come from the software path's timer.
    zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", false);
    open();
    auto& view = productEditor();
    ASSERT_FALSE (view.isOpenGLEnabled());
    ASSERT_TRUE (view.isSoftwareTimerRunning());

    // Publish until the spectrum curve has moved from its initial -60 dB to near -20 dB.
    const auto curveLevel = [&]
    {
        const auto saved = view.getViewState()["plotControllerState"];
        return saved.isArray() && saved[0].size() == 996 ? (float) saved[0][0] : -1000.0f;
    };
    ASSERT_TRUE (arvo::test::pumpUntil ([&]
    {
        publish ("magnitudes");
        publish ("meter_levels");
        return std::abs (curveLevel() + 20.0f) < 1.0f;
    }));
    EXPECT_GT (view.getNumFramesRendered(), 0);
    // The numbers take the frames' levels on their own timer, twice a second.
    EXPECT_TRUE (arvo::test::pumpUntil ([&]
    {
        publish ("meter_levels");
        return view.getTopContainer().getNumericLevelsContainer().getLevels()[0] > -100.0f;
    })) << "the level numbers follow the frames";

    zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", true);
}

TEST_F (EditorTest, PreferencesSwitchDrawingTooltipsAndTheTour)
{
    auto& preferences = *zuvo::PreferencesManager::getInstance();
    preferences.setBool ("guidedTourTaken", true);
    open();
    auto& view = productEditor();
    EXPECT_FALSE (view.getTutorial().isVisible());

    preferences.setBool ("UseOpenGL", false);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! view.isOpenGLEnabled(); }));
    EXPECT_TRUE (view.isSoftwareTimerRunning());

    preferences.setBool ("UseOpenGL", true);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view.isOpenGLEnabled(); }));
    EXPECT_FALSE (view.isSoftwareTimerRunning()) << "one source of frames at a time";

    preferences.setBool ("ShowTooltips", false);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view.getTooltipWindow().category == PluginEditor::tooltipsHiddenMode; }));
    preferences.setBool ("ShowTooltips", true);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view.getTooltipWindow().category == PluginEditor::tooltipsShownMode; }));

    // The settings page's tutorial button writes false with force: the tour starts again.
    preferences.setValue ("guidedTourTaken", "false", 1);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view.getTutorial().isVisible(); }));
    EXPECT_EQ (view.getTutorial().getCurrentIndex(), 0);
    preferences.setBool ("guidedTourTaken", true);
}

TEST_F (EditorTest, TheConsentQuestionComesHalfASecondLaterOnlyWhileUnanswered)
{
    auto& preferences = *zuvo::PreferencesManager::getInstance();
    const auto answer = preferences.getValue ("AnalyticsConsentGiven");

    preferences.setValue ("AnalyticsConsentGiven", "", 1);
    open();
    EXPECT_FALSE (productEditor().getAnalyticsDialog().isVisible());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return productEditor().getAnalyticsDialog().isVisible(); }));

    // Closed before the delay: the delayed call finds no editor.
    editor.reset();
    open();
    editor.reset();
    arvo::test::pumpMessages (700);

    preferences.setValue ("AnalyticsConsentGiven", "false", 1);
    open();
    arvo::test::pumpMessages (700);
    EXPECT_FALSE (productEditor().getAnalyticsDialog().isVisible());
    preferences.setValue ("AnalyticsConsentGiven", answer, 1);
}

TEST_F (EditorTest, ClosingKeepsTheViewStateTellsTheHostOnceAndReopeningRestoresIt)
{
    open();
    EXPECT_EQ (processor.getCachedViewState(), nullptr);
    productEditor().setSize (900, 900);
    EXPECT_EQ (editor->getWidth(), 900);

    editor.reset();
    EXPECT_EQ (host.stateChanges, 1);
    const auto* kept = processor.getCachedViewState();
    ASSERT_NE (kept, nullptr);
    const auto attributes = movra::StateTree (const_cast<movra::detail::state::Tree&> (*kept)).readAttributes();
    EXPECT_EQ ((int) attributes["editorWidth"], 900);
    EXPECT_EQ ((int) attributes["editorHeight"], 900);
    EXPECT_EQ (attributes["plotControllerState"].size(), 4);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    open();
    EXPECT_EQ (productEditor().getWidth(), 900);
    EXPECT_EQ (productEditor().getHeight(), 900);
    EXPECT_EQ (editor->getHeight(), 900);
    editor.reset();
    EXPECT_EQ (host.stateChanges, 2);
}

TEST_F (EditorTest, TheViewStateTravelsInThePluginStateAndARestoreReachesAnOpenEditor)
{
    open();
    productEditor().setSize (900, 900);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved); // with the editor open: its current view state

    // A second instance restores it and opens its editor at that size.
    PluginProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second.createEditorIfNeeded());
    ASSERT_NE (secondEditor, nullptr);
    EXPECT_EQ (secondEditor->getWidth(), 900);
    EXPECT_EQ (secondEditor->getHeight(), 900);
    secondEditor.reset();

    // A restore on a host thread reaches the open editor later, on the message thread.
    productEditor().setSize (760, 760);
    std::thread host ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    host.join();
    EXPECT_EQ (productEditor().getWidth(), 760);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return productEditor().getWidth() == 900; }));

    // A preset carries no view tree: the kept one (taken when the preset was written) is applied
    // again, not a default one.
    const auto preset = processor.getStateAsBytes (false);
    productEditor().setSize (800, 800);
    processor.setStateFromBytes ({ preset.data(), preset.size() });
    EXPECT_EQ (productEditor().getWidth(), 900);
}

TEST_F (EditorTest, AStoredSizeRestoresASquareOfTheStoredWidthWithinTheEditorsLimits)
{
    open();
    auto& view = productEditor();

    struct Case
    {
        juce::var width, height;
        int expectedSide;
    };
    const Case cases[] {
        { 900, 900, 900 },
        { 900, 700, 900 },
        { 760, 1050, 760 },
        { 5000, 5000, 1050 },
        { 0, -3, 700 },
        { std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 700 },
        { 1.0e300, -1.0e300, 1050 },
        { std::numeric_limits<double>::quiet_NaN(), 800.5, 700 },
        { "wide", juce::var(), 700 },
    };
    for (const auto& c : cases)
    {
        view.setSize (760, 760);
        juce::NamedValueSet state;
        state.set ("editorWidth", c.width);
        state.set ("editorHeight", c.height);
        view.setViewState (state);
        EXPECT_EQ (view.getWidth(), c.expectedSide) << c.width.toString() << " x " << c.height.toString();
        EXPECT_EQ (view.getHeight(), c.expectedSide) << c.width.toString() << " x " << c.height.toString();
    }

    // One key alone leaves the size alone.
    view.setSize (760, 760);
    juce::NamedValueSet onlyWidth;
    onlyWidth.set ("editorWidth", 900);
    view.setViewState (onlyWidth);
    EXPECT_EQ (view.getWidth(), 760);
}

TEST_F (EditorTest, LaysItsChildrenOutAtTheSmallestAndLargestSize)
{
    open();
    auto& view = productEditor();

    view.setSize (700, 700);
    EXPECT_EQ (view.getResizer().getBounds(), juce::Rectangle<int> (692, 692, 8, 8));
    EXPECT_EQ (view.getTopContainer().getBounds(), juce::Rectangle<int> (0, 0, 700, 184));
    EXPECT_EQ (view.getCenterContainer().getBounds(), juce::Rectangle<int> (0, 184, 700, 420));
    EXPECT_EQ (view.getBottomContainer().getBounds(), juce::Rectangle<int> (0, 600, 700, 100));

    view.setSize (1050, 1050);
    EXPECT_EQ (view.getResizer().getBounds(), juce::Rectangle<int> (1038, 1038, 12, 12));
    EXPECT_EQ (view.getTopContainer().getHeight(), 276);
    EXPECT_EQ (view.getCenterContainer().getHeight(), 630);
    EXPECT_EQ (view.getBottomContainer().getHeight(), 150);

    // The corner keeps the editor square and within its limits.
    auto& constrainer = view.getResizer().getConstrainer();
    EXPECT_EQ (constrainer.getMinimumWidth(), 700);
    EXPECT_EQ (constrainer.getMaximumHeight(), 1050);
    EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), 1.0);
}

TEST_F (EditorTest, FileDragsGoToTheReferenceTrackHubOnlyWhileItsOverlayIsHidden)
{
    open();
    auto& view = productEditor();
    const juce::StringArray files { "/nonexistent/a.wav" };

    EXPECT_TRUE (view.isInterestedInFileDrag (files));
    view.fileDragEnter (files, 10, 10);
    EXPECT_EQ (view.getReferenceTrackViewController().getRows().size(), 1u) << "the dragged file has a row";
    view.fileDragExit (files);
    EXPECT_TRUE (view.getReferenceTrackViewController().getRows().empty());

    view.getReferenceTrackOverlay().setVisible (true);
    EXPECT_FALSE (view.isInterestedInFileDrag (files));
}

TEST_F (EditorTest, AnOpenGLErrorIsShownOnceAndTurnsTheSettingsToggleOff)
{
    open();
    auto& view = productEditor();
    auto& hub = *zuvo::NotificationHub::getInstance();

    // The renderer reports it on the OpenGL thread.
    std::thread renderThread ([&] { view.showOpenGLError ("3.1 Mesa 22.3.6"); });
    renderThread.join();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! view.getSettingsPage().getUseOpenGlButton().isEnabled() && hub.isShowingDialog(); }));
    ASSERT_NE (hub.getCurrentNotification(), nullptr);
    EXPECT_EQ (hub.getCurrentNotification()->title, "OpenGL Error");
    EXPECT_EQ (hub.getCurrentNotification()->message, PluginEditor::openGLErrorText ("3.1 Mesa 22.3.6").toStdString());
    EXPECT_EQ (zuvo::PreferencesManager::getInstance()->getValue ("UseOpenGL"), "true") << "the stored preference keeps its value";
    hub.dismissAll (false);

    // At most once per process.
    view.showOpenGLError ("3.1 Mesa 22.3.6");
    arvo::test::pumpMessages (50);
    EXPECT_FALSE (hub.isShowingDialog());
}

TEST (EditorRules, SwapIntervalFollowsTheDisplayRate)
{
    for (const auto& [rate, interval] : std::vector<std::pair<double, int>> {
             { 0.0, 0 }, { -60.0, 0 }, { std::numeric_limits<double>::quiet_NaN(), 0 },
             { 59.0, 1 }, { 60.0, 1 }, { 75.0, 1 }, { 120.0, 2 }, { 144.0, 2 }, { 240.0, 4 } })
        EXPECT_EQ (PluginEditor::swapIntervalForRefreshRate (rate), interval) << rate;
}

TEST (EditorRules, TheOpenGLErrorNamesTheMinimumAndTheDriversVersion)
{
    const auto expected = "Your OpenGL version is not supported!\nThe minimum required version is 3.2.x\nYour version: 3.1 Mesa 22.3.6";
    EXPECT_EQ (PluginEditor::openGLErrorText ("3.1 Mesa 22.3.6"), expected);

    const arvo::test::DecimalCommaLocale comma;
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;
    EXPECT_EQ (PluginEditor::openGLErrorText ("3.1 Mesa 22.3.6"), expected) << "a host's decimal comma";
}

// Editors open and close on the message thread while the host prepares on another thread.
TEST_F (EditorTest, PreparingWhileEditorsOpenAndCloseIsSafe)
{
    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            processor.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, 512);
    });

    for (int round = 0; round < 20; ++round)
    {
        open();
        arvo::test::pumpMessages (2);
        editor.reset();
    }

    stop = true;
    host.join();
    EXPECT_EQ (this->host.stateChanges, 20);
}

TEST_F (EditorTest, TheUpdateServerIsAskedOnceWhenTheSettingsPageFirstOpens)
{
    using arvo::test::LocalHttpServer;
    LocalHttpServer server ([] (const LocalHttpServer::Request&)
    {
        LocalHttpServer::Reply reply;
        reply.body = "9.0.0";
        return reply;
    });
    auto& preferences = *zuvo::PreferencesManager::getInstance();
    const auto configured = preferences.getValue ("UpdateServerAddress");
    preferences.setValue ("UpdateServerAddress", juce::String (server.url()), 1);

    open();
    auto& view = productEditor();
    arvo::test::pumpMessages (200);
    EXPECT_TRUE (server.getRequests().empty()) << "an editor only looked at asks no one";

    auto& button = view.getSettingsButton();
    for (int i = 0; i < 4; ++i) // open, close, open, close
    {
        button.triggerClick();
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view.getSettingsPage().isVisible() == button.getToggleState(); }));
    }
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view.getUpdateNotifier().getLatestVersion() == "9.0.0"; }, 8000));
    EXPECT_TRUE (view.getSettingsPage().isUpdateAvailable());
    EXPECT_TRUE (button.isDotShown());
    arvo::test::pumpMessages (200);
    ASSERT_EQ (server.getRequests().size(), 1u);
    EXPECT_NE (server.getRequests()[0].target.find ("is_up_to_date.php"), std::string::npos);

    preferences.setValue ("UpdateServerAddress", configured, 1);
}

TEST_F (EditorTest, ClosingWhileTheUpdateServerHoldsItsReplyDoesNotWaitForIt)
{
    arvo::test::HeldUpdateCheck check ("9.0.0");
    auto& preferences = *zuvo::PreferencesManager::getInstance();
    const auto configured = preferences.getValue ("UpdateServerAddress");
    preferences.setValue ("UpdateServerAddress", juce::String (check.server.url()), 1);
    const struct Restore
    {
        ~Restore() { preferences.setValue ("UpdateServerAddress", configured, 1); }
        zuvo::PreferencesManager& preferences;
        juce::String configured;
    } restore { preferences, configured };

    // The editor's check, held by the test; the settings page leaves a running check alone.
    open();
    productEditor().getUpdateNotifier().startCheck (check.makeChecker());
    productEditor().getSettingsButton().triggerClick();

    // The reply arrives after the editor is gone and reaches nothing.
    check.closeWhileHeld ([this] { editor.reset(); });
    EXPECT_TRUE (check.server.waitForRequests (1, 5000));
}

TEST_F (EditorTest, EveryNumberItShowsKeepsItsDecimalPointWhenTheHostSetsADecimalComma)
{
    const arvo::test::DecimalCommaLocale comma;
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;

    // Without a display the frames come from the software path's timer.
    zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", false);
    open();
    auto& view = productEditor();
    view.getTopContainer().getQuintelCheckButton().triggerClick();
    // The host's audio thread: the programme at about real-time pace.
    const auto programme = noiseWithTone (48000.0);
    processor.prepareToPlay (48000.0, 480);
    const arvo::RealtimeProgramme playback (processor, 48000.0, 2, 480, arvo::RealtimeProgramme::loop (programme));

    // Every readout the editor shows, as the views themselves give it.
    const auto readouts = [&view]
    {
        std::map<std::string, juce::StringArray> texts;
        for (auto* v : shownViewsOf<LargeReadoutWithUnitAndLabel> (view))
            texts["band and stereo readouts"].add (v->getValueText());
        for (auto* v : shownViewsOf<DifferenceReadout> (view))
            texts["difference readouts"].add (v->getValueText());
        for (auto* v : shownViewsOf<StereoPropertyReadoutWithLabel> (view))
            texts["stereo property readouts"].add (v->getValueText());
        for (auto* v : shownViewsOf<NumericLevelsContainer> (view))
            for (std::size_t slot = 0; slot < v->getNumChannels(); ++slot)
                texts["level numbers"].add (v->getSlotText (slot));
        for (auto* v : shownViewsOf<FrequencyDragLine> (view))
            texts["frequency lines"].add (v->getText());
        for (auto* v : shownViewsOf<QualityCheckLabel> (view))
            texts["quality check"].add (v->getMessage());
        return texts;
    };
    // Until the measurement has reached every readout, those that show fractions among them.
    const char* const withFractions[] { "band and stereo readouts", "difference readouts", "stereo property readouts",
                                        "level numbers", "frequency lines" };
    const auto measured = [&readouts, &withFractions]
    {
        auto texts = readouts();
        for (const auto* kind : withFractions)
            if (texts[kind].isEmpty() || texts[kind].contains ("-") || texts[kind].contains ("-inf"))
                return false;
        return true;
    };
    const auto describe = [&readouts]
    {
        juce::String text;
        for (const auto& [kind, texts] : readouts())
            text << kind << ": " << texts.joinIntoString (" | ") << "\n";
        return text;
    };
    ASSERT_TRUE (arvo::test::pumpUntil (measured, 60000)) << "the readouts never all showed measured values:\n" << describe();

    const juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    TextReadingRenderer renderer (image);
    {
        juce::Graphics g (renderer);
        view.paintEntireComponent (g, true);
    }
    // Views may break a text over lines: what is drawn is read as one run of glyphs.
    const auto drawn = renderer.texts.joinIntoString ({});

    const std::regex decimalComma (R"([0-9],[0-9])");
    auto shown = readouts();
    for (const auto* kind : withFractions)
        EXPECT_TRUE (shown[kind].joinIntoString (" ").containsChar ('.')) << kind << ": " << shown[kind].joinIntoString (" | ");
    for (const auto& [kind, texts] : shown)
        for (const auto& text : texts)
        {
            EXPECT_FALSE (std::regex_search (text.toStdString(), decimalComma)) << kind << ": " << text;
            EXPECT_TRUE (drawn.contains (text.removeCharacters (" "))) << kind << ": " << text << " is not what is drawn";
        }
    for (const auto& text : renderer.texts)
        EXPECT_FALSE (std::regex_search (text.toStdString(), decimalComma)) << "drawn: " << text;
    EXPECT_TRUE (drawn.contains ("kHz")) << "the drawn texts are read back: " << renderer.texts.joinIntoString ("|");

    zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", true);
}
