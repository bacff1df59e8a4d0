#pragma once

#include <cstdlib>

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <sys/fsuid.h>
#endif
#if JUCE_LINUX || JUCE_MAC
 #include <unistd.h>
#endif

namespace arvo::test
{
/** Points HOME (and with it JUCE's application-data folder, ~/.config) at a fresh temporary
    folder for as long as it lives, so that no test reads or writes the real user's files. One
    static instance per test program is created before any test runs. */
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      // The process id keeps test programs that start at the same moment (ctest -j)
                      // from choosing the same folder before either has created it.
                      .getNonexistentChildFile ("arvo-test-home-" + juce::String ((juce::int64) processId()), {}, false))
    {
        folder.createDirectory();
        const char* previous = std::getenv ("HOME");
        previousHome = previous != nullptr ? previous : "";
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();

        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    const juce::File& getFolder() const noexcept { return folder; }

    static long processId()
    {
       #if JUCE_LINUX || JUCE_MAC
        return (long) ::getpid();
       #else
        return 0;
       #endif
    }

    /** The process-wide instance. */
    static TemporaryHome& get()
    {
        static TemporaryHome home;
        return home;
    }

private:
    juce::File folder;
    juce::String previousHome;
};

/** While it lives, file permissions bind the calling thread even when the tests run as root
    (which would otherwise write into read-only folders): the thread's file-system user becomes
    "nobody". available() is false when that cannot be arranged. */
class ScopedUnprivilegedFileAccess
{
public:
    ScopedUnprivilegedFileAccess()
    {
       #if JUCE_LINUX
        if (::geteuid() != 0)
        {
            ok = true;
            return;
        }

        ::setfsuid (65534);
        changed = (::setfsuid ((uid_t) -1) == 65534);
        ok = changed;
       #endif
    }

    ~ScopedUnprivilegedFileAccess()
    {
       #if JUCE_LINUX
        if (changed)
            ::setfsuid (0);
       #endif
    }

    bool available() const noexcept { return ok; }

private:
    bool ok = false;
    bool changed = false;
};
} // namespace arvo::test
