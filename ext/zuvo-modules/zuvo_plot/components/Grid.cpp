namespace zuvo
{
Grid::Grid (const Axis& x, const Axis& y, const std::vector<float>& xs, const std::vector<float>& ys, juce::Colour colour, float thickness)
    : OpenGL2DComponent (juce::gl::GL_TRIANGLES),
      xAxis (x),
      yAxis (y),
      xValues (xs),
      yValues (ys),
      lineColour (colour),
      lineThickness (thickness)
{
    setBufferUsage (juce::gl::GL_STATIC_DRAW);
    // One empty quad until the first frame update builds the lines: the renderer only updates
    // components that have geometry.
    allocateVertices (1);
    // The colour is part of the shader; a grid's colour never changes.
    fragmentInitialization = "vec4 outputColour;\n";
    fragmentCode = "    vec4 lineColour = " + colourToGLSL (lineColour) + ";\n"
                   + "    outputColour = vec4(lineColour.rgb, lineColour.a);\n";
}

Grid::~Grid()
{
    leaveRenderers();
}

void Grid::setXAxis (const Axis& axis)
{
    {
        const juce::ScopedLock sl (gridLock);
        xAxis = axis;
    }
    resized();
}

void Grid::setYAxis (const Axis& axis)
{
    {
        const juce::ScopedLock sl (gridLock);
        yAxis = axis;
    }
    resized();
}

std::vector<juce::Rectangle<float>> Grid::createLineRectangles() const
{
    const auto w = (float) getWidth(), h = (float) getHeight(), t = lineThickness;
    std::vector<juce::Rectangle<float>> result;
    result.reserve (xValues.size() + yValues.size());

    // Lines at an edge stay fully inside the grid.
    for (const auto value : xValues)
    {
        const float left = xAxis.valueToPosition (value) * w - t / 2.0f;
        result.emplace_back (left < 0.0f ? 0.0f : std::min (w - t, left), 0.0f, t, h);
    }

    for (const auto value : yValues)
    {
        const float top = yAxis.valueToPosition (value) * h - t / 2.0f;
        result.emplace_back (0.0f, top < 0.0f ? 0.0f : std::min (h - t, top), w, t);
    }

    return result;
}

void Grid::resized()
{
    {
        const juce::ScopedLock sl (gridLock);
        lines = createLineRectangles();
        linesArea = getLocalBounds().toFloat();
        geometryChanged = true;
    }

    // The vertices follow at the next frame update on whichever thread drives frames, never from
    // here: the OpenGL thread may be uploading them right now.
    if (! isDrawnWithOpenGL())
        repaint();
}

void Grid::updateFrame()
{
    const juce::ScopedTryLock stl (gridLock);
    if (! stl.isLocked() || ! geometryChanged.load())
        return;

    rebuildVertices();
    geometryChanged = false;
}

void Grid::rebuildVertices()
{
    const float w = linesArea.getWidth(), h = linesArea.getHeight();
    if (w <= 0.0f || h <= 0.0f || lines.empty())
    {
        allocateVertices (1);
        return;
    }

    vertices.clear();
    indices.clear();

    juce::uint32 j = 0;
    for (const auto& r : lines)
    {
        const float left = 2.0f * r.getX() / w - 1.0f, top = 1.0f - 2.0f * r.getY() / h;
        const float right = left + 2.0f * r.getWidth() / w, bottom = top - 2.0f * r.getHeight() / h;
        vertices.insert (vertices.end(), { left, top, right, top, right, bottom, left, bottom });
        for (auto corner : { 0u, 1u, 2u, 3u, 2u, 0u })
            indices.push_back (4 * j + corner);
        ++j;
    }
}

void Grid::paintUsingDirect2D (juce::Graphics& g)
{
    g.setColour (lineColour);
    const juce::ScopedLock sl (gridLock);
    for (const auto& r : lines)
        g.fillRect (r);
}

std::vector<juce::Rectangle<float>> Grid::getLines() const
{
    const juce::ScopedLock sl (gridLock);
    return lines;
}

std::vector<float> Grid::createLinePositions (juce::Range<float> range, float base)
{
    std::vector<float> positions;
    const float end = range.getEnd();
    float value = (float) juce::roundToInt (range.getStart() / base) * base;
    positions.push_back (value);

    // Single precision on purpose: in double, ln (1000) / ln (10) falls just below 3, so 1000
    // would step by 100 to 1100, a line between the decade lines; in float the ratio is 3. A
    // start that rounds to 0 has no decade and ends the list.
    const float logBase = std::log (base);
    while (value < end && value > 0.0f)
    {
        value += std::pow (base, std::floor (std::log (value) / logBase));
        positions.push_back (value);
    }

    return positions;
}

std::vector<float> Grid::createLinearLinePositions (juce::Range<float> range, float step)
{
    std::vector<float> positions { range.getStart() };
    if (step <= 0.0f)
        return positions;

    while (positions.back() < range.getEnd())
        positions.push_back (positions.back() + step);

    return positions;
}

std::vector<float> Grid::createPixelSlope (const Axis& axis, int pixels)
{
    return axis.createSlope ((size_t) std::max (0, pixels));
}
} // namespace zuvo
