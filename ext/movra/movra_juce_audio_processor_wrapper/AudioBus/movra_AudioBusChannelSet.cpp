/*
 * Translates between JUCE channel types and readable names through one constant table, and checks
 * a proposed bus layout against a short list of accepted ones. The check walks that list, turns
 * each entry's names back into a JUCE channel set and compares it with the input side first, then
 * the output side. Channel sets hold string views and never own the text, so the characters behind
 * a name must outlive every set that holds it.
 */
namespace movra
{
namespace
{
    using CT = juce::AudioChannelSet::ChannelType;

    struct NamedChannelType
    {
        CT type;
        ChannelName name;
    };

    // Both lookup directions scan this table and stop at the first hit, so a type or name entered
    // twice would no longer convert there and back. The literals live as long as the program,
    // which keeps the returned views valid.
    constexpr NamedChannelType channelNameTable[] = {
        { CT::left, "Left" },
        { CT::right, "Right" },
        { CT::centre, "Centre" },
        { CT::LFE, "LFE" },
        { CT::leftSurround, "Left Surround" },
        { CT::rightSurround, "Right Surround" },
        { CT::leftCentre, "Left Centre" },
        { CT::rightCentre, "Right Centre" },
        { CT::centreSurround, "Centre Surround" },
        { CT::leftSurroundSide, "Left Surround Side" },
        { CT::rightSurroundSide, "Right Surround Side" },
        { CT::topMiddle, "Top Middle" },
        { CT::topFrontLeft, "Top Front Left" },
        { CT::topFrontCentre, "Top Front Centre" },
        { CT::topFrontRight, "Top Front Right" },
        { CT::topRearLeft, "Top Rear Left" },
        { CT::topRearCentre, "Top Rear Centre" },
        { CT::topRearRight, "Top Rear Right" },
        { CT::LFE2, "LFE 2" },
        { CT::leftSurroundRear, "Left Surround Rear" },
        { CT::rightSurroundRear, "Right Surround Rear" },
        { CT::wideLeft, "Wide Left" },
        { CT::wideRight, "Wide Right" },
        { CT::topSideLeft, "Top Side Left" },
        { CT::topSideRight, "Top Side Right" },
        { CT::bottomFrontLeft, "Bottom Front Left" },
        { CT::bottomFrontCentre, "Bottom Front Centre" },
        { CT::bottomFrontRight, "Bottom Front Right" },
        { CT::proximityLeft, "Proximity Left" },
        { CT::proximityRight, "Proximity Right" },
        { CT::bottomSideLeft, "Bottom Side Left" },
        { CT::bottomSideRight, "Bottom Side Right" },
        { CT::bottomRearLeft, "Bottom Rear Left" },
        { CT::bottomRearCentre, "Bottom Rear Centre" },
        { CT::bottomRearRight, "Bottom Rear Right" },
    };

    constexpr ChannelName unknownChannelName = "unknown";

    // An empty bus list matches any expected set, because the loop never runs and the result
    // starts as true.
    bool busMatches (const juce::AudioProcessor::BusesLayout& layout, bool isInput,
                     const AudioBusChannelSet& expected)
    {
        const auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
        bool matches = true;
        for (int index = 0; index < buses.size(); ++index)
        {
            // There is no early exit on a mismatch, so a second bus raises the exception even when
            // the first one already failed to match.
            if (index != 0)
                throw std::out_of_range ("Bux index " + std::to_string (index) + " is out of range");

            matches = matches && buses.getReference (index) == expected.toJuceChannelSet();
        }
        return matches;
    }
} // namespace

ChannelName channelTypeToName (juce::AudioChannelSet::ChannelType type) noexcept
{
    for (const auto& entry : channelNameTable)
        if (entry.type == type)
            return entry.name;
    // Types outside the table all share this name, which converts back to CT::unknown, so the
    // original type is lost.
    return unknownChannelName;
}

juce::AudioChannelSet::ChannelType channelNameToType (std::string_view name) noexcept
{
    for (const auto& entry : channelNameTable)
        if (entry.name == name)
            return entry.type;
    return CT::unknown;
}

std::optional<size_t> AudioBusChannelSet::indexOf (std::string_view name) const noexcept
{
    const auto names = getChannelNames();
    for (size_t i = 0; i < names.size; ++i)
        if (names.data[i] == name)
            return i;
    return std::nullopt;
}

bool AudioBusChannelSet::hasSameChannels (const AudioBusChannelSet& other) const noexcept
{
    // With equal counts and distinct names in other, finding each of them here leaves no room for
    // an extra name, so searching in one direction is enough.
    if (getNumChannels() != other.getNumChannels())
        return false;
    for (auto name : other.getChannelNames())
        if (! indexOf (name).has_value())
            return false;
    return true;
}

bool AudioBusChannelSet::equals (const AudioBusChannelSet& other) const noexcept
{
    const auto mine = getChannelNames();
    const auto theirs = other.getChannelNames();
    // The sizes are compared first because std::equal reads as many names from theirs as mine
    // holds.
    return mine.size == theirs.size && std::equal (mine.begin(), mine.end(), theirs.begin());
}

juce::AudioChannelSet AudioBusChannelSet::toJuceChannelSet() const
{
    // A JUCE set records which types are present, not the order they were added, so the order of
    // the names does not survive.
    juce::AudioChannelSet set;
    for (auto name : getChannelNames())
        set.addChannel (channelNameToType (name));
    return set;
}

// Copies the views out of the span, so the array behind it may go away afterwards, but the text
// may not.
DynamicAudioBusChannelSet::DynamicAudioBusChannelSet (NameSpan source)
    : names (source.begin(), source.end())
{
}

DynamicAudioBusChannelSet::DynamicAudioBusChannelSet (std::initializer_list<ChannelName> source)
    : names (source)
{
}

DynamicAudioBusChannelSet::DynamicAudioBusChannelSet (const AudioBusChannelSet& other)
    : DynamicAudioBusChannelSet (other.getChannelNames())
{
}

DynamicAudioBusChannelSet::DynamicAudioBusChannelSet (const juce::AudioChannelSet& juceSet)
{
    for (auto type : juceSet.getChannelTypes())
        names.push_back (channelTypeToName (type));
}

size_t DynamicAudioBusChannelSet::addChannel (ChannelName name)
{
    names.push_back (name);
    return names.size() - 1;
}

void DynamicAudioBusChannelSet::removeChannel (std::string_view name)
{
    const auto it = std::find (names.begin(), names.end(), name);
    // Later names move down by one, so positions obtained earlier go stale: removing "Right" from
    // Left, Right, Centre moves Centre from 2 to 1.
    if (it != names.end())
        names.erase (it);
}

const std::vector<SupportedBusLayout>& getSupportedBusLayouts()
{
    // Built once, on the first call; the reference handed out stays valid until the program's
    // statics are destroyed.
    static const std::vector<SupportedBusLayout> layouts = [] {
        const StaticAudioBusChannelSet<1> mono ("Centre");
        const StaticAudioBusChannelSet<2> stereo ("Left", "Right");
        const StaticAudioBusChannelSet<6> surround ("Left", "Right", "Centre", "LFE",
                                                    "Left Surround", "Right Surround");
        std::vector<SupportedBusLayout> table;
        // The casts give the braced list a single element type, which it could not deduce from
        // three different set classes.
        for (const AudioBusChannelSet* set : { static_cast<const AudioBusChannelSet*> (&mono),
                                               static_cast<const AudioBusChannelSet*> (&stereo),
                                               static_cast<const AudioBusChannelSet*> (&surround) })
            table.push_back ({ DynamicAudioBusChannelSet (*set), DynamicAudioBusChannelSet (*set) });
        return table;
    }();
    return layouts;
}

// Input and output must match the same entry: stereo in with mono out passes the input test only
// at the stereo entry, fails its output test and ends as false.
bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    for (const auto& entry : getSupportedBusLayouts())
    {
        if (! busMatches (layout, true, entry.input))
            continue;
        // A layout without output buses is accepted on its input alone.
        if (layout.outputBuses.isEmpty())
            return true;
        if (busMatches (layout, false, entry.output))
            return true;
    }
    return false;
}

} // namespace movra
