#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zuvo
{
/** Fades and moves components over time, driven by one message-thread timer that runs only
    while an animation does. A component has at most one animation: a new one replaces (cancels)
    the running one and starts from the component's current state. Progress is shaped by an
    easing function that the caller supplies; its results are clamped to 0..1.

    Message thread only. */
class Animator : public juce::Timer, public juce::DeletedAtShutdown
{
public:
    enum class AnimationType
    {
        fade = 0,
        move = 1,
        fadeAndMove = 2
    };

    /** Maps linear progress 0..1 to eased progress. An empty function means linear. */
    using Easing = std::function<float (float)>;

    static constexpr int timerIntervalMilliseconds = 20;

    /** Told about every animation; the component is null once it was deleted. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void animationStarted (juce::Component*) {}
        virtual void animationFinished (juce::Component*) {}
        virtual void animationCancelled (juce::Component*) {}
        virtual void animationProgress (juce::Component*, float /*progress*/) {}
    };

    /** One running animation of one component. */
    class AnimationTask : private juce::ComponentListener
    {
    public:
        AnimationTask (juce::Component& component, juce::Rectangle<int> targetBounds, float targetAlpha,
                       int durationMilliseconds, Easing easing, AnimationType type);
        ~AnimationTask() override;

        /** When not finished: moves time on and applies the eased state. */
        void advance (int milliseconds);
        /** Jumps to the end state. */
        void finish();
        /** 1 once finished, otherwise the clamped eased share of the elapsed time. */
        float getProgress() const;
        /** Sets the component's alpha (and visibility) and/or bounds, as the type says. */
        void apply (float alpha, juce::Rectangle<int> bounds);

        juce::Component* getComponent() const noexcept { return component.get(); }
        bool isFinished() const noexcept { return elapsed >= duration; }
        int getElapsedMilliseconds() const noexcept { return elapsed; }
        int getDurationMilliseconds() const noexcept { return duration; }
        juce::Rectangle<int> getTargetBounds() const noexcept { return targetBounds; }
        float getTargetAlpha() const noexcept { return targetAlpha; }
        AnimationType getType() const noexcept { return type; }

        /** Each edge moves linearly from start to target and is truncated toward zero; an edge
            that does not move stays exact. */
        static juce::Rectangle<int> interpolateBounds (juce::Rectangle<int> start, juce::Rectangle<int> target, float progress);

    private:
        friend class Animator;

        void componentBeingDeleted (juce::Component&) override;

        juce::WeakReference<juce::Component> component;
        int elapsed = 0;
        Easing easing;
        int duration;
        juce::Rectangle<int> startBounds, targetBounds;
        float startAlpha, targetAlpha;
        AnimationType type;

        // Set when the task left the animator while a tick was walking the tasks.
        bool detached = false;
        bool reportedFinished = false;

        JUCE_DECLARE_NON_COPYABLE (AnimationTask)
    };

    /** The shared animator, created on first use; null while it is being created. */
    static Animator* getInstance();

    /** For tests; the library uses getInstance. */
    Animator();
    ~Animator() override;

    void animate (juce::Component& component, juce::Rectangle<int> targetBounds, float targetAlpha,
                  int durationMilliseconds, Easing easing, AnimationType type);

    void fadeOut (juce::Component& component, int durationMilliseconds, Easing easing = {});
    void fadeIn (juce::Component& component, int durationMilliseconds, Easing easing = {});
    void fade (juce::Component& component, bool visible, int durationMilliseconds, Easing easing = {});
    void fadeTo (juce::Component& component, float alpha, int durationMilliseconds, Easing easing = {});
    void moveTo (juce::Component& component, juce::Rectangle<int> bounds, int durationMilliseconds, Easing easing = {});

    /** Stops the component's animation where it is and reports it cancelled. */
    void cancel (juce::Component& component);
    void cancelAll();

    AnimationTask* findTask (juce::Component& component) const;
    /** Where the component's animation ends, or its current bounds when it has none. */
    juce::Rectangle<int> getFinalBounds (juce::Component& component) const;
    int getNumTasks() const noexcept { return (int) tasks.size(); }

    /** Walked from the last added to the first; a listener may remove itself. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Every 20 ms while an animation runs; callable directly to drive the animator. */
    void timerCallback() override;

private:
    template <typename Call>
    void callListeners (Call&& call);

    /** Takes the task out of the list; it is deleted once no tick walks the list. */
    std::unique_ptr<AnimationTask> detach (AnimationTask* task);
    void dispose (std::unique_ptr<AnimationTask> task);
    void stopTimerWhenIdle();

    std::vector<std::unique_ptr<AnimationTask>> tasks;
    juce::Array<Listener*> listeners;
    std::vector<std::unique_ptr<AnimationTask>> retired;
    int tickDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (Animator)
};
} // namespace zuvo
