/*
 * Steps the opacity and bounds of components toward a target, with one task per running animation.
 * animate captures the component's present state in a task and starts the timer; timerCallback
 * then walks the tasks, has them apply their eased state and tells the listeners about start,
 * progress and end. Listeners may cancel, replace or start animations from inside those calls. A
 * task taken out during a tick is therefore flagged and parked in retired, and a finished one
 * stays listed until the walk is over.
 */
#include "Animator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zuvo
{
namespace
{
LibrarySingleton<Animator> animatorSingleton;

void applyState (juce::Component& component, float alpha, juce::Rectangle<int> bounds, Animator::AnimationType type)
{
    if (type != Animator::AnimationType::move)
    {
        // setAlpha keeps an 8-bit opacity and repaints only when that byte changes.
        component.setAlpha (alpha);
        // Reaching zero opacity also hides the component, and the first step above zero shows it
        // again.
        component.setVisible (alpha > FLT_EPSILON);
    }

    if (type != Animator::AnimationType::fade)
        component.setBounds (bounds);
}
} // namespace

//==============================================================================
Animator::AnimationTask::AnimationTask (juce::Component& c, juce::Rectangle<int> target, float alpha,
                                        int durationMilliseconds, Easing easingToUse, AnimationType animationType)
    : component (&c),
      easing (std::move (easingToUse)),
      duration (durationMilliseconds),
      startBounds (c.getBounds()),
      targetBounds (target),
      startAlpha (c.getAlpha()),
      targetAlpha (alpha),
      type (animationType)
{
    c.addComponentListener (this);
}

Animator::AnimationTask::~AnimationTask()
{
    if (auto* c = component.get())
        c->removeComponentListener (this);
}

float Animator::AnimationTask::getProgress() const
{
    // Past the duration the easing is not asked, so the animation lands on its target even if the
    // curve does not end at 1. This also keeps a zero duration out of the division below.
    if (elapsed >= duration)
        return 1.0f;

    const auto linear = (float) elapsed / (float) duration;
    return juce::jlimit (0.0f, 1.0f, easing ? easing (linear) : linear);
}

void Animator::AnimationTask::advance (int milliseconds)
{
    if (isFinished())
        return;

    // The last step may overshoot: a duration of 50 ms is passed at 60, where progress is 1 and
    // the blend gives the target itself.
    elapsed += milliseconds;
    const auto p = getProgress();
    apply ((1.0f - p) * startAlpha + p * targetAlpha, interpolateBounds (startBounds, targetBounds, p));
}

void Animator::AnimationTask::finish()
{
    elapsed = duration;
    apply (targetAlpha, targetBounds);
}

void Animator::AnimationTask::apply (float alpha, juce::Rectangle<int> bounds)
{
    if (auto* c = component.get())
        applyState (*c, alpha, bounds, type);
}

// Works on edges rather than on position and size, so a side that should stand still does. From x
// 0, width 100 to x 50, width 50 at progress 0.25, the left edge is 12.5, cut to 12, the right
// edge stays 100 and the width is 88.
juce::Rectangle<int> Animator::AnimationTask::interpolateBounds (juce::Rectangle<int> start, juce::Rectangle<int> target, float progress)
{
    const auto edge = [progress] (int from, int to) {
        // Without this, float rounding could put the sum just below the whole number, and
        // truncation would then shift a resting edge by a pixel.
        if (from == to)
            return from;

        return (int) std::trunc ((float) from * (1.0f - progress) + (float) to * progress);
    };

    const auto left = edge (start.getX(), target.getX());
    const auto top = edge (start.getY(), target.getY());
    const auto right = edge (start.getRight(), target.getRight());
    const auto bottom = edge (start.getBottom(), target.getBottom());

    return { std::min (left, right), std::min (top, bottom), std::abs (right - left), std::abs (bottom - top) };
}

void Animator::AnimationTask::componentBeingDeleted (juce::Component& c)
{
    // The component is inside its destructor: its own class is already gone, so setting its
    // bounds or alpha now would call its parent and listeners back with a half-destroyed object.
    // The task just ends; the next tick reports it finished and deletes it.
    elapsed = duration;
    c.removeComponentListener (this);
}

//==============================================================================
Animator* Animator::getInstance()
{
    return animatorSingleton.getOrCreate();
}

Animator::Animator() = default;

// cancelAll comes first because it still needs the listeners, who hear of each animation that is
// cut short here.
Animator::~Animator()
{
    cancelAll();
    retired.clear();
    animatorSingleton.clearIfCurrent (this);
    listeners.clear();
    stopTimer();
}

template <typename Call>
void Animator::callListeners (Call&& call)
{
    callListenersLastToFirst (listeners, std::forward<Call> (call));
}

// Passes ownership to the caller, or returns null for a task that is not in the list. The detached
// flag is what makes a tick in progress skip the task, since that tick holds its own copy of the
// pointer.
std::unique_ptr<Animator::AnimationTask> Animator::detach (AnimationTask* task)
{
    const auto found = std::find_if (tasks.begin(), tasks.end(), [task] (const auto& t) { return t.get() == task; });

    if (found == tasks.end())
        return {};

    auto owned = std::move (*found);
    tasks.erase (found);
    owned->detached = true;
    return owned;
}

// Outside a tick the task is deleted when the parameter goes out of scope on return.
void Animator::dispose (std::unique_ptr<AnimationTask> task)
{
    // A listener may cancel or replace an animation from inside a tick; the tick still holds a
    // pointer to the task, so it is kept until the tick ends.
    if (task != nullptr && tickDepth > 0)
        retired.push_back (std::move (task));
}

void Animator::stopTimerWhenIdle()
{
    if (tasks.empty())
        stopTimer();
}

void Animator::animate (juce::Component& component, juce::Rectangle<int> targetBounds, float targetAlpha,
                        int durationMilliseconds, Easing easing, AnimationType type)
{
    if (auto* running = findTask (component))
    {
        // Taken out before the listeners are told, so findTask no longer returns it during their
        // calls, yet kept alive here until they have returned.
        auto replaced = detach (running);
        callListeners ([&component] (Listener& l) { l.animationCancelled (&component); });
        dispose (std::move (replaced));

        // A listener that started another animation of this component from its cancellation
        // call is overruled by this one; that animation never ticked, so nobody heard of it.
        if (auto* startedMeanwhile = findTask (component))
            dispose (detach (startedMeanwhile));
    }

    if (durationMilliseconds > 0)
    {
        // The task reads its start bounds and opacity from the component now, so it continues from
        // wherever a replaced animation had got to.
        tasks.push_back (std::make_unique<AnimationTask> (component, targetBounds, targetAlpha, durationMilliseconds,
                                                          std::move (easing), type));

        if (! isTimerRunning())
            startTimer (timerIntervalMilliseconds);

        return;
    }

    // A zero or negative duration sets the end state at once: no task is made, and listeners hear
    // of no start, progress or finish.
    applyState (component, targetAlpha, targetBounds, type);
    stopTimerWhenIdle();
}

// A fade does not apply the bounds passed here, but getFinalBounds reports them while it runs. As
// a component has one animation at a time, fading a moving component stops it where it is; use
// animate with fadeAndMove to do both.
void Animator::fadeOut (juce::Component& component, int durationMilliseconds, Easing easing)
{
    animate (component, component.getBounds(), 0.0f, durationMilliseconds, std::move (easing), AnimationType::fade);
}

void Animator::fadeIn (juce::Component& component, int durationMilliseconds, Easing easing)
{
    animate (component, component.getBounds(), 1.0f, durationMilliseconds, std::move (easing), AnimationType::fade);
}

void Animator::fade (juce::Component& component, bool visible, int durationMilliseconds, Easing easing)
{
    animate (component, component.getBounds(), visible ? 1.0f : 0.0f, durationMilliseconds, std::move (easing), AnimationType::fade);
}

void Animator::fadeTo (juce::Component& component, float alpha, int durationMilliseconds, Easing easing)
{
    animate (component, component.getBounds(), alpha, durationMilliseconds, std::move (easing), AnimationType::fade);
}

// The current opacity only fills the parameter: a move does not apply it.
void Animator::moveTo (juce::Component& component, juce::Rectangle<int> bounds, int durationMilliseconds, Easing easing)
{
    animate (component, bounds, component.getAlpha(), durationMilliseconds, std::move (easing), AnimationType::move);
}

void Animator::cancel (juce::Component& component)
{
    if (auto* task = findTask (component))
    {
        auto cancelled = detach (task);
        callListeners ([&component] (Listener& l) { l.animationCancelled (&component); });
        dispose (std::move (cancelled));
        // A listener may have started a new animation from its cancellation call; the list is then
        // not empty and the timer keeps running.
        stopTimerWhenIdle();
    }
}

void Animator::cancelAll()
{
    // The list is emptied before any listener is called, so an animation started from a
    // cancellation call goes into the fresh list, does not disturb the loop below and is not
    // cancelled by it.
    auto cancelled = std::move (tasks);
    tasks.clear();

    for (auto& task : cancelled)
    {
        task->detached = true;

        // Its listeners have already been told it finished, so it must not be reported as
        // cancelled too.
        if (task->reportedFinished)
            continue;

        auto* component = task->getComponent();
        callListeners ([component] (Listener& l) { l.animationCancelled (component); });
    }

    for (auto& task : cancelled)
        dispose (std::move (task));

    stopTimerWhenIdle();
}

Animator::AnimationTask* Animator::findTask (juce::Component& component) const
{
    // A task that reported its end during this tick no longer counts: a listener that chains a
    // new animation from animationFinished starts it without cancelling anything.
    for (const auto& task : tasks)
        if (task->getComponent() == &component && ! task->reportedFinished)
            return task.get();

    return nullptr;
}

juce::Rectangle<int> Animator::getFinalBounds (juce::Component& component) const
{
    if (auto* task = findTask (component))
        return task->getTargetBounds();

    return component.getBounds();
}

void Animator::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Animator::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Animator::timerCallback()
{
    ++tickDepth;

    // Listeners can add to or remove from tasks during the walk, which would invalidate iterators.
    // An animation started meanwhile is not in this copy and takes its first step on a later tick.
    std::vector<AnimationTask*> walking;
    walking.reserve (tasks.size());

    for (const auto& task : tasks)
        walking.push_back (task.get());

    for (auto* task : walking)
    {
        if (task->detached)
            continue;

        // The start is announced on the first tick, not by animate. A component deleted before
        // then has set elapsed to the duration, so its task skips this and goes straight to its
        // end.
        if (task->elapsed == 0)
        {
            auto* component = task->getComponent();
            callListeners ([component] (Listener& l) { l.animationStarted (component); });

            if (task->detached)
                continue;
        }

        // Time advances by a fixed step, not by the clock: 100 ms takes five ticks, and late ticks
        // lengthen the animation instead of making it jump.
        task->advance (timerIntervalMilliseconds);

        {
            // Fetched again because applying the state can run the component's own callbacks,
            // which may delete it.
            auto* component = task->getComponent();
            const auto progress = task->getProgress();
            callListeners ([component, progress] (Listener& l) { l.animationProgress (component, progress); });
        }

        if (task->detached)
            continue;

        if (task->getComponent() == nullptr || task->isFinished())
        {
            // Set before the call, so that cancelAll or cancel from a listener does not report
            // this animation a second time.
            task->reportedFinished = true;
            auto* component = task->getComponent();
            callListeners ([component] (Listener& l) { l.animationFinished (component); });
        }
    }

    // Erasing deletes the tasks, so it has to wait until the walk no longer uses the copied
    // pointers.
    tasks.erase (std::remove_if (tasks.begin(), tasks.end(), [] (const auto& t) { return t->reportedFinished; }), tasks.end());

    if (--tickDepth == 0)
        retired.clear();

    // An animation chained from animationFinished is in the list by now and keeps the timer going.
    stopTimerWhenIdle();
}
} // namespace zuvo
