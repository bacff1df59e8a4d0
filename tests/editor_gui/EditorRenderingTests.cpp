// The product editor on screen while audio plays: frames drawn through OpenGL or through the
// software path, "UseOpenGL" switching between them at run time, resizing, and closing while the
// audio thread publishes and frames render.
#include "PluginProcessor.h"
#include "RealtimeProgramme.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
class EditorOnScreen : public ::testing::Test
{
protected:
    EditorOnScreen()
    {
        // The OpenGL path is what these tests exercise, also on Mesa's CPU rasteriser.
        PluginEditor::setDrawsSoftwareRasterisersInSoftware (false);
        preferences().setBool ("UseOpenGL", true);
        preferences().setBool ("guidedTourTaken", true);
        processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
        processor.prepareToPlay (48000.0, 512);
        audio.emplace (processor, 48000.0, 2, 512, arvo::RealtimeProgramme::whiteNoise (0.15f, 7));
    }

    ~EditorOnScreen() override
    {
        close();
        stopAudio();
        processor.releaseResources();
        preferences().setBool ("UseOpenGL", true);
    }

    void stopAudio() { audio.reset(); }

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

    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    /** The host's audio thread while it is set. */
    std::optional<arvo::RealtimeProgramme> audio;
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

    PluginEditor::setDrawsSoftwareRasterisersInSoftware (true);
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

    // The next editor knows the rasteriser already: it makes no context at all.
    close();
    EXPECT_TRUE (PluginEditor::isSoftwareRasteriserLearnt());
    open();
    ASSERT_TRUE (framesGoOn()) << "frames through the software path from the start";
    EXPECT_EQ (view().getNumContextsCreated(), 0);
    EXPECT_FALSE (view().getContext().isAttached());
    EXPECT_TRUE (view().isOnSoftwareRasteriser());
    EXPECT_TRUE (preferences().getBool ("UseOpenGL"));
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

// What the user sees may not depend on the path that draws it: the whole editor through OpenGL
// (the frame the renderer drew, with the ordinary components over it as JUCE composites them)
// against the same editor on the software path, with the display standing still between the two.
TEST_F (EditorOnScreen, TheWholeEditorLooksTheSameThroughOpenGLAndTheSoftwarePath)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    preferences().setBool ("AnalyticsConsentGiven", false);
    open();
    ASSERT_TRUE (framesGoOn (20)) << "frames through OpenGL with the programme playing";
    stopAudio();
    // The display comes to rest once the last packets are drawn and the readouts took them; on a
    // loaded machine frames come slower and that takes longer, so wait until two pictures of the
    // ordinary components a moment apart agree.
    arvo::test::pumpMessages (1500);
    const auto pictureOfTheComponents = [this] { return view().createComponentSnapshot (view().getLocalBounds(), true, 1.0f); };
    const auto samePicture = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;
        return true;
    };
    auto previous = pictureOfTheComponents();
    ASSERT_TRUE (arvo::test::pumpUntil ([&]
    {
        arvo::test::pumpMessages (300);
        auto current = pictureOfTheComponents();
        const bool still = samePicture (previous, current);
        previous = current;
        return still;
    }, 20000)) << "the readouts never came to rest";
    ASSERT_TRUE (view().isOpenGLEnabled());
    ASSERT_EQ (view().getWidth(), 700);

    view().requestFrameReadBack();
    juce::Image glLayer;
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view().takeFrameReadBack (glLayer); }, 15000)) << "no GL frame read back";
    const auto components = view().createComponentSnapshot (view().getLocalBounds(), true, 1.0f);
    juce::Image throughOpenGL (juce::Image::ARGB, 700, 700, true, juce::SoftwareImageType());
    {
        juce::Graphics g (throughOpenGL);
        g.drawImageAt (glLayer, 0, 0);
        g.drawImageAt (components, 0, 0);
    }

    preferences().setBool ("UseOpenGL", false);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return view().isSoftwareTimerRunning(); }));
    ASSERT_TRUE (framesGoOn (10));
    arvo::test::pumpMessages (100);
    const auto software = view().createComponentSnapshot (view().getLocalBounds(), true, 1.0f);

    if (const char* dump = std::getenv ("EDITOR_TEST_DUMP"))
    {
        juce::PNGImageFormat png;
        for (auto [picture, name] : { std::pair<const juce::Image*, const char*> { &throughOpenGL, "editor-gl.png" }, std::pair<const juce::Image*, const char*> { &software, "editor-software.png" } })
        {
            const auto file = juce::File (dump).getChildFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            png.writeImageToStream (*picture, out);
        }
    }

    // Curves and one-pixel grid lines are rasterised differently (OpenGL does not smooth their
    // edges, the software path does), so along them a few pixels differ a little; the
    // background, scales, meters and every widget agree. A layer cached upside down, shifted,
    // at the wrong size or left out shows as many pixels far apart.
    const auto plot = view().getCenterContainer().getPlotArea() + view().getCenterContainer().getPosition();
    const auto difference = [] (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
    };
    int outside = 0, outsideApart = 0, outsideFarApart = 0, inside = 0, insideFarApart = 0;
    juce::String firstDifferences;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 700; ++x)
        {
            const auto a = throughOpenGL.getPixelAt (x, y), b = software.getPixelAt (x, y);
            const auto d = difference (a, b);
            if (plot.contains (x, y))
            {
                ++inside;
                insideFarApart += d > 24 ? 1 : 0;
                continue;
            }
            ++outside;
            outsideApart += d > 8 ? 1 : 0;
            if (d > 24 && outsideFarApart++ < 6)
                firstDifferences << " (" << x << ", " << y << ": " << a.toDisplayString (false) << " / " << b.toDisplayString (false) << ")";
        }

    EXPECT_LE (outsideApart, outside / 100) << "outside the plot area, " << outsideFarApart << " far apart:" << firstDifferences;
    EXPECT_LE (outsideFarApart, outside / 1000) << "outside the plot area:" << firstDifferences;
    EXPECT_LE (insideFarApart, inside / 50) << "inside the plot area";
    std::printf ("differing pixels: outside the plot %d of %d by more than 8, %d by more than 24; inside %d of %d by more than 24\n",
                 outsideApart, outside, outsideFarApart, insideFarApart, inside);
}
