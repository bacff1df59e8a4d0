/*
 * Tracks real-time work with a per-thread flag that nested scopes save and restore.
 */
#include "RealtimeScope.h"

#include <movra_threads/movra_threads.h>

namespace movra
{
namespace
{
MOVRA_STATIC_THREAD_LOCAL bool inRealtimeScope = false;
} // namespace

RealtimeScope::RealtimeScope() noexcept : outer (inRealtimeScope)
{
    inRealtimeScope = true;
}

RealtimeScope::~RealtimeScope() noexcept
{
    // Writing false here would end an enclosing scope early.
    inRealtimeScope = outer;
}

bool RealtimeScope::isActive() noexcept
{
    return inRealtimeScope;
}
} // namespace movra
