#include "RepaintPacer.h"

#include <algorithm>

namespace
{
// A timer fires a little early or late; a view due within this much of its period is due now.
constexpr double dueSlackMs = 4.0;

std::int64_t areaOf (juce::Rectangle<int> r)
{
    return (std::int64_t) r.getWidth() * (std::int64_t) r.getHeight();
}

/** Whether the component and its ancestors up to its window are visible: a hidden view's repaint
    would invalidate nothing. */
bool isVisibleInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

/** The deepest component holding both (nullptr when they share no window). */
juce::Component* commonAncestor (juce::Component* a, juce::Component* b)
{
    for (auto* c = a; c != nullptr; c = c->getParentComponent())
        if (c == b || c->isParentOf (b))
            return c;
    return nullptr;
}
} // namespace

RepaintPacer::RepaintPacer() = default;

RepaintPacer::~RepaintPacer()
{
    stopTimer();
}

namespace
{
template <typename T>
void addOnce (std::vector<T*>& list, T& item)
{
    if (std::find (list.begin(), list.end(), &item) == list.end())
        list.push_back (&item);
}

template <typename T>
void removeAll (std::vector<T*>& list, T& item)
{
    list.erase (std::remove (list.begin(), list.end(), &item), list.end());
}
} // namespace

void RepaintPacer::addClient (Client& client)
{
    addOnce (clients, client);
    updateTimer();
}

void RepaintPacer::removeClient (Client& client)
{
    removeAll (clients, client);
    updateTimer();
}

void RepaintPacer::addFrameListener (FrameListener& listener)
{
    addOnce (listeners, listener);
    updateTimer();
}

void RepaintPacer::removeFrameListener (FrameListener& listener)
{
    removeAll (listeners, listener);
    updateTimer();
}

void RepaintPacer::updateTimer()
{
    if (clients.empty() && listeners.empty())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (tickPeriodMs);
}

void RepaintPacer::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes());
}

bool RepaintPacer::shareRepaint (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // Painting what lies between costs less than a second frame as long as it stays small
    // against what has to be painted anyway: the bars of one row of stereo views share one; the
    // other row, with the labels between the two, and a row across the plot wait their turn.
    return areaOf (a.getUnion (b)) <= 2 * (areaOf (a) + areaOf (b));
}

void RepaintPacer::tick (double nowMs)
{
    struct Waiting
    {
        Client* client;
        juce::Component* window;
        juce::Rectangle<int> area; // in the window's coordinates
    };

    std::vector<Waiting> waiting;
    for (auto* client : clients)
    {
        if (! client->isRepaintWaiting() || nowMs - client->lastRepaintMs < client->getRepaintPeriodMs() - dueSlackMs)
            continue;

        auto& component = client->getPacedComponent();
        auto* window = component.getTopLevelComponent();
        const auto area = window->getLocalArea (&component, client->getWaitingArea());
        if (area.isEmpty() || ! isVisibleInWindow (component))
        {
            // Nothing of it to show: nothing to paint, and nothing waits any more.
            client->lastRepaintMs = nowMs;
            client->takeWaitingArea();
            continue;
        }
        waiting.push_back ({ client, window, area });
    }

    // Longest waiting first: its area starts its window's rectangle.
    std::stable_sort (waiting.begin(), waiting.end(),
                      [] (const Waiting& a, const Waiting& b) { return a.client->lastRepaintMs < b.client->lastRepaintMs; });

    std::vector<juce::Component*> invalidatedWindows;
    std::vector<bool> taken (waiting.size(), false);
    for (size_t first = 0; first < waiting.size(); ++first)
    {
        if (taken[first])
            continue;
        auto* window = waiting[first].window;
        if (std::find (invalidatedWindows.begin(), invalidatedWindows.end(), window) != invalidatedWindows.end())
            continue; // this window had its rectangle this tick

        auto rectangle = waiting[first].area;
        juce::Component* holder = &waiting[first].client->getPacedComponent();
        taken[first] = true;
        std::vector<size_t> members { first };
        for (size_t other = first + 1; other < waiting.size(); ++other)
        {
            if (taken[other] || waiting[other].window != window || ! shareRepaint (rectangle, waiting[other].area))
                continue;
            rectangle = rectangle.getUnion (waiting[other].area);
            holder = commonAncestor (holder, &waiting[other].client->getPacedComponent());
            taken[other] = true;
            members.push_back (other);
        }

        for (auto m : members)
        {
            auto& component = waiting[m].client->getPacedComponent();
            waiting[m].client->lastRepaintMs = nowMs;
            rectangle = rectangle.getUnion (window->getLocalArea (&component, waiting[m].client->takeWaitingArea()));
        }

        // One repaint through the deepest component holding them all, so that it reaches the
        // component layer of whatever draws them.
        if (holder != nullptr)
            holder->repaint (holder->getLocalArea (window, rectangle));
        invalidatedWindows.push_back (window);
    }

    for (auto* listener : std::vector<FrameListener*> (listeners))
    {
        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            continue;
        auto* window = listener->getFrameComponent().getTopLevelComponent();
        listener->pacedTick (std::find (invalidatedWindows.begin(), invalidatedWindows.end(), window) != invalidatedWindows.end());
    }
}
