#pragma once

namespace movra
{
/** The host-facing name of a JUCE wrapper type ("VST3", "Standalone", ... or "Unknown"). */
std::string wrapperTypeToText (juce::AudioProcessor::WrapperType type);

/** A fresh endpoint id: the prefix followed by a version-4 UUID as 32 lower-case hex digits. */
juce::String makeEndpointId (const juce::String& prefix);
} // namespace movra
