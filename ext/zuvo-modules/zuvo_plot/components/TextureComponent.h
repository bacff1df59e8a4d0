#pragma once

#include "../opengl/OpenGL2DComponent.h"
#include "../textures/TextureImage.h"

namespace zuvo
{
/** Shows an image as a texture stretched over the component. Owners draw into it with the
    TextureImage operations; a changed image is uploaded at the next frame. Without OpenGL the
    component repaints itself every frame tick and draws the image through juce::Graphics. */
class TextureComponent : public OpenGL2DComponent, public TextureImage
{
public:
    TextureComponent (int width, int height, GLint filter = juce::gl::GL_NEAREST, GLint wrap = juce::gl::GL_REPEAT);
    ~TextureComponent() override;

    void initialiseOpenGL (juce::OpenGLContext& context) override;
    void releaseOpenGL (juce::OpenGLContext& context) override;
    void updateFrame() override;
    void afterDrawing() override;
    void paintUsingDirect2D (juce::Graphics& g) override;

private:
    GLint filter, wrap;
};
} // namespace zuvo
