/*
 * Runs the editor and quad that the plot GUI tests draw with, sets up Mesa for the process and
 * compares pictures. A test shows the editor, waits for frames and then asks for a read back. The
 * frame callbacks may run off the message thread, so they bump atomic counters, and the waiting
 * methods pump messages until a counter reaches its target. The quad reads the same frame counter
 * to note when it first appeared. On destruction, rendering stops before the owned components go.
 */
#include "PlotGuiSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

using namespace juce::gl;

namespace plot_test
{
namespace
{
    class MesaEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // Mesa keeps its shader cache out of the home folder and renders on two threads.
            setenv ("MESA_SHADER_CACHE_DISABLE", "true", 0);
            // The final 0 means a value already in the environment wins, so both settings can be
            // overridden from outside.
            setenv ("LP_NUM_THREADS", "2", 0);

            // Mesa's driver is unloaded before the leak check runs, whose reports of it then
            // name no module; keeping it loaded lets the check see where its memory went.
            for (const char* library : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
                dlopen (library, RTLD_NOW | RTLD_NODELETE);
        }
    };

    // This initialiser runs before main, so the environment is registered before the tests start.
    // GoogleTest owns and deletes the object.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new MesaEnvironment());
} // namespace

bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as none. Only the variable is read; no connection is tried.
    return display != nullptr && *display != 0;
}

ColouredQuad::ColouredQuad (juce::Colour c, const juce::String& extraFragmentCode)
    : OpenGL2DComponent (GL_TRIANGLES), colour (c)
{
    fragmentInitialization << "uniform vec4 quadColour;\n";
    // The extra code follows the assignment, so it can still change outputColour.
    fragmentCode = "    outputColour = quadColour;\n" + extraFragmentCode;
    addUniform ("quadColour", [this] (Uniform*) { findUniform ("quadColour")->set (colour); });

    const auto corners = zuvo::gl::fullScreenQuad();
    vertices.assign (corners.begin(), corners.end());
    // Two triangles, 0-1-2 and 3-2-0, share the diagonal between corners 0 and 2.
    indices = { 0, 1, 2, 3, 2, 0 };
}

void ColouredQuad::afterDrawing()
{
    // Only the very first draw is noted, so frameCounter must be set before it; set later,
    // firstDrawnFrame stays at -1.
    if (draws++ == 0 && frameCounter != nullptr)
        firstDrawnFrame = frameCounter->load();
}

//==============================================================================
TestEditor::TestEditor (int size, float minimumVersion)
    : zuvo::OpenGLWithDirect2DFallback<60> (*this, minimumVersion)
{
    setSize (size, size);
}

TestEditor::~TestEditor()
{
    // Before any quad (or anything a frame reaches) is destroyed.
    stopRendering();
    owned.clear();
}

void TestEditor::paint (juce::Graphics& g)
{
    // With OpenGL on the GL frame is the background and this layer stays transparent over it.
    if (! isOpenGLEnabled())
        g.fillAll (juce::Colours::black);
}

void TestEditor::newOpenGLContextCreated()
{
    ++contextsCreated;
    OpenGLWithDirect2DFallback<60>::newOpenGLContextCreated();
}

void TestEditor::showOpenGLError (const juce::String& versionFound)
{
    lastErrorVersion = versionFound;
    ++errors;
}

void TestEditor::renderFrame()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        ++renderFramesOnMessageThread;
    else
        ++renderFramesElsewhere;
}

void TestEditor::frameRendered()
{
    ++framesRendered;
}

void TestEditor::show()
{
    addToDesktop (0);
    setVisible (true);
    getContext().setContinuousRepainting (true);
}

bool TestEditor::waitForFrames (int count, int timeoutMs)
{
    // Counts from now: with 7 frames already drawn and a count of 3, the wait ends at 10.
    const int target = framesRendered.load() + count;
    return arvo::test::pumpUntil ([&] { return framesRendered.load() >= target; }, timeoutMs);
}

juce::Image TestEditor::readBackNextFrame (int timeoutMs)
{
    requestFrameReadBack();
    juce::Image frame;
    // On a time-out the result is dropped and the image stays null, so callers must check
    // isValid().
    arvo::test::pumpUntil ([&] { return takeFrameReadBack (frame); }, timeoutMs);
    return frame;
}

ColouredQuad& TestEditor::addQuad (juce::Colour colour, juce::Rectangle<int> bounds, juce::Component* parent)
{
    auto* quad = new ColouredQuad (colour);
    owned.add (quad);
    // Set before the quad becomes visible, so that its first draw finds the counter.
    quad->frameCounter = &framesRendered;
    quad->setBounds (bounds);
    (parent != nullptr ? *parent : static_cast<juce::Component&> (*this)).addAndMakeVisible (quad);
    return *quad;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // A null image also gives 256, one above the largest possible channel difference, so it fails
    // any tolerance up to 255.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 256;

    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}
} // namespace plot_test
