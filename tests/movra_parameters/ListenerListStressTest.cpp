// Several threads walk listener lists while the changing thread adds and removes listeners, also
// from inside its own walks. Run under AddressSanitizer and ThreadSanitizer by the test script:
// a node read after it was freed, or a race on one, is reported there. In every build the
// listeners check that no call reaches them after their removal returned.
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace movra;

namespace
{
// Long enough for many thousand changes, short enough for the sanitizer builds.
constexpr auto stressTime = std::chrono::milliseconds (700);
constexpr int numWalkers = 4;

std::atomic<int> callsAfterRemoval { 0 };

/** Counts its registrations; the changing thread raises the count before adding and lowers it
    only after remove() returned, so a call that finds it at zero came too late. */
struct CountedListener : ParameterListener
{
    void parameterValueChanged (std::string_view, const ParameterValue&) override { check(); }
    void parameterGestureStarted (std::string_view) override { check(); }

    void check()
    {
        if (registrations.load() <= 0)
            ++callsAfterRemoval;
        calls.fetch_add (1, std::memory_order_relaxed);
    }

    std::atomic<int> registrations { 0 };
    std::atomic<long> calls { 0 };
};

/** The changing thread's bookkeeping of one list: which listeners it registered, in any order. */
template <typename AddFn, typename RemoveFn>
struct Registrar
{
    Registrar (std::vector<CountedListener>& poolToUse, AddFn add, RemoveFn remove)
        : pool (poolToUse), addTo (add), removeFrom (remove)
    {
    }

    std::vector<CountedListener>& pool;
    AddFn addTo;
    RemoveFn removeFrom;
    std::vector<CountedListener*> registered;
    std::mt19937 random { 1234 };

    void addRandom()
    {
        auto& listener = pool[random() % pool.size()];
        ++listener.registrations;
        addTo (&listener);
        registered.push_back (&listener);
    }

    void removeRandom()
    {
        if (registered.empty())
            return;
        const auto index = random() % registered.size();
        removeThis (registered[index]);
    }

    void removeThis (CountedListener* listener)
    {
        registered.erase (std::find (registered.begin(), registered.end(), listener));
        EXPECT_TRUE (removeFrom (listener));
        --listener->registrations;
    }

    void removeAll()
    {
        while (! registered.empty())
            removeThis (registered.back());
    }

    void step()
    {
        // Keep the list around a dozen entries.
        if (registered.size() < 6 || (registered.size() < 20 && random() % 2 == 0))
            addRandom();
        else
            removeRandom();
    }
};

template <typename AddFn, typename RemoveFn>
Registrar<AddFn, RemoveFn> makeRegistrar (std::vector<CountedListener>& pool, AddFn add, RemoveFn remove)
{
    return Registrar<AddFn, RemoveFn> (pool, add, remove);
}

void runFor (std::chrono::milliseconds time, const std::function<void()>& step)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end)
        step();
}
} // namespace

TEST (ListenerListStress, WalksStaySafeWhileTheChangingThreadAddsAndRemoves)
{
    callsAfterRemoval = 0;
    LockFreeListenerList list;
    std::vector<CountedListener> pool (24);
    auto registrar = makeRegistrar (pool, [&] (ParameterListener* l) { list.add (l); }, [&] (ParameterListener* l) { return list.remove (l); });

    std::atomic<bool> stop { false };
    std::atomic<long> walks { 0 };
    std::vector<std::thread> walkers;
    for (int w = 0; w < numWalkers; ++w)
        walkers.emplace_back ([&] {
            const ParameterValue value (std::in_place_type<float>, 1.0f);
            while (! stop.load())
            {
                list.forEach ([&] (ParameterListener* l) { l->parameterValueChanged ("stress", value); });
                ++walks;
            }
        });

    long ownWalks = 0;
    runFor (stressTime, [&] {
        registrar.step();

        // Now and then the changing thread walks itself and, from inside, removes the listener it
        // is calling and another one that may still be ahead, then adds one.
        if (++ownWalks % 8 == 0)
        {
            bool changed = false;
            list.forEach ([&] (ParameterListener* l) {
                l->parameterGestureStarted ("stress");
                if (changed)
                    return;
                changed = true;
                registrar.removeThis (static_cast<CountedListener*> (l));
                registrar.removeRandom();
                registrar.addRandom();
            });
        }
    });

    stop = true;
    for (auto& t : walkers)
        t.join();
    registrar.removeAll();

    long calls = 0;
    for (auto& l : pool)
        calls += l.calls.load();
    EXPECT_EQ (callsAfterRemoval.load(), 0);
    EXPECT_GT (walks.load(), numWalkers);
    EXPECT_GT (calls, 0);

    std::atomic<int> left { 0 };
    list.forEach ([&] (ParameterListener*) { ++left; });
    EXPECT_EQ (left.load(), 0);
}

TEST (ListenerListStress, ParametersSetOnManyThreadsWhileLinkListenersComeAndGo)
{
    callsAfterRemoval = 0;
    ParameterInstanceSet set;
    MemoryParameterLink link (set);
    std::vector<CountedListener> linkPool (16), directPool (16);
    const std::array<std::string_view, 1> meanId { "hose_target_mean" };
    auto viaLink = makeRegistrar (
        linkPool,
        [&] (ParameterListener* l) { link.addListener (meanId, l); },
        [&] (ParameterListener* l) {
            link.removeListener (meanId, l);
            return true;
        });
    auto direct = makeRegistrar (
        directPool,
        [&] (ParameterListener* l) { set.general_bypass.addListener (l); },
        [&] (ParameterListener* l) { return set.general_bypass.removeListener (l); });

    std::atomic<bool> stop { false };
    std::vector<std::thread> setters;
    for (int w = 0; w < numWalkers; ++w)
        setters.emplace_back ([&, w] {
            bool flip = false;
            while (! stop.load())
            {
                flip = ! flip;
                set.hose_target_mean.setValue (flip ? -1.0f * static_cast<float> (w + 1) : -50.0f);
                link.notifyGesture ("hose_target_mean", flip ? ParameterGesture::started : ParameterGesture::ended);
                link.setValue ("general_bypass", ParameterValue (std::in_place_type<bool>, flip));
            }
        });

    runFor (stressTime, [&] {
        viaLink.step();
        direct.step();
    });

    stop = true;
    for (auto& t : setters)
        t.join();
    viaLink.removeAll();
    direct.removeAll();
    EXPECT_EQ (callsAfterRemoval.load(), 0);
}
