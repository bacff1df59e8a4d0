#pragma once

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

#include <unistd.h>

namespace arvo::test
{
/** Puts the process in a decimal-comma locale for as long as it lives, as a host may do: the C
    locale through setlocale and the C++ global locale. The locale is built once per test program
    from the system's locale sources with localedef into a temporary folder named by LOCPATH, so
    the machine needs no installed comma locale. Leaves "C" and the classic locale behind. */
class DecimalCommaLocale
{
public:
    static constexpr const char* name = "de_DE.UTF-8";

    DecimalCommaLocale()
    {
        failure = folder().failure;
        if (failure.isNotEmpty())
            return;

        if (std::setlocale (LC_ALL, name) == nullptr)
        {
            failure = "setlocale refused the built locale";
            return;
        }
        try
        {
            std::locale::global (std::locale (name));
        }
        catch (const std::exception& e)
        {
            failure = juce::String ("std::locale refused the built locale: ") + e.what();
            return;
        }

        char text[16];
        std::snprintf (text, sizeof (text), "%.1f", 1.5);
        if (std::string (text) != "1,5")
            failure = "the built locale writes " + juce::String (text);
    }

    ~DecimalCommaLocale()
    {
        std::setlocale (LC_ALL, "C");
        std::locale::global (std::locale::classic());
    }

    /** Empty when the process now writes decimal commas; else what went wrong. */
    juce::String failure;

private:
    struct BuiltLocale
    {
        BuiltLocale()
        {
            directory.createDirectory();
            juce::ChildProcess localedef;
            const juce::StringArray command { "localedef", "-c", "-i", "de_DE", "-f", "UTF-8",
                                              directory.getChildFile (name).getFullPathName() };
            if (! localedef.start (command))
            {
                failure = "localedef could not be started";
                return;
            }
            const auto output = localedef.readAllProcessOutput();
            if (! directory.getChildFile (name).getChildFile ("LC_NUMERIC").existsAsFile())
            {
                failure = "localedef built no locale: " + output;
                return;
            }
            setenv ("LOCPATH", directory.getFullPathName().toRawUTF8(), 1);
        }

        ~BuiltLocale() { directory.deleteRecursively(); }

        const juce::File directory = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         // The process id keeps programs started together apart.
                                         .getNonexistentChildFile ("arvo-test-locale-" + juce::String ((juce::int64) getpid()), {}, false);
        juce::String failure;
    };

    static const BuiltLocale& folder()
    {
        static const BuiltLocale built;
        return built;
    }
};
} // namespace arvo::test
