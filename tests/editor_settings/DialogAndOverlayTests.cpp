/*
 * Checks two components laid over the settings tests' editor: the dialog that asks for analytics
 * consent and the overlay that shows a drawing above the editor. The consent tests click an
 * answer, let the messages be delivered and compare the dialog, the stored preference and the log
 * of changes; they also compare texts and layout. The overlay test loads a picture from a
 * temporary file and asks the editor which component lies at a point. Both fixtures create the
 * view endpoint before the editor that refers to it.
 */
#include "SettingsTestSupport.h"

#include <editor/DraftOverlay.h>

namespace
{
using namespace settingstest;

class AnalyticsDialogTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first here and last in TearDown(), so the dialog exists only while
        // the preferences are set up. addChildComponent() leaves the dialog hidden, as the tests
        // expect at the start.
        PreferencesFixture::SetUp();
        dialog = std::make_unique<AnalyticsDialog> (editor, "arvo:quintel");
        editor.addChildComponent (*dialog);
    }

    void TearDown() override
    {
        dialog.reset();
        PreferencesFixture::TearDown();
    }

    juce::TextButton& button (const juce::String& text)
    {
        // Finds the button by its visible text. A missing one throws and so fails the test with
        // the text in the message, instead of handing back a reference to nothing.
        for (auto* b : dialog->getButtons())
            if (b->getButtonText() == text)
                return *b;
        throw std::runtime_error ("no button " + text.toStdString());
    }

    movra::MemoryViewEndpoint viewEndpoint { "MainView-consent" };
    TestEditor editor { viewEndpoint };
    std::unique_ptr<AnalyticsDialog> dialog;
};

TEST_F (AnalyticsDialogTest, TheAnswerIsStoredOnceAndNeverRewritten)
{
    for (const auto& [answer, stored] : { std::pair { "Yes, please!", "true" }, std::pair { "No, thank you!", "false" } })
    {
        // Each round starts with no stored answer: the file is deleted and the preferences are
        // read anew. Otherwise the first round's "true" would keep the second dialog from being
        // shown.
        preferences->getFile().deleteFile();
        preferences->initialise ("arvoquintel-settings-tests");
        dialog = std::make_unique<AnalyticsDialog> (editor, "arvo:quintel");
        // Assigning the new dialog destroyed the old one, which left its parent as it went, so the
        // new one has to be added again.
        editor.addChildComponent (*dialog);
        // Made after the preferences are set up again, so it counts this round's changes alone.
        PreferenceLog log;

        EXPECT_FALSE (dialog->isVisible());
        dialog->showIfUnanswered();
        ASSERT_TRUE (dialog->isVisible()) << answer;

        button (answer).triggerClick();
        // The click is posted as a message, so nothing has been answered until the messages are
        // delivered.
        deliver();
        EXPECT_FALSE (dialog->isVisible()) << answer;
        EXPECT_EQ (preferences->getValue ("AnalyticsConsentGiven"), stored) << answer;
        EXPECT_EQ (log.count ("AnalyticsConsentGiven"), 1) << answer;
        const auto written = preferences->getFile().getLastModificationTime();

        // Once answered, whatever the answer, the question is not asked again (a later editor)...
        auto later = std::make_unique<AnalyticsDialog> (editor, "arvo:quintel");
        later->showIfUnanswered();
        EXPECT_FALSE (later->isVisible()) << answer;

        // ...and the same answer given again changes nothing in the file.
        juce::Thread::sleep (20);
        // Calls answer() directly because the dialog is already hidden; the comparison turns the
        // expected text back into the bool it stands for.
        dialog->answer (juce::String (stored) == "true");
        deliver();
        EXPECT_EQ (log.count ("AnalyticsConsentGiven"), 1) << answer;
        EXPECT_EQ (preferences->getFile().getLastModificationTime(), written) << answer;
    }
}

TEST_F (AnalyticsDialogTest, TextsButtonsAndLayout)
{
    const auto& n = dialog->getNotification();
    EXPECT_EQ (n.title, "arvo:quintel uses personal data\nto enhance user experience");
    EXPECT_NE (n.message.find ("no sensitive data at all.\n\nWe won't"), std::string::npos);
    EXPECT_NE (n.message.find ("We want to make arvo:quintel an even better tool"), std::string::npos);
    EXPECT_EQ (n.typeId, AnalyticsDialog::notificationId);
    ASSERT_EQ (dialog->getButtons().size(), 2);
    EXPECT_EQ (dialog->getButtons()[0]->getButtonText(), "No, thank you!");
    EXPECT_EQ (dialog->getButtons()[1]->getButtonText(), "Yes, please!");

    // It covers its parent and keeps doing so.
    EXPECT_EQ (dialog->getBounds(), editor.getLocalBounds());
    // The test resizes just the editor, so the dialog has to follow by itself. At 1000 the message
    // area spans 300 to 700, and the buttons line up with its edges: the left one starts at 300,
    // the right one ends at 550 + 150 = 700.
    editor.setSize (1000, 1000);
    EXPECT_EQ (dialog->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (dialog->getButtons()[0]->getBounds(), juce::Rectangle<int> (300, 650, 150, 50));
    EXPECT_EQ (dialog->getButtons()[1]->getBounds(), juce::Rectangle<int> (550, 650, 150, 50));
    EXPECT_EQ (dialog->getMessageArea().getBounds(), juce::Rectangle<int> (300, 300, 400, 450));
}

//==============================================================================
class DraftOverlayTest : public ::testing::Test
{
protected:
    movra::MemoryViewEndpoint viewEndpoint { "MainView-draft" };
    TestEditor editor { viewEndpoint };
};

TEST_F (DraftOverlayTest, CornerControlsOverClickThroughPicture)
{
    // getComponentAt() finds nothing in a component that is not visible, so the checks at the end
    // need this.
    editor.setVisible (true);
    juce::TextButton editorControl ("control");
    editor.addAndMakeVisible (editorControl);
    editorControl.setBounds (300, 300, 100, 100);

    DraftOverlay overlay (editor);
    // Added after the control and so lying above it; finding the control at a point therefore
    // means that the overlay let the click through.
    editor.addAndMakeVisible (overlay);
    overlay.setBounds (editor.getLocalBounds());
    EXPECT_EQ (overlay.getComponentID(), "DraftOverlay");

    auto& inner = overlay.getOverlay();
    EXPECT_EQ (inner.getLoadFileButton()->getBounds(), juce::Rectangle<int> (0, 0, 80, 12));
    EXPECT_EQ (inner.getToggleButton()->getBounds(), juce::Rectangle<int> (80, 0, 30, 12));
    EXPECT_EQ (inner.getAlphaSlider()->getBounds(), juce::Rectangle<int> (110, 0, 50, 12));

    // A missing file is no choice: nothing appears.
    overlay.loadOverlayImage (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-drawing.png"));
    EXPECT_FALSE (inner.getToggleButton()->isVisible());

    const auto file = juce::File::createTempFile (".png");
    {
        // The inner scope closes the stream, so the picture is completely written before it is
        // loaded.
        juce::Image drawing (juce::Image::ARGB, 20, 10, true);
        drawing.clear (drawing.getBounds(), juce::Colours::red);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (drawing, out));
    }
    overlay.loadOverlayImage (file);
    EXPECT_TRUE (inner.getToggleButton()->isVisible());
    EXPECT_TRUE (inner.getOverlayImage().isValid());

    // Clicks under the picture reach the editor's controls; the corner controls take theirs.
    EXPECT_EQ (editor.getComponentAt (350, 350), &editorControl);
    EXPECT_EQ (editor.getComponentAt (5, 5), inner.getLoadFileButton());
    file.deleteFile();
}
} // namespace
