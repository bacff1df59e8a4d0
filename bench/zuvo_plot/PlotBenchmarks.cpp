// One frame of the spectrum's filled curve (332 points, 1050 x 1050) through the OpenGL renderer
// and through its software path, against a bare juce::Graphics::fillPath of the same path. The
// GL frame needs an X display with OpenGL (Xvfb and Mesa will do); without one only the software
// ratio is printed. Nothing here passes or fails on time.
#include <zuvo_plot/zuvo_plot.h>

#include "../support/RatioReporter.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace juce::gl;

namespace
{
constexpr int editorSize = 1050;
constexpr int numPoints = 332;

/** The curve's heights, 0 at the top and 1 at the bottom of the plot. */
const std::vector<float>& curve()
{
    static const std::vector<float> heights = []
    {
        std::vector<float> h (numPoints);
        juce::Random random (332);
        for (int i = 0; i < numPoints; ++i)
            h[(size_t) i] = 0.45f + 0.25f * std::sin ((float) i * 0.07f) + 0.05f * random.nextFloat();
        return h;
    }();
    return heights;
}

juce::Path curvePath (float width, float height)
{
    juce::Path path;
    path.startNewSubPath (0.0f, height);
    for (int i = 0; i < numPoints; ++i)
        path.lineTo (width * (float) i / (float) (numPoints - 1), height * curve()[(size_t) i]);
    path.lineTo (width, height);
    path.closeSubPath();
    return path;
}

/** The filled curve as the plots draw it: a triangle strip from the curve down to the bottom, or
    the same area as a path on the software path. Both are rebuilt every frame, as the data plot
    does with new data. */
class FilledCurve : public zuvo::OpenGL2DComponent
{
public:
    FilledCurve() : OpenGL2DComponent (GL_TRIANGLE_STRIP)
    {
        fragmentInitialization << "uniform vec4 fillColour;\n";
        fragmentCode = "    outputColour = fillColour;\n";
        addUniform ("fillColour", [] (Uniform* u) { u->set (0.2f, 0.7f, 0.9f, 0.8f); });
        allocateVertices (numPoints - 1);
    }

    void updateFrame() override
    {
        if (isDrawnWithOpenGL())
        {
            for (int i = 0; i < numPoints; ++i)
            {
                const float x = 2.0f * (float) i / (float) (numPoints - 1) - 1.0f;
                auto* pair = &vertices[(size_t) i * 4];
                pair[0] = x;
                pair[1] = 1.0f - 2.0f * curve()[(size_t) i];
                pair[2] = x;
                pair[3] = -1.0f;
            }
        }
        else
        {
            path = curvePath ((float) getWidth(), (float) getHeight());
        }
    }

    void paintGraphics (juce::Graphics& g) override
    {
        g.setColour (juce::Colour::fromFloatRGBA (0.2f, 0.7f, 0.9f, 0.8f));
        g.fillPath (path);
    }

private:
    juce::Path path;
};

class BenchEditor : public juce::Component, public zuvo::OpenGLWithDirect2DFallback<60>
{
public:
    BenchEditor() : zuvo::OpenGLWithDirect2DFallback<60> (*this, 3.2f)
    {
        setSize (editorSize, editorSize);
        curveView.setBounds (getLocalBounds());
        addAndMakeVisible (curveView);
    }

    ~BenchEditor() override { stopRendering(); }

    void paint (juce::Graphics& g) override
    {
        if (! isOpenGLEnabled())
            g.fillAll (juce::Colours::black);
    }

    void frameRendered() override { ++frames; }

    /** One tick of the software path: the frame step, then the paint JUCE would make. */
    void softwareFrame (juce::Image& image)
    {
        curveView.updateFrame();
        juce::Graphics g (image);
        paintEntireComponent (g, false);
    }

    std::atomic<int> frames { 0 };
    FilledCurve curveView;
};

BenchEditor* glEditor = nullptr;

void softwareFrame (benchmark::State& state)
{
    BenchEditor editor;
    editor.setOpenGLEnabled (false);
    juce::Image image (juce::Image::ARGB, editorSize, editorSize, true, juce::SoftwareImageType());
    for (auto _ : state)
        editor.softwareFrame (image);
}

void bareFillPath (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, editorSize, editorSize, true, juce::SoftwareImageType());
    const auto path = curvePath ((float) editorSize, (float) editorSize);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour::fromFloatRGBA (0.2f, 0.7f, 0.9f, 0.8f));
        g.fillPath (path);
    }
}

void openGLFrame (benchmark::State& state)
{
    auto* mm = juce::MessageManager::getInstance();
    for (auto _ : state)
    {
        const int before = glEditor->frames.load();
        // The message loop runs while waiting: JUCE's frames take its lock to paint components.
        while (glEditor->frames.load() == before)
            mm->runDispatchLoopUntil (1);
    }
}

int tolerantXErrorHandler (void*, void*) { return 0; }

/** Without a window manager JUCE's windows ask for properties the bare X server does not know;
    Xlib's default handler would end the program for that. */
void tolerateXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
    {
        using ErrorHandler = int (*) (void*, void*);
        if (auto set = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (dlsym (x11, "XSetErrorHandler")))
            set (&tolerantXErrorHandler);
    }
}
} // namespace

int main (int argc, char** argv)
{
    setenv ("MESA_SHADER_CACHE_DISABLE", "true", 0);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    benchmark::RegisterBenchmark ("SoftwareFrame", softwareFrame)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("BareFillPath", bareFillPath)->Unit (benchmark::kMillisecond);

    std::unique_ptr<BenchEditor> editor;
    const auto* display = std::getenv ("DISPLAY");

    if (display != nullptr && *display != 0)
    {
        tolerateXErrors();
        editor = std::make_unique<BenchEditor>();
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->getContext().setContinuousRepainting (true);

        const auto end = juce::Time::getMillisecondCounter() + 15000;
        while (editor->frames.load() < 5 && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        if (editor->frames.load() >= 5 && editor->isOpenGLEnabled())
        {
            glEditor = editor.get();
            benchmark::RegisterBenchmark ("OpenGLFrame", openGLFrame)->Unit (benchmark::kMillisecond)->UseRealTime();
        }
        else
        {
            std::printf ("no OpenGL frames: the GL ratio is left out\n");
        }
    }
    else
    {
        std::printf ("no X display: the GL ratio is left out\n");
    }

    return arvo::bench::runWithRatios (argc, argv, [] (const arvo::bench::RatioReporter& reporter)
    {
        if (const auto gl = reporter.ratio ("OpenGLFrame/real_time", "SoftwareFrame"); gl > 0.0)
            std::printf ("ratio GL frame / software frame: %.3f\n", gl);
        if (const auto software = reporter.ratio ("SoftwareFrame", "BareFillPath"); software > 0.0)
            std::printf ("ratio software frame / bare fillPath: %.3f\n", software);
    });
}
