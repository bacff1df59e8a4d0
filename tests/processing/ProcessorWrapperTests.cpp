/*
 * Drives a PluginProcessor the way a host does and compares what it reports and what it does to
 * audio with fixed expectations. Cases that depend on the channel layout set the buses through
 * makeProcessor before prepareToPlay, because preparation records the layout, the sample rate and
 * the block size for the wrapper and again for its analysis model. The other cases build the
 * processor directly, with its default stereo buses. They cover the constant answers, endpoint
 * ids, pass-through of blocks, track names and log forwarding.
 */
#include "PluginProcessor.h"
#include "ProcessorNoise.h"

#include <gtest/gtest.h>

namespace
{
// Gives input and output the same layout. A refused layout is recorded as a failure, but the
// processor is still returned, so the caller's own checks run as well.
std::unique_ptr<PluginProcessor> makeProcessor (const juce::AudioChannelSet& layout)
{
    auto processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    EXPECT_TRUE (processor->setBusesLayout (buses));
    return processor;
}

// The length check is needed beside containsOnly, which also accepts an empty string. Upper-case
// hex digits are refused.
bool isEndpointId (const juce::String& id, const juce::String& prefix)
{
    const auto hex = id.fromFirstOccurrenceOf (prefix, false, false);
    return id.startsWith (prefix) && hex.length() == 32 && hex.containsOnly ("0123456789abcdef");
}
} // namespace

TEST (ProcessingModel, FftSizeFollowsTheSampleRate)
{
    // Below and above the clamped ends, the size keeps the window between about 85 and 128 ms:
    // 4096 / 48000 is 85 ms, 4096 / 32000 is 128 ms.
    const std::pair<double, int> table[] = {
        { 8000, 1024 },   { 11025, 1024 },  { 16000, 2048 },  { 22050, 2048 },  { 24000, 2048 },
        { 32000, 4096 },  { 44100, 4096 },  { 48000, 4096 },  { 88200, 8192 },  { 96000, 8192 },
        { 176400, 16384 }, { 192000, 16384 }, { 352800, 32768 }, { 384000, 32768 },
        // The ends of what is analysed at all, and rates past them, which keep those sizes.
        { 1000, 128 },     { 768000, 65536 }, { 4, 128 },        { 0.5, 128 },     { 2.0e8, 65536 },
    };
    for (const auto& [rate, size] : table)
        EXPECT_EQ (SpectralAnalysisModel::fftSizeForSampleRate (rate), size) << rate;
    // A rate of zero yields no size at all, while 0.5 above still gets the smallest one.
    EXPECT_EQ (SpectralAnalysisModel::fftSizeForSampleRate (0.0), 0);
}

TEST (ProcessingModel, PrepareRecordsLayoutAndSurroundMap)
{
    struct Case
    {
        juce::AudioChannelSet layout;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), { "Centre" } },
        { juce::AudioChannelSet::stereo(), { "Left", "Right" } },
        { juce::AudioChannelSet::create5point1(), { "Left", "Right", "Centre", "LFE", "Left Surround", "Right Surround" } },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (c.layout);
        // At 96 kHz the table above gives 8192, which the model's spec has to repeat below.
        processor->prepareToPlay (96000.0, 480);

        const auto* spec = processor->getStoredProcessSpec();
        ASSERT_NE (spec, nullptr);
        EXPECT_EQ (spec->sampleRate, 96000.0);
        EXPECT_EQ (spec->maximumBlockSize, 480);
        const auto names = spec->inputChannels.getChannelNames();
        EXPECT_EQ (std::vector<std::string_view> (names.begin(), names.end()), c.names);
        EXPECT_TRUE (spec->outputChannels.equals (spec->inputChannels));

        // The model keeps its own spec with a plain channel count, so it is checked apart from the
        // wrapper's stored one.
        const auto& modelSpec = processor->getModel().getProcessSpec();
        EXPECT_EQ (modelSpec.numChannels, c.names.size());
        EXPECT_EQ (modelSpec.getFftSize(), 8192);
        EXPECT_EQ (modelSpec.maximumBlockSize, 480u);
    }

    auto surround = makeProcessor (juce::AudioChannelSet::create5point1());
    surround->prepareToPlay (48000.0, 512);
    // Slots: Left, Centre, Right, Left Surround, Right Surround, LFE.
    const std::array<int64_t, 6> expected { 0, 2, 1, 4, 5, 3 };
    // The position is the slot and the value is the input channel that feeds it. The input order
    // is Left, Right, Centre, LFE, then the surrounds, so slot 1 (Centre) reads channel 2 and slot
    // 5 (LFE) reads channel 3.
    EXPECT_EQ (surround->getModel().getSurroundChannelMap(), expected);
}

TEST (ProcessorWrapper, FixedAnswersAndEndpointIds)
{
    auto first = std::make_unique<PluginProcessor>();
    auto second = std::make_unique<PluginProcessor>();

    EXPECT_EQ (first->getName(), "arvoQuintel");
    EXPECT_EQ (first->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (first->acceptsMidi());
    EXPECT_FALSE (first->producesMidi());
    EXPECT_TRUE (first->hasEditor());
    EXPECT_EQ (first->getNumPrograms(), 1);
    // Selecting a program that does not exist must leave the single program 0 current.
    first->setCurrentProgram (3);
    EXPECT_EQ (first->getCurrentProgram(), 0);
    EXPECT_EQ (first->getProgramName (0), "Default");

    EXPECT_EQ (first->getBusCount (true), 1);
    EXPECT_EQ (first->getBusCount (false), 1);
    EXPECT_EQ (first->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (first->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (first->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    juce::StringArray ids { first->getProcessorEndpointId(), first->getViewEndpointId(),
                            second->getProcessorEndpointId(), second->getViewEndpointId() };
    EXPECT_TRUE (isEndpointId (ids[0], "Processor-")) << ids[0];
    EXPECT_TRUE (isEndpointId (ids[1], "MainView-")) << ids[1];
    EXPECT_TRUE (isEndpointId (ids[2], "Processor-")) << ids[2];
    EXPECT_TRUE (isEndpointId (ids[3], "MainView-")) << ids[3];
    // The prefixes already keep the two roles apart, so four remaining entries show that two
    // living instances do not share an id.
    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 4);
}

TEST (ProcessorWrapper, UnpreparedOddAndOversizedBlocksPassUntouched)
{
    auto processor = makeProcessor (juce::AudioChannelSet::create5point1());
    juce::MidiBuffer midi;
    juce::Random random (7);

    // Before any preparation, then prepared for 512 and handed larger blocks.
    for (int numSamples : { 0, 1, 17, 4096, -1, 0, 1, 17, 512, 4096, 9000 })
    {
        // The -1 in the list is a marker, not a size: it prepares for 512. The sizes before it run
        // unprepared, and 4096 and 9000 after it exceed the prepared maximum.
        if (numSamples < 0)
        {
            processor->prepareToPlay (44100.0, 512);
            continue;
        }
        juce::AudioBuffer<float> buffer (6, numSamples);
        arvo::test::fillWithNoise (buffer, random, 0.5f);
        // Both the normal and the bypassed call run before the comparison, so a change made by
        // either one shows. The comparison is bitwise, without any tolerance.
        const auto copy = buffer;
        processor->processBlock (buffer, midi);
        processor->processBlockBypassed (buffer, midi);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), copy.getReadPointer (c), sizeof (float) * (size_t) numSamples), 0);
    }
}

TEST (ProcessorWrapper, TrackNameReachesTheProcessingNode)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getProcessorEndpoint().getProcessingNode().getDisplayName(), "arvoQuintel");

    juce::AudioProcessor::TrackProperties properties;
    properties.name = "Drums";
    processor.updateTrackProperties (properties);
    EXPECT_EQ (processor.getProcessorEndpoint().getProcessingNode().getDisplayName(), "arvoQuintel on track Drums");
    EXPECT_EQ (processor.getProcessorEndpoint().id, processor.getProcessorEndpointId().toStdString());
    EXPECT_EQ (processor.getViewEndpoint().id, processor.getViewEndpointId().toStdString());
}

TEST (ProcessorWrapper, FrameworkLogLinesReachJucesLoggerWhileAProcessorLives)
{
    struct Recording : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            // Log lines may come from more than one thread, so appending is guarded.
            const std::lock_guard<std::mutex> lock (mutex);
            lines.add (message);
        }
        std::mutex mutex;
        juce::StringArray lines;
    } logger;

    juce::Logger::setCurrentLogger (&logger);
    {
        // The inner scope destroys the processor while the logger is still installed.
        PluginProcessor processor;
        movra::log ("a stream packet was dropped");
    }
    // JUCE does not own the logger, so it has to be detached before the local object goes away.
    juce::Logger::setCurrentLogger (nullptr);

    EXPECT_TRUE (logger.lines.contains ("MOVRA - arvoQuintel: a stream packet was dropped")) << logger.lines.joinIntoString ("\n");
}
