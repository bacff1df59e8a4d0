namespace zuvo
{
BackgroundGradient::BackgroundGradient (const juce::ColourGradient& colourGradient)
    : OpenGL2DComponent (juce::gl::GL_TRIANGLES), gradient (colourGradient, true, 32)
{
    setBufferUsage (juce::gl::GL_STATIC_DRAW);
    allocateVertices (1);
    const auto quad = gl::fullScreenQuad();
    vertices.assign (quad.begin(), quad.end());
    setAlphaBlending (false);
    fragmentInitialization = "uniform sampler2D backgroundImage;\n";
    fragmentCode = "vec4 outputColour = texture2D (backgroundImage, posNorm);\n";
    addUniform ("backgroundImage", [this] (Uniform* u) { u->set ((GLint) std::max (0, image.getUnit())); }, true);
}

BackgroundGradient::~BackgroundGradient()
{
    // The frame hooks reach the image and the lock below.
    leaveRenderers();
}

void BackgroundGradient::resized()
{
    gradientChanged();
}

void BackgroundGradient::setOpenGLArea (juce::Rectangle<int> area)
{
    if (openGLArea == area)
        return;

    openGLArea = area;
    // The frame takes the new area with the gradient; the component layer repaints the rest.
    gradientChanged();
}

juce::Rectangle<int> BackgroundGradient::getOpenGLArea() const
{
    return openGLArea.value_or (getLocalBounds()).getIntersection (getLocalBounds());
}

void BackgroundGradient::paint (juce::Graphics& g)
{
    if (! isDrawnWithOpenGL())
    {
        paintUsingDirect2D (g);
        return;
    }

    juce::RectangleList<int> rest (getLocalBounds());
    rest.subtract (getOpenGLArea());
    if (rest.isEmpty() || ! g.reduceClipRegion (rest))
        return;

    g.setGradientFill (softwareGradient);
    g.fillAll();
}

void BackgroundGradient::gradientChanged()
{
    softwareGradient = gradient.toColourGradient (*this);
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        pendingGradient = softwareGradient;
        pendingSize = { getWidth(), getHeight() };
        pendingArea = openGLArea.value_or (getLocalBounds()).getIntersection (getLocalBounds());
        imageStale = true;
    }

    bool opaque = softwareGradient.getNumColours() > 0;
    for (int i = 0; i < softwareGradient.getNumColours(); ++i)
        opaque = opaque && softwareGradient.getColour (i).isOpaque();
    toPaintIsOpaque = opaque && getAlpha() >= 1.0f;
    repaint();
}

void BackgroundGradient::paintUsingDirect2D (juce::Graphics& g)
{
    g.setGradientFill (softwareGradient);
    g.fillRect (g.getClipBounds());
}

void BackgroundGradient::initialiseOpenGL (juce::OpenGLContext&)
{
    auto* owner = renderer.load();
    image.create (owner != nullptr ? &owner->getTextureUnits() : nullptr, juce::gl::GL_CLAMP_TO_EDGE, juce::gl::GL_NEAREST);
}

void BackgroundGradient::releaseOpenGL (juce::OpenGLContext&)
{
    image.release();
}

void BackgroundGradient::renderingScaleChanged (float)
{
    const juce::SpinLock::ScopedLockType sl (imageLock);
    imageStale = true;
}

void BackgroundGradient::updateFrame()
{
    juce::ColourGradient toPaint;
    juce::Point<int> size;
    bool paintNow = false;
    {
        // A change in progress on the message thread waits for the next frame.
        const juce::SpinLock::ScopedTryLockType sl (imageLock);
        if (sl.isLocked() && imageStale)
        {
            toPaint = pendingGradient;
            size = pendingSize;
            drawnArea = pendingArea;
            areaSize = pendingSize;
            imageStale = false;
            paintNow = true;
        }
    }

    if (paintNow)
    {
        // One texel per pixel of the viewport the renderer gives this component.
        const float scale = getRenderingScale();
        const int w = juce::roundToInt ((float) size.x * scale);
        const int h = juce::roundToInt ((float) size.y * scale);
        image.setSize (w, h);
        image.draw ([&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setGradientFill (toPaint);
            g.fillAll();
        });
    }

    image.bind();
    narrowScissorToArea();

    // An opaque layer hides what lies under it: writing its pixels is enough, without reading
    // the surface back to blend.
    opaqueDraw = toPaintIsOpaque.load();
    if (opaqueDraw)
        juce::gl::glDisable (juce::gl::GL_BLEND);
}

void BackgroundGradient::narrowScissorToArea()
{
    using namespace juce::gl;
    areaIsEmpty = false;
    if (areaSize.x <= 0 || areaSize.y <= 0 || drawnArea == juce::Rectangle<int> ({}, areaSize))
        return;

    // The viewport is this component's rectangle in window pixels, y up.
    GLint viewport[4] {}, scissor[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    glGetIntegerv (GL_SCISSOR_BOX, scissor);
    const double sx = viewport[2] / (double) areaSize.x, sy = viewport[3] / (double) areaSize.y;
    const auto x0 = viewport[0] + (int) std::floor (drawnArea.getX() * sx);
    const auto x1 = viewport[0] + (int) std::ceil (drawnArea.getRight() * sx);
    const auto y0 = viewport[1] + (int) std::floor ((areaSize.y - drawnArea.getBottom()) * sy);
    const auto y1 = viewport[1] + (int) std::ceil ((areaSize.y - drawnArea.getY()) * sy);
    const auto area = juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1)
                          .getIntersection ({ scissor[0], scissor[1], scissor[2], scissor[3] });
    areaIsEmpty = area.isEmpty();
    glScissor (area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void BackgroundGradient::drawElements()
{
    if (! areaIsEmpty)
        OpenGL2DComponent::drawElements();
}

void BackgroundGradient::afterDrawing()
{
    if (opaqueDraw)
        juce::gl::glEnable (juce::gl::GL_BLEND);

    juce::gl::glBindTexture (juce::gl::GL_TEXTURE_2D, 0);
    juce::gl::glActiveTexture (juce::gl::GL_TEXTURE0);
}
} // namespace zuvo
