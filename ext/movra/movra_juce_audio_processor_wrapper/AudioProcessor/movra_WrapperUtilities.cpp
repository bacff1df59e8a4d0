/*
 * Stateless helpers that turn a wrapper type into fixed text and build random endpoint ids.
 */
namespace movra
{
std::string wrapperTypeToText (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST:         return "VST";
        case juce::AudioProcessor::wrapperType_VST3:        return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:   return "AudioUnit";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AudioUnit v3";
        case juce::AudioProcessor::wrapperType_AAX:         return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:  return "Standalone";
        // Catches wrapperType_Undefined and formats without a case above, so the text is never
        // empty.
        default:                                            return "Unknown";
    }
}

juce::String makeEndpointId (const juce::String& prefix)
{
    // toLowerCase binds before the +, so a prefix such as "Out_" keeps its capital.
    return prefix + juce::Uuid().toString().toLowerCase();
}
} // namespace movra
