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

void BackgroundGradient::gradientChanged()
{
    softwareGradient = gradient.toColourGradient (*this);
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        pendingGradient = softwareGradient;
        pendingSize = { getWidth(), getHeight() };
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

    // An opaque layer hides what lies under it: writing its pixels is enough, without reading
    // the surface back to blend.
    opaqueDraw = toPaintIsOpaque.load();
    if (opaqueDraw)
        juce::gl::glDisable (juce::gl::GL_BLEND);
}

void BackgroundGradient::afterDrawing()
{
    if (opaqueDraw)
        juce::gl::glEnable (juce::gl::GL_BLEND);

    juce::gl::glBindTexture (juce::gl::GL_TEXTURE_2D, 0);
    juce::gl::glActiveTexture (juce::gl::GL_TEXTURE0);
}
} // namespace zuvo
