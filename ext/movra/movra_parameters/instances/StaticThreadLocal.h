#pragma once

/** Every thread-local of the plug-in's own code is declared with this.

    It puts the variable in the static TLS block, which the C library reserves when the plug-in is
    loaded and sets up whenever a thread starts. The default model of a loaded library finds a
    thread's block through __tls_get_addr, which allocates it at that thread's first touch: on a
    host's audio thread, at its first block. With one such variable the whole (small) TLS block of
    the plug-in, JUCE's variables included, is static, so no access of the plug-in's allocates. */
#define MOVRA_STATIC_THREAD_LOCAL [[gnu::tls_model ("initial-exec")]] thread_local
