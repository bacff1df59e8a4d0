namespace zuvo
{
namespace
{
    // The step to stop i, in the loop over the stops after the first step (text of the shader's
    // loop body, whose counter is i).
    const char* const gradientStep =
        "        vec4 c = vec4 (gradientColours[i * 4], gradientColours[i * 4 + 1], gradientColours[i * 4 + 2], gradientColours[i * 4 + 3]);\n"
        "        vec2 P = vec2 (gradientPoints[i * 2 - 2], gradientPoints[i * 2 - 1]);\n"
        "        vec2 Q = vec2 (gradientPoints[i * 2], gradientPoints[i * 2 + 1]);\n"
        "        float d = distance (Q, P) * 1.00001;\n"
        "        if (d <= 0.0)\n"
        "        {\n"
        "            vec2 first = vec2 (gradientPoints[0], gradientPoints[1]);\n"
        "            if (dot (Q - first, gradientPos - Q) >= 0.0)\n"
        "                outputColour = c;\n"
        "        }\n"
        "        else\n"
        "        {\n"
        "            vec2 u = (Q - P) / distance (Q, P);\n"
        "            float dP = gradDist (u, gradientPos - P);\n"
        "            float dQ = gradDist (u, gradientPos - Q);\n"
        "            if (dP + dQ <= d)\n"
        "                outputColour = mix (c, outputColour, gradSmooth (dQ / d));\n"
        "            else if (dP >= dQ)\n"
        "                outputColour = c;\n"
        "        }\n";

    // The loop over the stops from the first index given to the last the gradient has.
    juce::String gradientStepsFrom (int firstStop)
    {
        return "    for (int i = " + juce::String (firstStop) + "; i < MAX_COLOURS; ++i)\n"
               "    {\n"
               "        if (i >= gradientNumColours)\n"
               "            break;\n"
               + juce::String (gradientStep)
               + "    }\n";
    }

    // The step to stop 1, which nearly every gradient has, written with constant indices (a shader
    // that indexes its uniform arrays by a loop counter reads them lane by lane on processors that
    // rasterise OpenGL) and without branches: such a processor runs both sides of every branch for
    // each block of pixels. Between
    // the two stops it gives what the general step gives (up to a hundred-thousandth of the
    // distance at the ends), stop 0's colour before them, stop 1's beyond them and everywhere
    // when the two stops share a point; a gradient of one stop keeps its colour.
    // Where a point lies between stops 0 and 1, as the mix towards stop 0 takes it before the
    // smoothing: affine in the position, so it may be worked out at the vertices.
    const char* const firstStepPosition = "        vec2 P = vec2 (gradientPoints[0], gradientPoints[1]);\n"
                                          "        vec2 Q = vec2 (gradientPoints[2], gradientPoints[3]);\n"
                                          "        float L = distance (Q, P);\n"
                                          "        float s = dot (Q - P, gradientPos - P) / max (L, 1.0e-30);\n"
                                          "        float towardsFirst = L > 0.0 ? (L - s) / (L * 1.00001) : 0.0;\n";

    juce::String firstGradientStep (bool positionFromVertices)
    {
        return juce::String ("    {\n"
                             "        vec4 c = vec4 (gradientColours[4], gradientColours[5], gradientColours[6], gradientColours[7]);\n")
               + (positionFromVertices ? "        float towardsFirst = gradientTowardsFirst;\n" : firstStepPosition)
               + "        vec4 stepped = mix (c, outputColour, gradSmooth (towardsFirst));\n"
                 "        outputColour = gradientNumColours > 1 ? stepped : outputColour;\n"
                 "    }\n";
    }

    // The blending code: outputColour starts as stop 0's colour; each following stop i mixes from
    // the colour so far towards its own colour along the direction from stop i - 1 to stop i,
    // holds the colour before stop i - 1 and takes stop i's colour beyond it. Two stops at one
    // point make a hard edge there.
    juce::String gradientBlendingCode (size_t maxColours)
    {
        const juce::String start = "    outputColour = vec4 (gradientColours[0], gradientColours[1], gradientColours[2], gradientColours[3]);\n"
                                   "    vec2 gradientPos = vec2 (x, y);\n";

        // An array of one stop has no constant index 1; one of two stops has no step past the first.
        if (maxColours < 2)
            return start + gradientStepsFrom (1);

        if (maxColours == 2)
            return start + firstGradientStep (true);

        return start + firstGradientStep (false) + gradientStepsFrom (2);
    }

    juce::ColourGradient defaultColourGradient()
    {
        return juce::ColourGradient (juce::Colour (0x00ffffff), 0.0f, 0.0f, juce::Colour (0x00ffffff), 1.0f, 1.0f, false);
    }
} // namespace

Gradient::Gradient()
    : colourGradient (defaultColourGradient())
{
}

Gradient::Gradient (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2, juce::Point<float> point2,
                    bool isRadial, bool smoothStops, size_t colours)
    : smooth (smoothStops), maxColours (colours), colourGradient (colour1, point1, colour2, point2, isRadial)
{
}

Gradient::Gradient (juce::Colour colour1, float x1, float y1, juce::Colour colour2, float x2, float y2,
                    bool isRadial, bool smoothStops, size_t colours)
    : Gradient (colour1, { x1, y1 }, colour2, { x2, y2 }, isRadial, smoothStops, colours)
{
}

Gradient::Gradient (const juce::ColourGradient& gradient, bool smoothStops, size_t colours)
    : smooth (smoothStops), maxColours (colours), colourGradient (gradient)
{
}

Gradient::Gradient (juce::ColourGradient&& gradient, bool smoothStops, size_t colours)
    : smooth (smoothStops), maxColours (colours), colourGradient (std::move (gradient))
{
}

Gradient Gradient::vertical (juce::Colour colour1, float y1, juce::Colour colour2, float y2, bool smoothStops, size_t colours)
{
    return Gradient (colour1, 0.0f, y1, colour2, 0.0f, y2, false, smoothStops, colours);
}

Gradient Gradient::horizontal (juce::Colour colour1, float x1, juce::Colour colour2, float x2, bool smoothStops, size_t colours)
{
    return Gradient (colour1, x1, 0.0f, colour2, x2, 0.0f, false, smoothStops, colours);
}

Gradient::Gradient (const Gradient& other)
    : smooth (other.smooth), maxColours (other.maxColours), owner (other.owner), colourGradient (other.colourGradient)
{
}

Gradient& Gradient::operator= (const Gradient& other)
{
    if (this != &other)
    {
        smooth = other.smooth;
        maxColours = other.maxColours;
        owner = other.owner;
        change ([&] (juce::ColourGradient& g) { g = other.colourGradient; });
    }
    return *this;
}

Gradient& Gradient::operator= (const juce::ColourGradient& newGradient)
{
    change ([&] (juce::ColourGradient& g) { g = newGradient; });
    markUniformsChanged();
    return *this;
}

Gradient& Gradient::operator= (juce::ColourGradient&& newGradient)
{
    change ([&] (juce::ColourGradient& g) { g = std::move (newGradient); });
    markUniformsChanged();
    return *this;
}

void Gradient::applyTo (OpenGL2DComponent& component)
{
    owner = &component;
    createShaderCode (component);
    createUniformsFor (component);
    markUniformsChanged();
}

void Gradient::createShaderCode (OpenGL2DComponent& component) const
{
    component.fragmentInitialization << "#define MAX_COLOURS " << juce::String ((juce::uint64) maxColours) << " \n"
                                     << "uniform float gradientColours[MAX_COLOURS * 4];\n"
                                     << "uniform float gradientPoints[MAX_COLOURS * 2];\n"
                                     << "uniform int gradientNumColours;\n";

    component.fragmentHeader << "float gradDist (vec2 n0, vec2 p)\n{\nreturn abs (dot (n0, p));\n}\n"
                             << "float gradSmooth (float d)\n{\nfloat t = clamp (d, 0.0, 1.0);\n"
                             << (smooth ? "return t * t * (3.0 - 2.0 * t);" : "return t;") << "\n}\n";

    component.fragmentCode << gradientBlendingCode (maxColours);

    // A gradient of at most two stops has no further step: where a pixel lies between the two
    // is interpolated from the vertices, which leaves a rasteriser on the processor only the
    // smoothing and the mix per pixel.
    if (maxColours == 2)
    {
        component.vertexInitialization << "uniform float gradientPoints[4];\n"
                                       << "varying float gradientTowardsFirst;\n";
        component.vertexCode << "    {\n"
                             << "        vec2 gradientPos = posNorm;\n"
                             << firstStepPosition
                             << "        gradientTowardsFirst = towardsFirst;\n"
                             << "    }\n";
        component.fragmentInitialization << "varying float gradientTowardsFirst;\n";
    }
}

void Gradient::createUniformsFor (OpenGL2DComponent& component)
{
    // The setters run on the OpenGL thread and read the gradient through its owner's copy.
    component.addUniform ("gradientPoints", [this] (juce::OpenGLShaderProgram::Uniform* u) { setPointsUniform (u); });
    component.addUniform ("gradientColours", [this] (juce::OpenGLShaderProgram::Uniform* u) { setColoursUniform (u); });
    component.addUniform ("gradientNumColours", [this] (juce::OpenGLShaderProgram::Uniform* u)
    {
        const juce::SpinLock::ScopedLockType sl (stopsLock);
        u->set ((GLint) std::min ((size_t) colourGradient.getNumColours(), maxColours));
    });
}

std::vector<float> Gradient::getStopPoints() const
{
    const juce::SpinLock::ScopedLockType sl (stopsLock);
    std::vector<float> points;
    const auto p1 = colourGradient.point1, p2 = colourGradient.point2;
    for (int i = 0; i < colourGradient.getNumColours(); ++i)
    {
        const auto position = (float) colourGradient.getColourPosition (i);
        points.push_back (p1.x + (p2.x - p1.x) * position);
        points.push_back (p1.y + (p2.y - p1.y) * position);
    }
    return points;
}

std::vector<float> Gradient::getStopColours() const
{
    const juce::SpinLock::ScopedLockType sl (stopsLock);
    std::vector<float> colours;
    for (int i = 0; i < colourGradient.getNumColours(); ++i)
    {
        const auto c = colourGradient.getColour (i);
        for (auto channel : { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() })
            colours.push_back (channel / 255.0f);
    }
    return colours;
}

void Gradient::setPointsUniform (juce::OpenGLShaderProgram::Uniform* uniform) const
{
    auto points = getStopPoints();
    // The shader's arrays hold no more than maxColours stops.
    points.resize (std::min (points.size(), 2 * maxColours));
    if (! points.empty())
        uniform->set (points.data(), (GLsizei) points.size());
}

void Gradient::setColoursUniform (juce::OpenGLShaderProgram::Uniform* uniform) const
{
    auto colours = getStopColours();
    colours.resize (std::min (colours.size(), 4 * maxColours));
    if (! colours.empty())
        uniform->set (colours.data(), (GLsizei) colours.size());
}

void Gradient::markUniformsChanged()
{
    if (owner == nullptr)
        return;

    owner->markUniformChanged ("gradientPoints");
    owner->markUniformChanged ("gradientColours");
    owner->markUniformChanged ("gradientNumColours");
}

void Gradient::markColoursChanged()
{
    if (owner != nullptr)
        owner->markUniformChanged ("gradientColours");
}

void Gradient::setColour (int index, juce::Colour colour)
{
    change ([&] (juce::ColourGradient& g)
    {
        if (index >= 0 && index < g.getNumColours())
            g.setColour (index, colour);
    });
    markColoursChanged();
}

void Gradient::multiplyOpacity (float factor)
{
    change ([&] (juce::ColourGradient& g)
    {
        for (int i = 0; i < g.getNumColours(); ++i)
        {
            const auto c = g.getColour (i);
            const int alpha = std::min (255, juce::roundToInt (c.getAlpha() * factor));
            g.setColour (i, c.withAlpha ((juce::uint8) std::max (0, alpha)));
        }
    });
    markColoursChanged();
}

void Gradient::addColour (double position, juce::Colour colour)
{
    change ([&] (juce::ColourGradient& g) { g.addColour (position, colour); });
    markUniformsChanged();
}

void Gradient::removeColour (int index)
{
    change ([&] (juce::ColourGradient& g)
    {
        if (index >= 0 && index < g.getNumColours())
            g.removeColour (index);
    });
    markUniformsChanged();
}

void Gradient::clearColours()
{
    change ([] (juce::ColourGradient& g) { g.clearColours(); });
    markUniformsChanged();
}

juce::ColourGradient Gradient::toColourGradient (const juce::Component& component) const
{
    const auto w = (float) component.getWidth(), h = (float) component.getHeight();
    juce::ColourGradient result;
    result.isRadial = colourGradient.isRadial;
    result.point1 = { colourGradient.point1.x * w, (1.0f - colourGradient.point1.y) * h };
    result.point2 = { colourGradient.point2.x * w, (1.0f - colourGradient.point2.y) * h };

    for (int i = 0; i < colourGradient.getNumColours(); ++i)
        result.addColour (colourGradient.getColourPosition (i), colourGradient.getColour (i));

    return result;
}
} // namespace zuvo
