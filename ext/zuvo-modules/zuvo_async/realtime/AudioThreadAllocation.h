#pragma once

#include <atomic>
#include <cstddef>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The text an allocation tracker reports when the audio thread allocates: the product's name,
    the size and the current stack. */
juce::String formatAudioThreadAllocationReport (std::size_t numBytes);

/** Marks a stretch of audio-thread code in which allocation is a fault.

    Does nothing unless an allocation tracker installed its hooks: entering asks the registration
    hook for a handle and, when it gets one that is not negative, enables tracking for it;
    leaving releases the handle. The hooks are called on the thread that holds the scope, so a
    tracker can keep its state per thread. */
class AudioThreadAllocationScope
{
public:
    using RegistrationHook = int (*)();
    using EnableHook = void (*) (int handle);
    using ReleaseHook = void (*) (int handle);

    /** Any thread, before scopes are entered. Null hooks switch tracking off again. */
    static void installHooks (RegistrationHook registration, EnableHook enable, ReleaseHook release) noexcept;

    AudioThreadAllocationScope() noexcept;
    ~AudioThreadAllocationScope();

    /** -1 while tracking is off. */
    int getHandle() const noexcept { return handle; }

private:
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (AudioThreadAllocationScope)
};
} // namespace zuvo
