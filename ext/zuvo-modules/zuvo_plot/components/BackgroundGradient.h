#pragma once

#include <optional>

#include "../gradients/Gradient.h"
#include "../opengl/OpenGL2DComponent.h"
#include "../textures/TextureImage.h"

namespace zuvo
{
/** A component that only fills its rectangle with a gradient.

    A linear gradient of two stops spanning the component is drawn with its colours worked out
    at the corners and interpolated between them. Any other gradient is painted once, through
    juce::Graphics exactly as the software path does, into an image of the component's pixel size,
    and only that texture is copied each frame: the general per-pixel gradient program over the
    whole editor was the costliest layer on processors that rasterise OpenGL themselves. The image
    is painted again when the size, the rendering scale or the colours change. Owners change the
    colours through the gradient's operations on the message thread and then call
    gradientChanged(). */
class BackgroundGradient : public OpenGL2DComponent
{
public:
    explicit BackgroundGradient (const juce::ColourGradient& colourGradient);
    ~BackgroundGradient() override;

    void resized() override;
    void paintUsingDirect2D (juce::Graphics& g) override;

    void initialiseOpenGL (juce::OpenGLContext&) override;
    void releaseOpenGL (juce::OpenGLContext&) override;
    void updateFrame() override;
    void afterDrawing() override;
    void renderingScaleChanged (float scale) override;

    /** Message thread: the colours of `gradient` changed. */
    void gradientChanged();

    /** Message thread: the part of the component (local coordinates) under which OpenGL draws.
        While the component is drawn with OpenGL, only this part is filled each frame; the rest
        lies under ordinary components alone and is painted through juce::Graphics into the
        component layer, where it stays until that layer is painted again. The whole component
        unless set. */
    void setOpenGLArea (juce::Rectangle<int> area);
    juce::Rectangle<int> getOpenGLArea() const;

    void paint (juce::Graphics& g) override;
    void drawElements() override;

    Gradient gradient;

private:
    juce::ColourGradient softwareGradient;

    // Handed from the message thread to the OpenGL thread, which only tries the lock.
    juce::SpinLock imageLock;
    juce::ColourGradient pendingGradient;
    juce::Point<int> pendingSize;
    bool imageStale = true;
    std::optional<juce::Rectangle<int>> openGLArea;
    juce::Rectangle<int> pendingArea;

    std::atomic<bool> toPaintIsOpaque { false };

    /** A linear gradient's two ends as the shader takes them (all zero for fewer than two stops
        or an empty size). */
    struct TwoStops
    {
        float colours[8] {};
        float points[4] {};
    };
    static TwoStops twoStopsOf (const juce::ColourGradient& gradient, juce::Point<int> size);
    /** Two stops along a line whose span covers the component, so that no pixel lies beyond
        either: the colour is affine across the whole rectangle. */
    static bool spansTheComponent (const juce::ColourGradient& gradient);

    // Fixed at construction: a gradient of two stops spanning the component is interpolated from
    // the corners. One changed later to stops inside the component keeps the clamp at the corners.
    bool drawsTwoStops = false;

    // OpenGL thread.
    TwoStops drawnStops;
    TextureImage image { 1, 1, juce::Colours::transparentBlack };
    bool opaqueDraw = false;
    bool areaIsEmpty = false;
    juce::Rectangle<int> drawnArea;
    juce::Point<int> drawnSize;
    void narrowScissorToArea();
};
} // namespace zuvo
