#pragma once

#include <processing/LatestValueBuffer.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

#include <atomic>
#include <type_traits>
#include <utility>

/** Base of the views whose values the editor's per-frame update pushes in, possibly from the
    OpenGL render thread. A setter never repaints: it stores the value and queues the area to
    redraw in a three-slot lock-free buffer; the view's own timer repaints the area queued last on
    the message thread, at `rate` times per second. Several changes between two ticks repaint only
    the last area. */
template <int rate, typename ComponentType = juce::Component>
class ViewComponentWithRepaintTimer : public zuvo::ViewComponentOfType<ComponentType>,
                                      private juce::Timer
{
public:
    static_assert (rate > 0, "a positive repaint rate");
    static constexpr int timerPeriodMs = 1000 / rate;

    ViewComponentWithRepaintTimer (movra::ViewLinkBase& parent, const juce::String& id)
        : zuvo::ViewComponentOfType<ComponentType> (parent, id)
    {
        startTimer (timerPeriodMs);
    }

    ~ViewComponentWithRepaintTimer() override { stopTimer(); }

    /** Message thread; public so tests can step the timer without waiting. */
    void timerCallback() override
    {
        if (needsRepaint.exchange (false))
            this->repaint (repaintAreas.read());
    }

    /** The area queued last (tests). */
    juce::Rectangle<int> getQueuedArea() const noexcept { return repaintAreas.read(); }
    bool isRepaintPending() const noexcept { return needsRepaint.load(); }

protected:
    /** Producer side, any one thread: stores the value and queues the area when it changed. A NaN
        always counts as a change. Returns whether it changed. */
    template <typename T, typename U>
    bool queueRepaint (T& member, U&& newValue, juce::Rectangle<int> area)
    {
        if (isUnchanged (member, newValue))
            return false;
        member = std::forward<U> (newValue);
        repaintAreas.push (area);
        needsRepaint.exchange (true);
        return true;
    }

    /** The short form: the whole bounds as they are now. */
    template <typename T, typename U>
    bool queueRepaint (T& member, U&& newValue)
    {
        return queueRepaint (member, std::forward<U> (newValue), this->getLocalBounds());
    }

private:
    template <typename T, typename U>
    static bool isUnchanged (const T& member, const U& newValue)
    {
        if constexpr (std::is_same_v<T, juce::Colour>)
            return member.getARGB() == juce::Colour (newValue).getARGB();
        else
            return member == newValue; // floats compare with ==, so a NaN is always new
    }

    LatestValueBuffer<juce::Rectangle<int>, 3> repaintAreas;
    std::atomic<bool> needsRepaint { true };
};
