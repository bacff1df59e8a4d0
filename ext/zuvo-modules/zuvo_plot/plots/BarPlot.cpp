/*
 * Turns values into a row of bars with optional head markers, for both the OpenGL and the
 * juce::Graphics path. The constructor fixes the shader text from the options; setValues then
 * computes pixel rectangles for software painting and clip-space quads for the vertex buffer in
 * one pass. geometryLock guards the rectangles and colours shared between threads. resized only
 * records the size, so bars take a new size with the next setValues. MeterPlot overlays three such
 * plots and forwards calls to them by key.
 */
namespace zuvo
{
namespace
{
    // Four vertices of six floats: x, y and the four colour components.
    constexpr size_t floatsPerRectangle = 24;
    // Stands in for a head vertex's colour. A juce::Colour never has a negative alpha, so the
    // shader's "colourOut.a < -0.5" test picks out heads alone.
    const float headMarker[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
} // namespace

BarPlot::BarPlot (const Options& barOptions)
    : OpenGL2DComponent (juce::gl::GL_TRIANGLES),
      options (barOptions),
      // Made here, on the message thread, so frame threads only ever read the shared pointer.
      self (this)
{
    buildShader();
    // Captures the colour by value and ignores its input, so by default all bars share
    // options.barColour as it was at construction.
    colourFunction = [colour = options.barColour] (float) { return colour; };
    // By default a value is itself the fraction of the plot's length: 0.5 fills half.
    valueFunction = [] (float v) { return v; };
    setBufferUsage (juce::gl::GL_STATIC_DRAW);
}

BarPlot::~BarPlot()
{
    // The uniform setters read the options.
    leaveRenderers();
    self = nullptr;
}

void BarPlot::buildShader()
{
    addAttribute ("colourIn", 4);
    vertexInitialization = "attribute vec4 colourIn;\nvarying vec4 colourOut;\n";
    vertexCode = "    colourOut = colourIn;\n";

    // The front half of a GLSL conditional; the mix() text appended to it becomes the else branch.
    // Without a head it is empty and the mix() stands alone.
    const juce::String headSelect = hasHead() ? "colourOut.a < -0.5 ? colourHead : " : "";
    juce::String declarations, code;

    if (options.gradient.getNumColours() == 0)
    {
        declarations = "vec4 inputColour;\n";
        // inputColour equals colourOut here, so the mix yields the vertex colour unchanged.
        code = "     inputColour = colourOut;\n     inputColour = " + headSelect + "mix(colourOut, inputColour, 0.5);\n";
    }
    else
    {
        // Indexed by the orientation's value, so the entries must follow the order of those
        // constants. The clamp keeps the index inside the table: 7 would read entry 3.
        static const char* const variables[] = { "y", "1.0 - y", "1.0 - x", "x" };
        const auto variable = variables[juce::jlimit (0, 3, (int) options.orientation)];
        const auto gradientCode = createGradientColourCode (options.gradient, variable);
        declarations = gradientCode[0];
        // The vertex colour's alpha is the blend weight: 0 shows the pure gradient, 1 the pure bar
        // colour, 0.25 three quarters gradient.
        code = gradientCode[1] + "    inputColour = " + headSelect + "mix(inputColour, colourOut, colourOut.a);\n";
    }

    fragmentInitialization = (hasHead() ? "uniform vec4 colourHead;\n" : "") + juce::String ("varying vec4 colourOut;\n") + declarations + "\n";
    fragmentCode = code + "    vec4 outputColour = inputColour;\n";

    // One uniform per gradient stop, with the count fixed at construction.
    for (int n = 0; n < options.gradient.getNumColours(); ++n)
    {
        addUniform ("colour_" + juce::String (n), [this, n] (Uniform* u)
        {
            // Copied under the lock and uploaded after its release, so the spin lock is not held
            // during the GL call.
            juce::Colour colour;
            {
                const juce::SpinLock::ScopedLockType sl (geometryLock);
                if (n < options.gradient.getNumColours())
                    colour = options.gradient.getColour (n);
            }
            u->set (colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f);
        });
    }

    if (hasHead())
    {
        addUniform ("colourHead", [this] (Uniform* u)
        {
            juce::Colour colour;
            {
                const juce::SpinLock::ScopedLockType sl (geometryLock);
                colour = options.headColour;
            }
            u->set (colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f);
        });
    }
}

void BarPlot::setValue (float v)
{
    setValue (v, v);
}

void BarPlot::setValue (float v, float colourInput)
{
    value = v;
    colourValue = colourInput;
    setValues (&value, &colourValue, 1);
}

void BarPlot::setValues (const std::vector<float>& values, const std::vector<float>& colourValues)
{
    // The shorter vector sets the bar count: 5 values with 3 colour inputs give 3 bars.
    setValues (values.data(), colourValues.data(), std::min (values.size(), colourValues.size()));
}

void BarPlot::setValues (const float* values, const float* colourValues, size_t n)
{
    const bool head = hasHead();
    const size_t floatsPerBar = head ? 2 * floatsPerRectangle : floatsPerRectangle;

    // Buffers are rebuilt only when the float count changes. Three bars with heads need 144 floats
    // and 36 indices.
    if (vertices.size() != n * floatsPerBar)
    {
        vertices.assign (n * floatsPerBar, 0.0f);
        indices.clear();
        // A head directly follows its bar, so it is drawn over it. Rectangle 1 gets indices 4, 5,
        // 6, 7, 6, 4: two triangles sharing a diagonal.
        const juce::uint32 rectangles = (juce::uint32) (n * (head ? 2 : 1));
        for (juce::uint32 j = 0; j < rectangles; ++j)
            for (auto corner : { 0u, 1u, 2u, 3u, 2u, 0u })
                indices.push_back (4 * j + corner);
    }

    // Read from the copies resized() stores, because this may run off the message thread.
    const float W = (float) plotWidth.load(), H = (float) plotHeight.load();
    const int orientation = options.orientation;
    const bool vertical = orientation == growsUp || orientation == hangsDown;
    const float L = vertical ? H : W;
    const float X = vertical ? W : H;
    const float gap = X * options.barSpacing;
    // With X = 100, 4 bars and a spacing of 0.04, the gap is 4 and the width (100 - 12) / 4 = 22.
    // The test for n also avoids dividing by zero.
    const float width = n > 0 ? (X - (float) (n - 1) * gap) / (float) n : 0.0f;
    const float halfHead = L * options.headSize * 0.5f;

    // colourFunction and valueFunction run under this lock. juce::SpinLock is not re-entrant, so
    // neither may call getBars() or another method that takes it.
    const juce::SpinLock::ScopedLockType sl (geometryLock);
    bars.resize (n);
    barColours.resize (n);
    heads.resize (n);

    for (size_t i = 0; i < n; ++i)
    {
        // A reversed plot shows the last input first.
        const size_t input = options.reversed ? n - 1 - i : i;
        const auto colour = colourFunction (colourValues[input]);
        const float fraction = valueFunction (values[input]);

        const float cross = (width + gap) * (float) i;
        const float length = L * fraction;
        // A head is never thicker than its bar is long: with halfHead 5, a bar of length 6 gets a
        // head of 6, not 10.
        const float headThickness = std::max (0.0f, std::min (2.0f * halfHead, length));

        juce::Rectangle<float> bar;
        float end = 0.0f;
        // end is the coordinate of the bar's tip. y points down here, so an upward bar's tip is at
        // H - length.
        switch (orientation)
        {
            case hangsDown:  bar = { cross, 0.0f, width, length };     end = length; break;
            case growsLeft:  bar = { W - length, cross, length, width }; end = W - length; break;
            case growsRight: bar = { 0.0f, cross, length, width };     end = length; break;
            default:         bar = { cross, H - length, width, length }; end = H - length; break;
        }

        // Centres the head on the tip but keeps its start at 0 or above. Growing up with H = 200
        // and halfHead 5, a length of 150 puts the tip at 50 and the head at 45; a full bar's head
        // starts at 0.
        const float headStart = std::min (std::min (L, end + halfHead), std::max (end - halfHead, 0.0f));
        const auto headRectangle = vertical ? juce::Rectangle<float> (cross, headStart, width, headThickness)
                                            : juce::Rectangle<float> (headStart, cross, headThickness, width);

        bars[i] = bar;
        barColours[i] = colour;
        heads[i] = headRectangle;

        float* out = vertices.data() + i * floatsPerBar;
        // Before the first layout the size is 0 and dividing by it would give no usable
        // coordinates.
        if (W > 0.0f && H > 0.0f)
        {
            const auto quad = gl::toColouredClipQuad (gl::divideRectangle (bar, { W, H }), colour);
            std::copy (quad.begin(), quad.end(), out);

            if (head)
            {
                const auto corners = gl::toClipQuad (gl::divideRectangle (headRectangle, { W, H }));
                for (size_t k = 0; k < 4; ++k)
                {
                    float* vertex = out + floatsPerRectangle + 6 * k;
                    vertex[0] = corners[2 * k];
                    vertex[1] = corners[2 * k + 1];
                    std::copy (std::begin (headMarker), std::end (headMarker), vertex + 2);
                }
            }
        }
    }

    if (isDrawnWithOpenGL())
        return;

    // JUCE allows repaint() only on the message thread; other threads post it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        repaintAsync();
}

void BarPlot::setBarColour (int index, juce::Colour colour)
{
    {
        const juce::SpinLock::ScopedLockType sl (geometryLock);
        if (index >= 0 && index < options.gradient.getNumColours())
            options.gradient.setColour (index, colour);
    }

    // The stops are all marked, not just the changed one.
    for (int n = 0; n < options.gradient.getNumColours(); ++n)
        markUniformChanged ("colour_" + juce::String (n));

    rebuildSoftwareGradient();
}

void BarPlot::setHeadColour (juce::Colour colour)
{
    {
        const juce::SpinLock::ScopedLockType sl (geometryLock);
        options.headColour = colour;
    }
    markUniformChanged ("colourHead");
}

void BarPlot::repaintAsync()
{
    AsyncInvoker::callAsync (static_cast<juce::Component*> (this), [this] { repaint(); });
}

void BarPlot::resized()
{
    plotWidth = getWidth();
    plotHeight = getHeight();
    rebuildSoftwareGradient();
}

// Call on the message thread: it reads the component's size and replaces softwareGradient without
// taking geometryLock.
void BarPlot::rebuildSoftwareGradient()
{
    const auto& stops = options.gradient;
    const int count = stops.getNumColours();
    if (count == 0)
        return;

    // Bars growing up or leftwards start their gradient at the far corner.
    const bool fromFarEnd = options.orientation == growsUp || options.orientation == growsLeft;
    const auto first = fromFarEnd ? stops.getColour (count - 1) : stops.getColour (0);
    const auto last = fromFarEnd ? stops.getColour (0) : stops.getColour (count - 1);

    juce::ColourGradient gradient (first, 0.0f, 0.0f, last, (float) getWidth(), (float) getHeight(), false);
    // The end stops are already set by the constructor, so only the inner ones are added.
    for (int i = 1; i < count - 1; ++i)
    {
        const double position = stops.getColourPosition (i);
        // Swapping the ends mirrors the positions too: 0.25 becomes 0.75.
        gradient.addColour (fromFarEnd ? 1.0 - position : position, stops.getColour (i));
    }

    softwareGradient = gradient;
}

// Gradient first, then each bar's colour over it by its alpha, which matches the mix in the
// shader.
void BarPlot::paintUsingDirect2D (juce::Graphics& g)
{
    const juce::SpinLock::ScopedLockType sl (geometryLock);

    if (options.gradient.getNumColours() > 0)
    {
        g.setGradientFill (softwareGradient);
        for (const auto& bar : bars)
            g.fillRect (bar);
    }

    for (size_t i = 0; i < bars.size(); ++i)
    {
        if (barColours[i].getAlpha() != 0)
        {
            g.setColour (barColours[i]);
            g.fillRect (bars[i]);
        }

        if (hasHead())
        {
            g.setColour (options.headColour);
            g.fillRect (heads[i]);
        }
    }
}

std::vector<juce::Rectangle<float>> BarPlot::getBars() const
{
    const juce::SpinLock::ScopedLockType sl (geometryLock);
    // The copy is made before the lock is released, so callers own a consistent snapshot.
    return bars;
}

std::vector<juce::Rectangle<float>> BarPlot::getHeads() const
{
    const juce::SpinLock::ScopedLockType sl (geometryLock);
    return heads;
}

std::vector<juce::Colour> BarPlot::getBarColours() const
{
    const juce::SpinLock::ScopedLockType sl (geometryLock);
    return barColours;
}

//==============================================================================
MeterPlot::MeterPlot (const OptionsTriple& options)
    : MeterPlot (options.bar1, options.bar0, options.bar2)
{
}

// Bar 1 comes first in the argument order, here and in setValues; the keys, not the positions,
// name the bars.
MeterPlot::MeterPlot (const BarPlot::Options& bar1, const BarPlot::Options& bar0, const BarPlot::Options& bar2)
{
    bars[1] = std::make_unique<BarPlot> (bar1);
    bars[0] = std::make_unique<BarPlot> (bar0);
    bars[2] = std::make_unique<BarPlot> (bar2);

    // Key order is paint order: bar 0 at the back, bar 2 in front.
    for (auto& [key, bar] : bars)
    {
        bar->setBufferUsage (juce::gl::GL_STATIC_DRAW);
        addAndMakeVisible (*bar);
    }
}

MeterPlot::~MeterPlot() = default;

void MeterPlot::setValues (float value1, float value0, float value2)
{
    bars[1]->setValue (value1);
    bars[0]->setValue (value0);
    bars[2]->setValue (value2);
}

void MeterPlot::setValues (float value1, float value0, float value2, float colour1, float colour0, float colour2)
{
    bars[1]->setValue (value1, colour1);
    bars[0]->setValue (value0, colour0);
    bars[2]->setValue (value2, colour2);
}

void MeterPlot::setBarColour (int key, int index, juce::Colour colour)
{
    // find() ignores an unknown key, where operator[] would insert a null pointer.
    if (const auto found = bars.find (key); found != bars.end())
        found->second->setBarColour (index, colour);
}

void MeterPlot::setHeadColour (int key, juce::Colour colour)
{
    if (const auto found = bars.find (key); found != bars.end())
        found->second->setHeadColour (colour);
}

void MeterPlot::resized()
{
    // Each bar plot gets the full area, so they overlap rather than sit side by side.
    for (auto& [key, bar] : bars)
        bar->setBounds (getLocalBounds());
}
} // namespace zuvo
