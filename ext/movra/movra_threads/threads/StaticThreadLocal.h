#pragma once

/** Every thread-local of the plug-in's own code is declared with this.

    It puts the variable in the static TLS block, which the C library reserves when the plug-in is
    loaded and sets up whenever a thread starts, and an access reads it at a fixed offset from the
    thread pointer. The default model of a loaded library finds a thread's block through
    __tls_get_addr, which allocates it at that thread's first touch: on a host's audio thread, at
    its first block. So no access of ours allocates or locks, on any thread.

    What holds beyond our own variables: one such variable makes the plug-in's whole TLS block
    static, so no thread's block of it is ever allocated at first touch, JUCE's variables
    included. JUCE's own code still reaches its variables through __tls_get_addr, though, and that
    can allocate once per thread on a thread older than the plug-in's load: the first access
    grows that thread's table of TLS blocks to hold the plug-in's. JUCE's VST3 wrapper keeps one
    such variable (inParameterChangedCallback, read and set in every process() call), so a host's
    audio thread started before the plug-in was loaded may allocate once, in JUCE's wrapper. */
#define MOVRA_STATIC_THREAD_LOCAL [[gnu::tls_model ("initial-exec")]] thread_local
