#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One clock for every view that takes frame values, and for the editor's frames.

    With OpenGL on, each invalidation of the editor's component layer asks JUCE for a frame, and
    JUCE's drawing thread takes that request before it waits for the message thread: a second
    invalidation in the same message-thread callback asks for another whole frame right after
    the first, though the first already paints both areas. Views that repainted on timers of
    their own therefore made several frames a period. Here the views only say what they want
    repainted; each tick (60 a second, on the message thread) repaints, for each window, one
    rectangle: the area of the view that waited longest, joined by the waiting areas near enough
    to share it. The others wait for the next tick. Then the frame listeners hear whether their
    window got its invalidation (which already asks for the frame) or still needs one.

    Message thread only. Shared by all views and editors of the process, held through
    juce::SharedResourcePointer: the timer runs while anyone holds it. */
class RepaintPacer : private juce::Timer
{
public:
    static constexpr int tickPeriodMs = 16;

    /** A view whose repaints the pacer makes. */
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual juce::Component& getPacedComponent() = 0;
        /** The shortest time between two repaints of this view. */
        virtual int getRepaintPeriodMs() const = 0;
        /** Whether an area waits, and which (the view's local coordinates), without taking it. */
        virtual bool isRepaintWaiting() const = 0;
        virtual juce::Rectangle<int> getWaitingArea() const = 0;
        /** Takes the waiting area for a repaint: the wait ends first, then the area queued last is
            read, so that an area queued meanwhile waits for the next tick rather than being lost. */
        virtual juce::Rectangle<int> takeWaitingArea() = 0;

    private:
        friend class RepaintPacer;
        double lastRepaintMs = 0.0;
    };

    /** Hears each tick after the repaints. */
    class FrameListener
    {
    public:
        virtual ~FrameListener() = default;
        /** The window of `frameComponent` got an invalidation this tick, or not. */
        virtual void pacedTick (bool invalidated) = 0;
        virtual juce::Component& getFrameComponent() = 0;
    };

    RepaintPacer();
    ~RepaintPacer() override;

    void addClient (Client& client);
    void removeClient (Client& client);
    void addFrameListener (FrameListener& listener);
    void removeFrameListener (FrameListener& listener);

    /** One tick at the time given (tests step it; the timer calls it with the current time). */
    void tick (double nowMs);

    /** Whether two areas share one repaint: their common rectangle covers little more than the
        two do. Public for tests. */
    static bool shareRepaint (juce::Rectangle<int> a, juce::Rectangle<int> b);

private:
    void timerCallback() override;
    void updateTimer();

    std::vector<Client*> clients;
    std::vector<FrameListener*> listeners;
};
