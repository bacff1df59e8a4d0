#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace arvo::host
{
/** The plug-in's own state bytes inside the state a VST3 host keeps for it: JUCE's hosting wraps
    the component state (base64 in an XML element "IComponent"), and JUCE's VST3 glue appends its
    private data (ending in "JUCEPrivateData") to the plug-in's bytes. Empty when the host state
    has no component state. */
juce::MemoryBlock pluginStateFromHostState (const juce::MemoryBlock& hostState);

/** The 332-band long-term average (dB) that the plug-in's state bytes hold, or nothing when the
    bytes hold none. */
std::optional<std::vector<float>> readLongTermAverage (const juce::MemoryBlock& pluginState);

/** The attributes of the editor's view state that the plug-in's state bytes hold (empty when
    they hold none). */
juce::NamedValueSet readEditorViewState (const juce::MemoryBlock& pluginState);

/** The host state with the editor's view state attributes replaced by these, as a project file
    edited by hand (or by another program) would hold them. */
juce::MemoryBlock withEditorViewState (const juce::MemoryBlock& hostState, const juce::NamedValueSet& attributes);

/** The analysis' band frequencies in Hz: 69 linear bands from 0 Hz up to 500 Hz, 48 bands per
    octave from 500 Hz, the last band at 22 kHz. */
std::vector<double> analysisBandFrequencies();

/** Octave centres and the power mean of the bands within each octave, in dB. */
struct OctaveLevel
{
    double centre;
    double level;
};

std::vector<OctaveLevel> octaveLevels (const std::vector<float>& bands);
} // namespace arvo::host
