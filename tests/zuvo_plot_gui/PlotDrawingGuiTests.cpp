// The plots on a real OpenGL context (Xvfb with Mesa's llvmpipe), read back from the frame
// buffer and compared with what the same components paint through juce::Graphics once OpenGL is
// switched off: a 332-band spectrum curve, a background gradient, a grid, a meter, a texture; and
// the performance monitor's window with figures from injected frame counts.
#include "PlotGuiSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plot_test;

namespace
{
// An editor whose frame callback feeds its plots, as the product's editor does.
class FeedingEditor : public TestEditor
{
public:
    using TestEditor::TestEditor;

    void renderFrame() override
    {
        if (feed)
            feed();
        TestEditor::renderFrame();
    }

    std::function<void()> feed;
};

class PlotDrawingGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no X display";
    }

    /** The GL frame, then the software picture of the same editor after switching OpenGL off
        (once the fallback timer has fed the plots at least twice). */
    static std::pair<juce::Image, juce::Image> drawBothWays (FeedingEditor& editor)
    {
        editor.show();
        EXPECT_TRUE (editor.waitForFrames (3)) << "no GL frame within the time limit";
        auto glFrame = editor.readBackNextFrame();

        editor.setOpenGLEnabled (false);
        const int ticks = editor.renderFramesOnMessageThread.load();
        EXPECT_TRUE (arvo::test::pumpUntil ([&] { return editor.renderFramesOnMessageThread.load() >= ticks + 2; }));
        arvo::test::pumpMessages (20);
        auto software = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

        // For a look at the two pictures: PLOT_TEST_DUMP=<folder>.
        if (const char* dump = std::getenv ("PLOT_TEST_DUMP"))
        {
            const juce::String test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            juce::PNGImageFormat png;
            for (auto [picture, kind] : { std::pair { &glFrame, "-gl.png" }, std::pair { &software, "-software.png" } })
            {
                juce::File file = juce::File (dump).getChildFile (test + kind);
                file.deleteFile();
                juce::FileOutputStream out (file);
                png.writeImageToStream (*picture, out);
            }
        }

        return { glFrame, software };
    }

    /** Where two pictures of one size differ by more than the tolerance, for failure messages. */
    static juce::String differences (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        juce::String where;
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance) && count++ < 8)
                    where << "(" << x << ", " << y << ": " << a.getPixelAt (x, y).toDisplayString (true) << " / "
                          << b.getPixelAt (x, y).toDisplayString (true) << ") ";
        return juce::String (count) + " pixels " + where;
    }

    static bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
};

// 332 band centres from 20 Hz to 20 kHz and a smooth spectrum-like level curve over them.
std::vector<float> bandFrequencies()
{
    std::vector<float> x (332);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 20.0f * std::pow (1000.0f, (float) i / 331.0f);
    return x;
}

std::vector<float> bandLevels()
{
    std::vector<float> y (332);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = -30.0f + 12.0f * std::sin ((float) i / 40.0f) - 8.0f * (float) i / 331.0f;
    return y;
}
} // namespace

TEST_F (PlotDrawingGuiTest, SpectrumCurveCoversTheSamePixelsInBothPaths)
{
    const juce::Colour lineColour (0xffffd040), fillColour (0xff2060c0);
    zuvo::PlotStyle style;
    style.thickness = 3.0f;
    style.colour = lineColour;
    style.gradient = zuvo::Gradient (fillColour, 0.0f, 0.0f, fillColour, 0.0f, 1.0f, false);
    style.fillMode = zuvo::PlotStyle::fillToBottom;
    style.xAxis = zuvo::frequencyAxis;
    style.yAxis = zuvo::levelAxis;

    FeedingEditor editor (300);
    auto* plot = new zuvo::DataPlot (style);
    editor.owned.add (plot);
    plot->setBounds (0, 50, 300, 200);
    editor.addAndMakeVisible (plot);

    const auto x = bandFrequencies(), y = bandLevels();
    editor.feed = [&] { plot->drawData (x, y, y); };

    const auto [glFrame, software] = drawBothWays (editor);
    ASSERT_TRUE (glFrame.isValid());
    ASSERT_EQ (glFrame.getBounds(), software.getBounds());

    // Each pixel is background, fill or line; the two pictures may differ only along edges,
    // where the software path antialiases and the GL path samples.
    // Blends along the line's edges count as line.
    enum Kind { background, fill, line };
    const auto kind = [&] (juce::Colour c)
    {
        if (near (c, juce::Colours::black, 40)) return background;
        if (near (c, fillColour, 40)) return fill;
        return line;
    };

    int counts[2][3] {}, mismatches = 0;
    for (int py = 0; py < glFrame.getHeight(); ++py)
        for (int px = 0; px < glFrame.getWidth(); ++px)
        {
            const auto a = kind (glFrame.getPixelAt (px, py)), b = kind (software.getPixelAt (px, py));
            ++counts[0][a];
            ++counts[1][b];
            mismatches += a != b ? 1 : 0;
        }

    const int pixels = glFrame.getWidth() * glFrame.getHeight();
    EXPECT_GT (counts[0][fill], pixels / 10) << "the GL path filled under the curve";
    EXPECT_GT (counts[0][line], 600) << "the GL path drew the line";
    EXPECT_LT (mismatches, pixels / 50) << "GL " << counts[0][fill] << " fill, " << counts[0][line] << " line; software "
                                        << counts[1][fill] << " fill, " << counts[1][line] << " line";
    EXPECT_NEAR (counts[0][fill], counts[1][fill], pixels / 100);
    EXPECT_NEAR (counts[0][line], counts[1][line], counts[1][line] / 4);
 // Outside the plot's rectangle nothing is drawn.
    EXPECT_EQ (kind (glFrame.getPixelAt (150, 20)), background);
    EXPECT_EQ (kind (glFrame.getPixelAt (150, 280)), background);
}

TEST_F (PlotDrawingGuiTest, BackgroundGradientRunsFromBottomToTop)
{
    // Stops at the edges (colours interpolated from the corners) and stops inside the component,
    // red below a quarter of the height and blue above three quarters (read from a painted image).
    for (const float inset : { 0.0f, 0.25f })
    {
        FeedingEditor editor (100);
        auto* background = new zuvo::BackgroundGradient (juce::ColourGradient (juce::Colours::red, 0.0f, inset,
                                                                                juce::Colours::blue, 0.0f, 1.0f - inset, false));
        editor.owned.add (background);
        background->setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (background);

        const auto [glFrame, software] = drawBothWays (editor);
        for (const auto* picture : { &glFrame, &software })
        {
            EXPECT_TRUE (near (picture->getPixelAt (50, 99), juce::Colours::red, 6)) << "bottom " << inset;
            EXPECT_TRUE (near (picture->getPixelAt (50, 0), juce::Colours::blue, 6)) << "top " << inset;
            EXPECT_TRUE (near (picture->getPixelAt (50, 50), juce::Colour (128, 0, 128), 6)) << "middle " << inset;
            if (inset > 0.0f)
            {
                EXPECT_TRUE (near (picture->getPixelAt (50, 85), juce::Colours::red, 6)) << "below the first stop";
                EXPECT_TRUE (near (picture->getPixelAt (50, 15), juce::Colours::blue, 6)) << "above the last stop";
            }
        }
    }
}

TEST_F (PlotDrawingGuiTest, GridAndMeterMatchTheSoftwarePicture)
{
    FeedingEditor editor (200);
    auto* grid = new zuvo::Grid (zuvo::Axis (juce::Range<float> (0.0f, 100.0f), zuvo::Axis::linear), zuvo::Axis(),
                                 { 0.0f, 50.0f, 100.0f }, { 0.5f }, juce::Colours::white, 2.0f);
    editor.owned.add (grid);
    grid->setBounds (0, 0, 200, 100);
    editor.addAndMakeVisible (grid);

    // Bar 0 at the back, bar 2 in front; bar 0 wears a head.
    zuvo::BarPlot::Options back, middle, front;
    back.barColour = juce::Colours::red;
    back.headSize = 0.1f;
    back.headColour = juce::Colours::white;
    middle.barColour = juce::Colours::green;
    front.barColour = juce::Colours::blue;
    auto* meter = new zuvo::MeterPlot (zuvo::MeterPlot::OptionsTriple { middle, back, front });
    editor.owned.add (meter);
    meter->setBounds (100, 100, 40, 100);
    editor.addAndMakeVisible (meter);
    editor.feed = [meter] { meter->setValues (0.6f, 0.9f, 0.3f); };

    const auto [glFrame, software] = drawBothWays (editor);
    EXPECT_LE (largestDifference (glFrame, software), 1) << "GL and software pictures differ: " << differences (glFrame, software, 1);

    EXPECT_EQ (glFrame.getPixelAt (100, 50), juce::Colours::white) << "the middle vertical line";
    EXPECT_EQ (glFrame.getPixelAt (199, 20), juce::Colours::white) << "the right edge line, kept inside";
    EXPECT_EQ (glFrame.getPixelAt (150, 50), juce::Colours::white) << "the horizontal line";
    EXPECT_EQ (glFrame.getPixelAt (150, 40), juce::Colours::black);

    EXPECT_EQ (glFrame.getPixelAt (120, 185), juce::Colours::blue) << "front bar, 30 %";
    EXPECT_EQ (glFrame.getPixelAt (120, 155), juce::Colour (juce::Colours::green)) << "middle bar, 60 %";
    EXPECT_EQ (glFrame.getPixelAt (120, 130), juce::Colours::red) << "back bar, 90 %";
    EXPECT_EQ (glFrame.getPixelAt (120, 112), juce::Colours::white) << "its head";
    EXPECT_EQ (glFrame.getPixelAt (120, 104), juce::Colours::black);
}

TEST_F (PlotDrawingGuiTest, TextureShowsItsImageUpright)
{
    FeedingEditor editor (100);
    auto* texture = new zuvo::TextureComponent (4, 4);
    editor.owned.add (texture);
    texture->setBounds (editor.getLocalBounds());
    texture->fill (juce::Colours::black);
    texture->setPixel (0, 0, juce::Colours::red);
    texture->setPixel (3, 3, juce::Colours::green);
    editor.addAndMakeVisible (texture);

    const auto [glFrame, software] = drawBothWays (editor);
    for (const auto* picture : { &glFrame, &software })
    {
        EXPECT_TRUE (near (picture->getPixelAt (12, 12), juce::Colours::red, 8)) << "top left";
        EXPECT_TRUE (near (picture->getPixelAt (87, 87), juce::Colour (0, 128, 0), 8)) << "bottom right";
        EXPECT_TRUE (near (picture->getPixelAt (87, 12), juce::Colours::black, 8));
    }
}

TEST_F (PlotDrawingGuiTest, PerformanceMonitorFiguresFromInjectedFrames)
{
    auto* monitor = zuvo::OpenGLPerformanceMonitor::getInstance();
    juce::Component spectrum ("Spectrum"), nameless;
    auto* drawing = monitor->addNewRenderer (&spectrum);
    auto* idle = monitor->addNewRenderer (&nameless);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return monitor->getValueTable() != nullptr; }));
    monitor->stopTimer();

    // 30 frames in 16 ms within half a second, and nothing from the other renderer.
    const auto ticksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
    drawing->ticks += ticksPerSecond * 16 / 1000;
    drawing->frames += 30;
    monitor->hiResTimerCallback();

    EXPECT_EQ (monitor->getCellText (0, 1), "Spectrum");
    EXPECT_EQ (monitor->getCellText (0, 2), "60.00");
    EXPECT_EQ (monitor->getCellText (0, 3), "0.53");
    EXPECT_EQ (monitor->getCellText (1, 1), "Unknown");
    EXPECT_EQ (monitor->getCellText (1, 2), "0.00");
    EXPECT_EQ (monitor->getCellText (1, 3), "-1.00");
    EXPECT_EQ (drawing->frames.load(), 0) << "the tick zeroes what it read";

    auto& header = monitor->getValueTable()->getTable().getHeader();
    EXPECT_EQ (header.getColumnWidth (2), 80);
    EXPECT_EQ (monitor->getName(), "OpenGL Performance Monitor");

    monitor->removeRenderer (drawing);
    EXPECT_EQ (monitor->getNumRenderers(), 1);
    EXPECT_EQ (monitor->getCellText (0, 1), "Unknown");
    monitor->removeRenderer (idle);
    zuvo::OpenGLPerformanceMonitor::deleteInstance();
}
