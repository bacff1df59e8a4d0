// JUCE's Linux VST3 glue moves the message thread: from its own thread to the host's run loop
// when an editor attaches, and back when the last one goes. From the moment of each move every
// party that promises message-thread calls (the parameter link, the host's notices, the target
// selection, the target update notice, the region limits) calls on the new message thread only,
// and work asked for on the old one goes to the new one.
#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool onMessageThreadNow() { return juce::MessageManager::existsAndIsCurrentThread(); }

/** Counts the calls of one party and those that came on a thread that was not JUCE's message
    thread at that moment. */
struct CallCount
{
    void called()
    {
        ++calls;
        if (! onMessageThreadNow())
            ++onWrongThread;
    }

    std::atomic<int> calls { 0 }, onWrongThread { 0 };
};

struct LinkListener : movra::ParameterListener
{
    void parameterValueChanged (std::string_view, const movra::ParameterValue&) override { count.called(); }
    CallCount count;
};

struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            count.called();
    }
    CallCount count;
};

struct TargetListener : TargetController::Listener
{
    void currentTargetChanged() override { count.called(); }
    CallCount count;
};

/** A host's thread with a run loop: it runs the tasks handed to it one at a time and, while it
    is the message thread, dispatches JUCE's messages between them. */
class HostThread
{
public:
    HostThread() : thread ([this] { loop(); }) {}

    ~HostThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** Runs task on the host's thread and waits until it has run. */
    void run (std::function<void()> task)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (task);
        const auto ticket = ++handed;
        wake.notify_all();
        wake.wait (lock, [&] { return finished >= ticket; });
    }

    /** What JUCE's glue does when the host's run loop attaches: the host's thread becomes the
        message thread. */
    void takeOverMessageThread()
    {
        run ([this] {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            dispatching = true;
        });
    }

    void stopDispatching()
    {
        run ([this] { dispatching = false; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            if (pending)
            {
                auto task = std::move (pending);
                pending = nullptr;
                lock.unlock();
                task();
                lock.lock();
                ++finished;
                wake.notify_all();
                continue;
            }

            if (quit)
                return;

            if (dispatching)
            {
                lock.unlock();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
                lock.lock();
            }
            else
            {
                wake.wait (lock);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    int handed = 0, finished = 0;
    bool quit = false, dispatching = false;
    std::thread thread;
};

class MovedMessageThread : public ::testing::Test
{
protected:
    MovedMessageThread()
    {
        link.addListener (ids, &linkListener);
        processor.addListener (&host);
        targets().addListener (&targetListener);
        requests().registerListener ("post_current_reference_target_updated", "MovedMessageThreadTest",
                                     [this] (const movra::Value&) { targetUpdates.called(); });
        processor.getParameterLink().addListener (limitIds, &range);
        range.onRangeChanged = [this] (FrequencyRangeConversionModel::Range) { rangeChanges.called(); };
    }

    ~MovedMessageThread() override
    {
        processor.getParameterLink().removeListener (limitIds, &range);
        requests().unregisterListener ("post_current_reference_target_updated", "MovedMessageThreadTest");
        targets().removeListener (&targetListener);
        processor.removeListener (&host);
        link.removeListener (ids, &linkListener);
    }

    TargetController& targets() { return processor.getMainController().getTargetController(); }
    movra::Requests& requests() { return processor.getProcessorMemory().requests; }

    /** Changes that every party hears of, as a host's thread or an editor makes them. */
    void change (int round)
    {
        auto& parameters = processor.getParameterLink();
        parameters.setValue (Parameters::general_quality_check_mode.id, round % 3);                     // an internal parameter: the host's notice
        parameters.setValue (Parameters::hose_target_mean.id, -30.0f - (float) round);                  // the parameter link
        parameters.setValue (Parameters::general_analyzer_resolution.id, round % 3);                    // the target at a new resolution
        parameters.setValue (Parameters::target_selected_factory_reference.id, 2 + round);              // the target selection
        parameters.setValue (Parameters::general_spectral_lower_limit.id, 100.0f + 10.0f * (float) round); // the region limits
    }

    struct Counts
    {
        int link, host, target, update, range;
    };

    Counts counts() const
    {
        return { linkListener.count.calls.load(), host.count.calls.load(), targetListener.count.calls.load(),
                 targetUpdates.calls.load(), rangeChanges.calls.load() };
    }

    /** Whether every party has been called since before. */
    bool everyPartyCalledSince (const Counts& before) const
    {
        const auto now = counts();
        return now.link > before.link && now.host > before.host && now.target > before.target
               && now.update > before.update && now.range > before.range;
    }

    int callsOnWrongThreads() const
    {
        return linkListener.count.onWrongThread + host.count.onWrongThread + targetListener.count.onWrongThread
               + targetUpdates.onWrongThread + rangeChanges.onWrongThread;
    }

    static constexpr std::string_view ids[] = { Parameters::hose_target_mean.id, Parameters::general_quality_check_mode.id };
    static constexpr std::string_view limitIds[] = { Parameters::general_spectral_lower_limit.id, Parameters::general_spectral_upper_limit.id };

    PluginProcessor processor;
    // The parameter link an editor gets.
    movra::MemoryMessageThreadParameterLink link { processor.getParameterInstances(), processor.getParameterRegistry() };
    LinkListener linkListener;
    HostListener host;
    TargetListener targetListener;
    CallCount targetUpdates, rangeChanges;
    FrequencyRangeConversionModel range;
};
} // namespace

TEST_F (MovedMessageThread, EveryCallArrivesOnTheThreadThatIsTheMessageThreadThen)
{
    HostThread hostThread;

    // The plug-in has been running on JUCE's own message thread for a while.
    change (0);
    arvo::test::pumpMessages (100);

    // The editor attaches: the host's run loop becomes the message thread. The old message thread
    // learns it at once, and its changes from now on go to the new one.
    hostThread.takeOverMessageThread();
    EXPECT_FALSE (movra::CoalescedMessageThreadCall::isMessageThread());
    auto before = counts();
    change (1);

    bool hostThreadIsMessageThread = false;
    int linkCallsBeforeReturn = 0;
    bool everyPartyCalled = false;
    hostThread.run ([&] {
        hostThreadIsMessageThread = movra::CoalescedMessageThreadCall::isMessageThread();

        // A change made on the new message thread reaches the link's listener before it returns.
        const int calls = linkListener.count.calls.load();
        link.setValue (Parameters::hose_target_mean.id, -40.0f);
        linkCallsBeforeReturn = linkListener.count.calls.load() - calls;

        everyPartyCalled = arvo::test::pumpUntil ([&] { return everyPartyCalledSince (before); }, 30000);
        arvo::test::pumpMessages (50);
    });
    EXPECT_TRUE (hostThreadIsMessageThread);
    EXPECT_EQ (linkCallsBeforeReturn, 1);
    EXPECT_TRUE (everyPartyCalled) << "work asked for on the old message thread was done on the new one";
    EXPECT_EQ (callsOnWrongThreads(), 0);

    // The last editor goes: the message thread moves back, and the host's thread is an ordinary
    // thread again at once.
    hostThread.stopDispatching();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    EXPECT_TRUE (movra::CoalescedMessageThreadCall::isMessageThread());
    before = counts();

    bool hostThreadIsStillMessageThread = true;
    hostThread.run ([&] {
        hostThreadIsStillMessageThread = movra::CoalescedMessageThreadCall::isMessageThread();
        change (2);
    });
    EXPECT_FALSE (hostThreadIsStillMessageThread);
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return everyPartyCalledSince (before); }, 30000));
    arvo::test::pumpMessages (50);
    EXPECT_EQ (callsOnWrongThreads(), 0);
}

namespace
{
/** What the host hears of the automatable parameters, in order, and on which thread. */
struct GestureRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("value", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }

    void add (const char* what, int index)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.push_back (std::string (what) + " " + std::to_string (index));
        if (! onMessageThreadNow())
            ++offMessageThread;
    }

    std::mutex mutex;
    std::vector<std::string> heard;
    int offMessageThread = 0;
};
} // namespace

// A host that processes on its UI thread before the editor attaches (the offline host does), then
// the editor makes that thread the message thread and the user drags one control and clicks
// another: the host hears each gesture's begin, its values and its end in that order, all on the
// message thread.
TEST_F (MovedMessageThread, AHostProcessingOnItsUIThreadBeforeTheEditorHearsADragAndAClickInOrderOnTheMessageThread)
{
    HostThread uiThread;
    processor.prepareToPlay (48000.0, 512);
    uiThread.run ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });
    arvo::test::pumpMessages (50);

    GestureRecorder recorder;
    processor.addListener (&recorder);
    uiThread.takeOverMessageThread();

    const auto mean = Parameters::hose_target_mean.id;
    const auto paused = Parameters::general_measurement_paused.id;
    uiThread.run ([&] {
        link.notifyGesture (mean, movra::ParameterGesture::started);
        for (int step = 1; step <= 5; ++step)
            link.setValue (mean, -48.0f + (float) step);
        link.notifyGesture (mean, movra::ParameterGesture::ended);

        link.notifyGesture (paused, movra::ParameterGesture::started);
        link.setValue (paused, true);
        link.notifyGesture (paused, movra::ParameterGesture::ended);

        // Anything deferred would arrive now, after the ends.
        arvo::test::pumpMessages (60);
    });

    uiThread.stopDispatching();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    arvo::test::pumpMessages (20);
    processor.removeListener (&recorder);

    const std::vector<std::string> expected { "begin 7", "value 7", "value 7", "value 7", "value 7", "value 7", "end 7",
                                              "begin 3", "value 3", "end 3" };
    const std::lock_guard<std::mutex> lock (recorder.mutex);
    EXPECT_EQ (recorder.heard, expected);
    EXPECT_EQ (recorder.offMessageThread, 0);
}
