// The renderer on a real OpenGL context (Xvfb with Mesa's llvmpipe): shader-drawn quads read
// back from the frame buffer, the software path painting the same picture, switching OpenGL off
// and on, the fallback after a failed driver check or shader, and editors opened and closed
// while frames render.
#include "PlotGuiSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace plot_test;

namespace
{
// Both colours are opaque and differ from the black of an empty frame, so one exact pixel
// comparison tells which quad, if any, was drawn there.
const juce::Colour quadColour (0xff20c060);
const juce::Colour otherColour (0xffd04010);

class OpenGLRendererTest : public ::testing::Test
{
protected:
    // Skipping in SetUp keeps the test body from running, so no editor is created on a machine
    // without a display.
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no X display";
    }

    static juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
};
} // namespace

TEST_F (OpenGLRendererTest, ShaderQuadIsReadBackFromTheFrameBuffer)
{
    TestEditor editor (200);
    auto& quad = editor.addQuad (quadColour, { 50, 40, 100, 60 });
    editor.show();
    // Frames are rendered on another thread once the editor is shown, so the test waits for some
    // before it reads one back. ASSERT ends the test here, as the later checks mean nothing
    // without a frame.
    ASSERT_TRUE (editor.waitForFrames (3)) << "no GL frame within the time limit";

    const auto frame = editor.readBackNextFrame();
    ASSERT_TRUE (frame.isValid());
    ASSERT_EQ (frame.getWidth(), 200);
    EXPECT_EQ (pixel (frame, 100, 70), quadColour);
    // The quad covers x from 50 to 149 and y from 40 to 99, since the far edges at 150 and 100 are
    // not part of it. The corners and the pixels just outside, at x = 49 and y = 100, catch an
    // offset of a single pixel or a flipped y.
    EXPECT_EQ (pixel (frame, 50, 40), quadColour) << "top left corner of the quad";
    EXPECT_EQ (pixel (frame, 149, 99), quadColour) << "bottom right corner of the quad";
    EXPECT_EQ (pixel (frame, 49, 70), juce::Colours::black);
    EXPECT_EQ (pixel (frame, 100, 100), juce::Colours::black);

    EXPECT_TRUE (quad.isDrawnWithOpenGL());
    EXPECT_GT (quad.updates.load(), 0);
    // While OpenGL is on, the frame callbacks come from the render thread and none from the
    // message thread.
    EXPECT_EQ (editor.renderFramesOnMessageThread.load(), 0);
    EXPECT_GT (editor.renderFramesElsewhere.load(), 0);
    EXPECT_GE (zuvo::OpenGL2D::parseVersion (editor.getVersionString()), 3.2f) << editor.getVersionString();
    EXPECT_GE (editor.getTextureUnits().size(), 42);
}

TEST_F (OpenGLRendererTest, SoftwarePathPaintsTheSamePicture)
{
    TestEditor editor (160);
    auto& nestedParent = *editor.owned.add (new juce::Component());
    nestedParent.setBounds (20, 20, 120, 120);
    editor.addAndMakeVisible (nestedParent);
    // Nested at (20, 20), this quad starts at (30, 30) in the editor and ends before (90, 60), so
    // the pixel (50, 45) checked below lies inside it. Ignoring the parent's offset would put it
    // in the wrong place.
    editor.addQuad (quadColour, { 10, 10, 60, 30 }, &nestedParent);
    editor.addQuad (otherColour, { 90, 100, 50, 40 });
    editor.show();
    ASSERT_TRUE (editor.waitForFrames (3));
    // The GL picture has to be taken before OpenGL is switched off, because the comparison at the
    // end needs both.
    const auto glFrame = editor.readBackNextFrame();

    // With OpenGL on, the quads leave their own paint to the GL pass.
    const auto overlay = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (overlay.getPixelAt (50, 45).getAlpha(), 0);

    editor.setOpenGLEnabled (false);
    EXPECT_TRUE (editor.isSoftwareTimerRunning());
    const auto software = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (software.getPixelAt (50, 45), quadColour);
    // One step of difference is allowed, so rounding may differ between the two ways of drawing.
    EXPECT_LE (largestDifference (glFrame, software), 1) << "GL and software pictures differ";
}

TEST_F (OpenGLRendererTest, SwitchingOffAndOnMovesTheFrameTick)
{
    TestEditor editor (120);
    auto& quad = editor.addQuad (quadColour, { 0, 0, 60, 60 });
    editor.show();
    ASSERT_TRUE (editor.waitForFrames (2));
    EXPECT_EQ (editor.contextsCreated.load(), 1);

    // The checks right after this call do not pump messages: the context must be detached and its
    // objects released by the time it returns.
    editor.setOpenGLEnabled (false);
    EXPECT_FALSE (editor.getContext().isAttached());
    EXPECT_FALSE (quad.isInitialised()) << "the closing context took the quad's GL objects";
    EXPECT_FALSE (quad.isOpenGLActive());
    // Counted before messages are pumped. The software timer fires on this same thread, so it
    // cannot tick between this line and the wait.
    const int updatesBefore = quad.updates.load();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.renderFramesOnMessageThread.load() >= 3; }));
    EXPECT_GE (quad.updates.load(), updatesBefore + 3) << "the timer updates the components too";

    editor.setOpenGLEnabled (true);
    EXPECT_FALSE (editor.isSoftwareTimerRunning());
    // Taken after the timer has stopped, so a later rise would mean that two sources drive the
    // frames at once.
    const int messageFrames = editor.renderFramesOnMessageThread.load();
    ASSERT_TRUE (editor.waitForFrames (3));
    EXPECT_EQ (editor.renderFramesOnMessageThread.load(), messageFrames) << "only the GL thread ticks now";
    EXPECT_EQ (editor.contextsCreated.load(), 2) << "the new context ran the check again";
    EXPECT_EQ (editor.readBackNextFrame().getPixelAt (30, 30), quadColour);
}

TEST_F (OpenGLRendererTest, DriverBelowTheMinimumFallsBackToSoftware)
{
    // 99.0 is a minimum version that no driver reaches, which makes the check fail on a context
    // that was itself created properly.
    TestEditor editor (120, 99.0f);
    auto& quad = editor.addQuad (quadColour, { 0, 0, 60, 60 });
    editor.show();

    // The failure is found after show() has returned, so the test pumps messages until the
    // software timer has taken over.
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.isSoftwareTimerRunning(); }, 15000));
    EXPECT_EQ (editor.errors.load(), 1);
    EXPECT_GE (zuvo::OpenGL2D::parseVersion (editor.lastErrorVersion), 3.2f) << "the version found is passed on";
    EXPECT_FALSE (editor.isOpenGLSupported());
    EXPECT_FALSE (editor.isOpenGLEnabled());
    EXPECT_FALSE (quad.isInitialised());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.renderFramesOnMessageThread.load() >= 2; }));
    EXPECT_EQ (editor.createComponentSnapshot ({ 0, 0, 120, 120 }, true, 1.0f).getPixelAt (30, 30), quadColour);

    // Asking again tries a new context, which fails the same way.
    editor.setOpenGLEnabled (true);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.errors.load() == 2 && editor.isSoftwareTimerRunning(); }, 15000));
    // Neither attempt got as far as a rendered frame: the version check comes before any drawing.
    EXPECT_EQ (editor.framesRendered.load(), 0);
}

TEST_F (OpenGLRendererTest, NoOpenGLAtAllFallsBackToSoftware)
{
    // CTest runs this once more with indirect GLX, where Mesa under Xvfb creates no context.
    if (std::getenv ("LIBGL_ALWAYS_INDIRECT") == nullptr)
        GTEST_SKIP() << "needs LIBGL_ALWAYS_INDIRECT=1";

    TestEditor editor (120);
    // Set before show() so that it applies to the first attempt. No context is ever created here,
    // so there is no version check to report the failure and the fallback has to come from the
    // wait running out.
    editor.setContextTimeout (500);
    auto& quad = editor.addQuad (quadColour, { 0, 0, 60, 60 });
    editor.show();

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.isSoftwareTimerRunning(); }, 15000));
    EXPECT_EQ (editor.errors.load(), 1);
    EXPECT_EQ (editor.lastErrorVersion, "");
    // This is what separates the case from a driver that is too old, where a context exists and is
    // then turned down.
    EXPECT_EQ (editor.contextsCreated.load(), 0);
    EXPECT_FALSE (editor.isOpenGLSupported());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return editor.renderFramesOnMessageThread.load() >= 2; }));
    EXPECT_GE (quad.updates.load(), 2);
    EXPECT_EQ (editor.createComponentSnapshot ({ 0, 0, 120, 120 }, true, 1.0f).getPixelAt (30, 30), quadColour);
}

TEST_F (OpenGLRendererTest, QuadWhoseShaderFailsPaintsItself)
{
    TestEditor editor (120);
    // Built by hand because it needs its own shader text. The editor's owned list keeps it alive,
    // while addAndMakeVisible just puts it in the tree.
    auto* broken = new ColouredQuad (otherColour, "    this is not a shader;\n");
    editor.owned.add (broken);
    broken->setBounds (0, 0, 60, 120);
    editor.addAndMakeVisible (broken);
    auto& good = editor.addQuad (quadColour, { 60, 0, 60, 120 });
    editor.show();
    ASSERT_TRUE (editor.waitForFrames (3));

    // Being initialised and having a shader are separate states. A failed compile leaves the quad
    // initialised but never drawn, and the good quad beside it keeps its shader and is drawn as
    // usual.
    EXPECT_TRUE (broken->isInitialised());
    EXPECT_FALSE (broken->hasShader());
    EXPECT_EQ (broken->draws.load(), 0);
    EXPECT_TRUE (good.hasShader());

    const auto frame = editor.readBackNextFrame();
    EXPECT_EQ (frame.getPixelAt (90, 60), quadColour);
    EXPECT_EQ (frame.getPixelAt (30, 60), juce::Colours::black);
    // JUCE paints the broken quad over the GL frame.
    EXPECT_EQ (editor.createComponentSnapshot ({ 0, 0, 120, 120 }, true, 1.0f).getPixelAt (30, 60), otherColour);
}

TEST_F (OpenGLRendererTest, AlphaBlendImageMasksTheQuadUpright)
{
    TestEditor editor (100);
    auto& quad = editor.addQuad (quadColour, { 0, 0, 100, 100 });
    quad.setAlphaBlending (true);
    // The 2 by 2 table is stretched over 100 pixels, so each cell covers 50. The pixels at 25 and
    // 75 are cell centres, where nearest and linear filtering both give the cell's own value. Only
    // the top left is opaque, so a picture that is upside down or mirrored fails.
    quad.setAlphaBlendValues ({ { 1.0f, 0.0f }, { 0.0f, 0.0f } }); // columns; the first row is the top
    editor.show();
    ASSERT_TRUE (editor.waitForFrames (3));

    auto frame = editor.readBackNextFrame();
    EXPECT_EQ (frame.getPixelAt (25, 25), quadColour) << "top left";
    EXPECT_EQ (frame.getPixelAt (75, 25), juce::Colours::black);
    EXPECT_EQ (frame.getPixelAt (25, 75), juce::Colours::black);

    // Changed pixels reach the texture at the next frame.
    quad.setAlphaBlendValues ({ { 1.0f, 0.0f }, { 0.0f, 1.0f } });
    // The new values are set while rendering goes on, so frames are allowed to pass before the
    // picture is read again.
    ASSERT_TRUE (editor.waitForFrames (2));
    frame = editor.readBackNextFrame();
    EXPECT_EQ (frame.getPixelAt (75, 75), quadColour) << "bottom right";
    EXPECT_EQ (frame.getPixelAt (75, 25), juce::Colours::black);
}

TEST_F (OpenGLRendererTest, FirstFrameOfAContextDrawsOnlyItsBackground)
{
    TestEditor editor (120);
    auto& background = editor.addQuad (otherColour, { 0, 0, 120, 120 });
    background.setDrawnInFirstFrame (true);
    auto& plot = editor.addQuad (quadColour, { 30, 30, 60, 60 });
    editor.show();
    ASSERT_TRUE (editor.waitForFrames (3));

    // Frames are counted from 0. The background is drawn in frame 0 and the plot, which lacks the
    // flag, has to wait for frame 1, although both were added before the editor was shown.
    EXPECT_EQ (background.firstDrawnFrame.load(), 0);
    EXPECT_EQ (plot.firstDrawnFrame.load(), 1);
    EXPECT_TRUE (editor.isFirstFrameDrawn());
}

TEST_F (OpenGLRendererTest, ComponentsLeaveTheListWhenTakenOutOfTheTree)
{
    TestEditor editor (120);
    auto& holder = *editor.owned.add (new juce::Component());
    holder.setBounds (editor.getLocalBounds());
    auto& quad = editor.addQuad (quadColour, { 0, 0, 60, 60 }, &holder);
    // The quad is already inside the holder when the holder joins the editor, so building the list
    // has to look below the editor's direct children to find it.
    editor.addAndMakeVisible (holder);
    editor.show();
    ASSERT_TRUE (editor.waitForFrames (2));
    ASSERT_TRUE (editor.getRegisteredComponents().contains (&quad));

    // Deeper than the editor's own children: the list hears of it from the component itself.
    holder.removeChildComponent (&quad);
    EXPECT_FALSE (editor.getRegisteredComponents().contains (&quad));
    // Read after the quad has left the list. Three more frames without a change show that the
    // render thread no longer reaches it.
    const int draws = quad.draws.load();
    ASSERT_TRUE (editor.waitForFrames (3));
    EXPECT_EQ (quad.draws.load(), draws);

    // Destroyed while still in the tree: gone from the list before it is gone.
    auto& second = editor.addQuad (otherColour, { 60, 60, 60, 60 }, &holder);
    // The second quad was added below the holder, which does not change the editor's own children.
    // Taking the holder out and putting it back does, and the quad gets listed.
    editor.removeChildComponent (&holder);
    editor.addAndMakeVisible (holder); // rebuilds the list with the new quad
    ASSERT_TRUE (editor.getRegisteredComponents().contains (&second));
    ASSERT_TRUE (editor.waitForFrames (2));
    // This deletes the quad, so the reference must not be used afterwards and the next check looks
    // at the list's size instead. The size is 0 because the first quad was taken out of the holder
    // earlier, though the editor still owns it.
    editor.owned.removeObject (&second);
    EXPECT_EQ (editor.getRegisteredComponents().getComponents().size(), 0u);
    // Rendering has to carry on after the deletion; a pointer left behind in the list would be
    // used in these frames.
    ASSERT_TRUE (editor.waitForFrames (2));
}

TEST_F (OpenGLRendererTest, EditorOpensAndClosesWhileFramesRender)
{
    // Opening and closing depends on timing, so it is repeated. Odd rounds also switch OpenGL off
    // and on, so the editor is destroyed four times with its first context and four times with a
    // later one. Rendering must have stopped before the quads it draws are gone.
    for (int round = 0; round < 8; ++round)
    {
        auto editor = std::make_unique<TestEditor> (1050);
        auto& panel = *editor->owned.add (new juce::Component());
        panel.setBounds (0, 0, 1050, 1050);
        editor->addAndMakeVisible (panel);
        editor->addQuad (otherColour, { 0, 0, 1050, 1050 }, &panel).setDrawnInFirstFrame (true);
        // Six bars of 120 pixels with gaps of 20: the first starts at x = 100 and the last ends at
        // 920, inside the panel.
        for (int i = 0; i < 6; ++i)
            editor->addQuad (quadColour, { 100 + i * 140, 200, 120, 600 }, &panel);
        editor->addAndMakeVisible (panel); // the editor's children changed: every quad is listed
        editor->show();
        ASSERT_TRUE (editor->waitForFrames (2)) << "round " << round;

        if (round % 2 == 1)
        {
            editor->setOpenGLEnabled (false);
            // Messages are handled between the two switches, so the editor spends a moment in
            // software mode before a new context is asked for.
            arvo::test::pumpMessages (20);
            editor->setOpenGLEnabled (true);
            ASSERT_TRUE (editor->waitForFrames (1)) << "round " << round;
        }

        // Closed in the middle of continuous rendering.
        editor.reset();
    }
}
