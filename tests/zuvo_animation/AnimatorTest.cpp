// The animator, driven tick by tick through its timer callback on components that are never
// put on screen.
#include <zuvo_animation/zuvo_animation.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Animator = zuvo::Animator;

// Writes callbacks down as text, so a test can compare their whole order at once. Progress is kept
// apart, as an entry per tick would swamp the log.
struct Events : Animator::Listener
{
    void animationStarted (juce::Component* c) override { log.push_back ("started " + name (c)); }
    void animationFinished (juce::Component* c) override
    {
        log.push_back ("finished " + name (c));

        // Runs after the entry is written, so whatever the hook starts is logged behind the finish
        // that caused it.
        if (onFinished)
            onFinished (c);
    }
    void animationCancelled (juce::Component* c) override { log.push_back ("cancelled " + name (c)); }
    void animationProgress (juce::Component* c, float p) override
    {
        ++progressCalls;
        progress.push_back (p);
        juce::ignoreUnused (c);
    }

    // A component deleted during its animation is reported as a null pointer, which is logged as
    // "null".
    static std::string name (juce::Component* c) { return c == nullptr ? "null" : c->getName().toStdString(); }

    std::vector<std::string> log;
    std::vector<float> progress;
    int progressCalls = 0;
    std::function<void (juce::Component*)> onFinished;
};

class AnimatorTest : public ::testing::Test
{
protected:
    AnimatorTest()
    {
        component.setName ("c");
        component.setBounds (0, 0, 100, 50);
        component.setVisible (true);
        animator.addListener (&events);
    }

    // Calls the timer callback directly, so no message loop or real time is involved. One call
    // stands for 20 ms of animation: 200 ms takes ten.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            animator.timerCallback();
    }

    static float linear (float p) { return p; }

    juce::Component component;
    Animator animator;
    Events events;
};

//==============================================================================
TEST_F (AnimatorTest, A200MillisecondFadeTakesTenTicks)
{
    animator.fadeOut (component, 200, linear);
    EXPECT_TRUE (animator.isTimerRunning());

    ticks (9);
    EXPECT_TRUE (component.isVisible());
    // Nine of ten ticks give a progress of 0.9, leaving an alpha of 0.1. The component is hidden
    // only by the tick that reaches zero.
    EXPECT_NEAR (component.getAlpha(), 0.1f, 0.01f);
    EXPECT_EQ (animator.getNumTasks(), 1);

    ticks (1);
    EXPECT_EQ (component.getAlpha(), 0.0f);
    EXPECT_FALSE (component.isVisible());
    EXPECT_EQ (events.log, (std::vector<std::string> { "started c", "finished c" }));
    EXPECT_EQ (events.progressCalls, 10);
    // The last progress is exactly 1, so the end state is met without a rounding remainder.
    EXPECT_EQ (events.progress.back(), 1.0f);
    EXPECT_EQ (animator.getNumTasks(), 0);
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST_F (AnimatorTest, EveryFormReachesItsTargetAndPassesTheMiddleHalfWay)
{
    struct Case
    {
        const char* name;
        float startAlpha;
        std::function<void (Animator&, juce::Component&)> start;
        float middleAlpha, endAlpha;
        juce::Rectangle<int> middleBounds, endBounds;
    };

    const juce::Rectangle<int> here (0, 0, 100, 50);
    // Each case lasts 80 ms, four ticks, so the second is the middle: fadeTo passes 0.2 + (0.6 -
    // 0.2) / 2 = 0.4. In moveTo the right edge is 100 at both ends and stays there, so at half way
    // the left edge at 20 leaves a width of 80.
    const std::vector<Case> cases {
        { "fadeOut", 1.0f, [] (auto& a, auto& c) { a.fadeOut (c, 80, linear); }, 0.5f, 0.0f, here, here },
        { "fadeIn from hidden", 0.0f, [] (auto& a, auto& c) { a.fadeIn (c, 80, linear); }, 0.5f, 1.0f, here, here },
        { "fade to hidden", 1.0f, [] (auto& a, auto& c) { a.fade (c, false, 80, linear); }, 0.5f, 0.0f, here, here },
        { "fadeTo", 0.2f, [] (auto& a, auto& c) { a.fadeTo (c, 0.6f, 80, linear); }, 0.4f, 0.6f, here, here },
        { "moveTo", 0.5f, [] (auto& a, auto& c) { a.moveTo (c, { 40, -20, 60, 30 }, 80, linear); }, 0.5f, 0.5f,
          { 20, -10, 80, 40 }, { 40, -20, 60, 30 } },
        { "both", 1.0f, [] (auto& a, auto& c) { a.animate (c, { 10, 10, 100, 50 }, 0.0f, 80, linear, Animator::AnimationType::fadeAndMove); },
          0.5f, 0.0f, { 5, 5, 100, 50 }, { 10, 10, 100, 50 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component target;
        target.setBounds (here);
        target.setAlpha (c.startAlpha);
        // A case starting at zero alpha also starts hidden, so it shows that the animation itself
        // makes the component visible.
        target.setVisible (c.startAlpha > 0.0f);

        c.start (animator, target);
        // Every case ends the first tick with some opacity, so the component shows from then on.
        ticks (1);
        EXPECT_TRUE (target.isVisible());

        ticks (1);
        EXPECT_NEAR (target.getAlpha(), c.middleAlpha, 0.01f);
        EXPECT_EQ (target.getBounds(), c.middleBounds);

        ticks (2);
        EXPECT_NEAR (target.getAlpha(), c.endAlpha, 0.01f);
        EXPECT_EQ (target.getBounds(), c.endBounds);
        EXPECT_EQ (target.isVisible(), c.endAlpha > 0.0f);
        // The finished task is gone, so the shared animator enters the next case empty.
        EXPECT_EQ (animator.findTask (target), nullptr);
    }
}

TEST_F (AnimatorTest, EasingShapesProgressAndIsClamped)
{
    struct Case
    {
        std::function<float (float)> easing;
        // One of five ticks is a raw progress of 0.2. Squared it is 0.04, giving 0.96; a result of
        // 5 is held at 1 and one of -3 at 0; an empty function leaves it linear, giving 0.8.
        float alphaAfterOneOfFiveTicks;
    };

    // Fading from 1 to 0 over five ticks: alpha is 1 - eased progress.
    for (const auto& c : { Case { [] (float p) { return p * p; }, 1.0f - 0.04f }, Case { [] (float) { return 5.0f; }, 0.0f },
                           Case { [] (float) { return -3.0f; }, 1.0f }, Case { {}, 0.8f } })
    {
        // The case before may have left the component transparent or hidden, and a fade starts
        // from the current alpha.
        component.setAlpha (1.0f);
        component.setVisible (true);
        animator.fadeOut (component, 100, c.easing);
        ticks (1);
        EXPECT_NEAR (component.getAlpha(), c.alphaAfterOneOfFiveTicks, 0.01f);
        animator.cancel (component);
    }
}

TEST_F (AnimatorTest, ANewAnimationReplacesTheRunningOneFromWhereItStands)
{
    animator.moveTo (component, { 100, 0, 100, 50 }, 100, linear);
    ticks (2);
    // Two of five ticks over a distance of 100 leave it at 40, the place the second move has to
    // start from.
    ASSERT_EQ (component.getX(), 40);

    animator.moveTo (component, { 40, 100, 100, 50 }, 100, linear);
    EXPECT_EQ (animator.getNumTasks(), 1);
    EXPECT_EQ (animator.getFinalBounds (component), juce::Rectangle<int> (40, 100, 100, 50));

    ticks (1);
    // The new move gets its full five ticks: the first covers a fifth of the 100 pixels down,
    // while x already matches its target and stays.
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (40, 20, 100, 50));
    EXPECT_EQ (events.log, (std::vector<std::string> { "started c", "cancelled c", "started c" }));
}

TEST_F (AnimatorTest, ZeroDurationSetsTheEndStateAtOnce)
{
    animator.fadeOut (component, 0);
    EXPECT_EQ (component.getAlpha(), 0.0f);
    EXPECT_FALSE (component.isVisible());
    // A zero duration creates no task, so listeners hear neither a start nor a finish.
    EXPECT_TRUE (events.log.empty());
    EXPECT_FALSE (animator.isTimerRunning());

    // Showing again with no time at all makes the component visible too.
    animator.fade (component, true, 0);
    EXPECT_EQ (component.getAlpha(), 1.0f);
    EXPECT_TRUE (component.isVisible());

    animator.moveTo (component, { 5, 5, 10, 10 }, 100);
    animator.moveTo (component, { 7, 7, 10, 10 }, 0);
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (7, 7, 10, 10));
    // There is no "started" entry because a start is reported by the first tick, and none ran. The
    // zero-length move still cancels the waiting one, which would otherwise pull the component
    // away from its new place.
    EXPECT_EQ (events.log, (std::vector<std::string> { "cancelled c" }));
    EXPECT_EQ (animator.getNumTasks(), 0);
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST_F (AnimatorTest, DeletingTheComponentEndsItsAnimationWithoutTouchingIt)
{
    auto doomed = std::make_unique<juce::Component> ("doomed");
    doomed->setBounds (0, 0, 10, 10);
    animator.moveTo (*doomed, { 50, 50, 10, 10 }, 200, linear);
    animator.fadeOut (component, 200, linear);
    ticks (1);

    // Deleted between two ticks while its task is still listed; the next tick has to notice that
    // before using it.
    doomed.reset();
    ticks (1);

    EXPECT_EQ (events.log, (std::vector<std::string> { "started doomed", "started c", "finished null" }));
    EXPECT_EQ (animator.getNumTasks(), 1);
    // The task of the dead component is removed without disturbing the other one handled in the
    // same tick.
    EXPECT_NE (animator.findTask (component), nullptr);
}

TEST_F (AnimatorTest, CancelStopsWhereItIsAndCancelAllReportsEveryComponent)
{
    juce::Component other ("o");
    animator.fadeOut (component, 100, linear);
    animator.moveTo (other, { 10, 0, 0, 0 }, 100, linear);
    ticks (1);
    const auto alpha = component.getAlpha();

    animator.cancel (component);
    EXPECT_EQ (component.getAlpha(), alpha);
    // Another animation is left, so the timer keeps running; it stops once the last task is
    // cancelled.
    EXPECT_TRUE (animator.isTimerRunning());

    animator.cancel (component); // nothing left to cancel
    animator.cancelAll();
    // The repeated cancel of the first component adds no entry, and cancelAll reports just the one
    // still running.
    EXPECT_EQ (events.log, (std::vector<std::string> { "started c", "started o", "cancelled c", "cancelled o" }));
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST_F (AnimatorTest, AListenerMayChainAnAnimationFromTheEndOfAnother)
{
    events.onFinished = [this] (juce::Component* c) {
        // The alpha check ends the chain: the fade-in finishes at 1 and starts nothing more. The
        // null check covers a component that was deleted.
        if (c != nullptr && c->getAlpha() == 0.0f)
            animator.fadeIn (*c, 40, linear);
    };

    animator.fadeOut (component, 40, linear);
    ticks (2);
    // The one task is the fade-in added from within the callback; clearing away the finished
    // fade-out must not take it along.
    EXPECT_EQ (animator.getNumTasks(), 1);

    ticks (2);
    EXPECT_EQ (component.getAlpha(), 1.0f);
    EXPECT_EQ (events.log, (std::vector<std::string> { "started c", "finished c", "started c", "finished c" }));
}

TEST_F (AnimatorTest, AListenerMayCancelOrLeaveDuringATick)
{
    struct Canceller : Animator::Listener
    {
        void animationProgress (juce::Component* c, float) override
        {
            // The listener leaves the list while the animator is calling it, then removes the task
            // being advanced, so both collections change in the middle of a tick.
            animator->removeListener (this);
            animator->cancel (*c);
        }
        Animator* animator = nullptr;
    } canceller;

    canceller.animator = &animator;
    animator.addListener (&canceller);
    animator.fadeOut (component, 100, linear);
    ticks (2);

    // Cancelling from the progress callback ends the task without a finish, and the second tick
    // finds nothing to do.
    EXPECT_EQ (events.log, (std::vector<std::string> { "started c", "cancelled c" }));
    EXPECT_EQ (animator.getNumTasks(), 0);
}

TEST (AnimatorBounds, EdgesMoveLinearlyTruncateTowardZeroAndStayPutWhenEqual)
{
    struct Case
    {
        juce::Rectangle<int> start, target;
        float progress;
        juce::Rectangle<int> expected;
    };

    // Each edge is moved and truncated by itself and the size follows from the edges, so it can
    // differ by a pixel on the way: in the third case -1 to 8 is 9 wide. In the last, top 2.5 and
    // bottom 6.5 become 2 and 6, keeping the height of 4.
    for (const auto& c : { Case { { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, 0.37f, { 0, 0, 10, 10 } },
                           Case { { 0, 0, 10, 10 }, { 3, 0, 10, 10 }, 0.5f, { 1, 0, 10, 10 } },    // left 1.5, right 11.5
                           Case { { -3, 0, 10, 10 }, { 0, 0, 10, 10 }, 0.5f, { -1, 0, 9, 10 } },   // left -1.5 -> -1, right 8.5 -> 8
                           Case { { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, 1.0f, { 0, 0, 10, 10 } },
                           Case { { 0, 0, 20, 20 }, { 20, 20, 0, 0 }, 0.75f, { 15, 15, 5, 5 } },  // right and bottom stay at 20
                           Case { { 0, 0, 10, 4 }, { 0, 10, 10, 4 }, 0.25f, { 0, 2, 10, 4 } } })
    {
        EXPECT_EQ (Animator::AnimationTask::interpolateBounds (c.start, c.target, c.progress), c.expected)
            << c.start.toString() << " -> " << c.target.toString() << " at " << c.progress;
    }
}

TEST (AnimatorSingleton, IsCreatedOnFirstUseAndForgottenWhenDeleted)
{
    auto* first = Animator::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (Animator::getInstance(), first);
    // Deleting must clear the stored pointer, or the next call would return freed memory. The two
    // addresses are not compared, since the allocator may hand out the same one again.
    delete first;

    auto* second = Animator::getInstance();
    ASSERT_NE (second, nullptr);
    delete second;
}
} // namespace
