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

    // Two stops along a line that reach at least from edge to edge: the colour is then affine
    // in the position, so the corners work it out and the pixels only take what is interpolated
    // between them, which costs a rasteriser on the processor far less than reading a texture.
    // Any other gradient is painted into an image and read from it. Chosen here, once: a
    // rasteriser runs both sides of a branch.
    drawsTwoStops = spansTheComponent (gradient.getColourGradient());
    if (drawsTwoStops)
    {
        vertexInitialization = "uniform vec2 pointA, pointB;\nuniform vec4 colourA, colourB;\nvarying vec4 stopsColour;\n";
        vertexCode = "    vec2 along = pointB - pointA;\n"
                     "    float t = dot (posNorm - pointA, along) / max (dot (along, along), 1.0e-30);\n"
                     "    stopsColour = mix (colourA, colourB, clamp (t, 0.0, 1.0));\n";
        fragmentInitialization = "varying vec4 stopsColour;\n";
        fragmentCode = "vec4 outputColour = stopsColour;\n";
        addUniform ("colourA", [this] (Uniform* u) { const auto* c = drawnStops.colours; u->set (c[0], c[1], c[2], c[3]); }, true);
        addUniform ("colourB", [this] (Uniform* u) { const auto* c = drawnStops.colours + 4; u->set (c[0], c[1], c[2], c[3]); }, true);
        addUniform ("pointA", [this] (Uniform* u) { u->set (drawnStops.points[0], drawnStops.points[1]); }, true);
        addUniform ("pointB", [this] (Uniform* u) { u->set (drawnStops.points[2], drawnStops.points[3]); }, true);
        return;
    }

    fragmentInitialization = "uniform sampler2D backgroundImage;\n";
    fragmentCode = "vec4 outputColour = texture2D (backgroundImage, posNorm);\n";
    addUniform ("backgroundImage", [this] (Uniform* u) { u->set ((GLint) std::max (0, image.getUnit())); }, true);
}

bool BackgroundGradient::spansTheComponent (const juce::ColourGradient& g)
{
    // The points are the gradient's own: 0 .. 1 across the component, y up.
    if (g.isRadial || g.getNumColours() != 2)
        return false;
    const auto a = g.point1 + (g.point2 - g.point1) * (float) g.getColourPosition (0);
    const auto b = g.point1 + (g.point2 - g.point1) * (float) g.getColourPosition (1);
    const auto along = b - a;
    const auto length = along.getDotProduct (along);
    if (length <= 0.0f)
        return false;
    for (const auto corner : { juce::Point<float> (0, 0), { 1, 0 }, { 0, 1 }, { 1, 1 } })
    {
        const auto t = (corner - a).getDotProduct (along) / length;
        if (t < -1.0e-6f || t > 1.0f + 1.0e-6f)
            return false;
    }
    return true;
}

BackgroundGradient::TwoStops BackgroundGradient::twoStopsOf (const juce::ColourGradient& g, juce::Point<int> size)
{
    TwoStops stops;
    if (g.isRadial || g.getNumColours() < 2 || size.x <= 0 || size.y <= 0)
        return stops;

    // The ends' points in the shader's coordinates: 0 .. 1 across the component, y up. A
    // gradient given more stops after it was built keeps its two ends.
    const int last = g.getNumColours() - 1;
    const auto at = [&] (int i)
    {
        const auto p = g.point1 + (g.point2 - g.point1) * (float) g.getColourPosition (i);
        return juce::Point<float> (p.x / (float) size.x, 1.0f - p.y / (float) size.y);
    };
    const auto a = at (0), b = at (last);
    for (int i = 0; i < 2; ++i)
    {
        const auto c = g.getColour (i == 0 ? 0 : last);
        const float channels[] { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() };
        std::copy (std::begin (channels), std::end (channels), stops.colours + 4 * i);
    }
    stops.points[0] = a.x;
    stops.points[1] = a.y;
    stops.points[2] = b.x;
    stops.points[3] = b.y;
    return stops;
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
        pendingArea = getOpenGLArea();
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
    if (drawsTwoStops)
        return; // no image to read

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
    bool paintNow = false;
    {
        // A change in progress on the message thread waits for the next frame.
        const juce::SpinLock::ScopedTryLockType sl (imageLock);
        if (sl.isLocked() && imageStale)
        {
            toPaint = pendingGradient;
            drawnSize = pendingSize;
            drawnArea = pendingArea;
            imageStale = false;
            paintNow = true;
        }
    }

    if (paintNow && drawsTwoStops)
        drawnStops = twoStopsOf (toPaint, drawnSize);

    if (paintNow && ! drawsTwoStops)
    {
        // One texel per pixel of the viewport the renderer gives this component.
        const float scale = getRenderingScale();
        const int w = juce::roundToInt ((float) drawnSize.x * scale);
        const int h = juce::roundToInt ((float) drawnSize.y * scale);
        image.setSize (w, h);
        image.draw ([&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setGradientFill (toPaint);
            g.fillAll();
        });
    }

    if (! drawsTwoStops)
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
    if (drawnSize.x <= 0 || drawnSize.y <= 0 || drawnArea == juce::Rectangle<int> ({}, drawnSize))
        return;

    // The viewport is this component's rectangle in window pixels, y up.
    GLint viewport[4] {}, scissor[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    glGetIntegerv (GL_SCISSOR_BOX, scissor);
    const double sx = viewport[2] / (double) drawnSize.x, sy = viewport[3] / (double) drawnSize.y;
    const auto x0 = viewport[0] + (int) std::floor (drawnArea.getX() * sx);
    const auto x1 = viewport[0] + (int) std::ceil (drawnArea.getRight() * sx);
    const auto y0 = viewport[1] + (int) std::floor ((drawnSize.y - drawnArea.getBottom()) * sy);
    const auto y1 = viewport[1] + (int) std::ceil ((drawnSize.y - drawnArea.getY()) * sy);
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
