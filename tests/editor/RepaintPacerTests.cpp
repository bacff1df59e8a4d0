#include "EditorTestSupport.h"

#include <editor/RepaintPacer.h>

#include <gtest/gtest.h>

namespace
{
/** Stands in for the component layer of an OpenGL context: records each invalidation of the
    window, the calls that each ask JUCE's drawing thread for a frame. */
struct RecordedLayer : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};

/** A view that queues an area of itself, as a frame's values would. */
struct QueuedView : juce::Component, RepaintPacer::Client
{
    explicit QueuedView (int periodMs) : period (periodMs) {}

    void queue (juce::Rectangle<int> area)
    {
        waitingArea = area;
        waiting = true;
    }

    juce::Component& getPacedComponent() override { return *this; }
    int getRepaintPeriodMs() const override { return period; }
    bool isRepaintWaiting() const override { return waiting; }
    juce::Rectangle<int> getWaitingArea() const override { return waitingArea; }
    juce::Rectangle<int> takeWaitingArea() override
    {
        waiting = false;
        return waitingArea;
    }

    int period;
    bool waiting = false;
    juce::Rectangle<int> waitingArea;
};

struct HeardTicks : RepaintPacer::FrameListener
{
    explicit HeardTicks (juce::Component& w) : window (w) {}
    void pacedTick (bool invalidated) override { ticks.push_back (invalidated); }
    juce::Component& getFrameComponent() override { return window; }

    juce::Component& window;
    std::vector<bool> ticks;
};

/** A window of 700 x 700 holding a panel with views: two side by side at the bottom, one far
    above them, one that repaints twice a second. */
struct Window
{
    Window()
    {
        window.setSize (700, 700);
        window.setVisible (true);
        window.setCachedComponentImage (layer); // the window owns and deletes it
        window.addAndMakeVisible (panel);
        panel.setBounds (0, 500, 700, 200);
        for (auto* view : { &left, &right, &slow })
            panel.addAndMakeVisible (*view);
        window.addAndMakeVisible (far);
        left.setBounds (30, 100, 130, 20);
        right.setBounds (230, 100, 130, 20);
        slow.setBounds (430, 100, 130, 20);
        far.setBounds (10, 150, 170, 13);
        for (auto* view : { &left, &right, &slow, &far })
            pacer.addClient (*view);
        pacer.addFrameListener (heard);
        layer->areas.clear(); // what building the window repainted
    }

    ~Window()
    {
        pacer.removeFrameListener (heard);
        for (auto* view : { &left, &right, &slow, &far })
            pacer.removeClient (*view);
        window.setCachedComponentImage (nullptr);
    }

    RepaintPacer pacer;
    juce::Component window, panel;
    RecordedLayer* layer = new RecordedLayer();
    QueuedView left { 16 }, right { 16 }, slow { 500 }, far { 16 };
    HeardTicks heard { window };
};
} // namespace

TEST (RepaintPacer, OneInvalidationPerTickForAWindowAndTheRestWaits)
{
    Window w;
    double now = 1000.0;

    // The far view waited longest; the two side by side share one rectangle, the far one waits.
    w.far.queue ({ 0, 0, 170, 13 });
    w.pacer.tick (now);
    ASSERT_EQ (w.layer->areas.size(), 1u);
    EXPECT_EQ (w.layer->areas[0], juce::Rectangle<int> (10, 150, 170, 13));

    now += 16.0;
    w.layer->areas.clear();
    w.far.queue ({ 0, 0, 170, 13 });
    w.left.queue ({ 0, 0, 130, 20 });
    w.right.queue ({ 0, 0, 130, 20 });
    w.pacer.tick (now);
    ASSERT_EQ (w.layer->areas.size(), 1u) << "a second invalidation in one callback costs a second frame";
    EXPECT_EQ (w.layer->areas[0], juce::Rectangle<int> (30, 600, 330, 20));
    EXPECT_TRUE (w.far.isRepaintWaiting());
    EXPECT_FALSE (w.left.isRepaintWaiting());

    now += 16.0;
    w.layer->areas.clear();
    w.pacer.tick (now);
    ASSERT_EQ (w.layer->areas.size(), 1u);
    EXPECT_EQ (w.layer->areas[0], juce::Rectangle<int> (10, 150, 170, 13)) << "the one that waited comes next";

    // Nothing waits: no invalidation, and the frame listener is told so (it asks for the frame).
    now += 16.0;
    w.layer->areas.clear();
    w.pacer.tick (now);
    EXPECT_TRUE (w.layer->areas.empty());
    const std::vector<bool> expected { true, true, true, false };
    EXPECT_EQ (w.heard.ticks, expected);
}

TEST (RepaintPacer, AViewRepaintsNoMoreOftenThanItsRateAndHiddenViewsNotAtAll)
{
    Window w;
    double now = 1000.0;

    w.slow.queue ({ 0, 0, 130, 20 });
    w.pacer.tick (now);
    ASSERT_EQ (w.layer->areas.size(), 1u);

    w.slow.queue ({ 0, 0, 130, 20 });
    for (int i = 1; i < 31; ++i)
        w.pacer.tick (now + 16.0 * i);
    EXPECT_EQ (w.layer->areas.size(), 1u) << "twice a second";
    w.pacer.tick (now + 500.0);
    EXPECT_EQ (w.layer->areas.size(), 2u);

    // A hidden view's wait ends without an invalidation.
    w.panel.setVisible (false);
    w.layer->areas.clear(); // what hiding repainted
    w.left.queue ({ 0, 0, 130, 20 });
    w.pacer.tick (now + 600.0);
    EXPECT_TRUE (w.layer->areas.empty());
    EXPECT_FALSE (w.left.isRepaintWaiting());
}

TEST (RepaintPacer, AreasShareARepaintOnlyWhenLittleLiesBetweenThem)
{
    const juce::Rectangle<int> bar (30, 600, 130, 20);
    EXPECT_TRUE (RepaintPacer::shareRepaint (bar, bar.translated (200, 0)));
    EXPECT_TRUE (RepaintPacer::shareRepaint (bar, bar.translated (0, 45)));
    EXPECT_FALSE (RepaintPacer::shareRepaint (bar, { 10, 150, 170, 13 })) << "the whole centre of the editor lies between";
}
