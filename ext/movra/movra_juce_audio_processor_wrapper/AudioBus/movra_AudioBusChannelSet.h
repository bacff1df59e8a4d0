#pragma once

#include <algorithm>
#include <array>
#include <stdexcept>
#include <optional>
#include <string_view>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

namespace movra
{
/** A channel name is a view into the fixed name table; names compare by content. */
using ChannelName = std::string_view;

/** Name of a JUCE channel type; types without a name of their own map to "unknown". */
ChannelName channelTypeToName (juce::AudioChannelSet::ChannelType type) noexcept;

/** JUCE channel type whose name equals the text exactly, or `unknown` for any other text. */
juce::AudioChannelSet::ChannelType channelNameToType (std::string_view name) noexcept;

/** A bus layout described by the names of its channels, in order. */
class AudioBusChannelSet
{
public:
    struct NameSpan
    {
        const ChannelName* data = nullptr;
        size_t size = 0;

        const ChannelName* begin() const noexcept { return data; }
        const ChannelName* end() const noexcept { return data + size; }
    };

    virtual ~AudioBusChannelSet() = default;
    virtual NameSpan getChannelNames() const noexcept = 0;

    size_t getNumChannels() const noexcept { return getChannelNames().size; }

    /** The caller keeps the index below getNumChannels(). */
    ChannelName getChannelName (size_t index) const noexcept { return getChannelNames().data[index]; }

    std::optional<size_t> indexOf (std::string_view name) const noexcept;

    /** Same number of names and every name of other occurs here, in any order. */
    bool hasSameChannels (const AudioBusChannelSet& other) const noexcept;

    /** Same names at the same positions. */
    bool equals (const AudioBusChannelSet& other) const noexcept;

    juce::AudioChannelSet toJuceChannelSet() const;
};

/** A channel set whose names live in a growable list. */
class DynamicAudioBusChannelSet final : public AudioBusChannelSet
{
public:
    DynamicAudioBusChannelSet() = default;
    explicit DynamicAudioBusChannelSet (NameSpan names);
    DynamicAudioBusChannelSet (std::initializer_list<ChannelName> names);
    explicit DynamicAudioBusChannelSet (const AudioBusChannelSet& other);
    explicit DynamicAudioBusChannelSet (const juce::AudioChannelSet& juceSet);
    DynamicAudioBusChannelSet (const DynamicAudioBusChannelSet&) = default;
    DynamicAudioBusChannelSet (DynamicAudioBusChannelSet&&) noexcept = default;
    DynamicAudioBusChannelSet& operator= (const DynamicAudioBusChannelSet&) = default;
    DynamicAudioBusChannelSet& operator= (DynamicAudioBusChannelSet&&) noexcept = default;

    NameSpan getChannelNames() const noexcept override { return { names.data(), names.size() }; }

    /** Appends the name and returns its position. */
    size_t addChannel (ChannelName name);

    /** Removes the first equal name; an absent name leaves the set unchanged. */
    void removeChannel (std::string_view name);

private:
    std::vector<ChannelName> names;
};

/** A channel set of exactly N distinct names. */
template <size_t N>
class StaticAudioBusChannelSet final : public AudioBusChannelSet
{
public:
    template <typename... Names>
    explicit StaticAudioBusChannelSet (Names... channelNames)
        : names { ChannelName (channelNames)... }
    {
        static_assert (sizeof... (Names) == N, "A static channel set takes exactly N names");
        auto sorted = names;
        std::sort (sorted.begin(), sorted.end());
        if (std::adjacent_find (sorted.begin(), sorted.end()) != sorted.end())
            throw std::runtime_error ("Duplicate channel type in channel set");
    }

    NameSpan getChannelNames() const noexcept override { return { names.data(), N }; }

private:
    std::array<ChannelName, N> names;
};

/** One supported bus layout: the same kind of set on input and output. */
struct SupportedBusLayout
{
    DynamicAudioBusChannelSet input;
    DynamicAudioBusChannelSet output;
};

/** The layouts the plug-in accepts, in order: mono, stereo, 5.1. */
const std::vector<SupportedBusLayout>& getSupportedBusLayouts();

/** True when the layout matches one of the supported layouts. Throws std::out_of_range for a
    layout with more than one bus on either side. */
bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout);

} // namespace movra
