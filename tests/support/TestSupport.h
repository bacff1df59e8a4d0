#pragma once

#include <functional>

namespace arvo::test
{
/** Runs the message loop on the calling (message) thread for the given time. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the predicate holds or the time-out passes; returns the predicate. */
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000);
} // namespace arvo::test
