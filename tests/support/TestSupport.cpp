/*
 * Drives JUCE's message loop from a test, for a fixed time or in 5 ms slices until a condition
 * holds.
 */
#include "TestSupport.h"

#include <juce_events/juce_events.h>

namespace arvo::test
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! predicate())
    {
        // Asked again because another thread may have made it true meanwhile.
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace arvo::test
