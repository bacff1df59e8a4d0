/*
 * Turns arrays of x, y and second-curve values into a line and a filled area. Each drawData call
 * that has something to show takes the lock once, then goes either to buildVertices or to
 * buildPaths. Both map values through normalise, so axes and limits act alike on the two routes,
 * but the first works in GL coordinates with y upwards and the second in pixels with y downwards.
 * Thickness and fill mode are only stored by their setters and shape the geometry at the next
 * drawData.
 */
namespace zuvo
{
namespace
{
    // The constructor stores these bounds as the starting limits, and limitsSet compares strictly,
    // so a limit that still holds one of them counts as absent.
    constexpr float noLowLimit = -3.4028235e38f;
    constexpr float noHighLimit = 3.4028235e38f;
    // A half-width no greater than this, such as the 0 that a thickness of 0 gives, means the
    // frame has no line.
    constexpr float smallestHalfWidth = 1.1920929e-7f;
} // namespace

DataPlot::Plot::Plot (DataPlot& owner, juce::uint32 mode)
    : OpenGL2DComponent (mode), plot (owner)
{
}

void DataPlot::Plot::useColourShader()
{
    fragmentInitialization = "uniform vec4 inputColour;\n";
    fragmentCode = "    float alpha = 1.0;\n    vec4 outputColour = vec4(inputColour.rgb, inputColour.a * alpha);\n";
    addUniform ("inputColour", [this] (Uniform* u)
    {
        // Reads the atomic lineColour instead of style.colour, so a render thread cannot meet a
        // half-written colour. Channels are scaled from 0..255 to 0..1: 51 becomes 0.2.
        const auto colour = juce::Colour (plot.lineColour.load());
        u->set (colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f);
    });
}

void DataPlot::Fill::paintUsingDirect2D (juce::Graphics& g)
{
    const auto& gradient = plot.style.gradient;
    const int numColours = gradient.getNumColours();

    if (numColours < 2)
        g.setColour (numColours == 1 ? gradient.getColourGradient().getColour (0) : juce::Colours::transparentBlack);
    else
        g.setGradientFill (gradient.toColourGradient (*this));

    const juce::ScopedLock sl (plot.plotLock);
    g.fillPath (plot.fillPath);
}

void DataPlot::Stroke::paintUsingDirect2D (juce::Graphics& g)
{
    g.setColour (plot.style.colour);
    const juce::ScopedLock sl (plot.plotLock);
    g.fillPath (plot.strokePath);
}

//==============================================================================
DataPlot::DataPlot (const PlotStyle& plotStyle)
    : style (plotStyle),
      lowY (noLowLimit),
      lowX (noLowLimit),
      highY (noHighLimit),
      highX (noHighLimit),
      // Made here, on the message thread, so frame threads only ever read the shared pointer.
      self (this)
{
    lineColour = style.colour.getARGB();

    fill = std::make_unique<Fill> (*this);
    if (style.gradient.getNumColours() > 0)
        style.gradient.applyTo (*fill);
    else
        fill->useColourShader();
    addAndMakeVisible (*fill);

    stroke = std::make_unique<Stroke> (*this);
    stroke->useColourShader();
    addAndMakeVisible (*stroke);
}

DataPlot::~DataPlot()
{
    // The children's uniform setters reach this plot's members.
    stroke->leaveRenderersNow();
    fill->leaveRenderersNow();
    leaveRenderers();
    self = nullptr;
}

// An empty frame must stop here, because both builders read element 0 before their loops. While
// the plot is hidden, the geometry of the last drawn frame stays as it was.
void DataPlot::drawData (const float* x, const float* y, const float* y2, size_t n)
{
    const bool showing = getUseOpenGL() ? isShowingWithAlpha() : isVisibleOnAnyThread();
    if (! showing || n == 0)
        return;

    const juce::ScopedLock sl (plotLock);

    if (isDrawnWithOpenGL())
        buildVertices (x, y, y2, n);
    else
        buildPaths (x, y, y2, n);
}

bool DataPlot::limitsSet (float low, float high) const
{
    return low > noLowLimit || high < noHighLimit;
}

// Maps a value through its axis, then clamps the position to limits given in pixels, which reach
// at most one line thickness beyond the plot. With size 200 and thickness 2, a high limit of 100
// gives an upper bound of 0.5; with only a low limit set the bound is 202 / 200 = 1.01. Without
// limits the position is returned unclamped, and a size of 0 skips the clamp that would divide by
// it.
float DataPlot::normalise (const Axis& axis, float value, float size, float low, float high) const
{
    const float position = axis.valueToPosition (value);
    if (! limitsSet (low, high) || size <= 0.0f)
        return position;

    const float t = style.thickness;
    const float lower = std::max (-t, low) / size;
    const float upper = std::min (size + t, high) / size;
    return position < lower ? lower : std::min (position, upper);
}

float DataPlot::getNormalisedX (float value) const
{
    return normalise (style.xAxis, value, plotBounds.getWidth(), lowX, highX);
}

float DataPlot::getNormalisedY (float value) const
{
    return normalise (style.yAxis, value, plotBounds.getHeight(), lowY, highY);
}

// Normalised y grows downwards and GL y upwards, hence the flipped sign: normalised (0.25, 0.25)
// becomes (-0.5, 0.5).
juce::Point<float> DataPlot::valueToGLPosition (float x, float y) const
{
    return { 2.0f * getNormalisedX (x) - 1.0f, 1.0f - 2.0f * getNormalisedY (y) };
}

juce::Point<float> DataPlot::valueToPixel (float x, float y) const
{
    return { getNormalisedX (x) * plotBounds.getWidth(), getNormalisedY (y) * plotBounds.getHeight() };
}

// In normalised y the smaller value is the higher one, so filling up takes the minimum here where
// farVertex takes the maximum. A curve at 0.6 with the second at 0.2 gives 0.2; with the second at
// 0.8 it gives 0.6, a column of no height.
float DataPlot::getFillBaseline (float curvePosition, float secondPosition) const
{
    switch (style.fillMode)
    {
        case PlotStyle::fillToTop: return 0.0f;
        case PlotStyle::fillToBottom: return 1.0f;
        case PlotStyle::fillToCentre: return 0.5f;
        case PlotStyle::fillToSecondCurve: return secondPosition;
        case PlotStyle::fillUpToSecondCurve: return std::min (curvePosition, secondPosition);
        case PlotStyle::fillDownToSecondCurve: return std::max (curvePosition, secondPosition);
        case PlotStyle::fillToLeft: return 0.0f;
        case PlotStyle::fillToRight: return 1.0f;
        default: return 0.0f;
    }
}

// Gives the end of a fill column opposite its curve point, in GL coordinates. The sideways modes
// move x and keep y, so their columns have no height and buildVertices never finds a band for
// them.
juce::Point<float> DataPlot::farVertex (juce::Point<float> point, float secondY) const
{
    switch (style.fillMode)
    {
        case PlotStyle::noFill: return point;
        case PlotStyle::fillToTop: return { point.x, 1.0f };
        case PlotStyle::fillToBottom: return { point.x, -1.0f };
        case PlotStyle::fillToCentre: return { point.x, 0.0f };
        case PlotStyle::fillToSecondCurve: return { point.x, secondY };
        case PlotStyle::fillUpToSecondCurve: return { point.x, std::max (point.y, secondY) };
        case PlotStyle::fillDownToSecondCurve: return { point.x, std::min (point.y, secondY) };
        case PlotStyle::fillToLeft: return { -1.0f, point.y };
        case PlotStyle::fillToRight: return { 1.0f, point.y };
        default: return {};
    }
}

// An unchanged segment count keeps the allocated vertices, so steady frames reuse them. Counts of
// 0 and 1 both mean no segments.
void DataPlot::setNumPoints (size_t numPoints)
{
    const size_t segments = numPoints > 0 ? numPoints - 1 : 0;
    if (numSegments == segments && ! fill->vertexData().empty())
        return;

    numSegments = segments;
    // A bevelled joint takes an extra strip segment between two line segments: 5 points have 4
    // segments and 3 joints, so 7. This has to agree with how far StrokeBuilder advances per
    // point, or its capacity check cuts the line short.
    const size_t strokeSegments = style.jointStyle == gl::StrokeBuilder::beveled && numPoints >= 2 ? 2 * numPoints - 3 : segments;
    stroke->allocateVertices (strokeSegments);
    fill->allocateVertices (fillQuadsFor (segments));
}

// In any mode that fills, y2 is read at each point, even where the baseline does not depend on it,
// so it needs n values too.
void DataPlot::buildVertices (const float* x, const float* y, const float* y2, size_t n)
{
    setNumPoints (n);

    const float w = plotBounds.getWidth(), h = plotBounds.getHeight();
    // The divisions by w and h below rely on this return.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const float aspect = w / h;
    // The plot is 2 GL units wide, so half the thickness is thickness / w: 2 pixels on a width of
    // 400 give 0.005, which is one pixel.
    const float halfWidth = style.thickness / w;
    const bool withLine = halfWidth > smallestHalfWidth;
    const bool withFill = style.fillMode != PlotStyle::noFill;

    auto& strokeVertices = stroke->vertexData();
    auto& fillVertices = fill->vertexData();

    const auto point = [&] (size_t i) { return valueToGLPosition (x[i], y[i]); };
    const auto secondY = [&] (size_t i) { return 1.0f - 2.0f * getNormalisedY (y2[i]); };

    stroke->hasShape = withLine;
    fill->hasShape = withFill;

    auto previous = point (0);
    if (withLine)
        strokeBuilder.start (strokeVertices.data(), strokeVertices.size(), previous, halfWidth, aspect, style.jointStyle);
    else
        std::fill (strokeVertices.begin(), strokeVertices.end(), 0.0f);

    if (! withFill)
        std::fill (fillVertices.begin(), fillVertices.end(), 0.0f);

    for (size_t i = 1; i < n && withLine; ++i)
        strokeBuilder.addPoint (point (i));

    if (! withFill)
        return;

    float* out = fillVertices.data();
    // A quad is four corners of two floats. Quads beyond the capacity are counted but not written,
    // so a short buffer loses the end of the fill instead of being overrun.
    const size_t quadCapacity = fillVertices.size() / 8;
    size_t quad = 0;
    const auto putQuad = [&] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d)
    {
        if (quad < quadCapacity)
        {
            float* q = out + 8 * quad;
            for (auto p : { a, b, c, d })
            {
                *q++ = p.x;
                *q++ = p.y;
            }
        }
        ++quad;
    };
    // A quad of zeros has no area. It pads the segments and runs without a band, so the total
    // stays what fillQuadsFor allocates: 40 segments give 80 + 3 = 83 quads.
    const auto putNothing = [&] { putQuad ({}, {}, {}, {}); };

    std::array<juce::Point<float>, fillRunLength + 1> curve, far;
    // Neighbouring runs share their boundary point: 41 points give the runs 0 to 16, 16 to 32 and
    // 32 to 40. That is why the arrays hold one point more than fillRunLength.
    for (size_t first = 0; first + 1 < n; first += fillRunLength)
    {
        const size_t last = std::min (n - 1, first + fillRunLength);
        const size_t count = last - first + 1;

        // The band every column of the run fills: above the highest lower end, below the lowest
        // upper end. A segment whose curve crosses the second one fills two triangles that are no
        // band; such a run keeps its segments whole.
        float bandLow = -std::numeric_limits<float>::infinity();
        float bandHigh = std::numeric_limits<float>::infinity();
        bool sameSide = true;
        for (size_t k = 0; k < count; ++k)
        {
            curve[k] = point (first + k);
            far[k] = farVertex (curve[k], secondY (first + k));
            bandLow = std::max (bandLow, std::min (curve[k].y, far[k].y));
            bandHigh = std::min (bandHigh, std::max (curve[k].y, far[k].y));
            // The signed column heights at the two ends have opposite signs only when the curves
            // cross between them.
            if (k > 0 && (curve[k - 1].y - far[k - 1].y) * (curve[k].y - far[k].y) < 0.0f)
                sameSide = false;
        }

        // A curve rising from 0.2 to 0.6 over a baseline of -1 gives the band -1 to 0.2, leaving
        // only the wedges above 0.2 to the segments. The strict comparison rejects a run in which
        // any column has no height.
        const bool band = sameSide && bandLow < bandHigh;
        for (size_t k = 0; k + 1 < count; ++k)
        {
            const auto a = curve[k], b = curve[k + 1], fa = far[k], fb = far[k + 1];
            if (! band)
            {
                // The column's two triangles as the strip of old drew them: (fa, a, b), (fb, b, fa).
                putQuad (fa, a, b, fb);
                putNothing();
                continue;
            }

            // Without a crossing, the same curve is on top at both ends, so one test orders the
            // whole column before its remainders are cut off at the band.
            const bool curveOnTop = a.y >= fa.y && b.y >= fb.y;
            const auto topA = curveOnTop ? a : fa, topB = curveOnTop ? b : fb;
            const auto bottomA = curveOnTop ? fa : a, bottomB = curveOnTop ? fb : b;
            putQuad (topA, topB, { topB.x, bandHigh }, { topA.x, bandHigh });
            putQuad ({ bottomA.x, bandLow }, { bottomB.x, bandLow }, bottomB, bottomA);
        }

        // The rectangle spans the first to the last x of the run, so it matches the columns only
        // while x keeps one direction within the run.
        if (band)
            putQuad ({ curve[0].x, bandHigh }, { curve[count - 1].x, bandHigh }, { curve[count - 1].x, bandLow }, { curve[0].x, bandLow });
        else
            putNothing();
    }

    // The buffer is reused between frames, so quads not reached this time are zeroed to keep older
    // geometry from showing.
    if (quad < quadCapacity)
        std::fill (out + 8 * quad, out + 8 * quadCapacity, 0.0f);
}

void DataPlot::buildPaths (const float* x, const float* y, const float* y2, size_t n)
{
    const float w = plotBounds.getWidth(), h = plotBounds.getHeight();

    curvePath.clear();
    curvePath.startNewSubPath (valueToPixel (x[0], y[0]));
    for (size_t i = 1; i < n; ++i)
        curvePath.lineTo (valueToPixel (x[i], y[i]));

    fillPath.clear();
    const int mode = style.fillMode;
    if (mode != PlotStyle::noFill)
    {
        fillPath = curvePath;

        // A straight baseline needs just two more points, one level with each end of the curve.
        if (mode >= PlotStyle::fillToTop && mode <= PlotStyle::fillToCentre)
        {
            const float baseline = getFillBaseline (0.0f, 0.0f) * h;
            fillPath.lineTo (getNormalisedX (x[n - 1]) * w, baseline);
            fillPath.lineTo (getNormalisedX (x[0]) * w, baseline);
        }
        else
        {
            const auto& yAxis = style.yAxis;
            // Walks back from the last point to the first so that the outline encloses the area.
            // Testing before the decrement lets the unsigned index end after 0.
            for (size_t k = n; k-- > 0;)
            {
                const float curve = getNormalisedY (y[k]);
                const float second = getNormalisedY (y2[k]);
                float baseline = juce::jlimit (0.0f, 1.0f, getFillBaseline (curve, second));
                if (! yAxis.isIdentity())
                    baseline = getNormalisedY (yAxis.positionToValue (baseline));
                fillPath.lineTo (getNormalisedX (x[k]) * w, baseline * h);
            }
        }

        fillPath.closeSubPath();
    }

    // The line is turned into an outline here, on the thread that calls drawData, so painting only
    // has to fill a finished path.
    if (style.thickness > 0.0f)
        juce::PathStrokeType (style.thickness, (juce::PathStrokeType::JointStyle) style.jointStyle, juce::PathStrokeType::butt)
            .createStrokedPath (strokePath, curvePath, {}, 1.0f);
    else
        strokePath.clear();

    repaintFromAnyThread();
}

void DataPlot::repaintFromAnyThread()
{
    // JUCE components are repainted from the message thread, so any other thread posts the call.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        AsyncInvoker::callAsync (static_cast<juce::Component*> (this), [this] { repaint(); });
}

void DataPlot::setColour (juce::Colour colour)
{
    if (colour == style.colour)
        return;

    // The software paint reads style.colour and the shader reads lineColour, so both must change
    // together.
    style.colour = colour;
    lineColour = colour.getARGB();
    stroke->markUniformChanged ("inputColour");
}

void DataPlot::setThickness (float thickness)
{
    style.thickness = thickness;
}

void DataPlot::setFillMode (juce::int32 mode)
{
    // The fill's allocation depends on the number of points alone, so a new mode needs no new
    // buffers.
    style.fillMode = mode;
}

void DataPlot::setFillGradient (const juce::ColourGradient& gradient)
{
    style.gradient = gradient;
}

void DataPlot::setGradientColour (int index, juce::Colour colour)
{
    if (index >= 0 && index < style.gradient.getNumColours())
        style.gradient.setColour (index, colour);
}

// Rotates the values into a single column: 0.1, 0.5, 0.9 with offset 1 become 0.5, 0.9, 0.1. The
// early return for an empty list also keeps the modulo from dividing by zero.
void DataPlot::setAlphaColumn (const std::vector<float>& alphas, size_t offset)
{
    if (alphas.empty())
        return;

    std::vector<float> column (alphas.size());
    for (size_t i = 0; i < alphas.size(); ++i)
        column[i] = alphas[(offset + i) % alphas.size()];
    setAlphaBlendValues ({ column });
}

// Same rotation as setAlphaColumn, but laid sideways: each value becomes a column of its own with
// one texel.
void DataPlot::setAlphaRow (const std::vector<float>& alphas, size_t offset)
{
    if (alphas.empty())
        return;

    std::vector<std::vector<float>> columns (alphas.size());
    for (size_t i = 0; i < alphas.size(); ++i)
        columns[i] = { alphas[(offset + i) % alphas.size()] };
    setAlphaBlendValues (columns);
}

void DataPlot::visibilityChanged()
{
    stroke->setVisible (isVisible());
    fill->setVisible (isVisible());
}

void DataPlot::alphaChanged()
{
    OpenGL2DParent::alphaChanged();
    stroke->setAlpha (getAlpha());
    fill->setAlpha (getAlpha());
}

// drawData reads plotBounds under the same lock, so one frame cannot mix two sizes. Vertices and
// paths are not rebuilt here but at the next drawData.
void DataPlot::resized()
{
    const juce::ScopedLock sl (plotLock);
    stroke->setBounds (getLocalBounds());
    fill->setBounds (getLocalBounds());
    plotBounds = getLocalBounds().toFloat();
}

void DataPlot::setAlphaBlending (bool shouldBlend)
{
    stroke->setAlphaBlending (shouldBlend);
    fill->setAlphaBlending (shouldBlend);
}

void DataPlot::setAlphaBlendValues (const std::vector<std::vector<float>>& columns)
{
    stroke->setAlphaBlendValues (columns);
    fill->setAlphaBlendValues (columns);
}

// The copy is made while the lock is held, so the caller may keep using it while a later frame
// rebuilds the path.
juce::Path DataPlot::getStrokePath() const
{
    const juce::ScopedLock sl (plotLock);
    return strokePath;
}

juce::Path DataPlot::getFillPath() const
{
    const juce::ScopedLock sl (plotLock);
    return fillPath;
}
} // namespace zuvo
