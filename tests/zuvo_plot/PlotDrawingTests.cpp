// What the grids, gradients, stroke geometry, data, bar and meter plots and the palette table
// work out without a GL context: line positions and rectangles, stroke vertices, software paths,
// bar rectangles and uniform flags.
#include <gtest/gtest.h>

#include <zuvo_plot/zuvo_plot.h>

using namespace zuvo;

namespace
{
void expectFloatsNear (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << what << ", float " << i;
}

// A component a gradient can be applied to, with its uniform flags reachable.
struct Probe : OpenGL2DComponent
{
    Probe() : OpenGL2DComponent (juce::gl::GL_TRIANGLES) {}
    bool isFlagged (const juce::String& name) { return findUniform (name) != nullptr && findUniform (name)->changed; }
    void clearFlags()
    {
        for (auto* name : { "gradientPoints", "gradientColours", "gradientNumColours" })
            if (auto* entry = findUniform (name))
                entry->changed = false;
    }
};
} // namespace

TEST (Grid, DefaultFrequencyAndLevelLinePositions)
{
    const std::vector<float> frequencies { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700,
                                           800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };
    EXPECT_EQ (Grid::createLinePositions ({ 20.0f, 20000.0f }, 10.0f), frequencies);

    const std::vector<float> levels { -96, -84, -72, -60, -48, -36, -24, -12, 0 };
    EXPECT_EQ (Grid::createLinearLinePositions ({ -96.0f, 0.0f }, 12.0f), levels);

    // Ranges that do not end on a step include the first value past the end; a start that
    // rounds to 0 has no decades to step through and must not hang.
    EXPECT_EQ (Grid::createLinearLinePositions ({ 0.0f, 25.0f }, 10.0f), (std::vector<float> { 0, 10, 20, 30 }));
    EXPECT_EQ (Grid::createLinePositions ({ 2.0f, 1000.0f }, 10.0f), (std::vector<float> { 0 }));
}

TEST (Grid, LineRectanglesStayInsideTheGrid)
{
    // Frequency lines across 900 pixels: 20 Hz at the left edge, 200 Hz at a third, 20 kHz at
    // the right edge pulled in by the thickness. Level lines over 600 pixels: 0 dB at the top,
    // -12 dB at a fifth, anything at or below -60 dB at the bottom.
    Grid grid (frequencyAxis, levelAxis, { 20.0f, 200.0f, 20000.0f }, { 0.0f, -12.0f, -60.0f, -96.0f }, juce::Colours::white, 1.0f);
    grid.setBounds (0, 0, 900, 600);

    const std::vector<juce::Rectangle<float>> expected {
        { 0.0f, 0.0f, 1.0f, 600.0f }, { 299.5f, 0.0f, 1.0f, 600.0f }, { 899.0f, 0.0f, 1.0f, 600.0f },
        { 0.0f, 0.0f, 900.0f, 1.0f }, { 0.0f, 119.5f, 900.0f, 1.0f }, { 0.0f, 599.0f, 900.0f, 1.0f }, { 0.0f, 599.0f, 900.0f, 1.0f },
    };
    const auto lines = grid.getLines();
    ASSERT_EQ (lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_NEAR (lines[i].getX(), expected[i].getX(), 1.0e-3f) << "line " << i;
        EXPECT_NEAR (lines[i].getY(), expected[i].getY(), 1.0e-3f) << "line " << i;
        EXPECT_EQ (lines[i].getWidth(), expected[i].getWidth()) << "line " << i;
        EXPECT_EQ (lines[i].getHeight(), expected[i].getHeight()) << "line " << i;
    }

    // The vertices follow at the next frame update, in clip space.
    grid.updateFrame();
    ASSERT_EQ (grid.getVertices().size(), 8 * expected.size());
    EXPECT_FLOAT_EQ (grid.getVertices()[0], -1.0f);
    EXPECT_FLOAT_EQ (grid.getVertices()[1], 1.0f);
    EXPECT_NEAR (grid.getVertices()[2], -1.0f + 2.0f / 900.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (grid.getVertices()[5], -1.0f);
    EXPECT_EQ (grid.getIndices().size(), 6 * expected.size());
}

TEST (StrokeBuilder, VerticesOfSimpleLines)
{
    // Half a thickness of 2 pixels is 0.01 in clip x on 200 pixels and 0.02 in clip y on 100.
    const float k = 0.02f / std::sqrt (2.0f);
    struct Case { const char* name; float width, height; std::vector<juce::Point<float>> points; std::vector<float> vertices; };
    const Case cases[] = {
        { "flat line", 200, 100, { { -1, 0 }, { 0, 0 }, { 1, 0 } },
          { -1, -0.02f, -1, 0.02f, 0, -0.02f, 0, 0.02f, 1, -0.02f, 1, 0.02f } },
        // The vertical riser takes the offset (h, 0); the mitered corners meet the flat runs.
        { "step", 200, 100, { { -1, -0.5f }, { 0, -0.5f }, { 0, 0.5f }, { 1, 0.5f } },
          { -1, -0.52f, -1, -0.48f, -0.01f, -0.52f, 0.01f, -0.48f, -0.01f, 0.48f, 0.01f, 0.52f, 1, 0.48f, 1, 0.52f } },
        // A right-angled peak on a square plot: the miter points lie straight below and above the
        // apex, sqrt (2) half thicknesses away.
        { "single peak", 100, 100, { { -1, 0 }, { 0, 1 }, { 1, 0 } },
          { -1 + k, -k, -1 - k, k, 0, 1 - 2 * k, 0, 1 + 2 * k, 1 - k, -k, 1 + k, k } },
    };

    for (const auto& c : cases)
    {
        std::vector<float> buffer (gl::StrokeBuilder::requiredFloats (c.points.size(), gl::StrokeBuilder::mitered), 0.0f);
        gl::StrokeBuilder builder;
        builder.start (buffer.data(), buffer.size(), c.points[0], 2.0f / c.width, c.width / c.height, gl::StrokeBuilder::mitered);
        for (size_t i = 1; i < c.points.size(); ++i)
            builder.addPoint (c.points[i]);
        expectFloatsNear (buffer, c.vertices, c.name);
    }
}

TEST (DataPlot, SoftwarePathsOfAFlatCurve)
{
    PlotStyle style;
    style.thickness = 2.0f;
    style.fillMode = PlotStyle::fillToBottom;
    style.xAxis = frequencyAxis;
    style.yAxis = levelAxis;
    DataPlot plot (style);
    plot.setVisible (true);
    plot.setBounds (0, 0, 100, 60);

    const std::vector<float> x { 20.0f, 200.0f, 20000.0f }, y (3, -30.0f);
    plot.drawData (x, y, y);

    const auto fill = plot.getFillPath().getBounds();
    EXPECT_EQ (fill, juce::Rectangle<float> (0.0f, 30.0f, 100.0f, 30.0f)) << "curve down to the bottom edge";
    const auto stroke = plot.getStrokePath().getBounds();
    EXPECT_NEAR (stroke.getY(), 29.0f, 1.0e-3f);
    EXPECT_NEAR (stroke.getHeight(), 2.0f, 1.0e-3f) << "a band of the line's thickness";

    // Fill up to a second curve only where it lies above the first: here it is below everywhere.
    plot.setFillMode (PlotStyle::fillUpToSecondCurve);
    const std::vector<float> below (3, -45.0f);
    plot.drawData (x, y, below);
    EXPECT_NEAR (plot.getFillPath().getBounds().getHeight(), 0.0f, 1.0e-3f);

    plot.setThickness (0.0f);
    plot.drawData (x, y, y);
    EXPECT_TRUE (plot.getStrokePath().isEmpty());

    // A hidden plot skips the frame.
    plot.setThickness (2.0f);
    plot.setVisible (false);
    plot.drawData (x, y, y);
    EXPECT_TRUE (plot.getStrokePath().isEmpty());
}

TEST (BarPlot, ReversedBarsReadTheInputsBackwards)
{
    const std::vector<float> inputs { 0.1f, 0.2f, 0.3f };
    for (const bool reversed : { false, true })
    {
        for (size_t n = 1; n <= 3; ++n)
        {
            BarPlot::Options options;
            options.reversed = reversed;
            BarPlot bars (options);
            bars.setBounds (0, 0, 90, 100);
            bars.colourFunction = [] (float c) { return juce::Colour::greyLevel (c); };

            const std::vector<float> values (inputs.begin(), inputs.begin() + (long) n);
            bars.setValues (values, values);

            const auto rectangles = bars.getBars();
            const auto colours = bars.getBarColours();
            ASSERT_EQ (rectangles.size(), n);
            const float width = 90.0f / (float) n;
            for (size_t i = 0; i < n; ++i)
            {
                const float expected = values[reversed ? n - 1 - i : i];
                EXPECT_NEAR (rectangles[i].getHeight(), 100.0f * expected, 1.0e-4f) << "n " << n << " bar " << i << " reversed " << reversed;
                EXPECT_NEAR (rectangles[i].getX(), width * (float) i, 1.0e-4f);
                EXPECT_EQ (colours[i], juce::Colour::greyLevel (expected));
            }
        }
    }
}

TEST (BarPlot, HeadSitsOnTheMovingEnd)
{
    BarPlot::Options options;
    options.headSize = 0.1f;
    options.headColour = juce::Colours::red;
    BarPlot bar (options);
    bar.setBounds (0, 0, 10, 200);

    bar.setValue (0.5f);
    EXPECT_EQ (bar.getBars()[0], juce::Rectangle<float> (0.0f, 100.0f, 10.0f, 100.0f));
    EXPECT_EQ (bar.getHeads()[0], juce::Rectangle<float> (0.0f, 90.0f, 10.0f, 20.0f));
    EXPECT_EQ (bar.getVertices().size(), 48u);
    EXPECT_EQ (bar.getVertices()[24 + 2], -1.0f) << "head vertices ask for the head colour";

    bar.setValue (0.0f);
    EXPECT_EQ (bar.getHeads()[0].getHeight(), 0.0f) << "a zero-length bar has an empty head at its base";
    EXPECT_EQ (bar.getHeads()[0].getY(), 190.0f);
}

TEST (Gradient, SoftwareGradientAndUniformFlags)
{
    Probe probe;
    probe.setSize (200, 100);
    Gradient gradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 1.0f, false, false);
    gradient.applyTo (probe);

    // Normalised points have y up; pixels have y down.
    const auto software = gradient.toColourGradient (probe);
    EXPECT_EQ (software.point1, juce::Point<float> (0.0f, 100.0f));
    EXPECT_EQ (software.point2, juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (software.getColour (0), juce::Colours::red);

    expectFloatsNear (gradient.getStopPoints(), { 0, 0, 0, 1 }, "stop points");

    probe.clearFlags();
    gradient.setColour (5, juce::Colours::green);
    EXPECT_TRUE (probe.isFlagged ("gradientColours")) << "flagged although no stop changed";
    EXPECT_FALSE (probe.isFlagged ("gradientPoints"));
    EXPECT_EQ (gradient.getColourGradient().getColour (1), juce::Colours::blue);

    probe.clearFlags();
    gradient.addColour (0.5, juce::Colours::green);
    EXPECT_TRUE (probe.isFlagged ("gradientPoints") && probe.isFlagged ("gradientNumColours"));

    gradient.multiplyOpacity (0.5f);
    EXPECT_EQ (gradient.getColourGradient().getColour (0).getAlpha(), 128);
}

TEST (PaletteTable, LooksUpPalettesByKey)
{
    struct Case { const char* key; const char* line; };
    const Case cases[] = {
        { "blues", "set style line 1 lt 1 lc rgb '#F7FBFF'" },
        { "blues", "set style line 8 lt 1 lc rgb '#084594'" },
        { "reds", "set style line 8 lt 1 lc rgb '#99000D'" },
        { "ylrd", "set style line 4 lt 1 lc rgb '#7F0000'" },
        { "viridis", "set style line 1 lt 1 lc rgb '#440154'" },
    };

    for (const auto& c : cases)
    {
        const auto found = paletteTable.find (c.key);
        ASSERT_NE (found, paletteTable.end()) << c.key;
        EXPECT_NE (found->second.find (c.line), std::string::npos) << c.key << ": " << c.line;
        EXPECT_NE (found->second.find ("set palette defined"), std::string::npos) << c.key;
    }

    EXPECT_EQ (paletteTable.count ("Blues"), 0u) << "keys are lower case";
    EXPECT_EQ (goldenWidth, 324);
}
