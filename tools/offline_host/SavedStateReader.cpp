/*
 * Unpacks the state a VST3 host saved for the plug-in, reads a measured spectrum and editor
 * attributes out of it, and can write changed attributes back. Data passes from the host's binary
 * XML through base64 text and protobuf fields to serialised juce::var values, and the writing path
 * runs the same layers in reverse. The two readers expect the bytes that pluginStateFromHostState
 * returns, while withEditorViewState takes and returns the whole host state. The band table pairs
 * levels with frequencies by index when they are averaged into octaves. Nothing is kept between
 * calls.
 */
#include "SavedStateReader.h"

#include <google/protobuf/io/coded_stream.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace arvo::host
{
juce::MemoryBlock pluginStateFromHostState (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock bytes;
    // This is JUCE's own base64 form, which starts with the byte count and a dot, so a standard
    // decoder cannot replace it.
    if (! bytes.fromBase64Encoding (component->getAllSubText()))
        return {};

    // JUCE's glue: [plug-in bytes][int64 0][private data][int64 private size]["JUCEPrivateData"]
    static constexpr const char* magic = "JUCEPrivateData";
    const auto magicSize = std::strlen (magic);
    auto size = bytes.getSize();
    const auto* data = static_cast<const char*> (bytes.getData());

    // The length test comes first because the offsets below count back from the end: 15 bytes of
    // magic and two 8-byte integers need at least 31 bytes.
    if (size >= magicSize + 2 * sizeof (juce::int64) && std::memcmp (data + size - magicSize, magic, magicSize) == 0)
    {
        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, data + size - magicSize - sizeof (juce::uint64), sizeof (privateSize));
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);
        // With 1000 bytes and a private size of 20, the trailer is 20 + 15 + 16 = 51 bytes, which
        // leaves 949 for the plug-in.
        const auto trailer = privateSize + magicSize + 2 * sizeof (juce::uint64);

        // Keeps the unsigned subtraction from wrapping below zero.
        if (trailer <= size)
            size -= (size_t) trailer;
    }

    return juce::MemoryBlock (data, size);
}

namespace
{
/*  The plug-in's state is a protobuf message. Its classes live inside the plug-in, out of a
    host's reach: the few fields needed here are read from the wire format directly.

    PluginState: 4 processor_state (Tree). Tree: 1 attributes (map entry {1 key, 2 bytes}),
    2 child_trees (map entry {1 key, 2 Tree}). */
using Bytes = std::string;

/** Calls fn (field number, bytes) for every length-delimited field; false on malformed input. */
template <typename Fn>
bool forEachLengthDelimited (const Bytes& message, Fn&& fn)
{
    google::protobuf::io::CodedInputStream in (reinterpret_cast<const std::uint8_t*> (message.data()), (int) message.size());

    while (const auto tag = in.ReadTag())
    {
        // The low three bits are the wire type and the rest is the field number: tag 34 gives
        // field 4, type 2.
        const auto field = (int) (tag >> 3);
        std::uint64_t ignored = 0;
        std::uint32_t length = 0;
        Bytes bytes;

        switch (tag & 7)
        {
            // Values of the other wire types are not reported but must still be consumed, or the
            // next tag would be read from the middle of one.
            case 0: if (! in.ReadVarint64 (&ignored)) return false; break;
            case 1: if (! in.Skip (8)) return false; break;
            case 5: if (! in.Skip (4)) return false; break;
            case 2:
                if (! in.ReadVarint32 (&length) || ! in.ReadString (&bytes, (int) length))
                    return false;
                // Runs during the walk, so fn may already have seen fields when a later one turns
                // out malformed and the result is false.
                fn (field, bytes);
                break;
            default: return false;
        }
    }

    // ReadTag gives 0 at the proper end and also on a bad tag; this tells the two apart.
    return in.ConsumedEntireMessage();
}

/** The value of the map entry under the key in the map field of the message. */
std::optional<Bytes> mapValue (const Bytes& message, int mapField, const std::string& key)
{
    std::optional<Bytes> found;
    forEachLengthDelimited (message, [&] (int field, const Bytes& entry)
    {
        if (field != mapField)
            return;

        // A part absent from the entry stays empty, which is protobuf's default for a string or
        // bytes field.
        Bytes entryKey, entryValue;
        forEachLengthDelimited (entry, [&] (int part, const Bytes& bytes)
        {
            (part == 1 ? entryKey : entryValue) = bytes;
        });

        if (entryKey == key)
            found = entryValue; // a later entry of the same key wins, as in protobuf's own maps
    });
    return found;
}
} // namespace

std::optional<std::vector<float>> readLongTermAverage (const juce::MemoryBlock& pluginState)
{
    const Bytes state (static_cast<const char*> (pluginState.getData()), pluginState.getSize());

    Bytes processorTree;
    // Kept apart from the bytes because a tree that is present may itself be empty.
    bool hasProcessorTree = false;
    const bool wellFormed = forEachLengthDelimited (state, [&] (int field, const Bytes& bytes)
    {
        if (field == 4)
        {
            processorTree = bytes;
            hasProcessorTree = true;
        }
    });

    if (! wellFormed || ! hasProcessorTree)
        return std::nullopt;

    // processor tree / "SpectralAnalysisController" / attribute "spectralAnalysisModelId":
    // [long-term average state, band quality state]; the average's state holds its bands second.
    const auto spectral = mapValue (processorTree, 2, "SpectralAnalysisController");
    const auto modelState = spectral.has_value() ? mapValue (*spectral, 1, "spectralAnalysisModelId") : std::nullopt;
    if (! modelState.has_value())
        return std::nullopt;

    // The false makes the stream read modelState's memory in place, so that string has to outlive
    // it.
    juce::MemoryInputStream stream (modelState->data(), modelState->size(), false);
    const auto model = juce::var::readFromStream (stream);
    const auto bands = model[0][1];
    // Must agree with numBands in analysisBandFrequencies, whose entries are matched to these
    // levels by index.
    if (! bands.isArray() || bands.size() != 332)
        return std::nullopt;

    std::vector<float> average;
    for (const auto& band : *bands.getArray())
        average.push_back ((float) (double) band);
    return average;
}

juce::NamedValueSet readEditorViewState (const juce::MemoryBlock& pluginState)
{
    const Bytes state (static_cast<const char*> (pluginState.getData()), pluginState.getSize());
    juce::NamedValueSet attributes;

    // PluginState: 5 main_view_state (Tree); its attributes hold juce::var streams.
    forEachLengthDelimited (state, [&] (int field, const Bytes& tree)
    {
        // Every field 5 is visited and set overwrites an equal name, so a view state appended
        // later overrides the earlier one.
        if (field != 5)
            return;

        forEachLengthDelimited (tree, [&] (int treeField, const Bytes& entry)
        {
            if (treeField != 1)
                return;

            Bytes key, value;
            forEachLengthDelimited (entry, [&] (int part, const Bytes& bytes) { (part == 1 ? key : value) = bytes; });
            juce::MemoryInputStream stream (value.data(), value.size(), false);
            attributes.set (juce::Identifier (juce::String::fromUTF8 (key.data(), (int) key.size())), juce::var::readFromStream (stream));
        });
    });
    return attributes;
}

namespace
{
void appendVarint (Bytes& out, std::uint64_t value)
{
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02.
    while (value >= 0x80)
    {
        out.push_back ((char) ((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back ((char) value);
}

void appendField (Bytes& out, int field, const Bytes& bytes)
{
    appendVarint (out, ((std::uint64_t) field << 3) | 2);
    appendVarint (out, bytes.size());
    out += bytes;
}
} // namespace

juce::MemoryBlock withEditorViewState (const juce::MemoryBlock& hostState, const juce::NamedValueSet& attributes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return hostState;

    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (component->getAllSubText());
    // These bytes are a prefix of the decoded block, so their size is also the offset at which the
    // trailer starts.
    const auto plugin = pluginStateFromHostState (hostState);

    // A second view-state field merges into the first; within its map a later key wins.
    Bytes tree;
    // Stored attributes that are not named here keep their values, since nothing is removed from
    // the old view state.
    for (const auto& attribute : attributes)
    {
        juce::MemoryOutputStream stream;
        attribute.value.writeToStream (stream);
        Bytes entry;
        appendField (entry, 1, attribute.name.toString().toStdString());
        appendField (entry, 2, Bytes (static_cast<const char*> (stream.getData()), stream.getDataSize()));
        appendField (tree, 1, entry);
    }
    Bytes extra;
    appendField (extra, 5, tree);

    juce::MemoryBlock edited (plugin.getData(), plugin.getSize());
    // The new field has to go before the trailer. The private size is found by counting back from
    // the end, so it stays valid although the block grows.
    edited.append (extra.data(), extra.size());
    // JUCE's private trailer follows the plug-in's bytes unchanged.
    edited.append (static_cast<const char*> (bytes.getData()) + plugin.getSize(), bytes.getSize() - plugin.getSize());

    // Without this the new text would be added beside the old, and getAllSubText would return both
    // joined.
    component->deleteAllTextElements();
    component->addTextElement (edited.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

std::vector<double> analysisBandFrequencies()
{
    constexpr int numBands = 332, numLinear = 69;
    constexpr double transition = 500.0;

    std::vector<double> frequencies ((size_t) numBands);
    // Band 68 lies at about 492.8 Hz, band 69 at exactly 500 Hz, and band 117, 48 bands on, at
    // 1000 Hz.
    for (int band = 0; band < numBands - 1; ++band)
        frequencies[(size_t) band] = band < numLinear ? band * (transition / numLinear)
                                                      : transition * std::pow (2.0, (band - numLinear) / 48.0);
    // The formula would put this band at about 21983 Hz; it is set by hand instead.
    frequencies.back() = 22000.0;
    return frequencies;
}

std::vector<OctaveLevel> octaveLevels (const std::vector<float>& bands)
{
    const auto frequencies = analysisBandFrequencies();
    std::vector<OctaveLevel> octaves;

    // Doubling from 62.5 Hz ends with the 16 kHz octave, as 32 kHz is past the limit.
    for (double centre = 62.5; centre < 20000.0; centre *= 2.0)
    {
        double power = 0.0;
        int count = 0;
        for (size_t band = 0; band < bands.size() && band < frequencies.size(); ++band)
        {
            // The 1 kHz octave runs from about 707 to 1414 Hz. The upper edge is excluded, so a
            // band there belongs to the next octave.
            if (frequencies[band] >= centre / std::sqrt (2.0) && frequencies[band] < centre * std::sqrt (2.0))
            {
                // Levels are averaged as power, not as dB: bands at 0 and -10 dB give (1 + 0.1) /
                // 2 = 0.55, about -2.6 dB rather than -5.
                power += std::pow (10.0, bands[band] / 10.0);
                ++count;
            }
        }

        // An octave that no band falls into is left out, which avoids dividing by zero; empty
        // input therefore gives an empty result.
        if (count > 0)
            octaves.push_back ({ centre, 10.0 * std::log10 (power / count) });
    }

    return octaves;
}
} // namespace arvo::host
