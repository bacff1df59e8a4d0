#include "AsyncInvoker.h"

namespace zuvo
{
void AsyncInvoker::Invocation::trigger()
{
    if (delayMs == 0 && juce::MessageManager::existsAndIsCurrentThread())
    {
        timerCallback();
        return;
    }

    // The flag, not isTimerRunning, decides: it is read by producers on other threads while the
    // message thread stops the timer, and the exchange makes "stop, then queue" and "queue, then
    // drain" the only two orders, so no tuple waits for a later trigger.
    if (! pending.exchange (true, std::memory_order_acq_rel))
        startTimer (delayMs);
}

void AsyncInvoker::Invocation::beginDelivery()
{
    stopTimer();
    pending.exchange (false, std::memory_order_acq_rel);
}

AsyncInvoker::~AsyncInvoker()
{
    const juce::ScopedLock sl (lock);
    for (auto& entry : invocations)
        entry.second->markRemoved();
    invocations.clear();
}

bool AsyncInvoker::invokePendingNow (const juce::Identifier& identifier)
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return false;

    const auto found = invocations.find (identifier);

    if (found != invocations.end() && found->second->isPending())
        found->second->timerCallback();

    return true;
}

void AsyncInvoker::removeInvocation (const juce::Identifier& identifier)
{
    const juce::ScopedLock sl (lock);
    const auto found = invocations.find (identifier);

    if (found == invocations.end())
        return;

    // Destroyed here, unless its own delivery is under way on this thread (the callable removes
    // its own identifier): then that delivery stops and lets it go when the callable returns.
    auto invocation = std::move (found->second);
    invocations.erase (found);
    removedIdentifiers.insert (identifier);
    invocation->markRemoved();
    invocation.reset();
}
void AsyncInvoker::deliverPending (const juce::Identifier& identifier)
{
    // No registry lock: the map changes only on the message thread, which is this one, so it
    // cannot change under this look-up. Taking the lock here would order it after the lock of
    // whichever invocation is delivering (a loader hands its last progress on from inside the
    // delivery of its result), while removing an invocation orders the two the other way round.
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const auto found = invocations.find (identifier);

    if (found != invocations.end() && found->second->isPending())
        found->second->timerCallback();
}
} // namespace zuvo

#include "AsyncInvokerWithArguments.h"

namespace zuvo
{
const juce::Identifier SingleAsyncInvoker::singleCallbackId { "singleCallbackId" };
} // namespace zuvo
