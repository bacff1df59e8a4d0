// The product editor on screen while audio plays: frames drawn through OpenGL or through the
// software path, "UseOpenGL" switching between them at run time, resizing, and closing while the
// audio thread publishes and frames render.
#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
class EditorOnScreen : public ::testing::Test
{
protected:
    EditorOnScreen()
    {
        // The OpenGL path is what these tests exercise, also on Mesa's CPU rasteriser.
        setenv (PluginEditor::openGLOnSoftwareRasteriserVariable, "1", 1);
        preferences().setBool ("UseOpenGL", true);
        preferences().setBool ("guidedTourTaken", true);
        processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
        processor.prepareToPlay (48000.0, 512);
        audio = std::thread ([this] { playUntilStopped(); });
    }

    ~EditorOnScreen() override
    {
        close();
        stop = true;
        audio.join();
        processor.releaseResources();
        preferences().setBool ("UseOpenGL", true);
    }

    static zuvo::PreferencesManager& preferences() { return *zuvo::PreferencesManager::getInstance(); }

    void open()
    {
        editor.reset (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    PluginEditor& view() { return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*editor).getEditor()); }

    /** Pumps the message loop until the editor has drawn that many more frames. */
    bool framesGoOn (int count = 10)
    {
        const auto start = view().getNumFramesRendered();
        return arvo::test::pumpUntil ([&] { return view().getNumFramesRendered() >= start + count; }, 15000);
    }

    /** The host's audio thread: a programme at about real-time pace. */
    void playUntilStopped()
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (! stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f));
            processor.processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::atomic<bool> stop { false };
    std::thread audio;
};
} // namespace

TEST_F (EditorOnScreen, UseOpenGLSwitchesBetweenTheOpenGLThreadAndTheSoftwarePathWhileAudioPlays)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    open();
    ASSERT_TRUE (framesGoOn()) << "frames through OpenGL";
    EXPECT_TRUE (view().isOpenGLEnabled());
    EXPECT_GE (view().getNumContextsCreated(), 1);
    EXPECT_FALSE (view().isSoftwareTimerRunning());

    for (int round = 0; round < 2; ++round)
    {
        preferences().setBool ("UseOpenGL", false);
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! view().isOpenGLEnabled(); }));
        EXPECT_TRUE (view().isSoftwareTimerRunning());
        EXPECT_FALSE (view().getContext().isAttached());
        ASSERT_TRUE (framesGoOn()) << "frames through the software path, round " << round;

        const auto contexts = view().getNumContextsCreated();
        preferences().setBool ("UseOpenGL", true);
        ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view().getNumContextsCreated() > contexts; }, 15000))
            << "a new context, round " << round;
        EXPECT_FALSE (view().isSoftwareTimerRunning());
        ASSERT_TRUE (framesGoOn()) << "frames through OpenGL again, round " << round;
    }

    // Resizing while frames render: the children follow, the frames go on.
    view().setSize (1050, 1050);
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (view().getCenterContainer().getHeight(), 630);
    ASSERT_TRUE (framesGoOn());
}

TEST_F (EditorOnScreen, ClosingWhileFramesRenderAndAudioPlaysReachesNothingDestroyed)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    for (int round = 0; round < 6; ++round)
    {
        // Every other round on the software path, whose timer must stop before the views go.
        preferences().setBool ("UseOpenGL", round % 2 == 0);
        open();
        ASSERT_TRUE (framesGoOn (3)) << "round " << round;
        close();
        arvo::test::pumpMessages (5);
    }
}

TEST_F (EditorOnScreen, OnACpuRasteriserTheEditorDrawsThroughTheSoftwarePathAndLeavesThePreferenceAlone)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    unsetenv (PluginEditor::openGLOnSoftwareRasteriserVariable);
    open();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view().getNumContextsCreated() >= 1; }, 15000)) << "a context";
    if (! zuvo::OpenGL2D::isSoftwareRasteriser (view().getRendererString()))
        GTEST_SKIP() << "a hardware driver draws through OpenGL: " << view().getRendererString();

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return ! view().isOpenGLEnabled(); })) << "over to the software path";
    EXPECT_TRUE (view().isOnSoftwareRasteriser());
    EXPECT_TRUE (view().isSoftwareTimerRunning());
    EXPECT_FALSE (view().getContext().isAttached());
    ASSERT_TRUE (framesGoOn()) << "frames through the software path";

    // The driver did not fail: no error, and what the user chose stays as chosen.
    EXPECT_TRUE (view().isOpenGLSupported());
    EXPECT_TRUE (preferences().getBool ("UseOpenGL"));
    auto& toggle = view().getSettingsPage().getUseOpenGlButton();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (toggle.isEnabled());
    const auto* shown = zuvo::NotificationHub::getInstance()->getCurrentNotification();
    EXPECT_TRUE (shown == nullptr || shown->title != "OpenGL Error");

    // Switching the preference off and on again keeps this editor off the CPU rasteriser.
    const auto contexts = view().getNumContextsCreated();
    preferences().setBool ("UseOpenGL", false);
    preferences().setBool ("UseOpenGL", true);
    ASSERT_TRUE (framesGoOn());
    EXPECT_FALSE (view().isOpenGLEnabled());
    EXPECT_EQ (view().getNumContextsCreated(), contexts);
}

TEST_F (EditorOnScreen, TheCpuRasteriserRuleTurnedOffKeepsOpenGL)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    open();
    ASSERT_TRUE (framesGoOn (30)) << "frames through OpenGL";
    EXPECT_TRUE (view().isOpenGLEnabled());
    EXPECT_FALSE (view().isOnSoftwareRasteriser());
    EXPECT_FALSE (view().isSoftwareTimerRunning());
}
