/*
 * Shows an image stretched over the whole component, from the same pixels on either path. With
 * OpenGL, the texture made in initialiseOpenGL is bound by updateFrame before the quad is drawn
 * and unbound in afterDrawing; without it, paintUsingDirect2D draws the image itself.
 */
namespace zuvo
{
TextureComponent::TextureComponent (int width, int height, GLint textureFilter, GLint textureWrap)
    : OpenGL2DComponent (juce::gl::GL_TRIANGLES),
      TextureImage (width, height, juce::Colours::transparentBlack),
      filter (textureFilter),
      wrap (textureWrap)
{
    setAlphaBlending (false);
    indices = { 0, 1, 2, 3, 2, 0 };
    const auto quad = gl::fullScreenQuad();
    vertices.assign (quad.begin(), quad.end());
    fragmentInitialization = "uniform sampler2D texSampler;\n";
    fragmentCode = "vec4 outputColour = texture2D (texSampler, posNorm);\n";
    // A negative unit is no valid sampler value, so it becomes 0.
    addUniform ("texSampler", [this] (Uniform* u) { u->set ((GLint) std::max (0, getUnit())); }, true);
}

TextureComponent::~TextureComponent()
{
    // Must come first: the frame hooks use the texture, which goes with the base classes.
    leaveRenderers();
}

void TextureComponent::initialiseOpenGL (juce::OpenGLContext&)
{
    auto* owner = renderer.load();
    create (owner != nullptr ? &owner->getTextureUnits() : nullptr, wrap, filter);
}

void TextureComponent::releaseOpenGL (juce::OpenGLContext&)
{
    release();
}

void TextureComponent::updateFrame()
{
    // Until the texture is ready, nothing is bound and a deferred repaint is requested instead.
    if (isReadyForOpenGL())
        bind();
    else
        AsyncInvoker::callAsync (static_cast<juce::Component*> (this), [this] { repaint(); });
}

void TextureComponent::afterDrawing()
{
    if (isReadyForOpenGL())
        juce::gl::glBindTexture (juce::gl::GL_TEXTURE_2D, 0);
}

void TextureComponent::paintUsingDirect2D (juce::Graphics& g)
{
    const auto& image = getImage();
    if (! image.isValid())
        return;

    // The image is stored bottom row first.
    const auto stretch = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                             .getTransformToFit (image.getBounds().toFloat(), getLocalBounds().toFloat());
    // The flip follows the stretch because it mirrors in component pixels: at height 100, y = 0
    // lands at 100.
    g.drawImageTransformed (image, stretch.followedBy (juce::AffineTransform::verticalFlip ((float) juce::Component::getHeight())));
}
} // namespace zuvo
