#pragma once

#include "RepaintPacer.h"

#include <analysis/LatestValueBuffer.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

/** Base of the views whose values the editor's per-frame update pushes in, possibly from the
    OpenGL render thread. A setter never repaints: it stores the value and queues the area to
    redraw in a three-slot lock-free buffer; the shared repaint pacer repaints the area queued
    last on the message thread, at most `rate` times per second, together with the other views'
    areas in one repaint per tick (see RepaintPacer). Several changes between two repaints repaint
    only the last area.

    The values themselves cross between the threads under a spin lock held only while a value is
    compared and stored, or while paint copies them: a paint always draws complete values, never
    half of a text or of a pair that a frame is writing. Both the drawing thread and the message
    thread may produce (the level indicators get their range on the message thread). Producers do
    not touch the component: the areas they queue come from a copy of the view's size that the
    message thread keeps. */
template <int rate, typename ComponentType = juce::Component>
class ViewComponentWithRepaintTimer : public zuvo::ViewComponentOfType<ComponentType>,
                                      private RepaintPacer::Client,
                                      private juce::ComponentListener
{
public:
    static_assert (rate > 0, "a positive repaint rate");
    static constexpr int timerPeriodMs = 1000 / rate;

    ViewComponentWithRepaintTimer (movra::ViewLinkBase& parent, const juce::String& id)
        : zuvo::ViewComponentOfType<ComponentType> (parent, id)
    {
        this->addComponentListener (this);
        mirrorSize();
        pacer->addClient (*this);
    }

    ~ViewComponentWithRepaintTimer() override
    {
        pacer->removeClient (*this);
        this->removeComponentListener (this);
    }

    /** Message thread: repaints the area queued last at once, on its own (tests step with this). */
    void timerCallback()
    {
        if (needsRepaint.exchange (false))
            this->repaint (repaintAreas.read());
    }

    /** The area queued last (tests). */
    juce::Rectangle<int> getQueuedArea() const noexcept { return repaintAreas.read(); }
    bool isRepaintPending() const noexcept { return needsRepaint.load(); }

    /** The local bounds as the producers see them: the size the message thread gave the view. */
    juce::Rectangle<int> getProducerBounds() const noexcept
    {
        const auto size = producerSize.load (std::memory_order_relaxed);
        return { 0, 0, (int) (std::int32_t) (size >> 32), (int) (std::int32_t) (size & 0xffffffffu) };
    }

protected:
    /** Producer side: stores the value and queues the area when it changed. A NaN always counts
        as a change. Returns whether it changed. */
    template <typename T, typename U>
    bool queueRepaint (T& member, U&& newValue, juce::Rectangle<int> area)
    {
        // The value replaced is released after the lock, so a text's memory is never given back
        // while the other thread spins.
        [[maybe_unused]] std::remove_cv_t<T> previous {};
        {
            const juce::SpinLock::ScopedLockType hold (valueLock);
            if (isUnchanged (member, newValue))
                return false;
            previous = std::exchange (member, std::forward<U> (newValue));
        }
        publish (area);
        return true;
    }

    /** The short form: the whole bounds as they are now. */
    template <typename T, typename U>
    bool queueRepaint (T& member, U&& newValue)
    {
        return queueRepaint (member, std::forward<U> (newValue), getProducerBounds());
    }

    /** Several values handed over as one: `change` runs under the lock, stores with
        storeIfChanged and returns whether anything changed; then the area is queued. A replaced
        value that owns memory is to be moved out to the caller, which releases it after the lock. */
    template <typename Change>
    bool queueRepaintTogether (juce::Rectangle<int> area, Change&& change)
    {
        bool changed = false;
        {
            const juce::SpinLock::ScopedLockType hold (valueLock);
            changed = change();
        }
        if (changed)
            publish (area);
        return changed;
    }

    /** Inside queueRepaintTogether: stores the value when it differs (as queueRepaint compares). */
    template <typename T, typename U>
    static bool storeIfChanged (T& member, const U& newValue)
    {
        if (isUnchanged (member, newValue))
            return false;
        member = newValue;
        return true;
    }

    /** A copy of values the other thread may write, taken under the lock (paint, and producers
        reading layout the message thread keeps). */
    template <typename T>
    T readShared (const T& member) const
    {
        const juce::SpinLock::ScopedLockType hold (valueLock);
        return member;
    }

    /** Message thread: replaces a value producers read (layout they queue areas from). */
    template <typename T>
    void writeShared (T& member, const T& newValue)
    {
        const juce::SpinLock::ScopedLockType hold (valueLock);
        member = newValue;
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

    void publish (juce::Rectangle<int> area)
    {
        repaintAreas.push (area);
        needsRepaint.exchange (true);
    }

    // What the pacer asks of the view.
    juce::Component& getPacedComponent() override { return *this; }
    int getRepaintPeriodMs() const override { return timerPeriodMs; }
    bool isRepaintWaiting() const override { return needsRepaint.load(); }
    juce::Rectangle<int> getWaitingArea() const override { return repaintAreas.read(); }
    juce::Rectangle<int> takeWaitingArea() override
    {
        needsRepaint.exchange (false);
        return repaintAreas.read();
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            mirrorSize();
    }

    void mirrorSize()
    {
        const auto w = (std::uint64_t) (std::uint32_t) this->getWidth();
        const auto h = (std::uint64_t) (std::uint32_t) this->getHeight();
        producerSize.store ((w << 32) | h, std::memory_order_relaxed);
    }

    LatestValueBuffer<juce::Rectangle<int>, 3> repaintAreas;
    std::atomic<bool> needsRepaint { true };
    std::atomic<std::uint64_t> producerSize { 0 };
    mutable juce::SpinLock valueLock;
    juce::SharedResourcePointer<RepaintPacer> pacer;
};
