#pragma once

// A stand-in editor (the renderer is the component itself, as in the product) and a quad drawn
// in one colour by a shader, or by juce::Graphics on the software path.
#include <zuvo_plot/zuvo_plot.h>

#include <atomic>
#include <mutex>

namespace plot_test
{
/** True when an X display can be opened; GL tests skip without one. */
bool hasDisplay();

class ColouredQuad : public zuvo::OpenGL2DComponent
{
public:
    explicit ColouredQuad (juce::Colour colour, const juce::String& extraFragmentCode = {});

    void paintGraphics (juce::Graphics& g) override { g.fillAll (colour); }
    void updateFrame() override { ++updates; }
    void afterDrawing() override;

    /** Which frame (counted by the editor) this quad was first drawn in; -1 before. */
    std::atomic<int> firstDrawnFrame { -1 };
    std::atomic<int> updates { 0 };
    std::atomic<int> draws { 0 };
    std::atomic<int>* frameCounter = nullptr;

private:
    juce::Colour colour;
};

class TestEditor : public juce::Component, public zuvo::OpenGLWithDirect2DFallback<60>
{
public:
    explicit TestEditor (int size, float minimumVersion = 3.2f);
    ~TestEditor() override;

    void paint (juce::Graphics& g) override;

    void newOpenGLContextCreated() override;
    void showOpenGLError (const juce::String& versionFound) override;
    void renderFrame() override;
    void frameRendered() override;

    /** Message thread: shows the editor on the desktop. */
    void show();

    /** Message thread: pumps until the given number of further frames were drawn. */
    bool waitForFrames (int count, int timeoutMs = 15000);

    /** Message thread: the pixels of the next GL frame, read back upright. */
    juce::Image readBackNextFrame (int timeoutMs = 15000);

    ColouredQuad& addQuad (juce::Colour colour, juce::Rectangle<int> bounds, juce::Component* parent = nullptr);

    std::atomic<int> framesRendered { 0 };
    std::atomic<int> contextsCreated { 0 };
    std::atomic<int> renderFramesOnMessageThread { 0 };
    std::atomic<int> renderFramesElsewhere { 0 };
    std::atomic<int> errors { 0 };
    juce::String lastErrorVersion;

    juce::OwnedArray<juce::Component> owned;

};

/** Largest difference of any channel between two images of one size; 256 for another size. */
int largestDifference (const juce::Image& a, const juce::Image& b);
} // namespace plot_test
