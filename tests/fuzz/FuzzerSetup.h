#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace arvo::fuzz
{
/** Starts JUCE for the whole run with the fuzzing thread as the message thread, and writes the
    seeds into the folder named by ARVO_FUZZ_SEED_DIR when it is set. Objects the fuzzer keeps
    across inputs are made after this call, so they are destroyed before JUCE shuts down. */
template <typename WriteSeeds>
void startJuce (WriteSeeds&& writeSeeds)
{
    // The initialiser below is a static, shut down by the exit handlers. JUCE's list of objects
    // deleted at shutdown (the preferences manager is one) is a static too, created on first use;
    // create it now, before the initialiser, so that it still exists when the initialiser empties it.
    {
        struct FirstUse : juce::DeletedAtShutdown
        {
        };
        delete new FirstUse();
    }

    static juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    if (const char* seeds = std::getenv ("ARVO_FUZZ_SEED_DIR"))
        writeSeeds (juce::File (juce::String (seeds)));
}

/** A folder of the run's own in the temporary folder, for the files the inputs are written to;
    deleted when the run exits. Called once. */
inline juce::File* makeWorkFolder (const char* prefix)
{
    static juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String (prefix) + juce::Uuid().toString());
    folder.createDirectory();
    std::atexit ([] { folder.deleteRecursively(); });
    return &folder;
}
} // namespace arvo::fuzz
