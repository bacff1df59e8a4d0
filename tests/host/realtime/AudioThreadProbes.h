#pragma once

#include "WatchedThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <string>

namespace arvo::test
{
/** Counts the host's listener calls made on the threads that play the host's audio threads
    (those that set onAudioThread). */
struct AudioThreadHostListener : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { count(); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { count(); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { count(); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { count(); }
    void parameterValueChanged (int, float) override { count(); }
    void parameterGestureChanged (int, bool) override { count(); }

    void count()
    {
        if (onAudioThread)
            ++callsOnAudioThreads;
    }

    inline static thread_local bool onAudioThread = false;
    std::atomic<int> callsOnAudioThreads { 0 };
};

/** What the watched threads did, told apart by whose code did it: the product's or JUCE's VST3
    wrapper's around it. */
struct WatchedOutcome
{
    int all = 0, ours = 0, wrapper = 0;
    std::map<std::string, int> oursByPlace, wrapperByPlace;
};

/** Takes everything recorded since the last call and attributes it by the call stacks. */
inline WatchedOutcome attributeWatchedCalls (const std::string& bundlePath)
{
    WatchedOutcome outcome;
    const auto calls = takeWatchedCalls();
    outcome.all = (int) calls.size();
    const auto owners = attribute (calls, bundlePath);
    for (std::size_t i = 0; i < owners.size(); ++i)
    {
        const auto& owner = owners[i];
        const auto kind = std::string (calls[i].kind == 'a' ? "allocation" : calls[i].kind == 'l' ? "lock" : calls[i].kind == 'y' ? "yield" : "wait");
        if (owner.rfind ("ours", 0) == 0)
        {
            ++outcome.ours;
            ++outcome.oursByPlace[kind + " in " + owner];
        }
        else if (owner.rfind ("wrapper", 0) == 0)
        {
            ++outcome.wrapper;
            ++outcome.wrapperByPlace[kind + " in " + owner];
        }
    }
    return outcome;
}

/** One line per place, with its count. */
inline std::string describePlaces (const std::map<std::string, int>& places)
{
    std::string text;
    for (const auto& [place, count] : places)
        text += "\n  " + std::to_string (count) + " x " + place;
    return text;
}
} // namespace arvo::test
