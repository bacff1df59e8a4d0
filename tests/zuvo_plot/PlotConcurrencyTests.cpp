// Plots fed from a frame thread while the message thread paints them through juce::Graphics and
// resizes them: the software path's paths and rectangles are rebuilt under the plots' locks.
// Run under ThreadSanitizer by scripts/test.d.
#include <gtest/gtest.h>

#include <zuvo_plot/zuvo_plot.h>

#include "TestSupport.h"

#include <atomic>
#include <thread>

using namespace zuvo;

TEST (PlotConcurrent, SoftwarePathPaintsWhileFramesRebuildIt)
{
    PlotStyle style;
    style.thickness = 2.0f;
    style.fillMode = PlotStyle::fillToBottom;
    style.gradient = Gradient (juce::Colours::blue, 0.0f, 0.0f, juce::Colours::red, 0.0f, 1.0f, false);
    style.xAxis = frequencyAxis;
    style.yAxis = levelAxis;
    DataPlot plot (style);
    plot.setBounds (0, 0, 200, 100);
    plot.setVisible (true);

    BarPlot::Options options;
    options.headSize = 0.1f;
    options.barColour = juce::Colours::green;
    BarPlot bars (options);
    bars.setBounds (0, 0, 30, 100);
    bars.setVisible (true);

    std::vector<float> x (332), y (332);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 20.0f * std::pow (1000.0f, (float) i / 331.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread frameThread ([&]
    {
        std::vector<float> levels (y.size());
        for (int frame = 0; ! stop.load(); ++frame)
        {
            for (size_t i = 0; i < levels.size(); ++i)
                levels[i] = -30.0f + 20.0f * std::sin ((float) (i + (size_t) frame) / 30.0f);
            plot.drawData (x, levels, levels);
            bars.setValue ((float) (frame % 100) / 100.0f);
            ++frames;
        }
    });

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    int paints = 0;
    // Until both sides have done their share; the time-out only keeps a stuck run from hanging.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while ((frames.load() < 200 || paints < 50) && juce::Time::getMillisecondCounter() < deadline)
    {
        {
            juce::Graphics g (image);
            plot.paintEntireComponent (g, false);
            bars.paintEntireComponent (g, false);
        }
        plot.setSize (200 + paints % 7, 100);
        ++paints;
        arvo::test::pumpMessages (1);
    }

    stop = true;
    frameThread.join();
    arvo::test::pumpMessages (20);

    EXPECT_GE (frames.load(), 200);
    EXPECT_GE (paints, 50);
    EXPECT_FALSE (plot.getStrokePath().isEmpty());
    EXPECT_EQ (bars.getBars().size(), 1u);
}
