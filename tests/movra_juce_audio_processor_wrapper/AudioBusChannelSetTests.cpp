/*
 * Checks how JUCE's channel types, channel sets, bus layouts and wrapper types are translated into
 * the movra module's own terms. The tests build up from single channel names, through ordered sets
 * made of those names, to the decision whether a whole bus layout is accepted. Expected refusals
 * are checked by exception type and exact message, so those texts are part of what is fixed here.
 * The tests share no state and can run in any order.
 */
#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include <gtest/gtest.h>

using juce::AudioChannelSet;
using movra::DynamicAudioBusChannelSet;

namespace
{
// Each entry of a list becomes one bus, so an empty list means no bus at all, which is not the
// same as one disabled bus.
juce::AudioProcessor::BusesLayout makeLayout (std::initializer_list<AudioChannelSet> inputs,
                                              std::initializer_list<AudioChannelSet> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : inputs)
        layout.inputBuses.add (set);
    for (const auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}
} // namespace

TEST (ChannelNames, EveryNamedTypeMapsBothWays)
{
    int named = 0;
    // Stops below 128, where JUCE's discrete channels begin.
    for (int number = 0; number < 128; ++number)
    {
        const auto type = static_cast<AudioChannelSet::ChannelType> (number);
        const auto name = movra::channelTypeToName (type);
        if (name == "unknown")
            continue;
        ++named;
        // Also catches two types sharing one name, since the name can lead back to only one of
        // them.
        EXPECT_EQ (movra::channelNameToType (name), type) << name;
    }
    // A type that lost its name would be skipped by the loop without a failure; only this count
    // shows it. It has to change whenever a name is added or removed.
    EXPECT_EQ (named, 35);

    EXPECT_EQ (movra::channelNameToType ("Bottom Front Centre"), AudioChannelSet::bottomFrontCentre);
    EXPECT_EQ ((int) movra::channelNameToType ("Bottom Front Centre"), 63);
    EXPECT_EQ (movra::channelTypeToName (AudioChannelSet::ambisonicACN0), "unknown");
    EXPECT_EQ (movra::channelTypeToName (AudioChannelSet::discreteChannel0), "unknown");
    // The lookup is case-sensitive: "Left" is a name, "left" is not.
    EXPECT_EQ (movra::channelNameToType ("left"), AudioChannelSet::unknown);
}

// equals() is sensitive to order, so these lines fix the position of each channel and not just its
// presence.
TEST (ChannelNames, JuceSetsConvertInJuceOrder)
{
    EXPECT_TRUE (DynamicAudioBusChannelSet (AudioChannelSet::mono()).equals (DynamicAudioBusChannelSet { "Centre" }));
    EXPECT_TRUE (DynamicAudioBusChannelSet (AudioChannelSet::stereo()).equals (DynamicAudioBusChannelSet { "Left", "Right" }));
    EXPECT_TRUE (DynamicAudioBusChannelSet (AudioChannelSet::create5point1())
                     .equals (DynamicAudioBusChannelSet { "Left", "Right", "Centre", "LFE", "Left Surround", "Right Surround" }));
    EXPECT_EQ (DynamicAudioBusChannelSet (AudioChannelSet::create5point1()).toJuceChannelSet(), AudioChannelSet::create5point1());
}

TEST (ChannelSets, ComparisonAndSearch)
{
    const DynamicAudioBusChannelSet lr { "Left", "Right" };
    const DynamicAudioBusChannelSet rl { "Right", "Left" };
    // The same two channels in another order: hasSameChannels() ignores the order, equals() does
    // not.
    EXPECT_TRUE (lr.hasSameChannels (rl));
    EXPECT_FALSE (lr.equals (rl));
    EXPECT_FALSE (lr.hasSameChannels (DynamicAudioBusChannelSet { "Left" }));

    const movra::StaticAudioBusChannelSet<6> surround ("Left", "Right", "Centre", "LFE", "Left Surround", "Right Surround");
    // Indices count from zero, so the fourth name gives 3. The name missing in the next check
    // begins with one that is present, so a match on the beginning alone would fail there.
    EXPECT_EQ (surround.indexOf ("LFE"), std::optional<size_t> (3));
    EXPECT_FALSE (surround.indexOf ("Left Surround Side").has_value());

    DynamicAudioBusChannelSet dynamic;
    // addChannel() returns the index the new channel got.
    EXPECT_EQ (dynamic.addChannel ("Left"), 0u);
    EXPECT_EQ (dynamic.addChannel ("Right"), 1u);
    // Removing a channel that isn't in the set changes nothing, so both remain.
    dynamic.removeChannel ("Centre");
    EXPECT_EQ (dynamic.getNumChannels(), 2u);
    // Removal closes the gap: { Left, Right } becomes { Right }, with Right now at index 0.
    dynamic.removeChannel ("Left");
    EXPECT_TRUE (dynamic.equals (DynamicAudioBusChannelSet { "Right" }));
}

TEST (ChannelSets, StaticSetRefusesDuplicates)
{
    // If nothing is thrown, FAIL() ends the test; an exception of an unrelated type passes the
    // handler and is reported by GoogleTest as a failure.
    try
    {
        movra::StaticAudioBusChannelSet<2> broken ("Left", "Left");
        FAIL() << "a repeated name must be refused";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Duplicate channel type in channel set");
    }
}

TEST (BusLayouts, AcceptsExactlyMonoStereoAndFivePointOne)
{
    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };

    // JUCE keeps a channel set as one bit for each type, so the order of the additions leaves no
    // trace and the result equals create5point1().
    auto fivePointOneOtherOrder = AudioChannelSet();
    for (auto type : { AudioChannelSet::LFE, AudioChannelSet::rightSurround, AudioChannelSet::centre,
                       AudioChannelSet::left, AudioChannelSet::leftSurround, AudioChannelSet::right })
        fivePointOneOtherOrder.addChannel (type);

    // Input and output must match where both exist, while a missing bus is no obstacle. A disabled
    // bus does exist, with zero channels, and is refused.
    const Case cases[] = {
        { "mono/mono", makeLayout ({ AudioChannelSet::mono() }, { AudioChannelSet::mono() }), true },
        { "stereo/stereo", makeLayout ({ AudioChannelSet::stereo() }, { AudioChannelSet::stereo() }), true },
        { "5.1/5.1", makeLayout ({ AudioChannelSet::create5point1() }, { AudioChannelSet::create5point1() }), true },
        { "5.1 in any order", makeLayout ({ fivePointOneOtherOrder }, { AudioChannelSet::create5point1() }), true },
        { "stereo in, no output bus", makeLayout ({ AudioChannelSet::stereo() }, {}), true },
        { "no buses", makeLayout ({}, {}), true },
        { "mono/stereo", makeLayout ({ AudioChannelSet::mono() }, { AudioChannelSet::stereo() }), false },
        { "stereo/mono", makeLayout ({ AudioChannelSet::stereo() }, { AudioChannelSet::mono() }), false },
        { "5.0", makeLayout ({ AudioChannelSet::create5point0() }, { AudioChannelSet::create5point0() }), false },
        { "6.1", makeLayout ({ AudioChannelSet::create6point1() }, { AudioChannelSet::create6point1() }), false },
        { "7.1", makeLayout ({ AudioChannelSet::create7point1() }, { AudioChannelSet::create7point1() }), false },
        { "disabled", makeLayout ({ AudioChannelSet::disabled() }, { AudioChannelSet::disabled() }), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (movra::isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

// One bus in each direction is the limit. Here the second input, index 1, raises an exception
// instead of giving the answer false.
TEST (BusLayouts, SecondBusIsACallerError)
{
    const auto layout = makeLayout ({ AudioChannelSet::stereo(), AudioChannelSet::stereo() }, { AudioChannelSet::stereo() });
    try
    {
        movra::isBusesLayoutSupported (layout);
        FAIL() << "a second input bus must be refused";
    }
    catch (const std::out_of_range& e)
    {
        // Compared letter by letter, so the text thrown by the module and this one must change
        // together.
        EXPECT_STREQ (e.what(), "Bux index 1 is out of range");
    }
}

TEST (WrapperUtilities, WrapperTypeTexts)
{
    using AP = juce::AudioProcessor;
    // Unity and LV2 are real wrapper types without a text of their own and share "Unknown" with
    // the undefined one.
    const std::pair<AP::WrapperType, const char*> cases[] = {
        { AP::wrapperType_VST, "VST" },           { AP::wrapperType_VST3, "VST3" },
        { AP::wrapperType_AudioUnit, "AudioUnit" }, { AP::wrapperType_AudioUnitv3, "AudioUnit v3" },
        { AP::wrapperType_AAX, "AAX" },           { AP::wrapperType_Standalone, "Standalone" },
        { AP::wrapperType_Undefined, "Unknown" }, { AP::wrapperType_Unity, "Unknown" },
        { AP::wrapperType_LV2, "Unknown" },
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ (movra::wrapperTypeToText (type), text);
}
