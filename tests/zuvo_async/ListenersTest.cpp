/*
 * Tests that callbacks made on a worker thread reach their listeners on JUCE's message thread,
 * while callbacks made on the message thread arrive at once. Small recording listeners store what
 * they receive; a test fires a change from a joined std::thread, checks that nothing has arrived
 * yet, then pumps the message loop and checks again. The later tests cover a listener list that
 * mixes directly called listeners with message-thread ones, and the deletion of a listener or of
 * the list's owner around a delivery.
 */
#include <zuvo_async/zuvo_async.h>
#include <zuvo_async/listeners/AsyncParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ParameterListener : public zuvo::AsyncParameterListener
{
    void parameterChangedAsync (const juce::String& id, float value) override
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        received.add (id + "=" + juce::String (value));
    }

    juce::StringArray received;
};

TEST (AsyncParameterListener, DeliversOnTheMessageThread)
{
    ParameterListener listener;
    listener.parameterChanged ("general_speed", 1.0f);
    // The call above was made on the message thread, so its delivery is complete when it returns
    // and no pumping is needed.
    EXPECT_EQ (listener.received, juce::StringArray ("general_speed=1"));

    std::thread ([&] { listener.parameterChanged ("target_mean", 0.5f); }).join();
    // The worker has ended, but its change still waits in the message queue, because this thread
    // has not run the message loop since.
    EXPECT_EQ (listener.received.size(), 1);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.received.size() == 2; }));
    EXPECT_EQ (listener.received[1], "target_mean=0.5");
}

struct CountingParameterListener : public zuvo::AsyncParameterListener
{
    explicit CountingParameterListener (int& counter) : calls (counter) {}
    void parameterChangedAsync (const juce::String&, float) override { ++calls; }
    int& calls;
};

TEST (AsyncParameterListener, ListenerDestroyedBeforeDeliveryHearsNothing)
{
    // The counters live outside the listeners, so destroyedCalls can still be read after its
    // listener is gone.
    int destroyedCalls = 0, keptCalls = 0;
    auto destroyed = std::make_unique<CountingParameterListener> (destroyedCalls);
    CountingParameterListener kept (keptCalls);

    // The kept listener's change is posted after the destroyed one's, so once it has arrived the
    // other one's delivery has run too.
    std::thread ([&]
    {
        destroyed->parameterChanged ("general_speed", 2.0f);
        kept.parameterChanged ("general_speed", 2.0f);
    }).join();
    // Must stay between the join and the pumping: the delivery is then already posted when its
    // listener dies.
    destroyed.reset();

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return keptCalls == 1; }));
    EXPECT_EQ (destroyedCalls, 0);
}

struct TreeListener : public zuvo::AsyncValueTreeListener
{
    void propertyChangedAsync (const juce::Identifier& property, const juce::var& value) override
    {
        received.add (property.toString() + "=" + value.toString());
    }

    void treeRedirectedAsync() override { ++redirects; }

    juce::StringArray received;
    int redirects = 0;
};

TEST (AsyncValueTreeListener, DeliversEachChangeWithItsValueAndSkipsIgnoredProperties)
{
    // Registering the same name twice must leave one entry. The list is static, so the name stays
    // ignored for later tests in this process, and the size check fails if another test adds a
    // different name.
    zuvo::AsyncValueTreeListener::ignoreProperty ("ignoredByTheTests");
    zuvo::AsyncValueTreeListener::ignoreProperty ("ignoredByTheTests");
    EXPECT_EQ (zuvo::AsyncValueTreeListener::ignoredProperties.size(), 1);

    juce::ValueTree tree ("state");
    TreeListener listener;
    tree.addListener (&listener);

    std::thread ([&]
    {
        tree.setProperty ("level", 1, nullptr);
        tree.setProperty ("ignoredByTheTests", 5, nullptr);
        tree.setProperty ("level", 2, nullptr);
    }).join();

    EXPECT_TRUE (listener.received.isEmpty());
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.received.size() >= 2; }));
    // Two deliveries satisfy the wait above; pumping on gives a wrongly delivered third one the
    // chance to show up in the comparison below.
    arvo::test::pumpMessages (20);
    // By the time of delivery the tree already holds 2, so level=1 can arrive only if the value
    // was taken when the change happened.
    EXPECT_EQ (listener.received, juce::StringArray ("level=1", "level=2"));

    tree.removeListener (&listener);
}

struct ActionListener : public zuvo::AsyncActionListener
{
    void actionMessageAsync (const juce::String& message) override { received.add (message); }
    juce::StringArray received;
};

TEST (AsyncActionListener, DeliversOnTheMessageThread)
{
    ActionListener listener;
    std::thread ([&] { listener.actionListenerCallback ("from a worker"); }).join();
    listener.actionListenerCallback ("here");
    // The worker's message was posted first, yet "here" overtakes it, since a call on the message
    // thread does not go through the queue.
    EXPECT_EQ (listener.received, juce::StringArray ("here"));
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return listener.received.size() == 2; }));
    EXPECT_EQ (listener.received[1], "from a worker");
}

//==============================================================================
struct WidgetListener
{
    virtual ~WidgetListener() = default;
    virtual void positionChanged (float position) = 0;
};

struct Widget : public juce::Component
{
    void setPosition (float position)
    {
        const zuvo::WeakBailOutChecker<juce::Component> checker (this);
        // The position is captured by value because message-thread listeners may run this lambda
        // after setPosition has returned.
        listeners.callChecked (checker, [position] (WidgetListener& l) { l.positionChanged (position); });
    }

    zuvo::ThreadAwareListenerList<WidgetListener> listeners;
};

struct RecordingWidgetListener : public WidgetListener
{
    explicit RecordingWidgetListener (std::function<void()> action = {}) : onCall (std::move (action)) {}

    void positionChanged (float position) override
    {
        positions.push_back (position);
        onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());

        // Runs after the call has been recorded, as the action may delete the widget whose list is
        // calling this listener.
        if (onCall)
            onCall();
    }

    std::function<void()> onCall;
    std::vector<float> positions;
    std::vector<bool> onMessageThread;
};

TEST (ThreadAwareListenerList, OffThreadEventReachesMessageThreadListenersLater)
{
    Widget widget;
    RecordingWidgetListener direct, onMessageThread;
    widget.listeners.add (&direct, false);
    widget.listeners.add (&onMessageThread, true);
    // JUCE creates the shared object behind a component's weak references on first use, so one
    // checker is built here before the worker builds its own in setPosition.
    const zuvo::WeakBailOutChecker<juce::Component> warmUp (&widget);

    std::thread ([&] { widget.setPosition (0.25f); widget.setPosition (0.5f); }).join();

    // Listeners added with false run on the calling thread, so both positions are in by the join.
    EXPECT_EQ (direct.positions, (std::vector<float> { 0.25f, 0.5f }));
    EXPECT_EQ (direct.onMessageThread, (std::vector<bool> { false, false }));
    EXPECT_TRUE (onMessageThread.positions.empty());

    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return onMessageThread.positions.size() == 2; }));
    EXPECT_EQ (onMessageThread.positions, (std::vector<float> { 0.25f, 0.5f }));
    EXPECT_EQ (onMessageThread.onMessageThread, (std::vector<bool> { true, true }));
}

TEST (ThreadAwareListenerList, ListenersAreCalledLastFirstAndStopWhenTheWidgetIsDeleted)
{
    auto widget = std::make_unique<Widget>();
    std::vector<int> order;
    RecordingWidgetListener first ([&] { order.push_back (1); });
    // Destroys the list while its own callChecked is still looping over it. With listeners 1, 2
    // and 3 called from the back, 3 and 2 run and 1 must not.
    RecordingWidgetListener deleter ([&] { order.push_back (2); widget.reset(); });
    RecordingWidgetListener last ([&] { order.push_back (3); });
    RecordingWidgetListener onMessageThread;

    widget->listeners.add (&first, false);
    widget->listeners.add (&deleter, false);
    widget->listeners.add (&last, false);
    widget->listeners.add (&onMessageThread, true);

    widget->setPosition (1.0f);
    // Without this, a call wrongly posted to the message-thread listener would go unnoticed.
    arvo::test::pumpMessages (20);

    EXPECT_EQ (order, (std::vector<int> { 3, 2 }));
    EXPECT_TRUE (onMessageThread.positions.empty());
}

struct CountingChecker
{
    CountingChecker() = default;
    // Declaring this leaves the type without a move constructor, so a move is counted as a copy
    // too.
    CountingChecker (const CountingChecker&) { ++copies; }
    bool shouldBailOut() const noexcept { return false; }
    static inline int copies = 0;
};

TEST (ThreadAwareListenerList, NothingIsPostedWithoutMessageThreadListeners)
{
    zuvo::ThreadAwareListenerList<WidgetListener> list;
    RecordingWidgetListener direct;
    list.add (&direct, false);

    CountingChecker::copies = 0;
    std::thread ([&] { list.callChecked (CountingChecker(), [] (WidgetListener& l) { l.positionChanged (2.0f); }); }).join();

    EXPECT_EQ (direct.positions, (std::vector<float> { 2.0f }));
    // A delivery kept for later would need a checker of its own, as the temporary dies with the
    // call; zero copies shows none was kept.
    EXPECT_EQ (CountingChecker::copies, 0);
}
} // namespace
