#pragma once

#include <optional>

#include "../gradients/Gradient.h"
#include "../opengl/OpenGL2DComponent.h"
#include "../textures/TextureImage.h"

namespace zuvo
{
/** A component that only fills its rectangle with a gradient.

    The gradient never changes from frame to frame, so the OpenGL path paints it once, through
    juce::Graphics exactly as the software path does, into an image of the component's pixel size
    and then only copies that texture each frame: a per-pixel gradient program over the whole
    editor was the costliest layer on processors that rasterise OpenGL themselves. The image is
    painted again when the size, the rendering scale or the colours change. Owners change the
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

    // OpenGL thread.
    TextureImage image { 1, 1, juce::Colours::transparentBlack };
    bool opaqueDraw = false;
    bool areaIsEmpty = false;
    juce::Rectangle<int> drawnArea;
    juce::Point<int> areaSize;
    void narrowScissorToArea();
};
} // namespace zuvo
