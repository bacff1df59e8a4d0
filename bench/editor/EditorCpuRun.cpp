// A measured run, not a micro-benchmark: the CPU time the product editor costs per second while it
// is open at its default size and audio plays, against a bare JUCE OpenGL window of the same size
// repainted at the same rate; and the editor as a user gets it on this machine (a CPU rasteriser
// sends it to the software path) against that software path. Each costs what the process uses
// with the window open, less what it uses with the same audio playing and no window. Run it under a display (Xvfb and Mesa will do):
//   source scripts/xvfb.sh; start_display; build/bench/editor/bench_editor [seconds per phase]
// Nothing passes or fails on time; the ratios are printed with their targets.
#include "PluginProcessor.h"
#include "RealtimeProgramme.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double targetRatio = 2.0;
constexpr double asUserTargetRatio = 1.5;

int tolerantXErrorHandler (void*, void*) { return 0; }

/** Without a window manager JUCE asks for properties the server may not know; Xlib's default
    handler would end the run for that harmless error. */
void tolerateXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (&tolerantXErrorHandler);
    }
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec * 1.0e-6;
}

/** The reference: a component with an OpenGL context that clears the surface each frame, asked
    for a frame at the editor's rate. */
class BareOpenGLWindow : public juce::Component, private juce::OpenGLRenderer, private juce::Timer
{
public:
    explicit BareOpenGLWindow (int size)
    {
        setSize (size, size);
        context.setRenderer (this);
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.attachTo (*this);
        startTimer (zuvo::OpenGLWithDirect2DFallback<60>::timerPeriodMs);
    }

    ~BareOpenGLWindow() override
    {
        stopTimer();
        context.detach();
    }

    void paint (juce::Graphics&) override {}
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}
    void renderOpenGL() override
    {
        juce::OpenGLHelpers::clear (juce::Colours::black);
        ++frames;
    }

    std::atomic<std::int64_t> frames { 0 };

private:
    void timerCallback() override { context.triggerRepaint(); }

    juce::OpenGLContext context;
};

struct Measurement
{
    double cpuPerSecond = 0.0;
    double framesPerSecond = 0.0;
};

/** Runs the message loop for the time given and measures the process's CPU over it. */
template <typename FrameCount>
Measurement measure (double seconds, FrameCount frames)
{
    // Let the window settle (context creation, first frames) before measuring.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    const auto framesBefore = frames();
    const auto cpuBefore = processCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return { (processCpuSeconds() - cpuBefore) / elapsed, (double) (frames() - framesBefore) / elapsed };
}

std::unique_ptr<juce::AudioProcessorEditor> openEditor (PluginProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);
    return editor;
}

PluginEditor& viewOf (juce::AudioProcessorEditor& editor)
{
    return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (editor).getEditor());
}

int run (double seconds)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::printf ("needs a display (source scripts/xvfb.sh; start_display)\n");
        return 77;
    }

    // The tour and the consent question would cover the editor on a first start (the run keeps
    // its preferences in a temporary home).
    if (auto* preferences = zuvo::PreferencesManager::getInstance())
    {
        PluginProcessor first; // writes the preference defaults
        preferences->setBool ("UseOpenGL", true);
        preferences->setBool ("guidedTourTaken", true);
        preferences->setBool ("AnalyticsConsentGiven", false);
    }

    PluginProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.prepareToPlay (sampleRate, blockSize);
    // The host's audio thread: low noise at real-time pace.
    const arvo::RealtimeProgramme playback (processor, sampleRate, 2, blockSize, arvo::RealtimeProgramme::whiteNoise (0.05f));

    const auto none = measure (seconds, [] { return std::int64_t (0); });

    // The OpenGL path itself, also where the driver is a CPU rasteriser (which the editor would
    // otherwise leave for the software path), then the software path of the same editor.
    Measurement editorCost, softwareCost, asUserCost, bareCost;
    PluginEditor::setDrawsSoftwareRasterisersInSoftware (false);
    {
        auto editor = openEditor (processor);
        auto& view = viewOf (*editor);
        editorCost = measure (seconds, [&] { return view.getNumFramesRendered(); });

        zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", false);
        softwareCost = measure (seconds, [&] { return view.getNumFramesRendered(); });
        zuvo::PreferencesManager::getInstance()->setBool ("UseOpenGL", true);

        processor.editorBeingDeleted (editor.get());
    }
    PluginEditor::setDrawsSoftwareRasterisersInSoftware (true);

    // The editor as a user gets it on this machine, "UseOpenGL" on.
    juce::String userPath;
    {
        auto editor = openEditor (processor);
        auto& view = viewOf (*editor);
        asUserCost = measure (seconds, [&] { return view.getNumFramesRendered(); });
        userPath = view.isOpenGLEnabled() ? "OpenGL" : (view.isOnSoftwareRasteriser() ? "software path, CPU rasteriser " + view.getRendererString() : "software path");
        processor.editorBeingDeleted (editor.get());
    }
    {
        BareOpenGLWindow bare (PluginEditor::defaultSize);
        bare.addToDesktop (0);
        bare.setVisible (true);
        bareCost = measure (seconds, [&] { return bare.frames.load(); });
    }

    const auto editorCpu = editorCost.cpuPerSecond - none.cpuPerSecond;
    const auto softwareCpu = softwareCost.cpuPerSecond - none.cpuPerSecond;
    const auto asUserCpu = asUserCost.cpuPerSecond - none.cpuPerSecond;
    const auto bareCpu = bareCost.cpuPerSecond - none.cpuPerSecond;
    std::printf ("audio playing, no window:        %.3f CPU seconds per second\n", none.cpuPerSecond);
    std::printf ("product editor, OpenGL:          %.3f CPU s/s more, %.1f frames/s\n", editorCpu, editorCost.framesPerSecond);
    std::printf ("product editor, software path:   %.3f CPU s/s more, %.1f frames/s\n", softwareCpu, softwareCost.framesPerSecond);
    std::printf ("product editor as a user gets it: %.3f CPU s/s more, %.1f frames/s (%s)\n", asUserCpu, asUserCost.framesPerSecond,
                 userPath.toRawUTF8());
    std::printf ("bare JUCE OpenGL window:         %.3f CPU s/s more, %.1f frames/s\n", bareCpu, bareCost.framesPerSecond);

    const auto report = [] (const char* what, double numerator, double denominator, double target)
    {
        if (denominator <= 0.0)
        {
            std::printf ("ratio %s: no reference cost measured\n", what);
            return;
        }
        const auto ratio = numerator / denominator;
        std::printf ("ratio %s: %.2f (target at most %.1f: %s)\n", what, ratio, target, ratio <= target ? "met" : "NOT met");
    };
    report ("editor (OpenGL) / bare OpenGL window", editorCpu, bareCpu, targetRatio);
    // Widgets that repaint on their own timers start frames of their own, so the editor's frame
    // rate can run above the window's; the cost per frame shows what a frame costs either way.
    if (editorCost.framesPerSecond > 0.0 && bareCost.framesPerSecond > 0.0)
        std::printf ("CPU per frame: editor (OpenGL) %.1f ms, bare OpenGL window %.1f ms\n", 1000.0 * editorCpu / editorCost.framesPerSecond,
                     1000.0 * bareCpu / bareCost.framesPerSecond);
    report ("editor as a user gets it / its software path", asUserCpu, softwareCpu, asUserTargetRatio);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 5.0;
    setenv ("MESA_SHADER_CACHE_DISABLE", "true", 0);

    // Preferences and presets go to a temporary home, never the user's.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("arvo-bench-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    tolerateXErrors();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        result = run (seconds);
    }
    home.deleteRecursively();
    return result;
}
