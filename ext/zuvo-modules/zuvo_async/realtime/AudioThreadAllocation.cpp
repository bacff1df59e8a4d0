/*
 * Reports allocations on the audio thread and lets a scope object switch tracking on for its
 * lifetime. The three hooks are process-wide atomics: the constructor obtains a handle and enables
 * it, and the destructor releases that same handle.
 */
#include "AudioThreadAllocation.h"

namespace zuvo
{
namespace
{
// The lower-case product name heads every report, so that it can be found in a host's log.
constexpr const char* reportingProductName = "arvoquintel";

std::atomic<AudioThreadAllocationScope::RegistrationHook> registrationHook { nullptr };
std::atomic<AudioThreadAllocationScope::EnableHook> enableHook { nullptr };
std::atomic<AudioThreadAllocationScope::ReleaseHook> releaseHook { nullptr };
} // namespace

juce::String formatAudioThreadAllocationReport (std::size_t numBytes)
{
    // Building the string allocates memory itself, so calling this inside a tracked stretch causes
    // further allocations.
    return juce::String (reportingProductName) + ": Allocation of " + juce::String ((juce::uint64) numBytes)
           + " bytes on the audio thread occured. Stacktrace: \n" + juce::SystemStats::getStackBacktrace();
}

void AudioThreadAllocationScope::installHooks (RegistrationHook registration, EnableHook enable, ReleaseHook release) noexcept
{
    // These are three separate stores, so a scope entered between them could see a mix of old and
    // new hooks.
    registrationHook.store (registration, std::memory_order_release);
    enableHook.store (enable, std::memory_order_release);
    releaseHook.store (release, std::memory_order_release);
}

AudioThreadAllocationScope::AudioThreadAllocationScope() noexcept
{
    if (auto* registration = registrationHook.load (std::memory_order_acquire))
    {
        const auto registered = registration();

        // A negative result leaves handle at -1, and the destructor then skips the release hook.
        if (registered >= 0)
        {
            handle = registered;

            if (auto* enable = enableHook.load (std::memory_order_acquire))
                enable (handle);
        }
    }
}

AudioThreadAllocationScope::~AudioThreadAllocationScope()
{
    if (handle >= 0)
        if (auto* release = releaseHook.load (std::memory_order_acquire))
            release (handle);
}
} // namespace zuvo
