/*
 * Exercises the records that travel through a MemoryStream in their two encodings: a flat list of
 * floats, and a packet of channels as a subscriber receives it. The flat tests go through
 * writeFlat and readFlat, which share a running index with the caller. The packet tests decode
 * hand-made channels or send a record through a real stream. For that a stream is prepared for the
 * record type, then subscribed to, then written, and the timer callback delivers.
 */
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <vector>

using namespace movra;

namespace
{
/** A record's values as the flat list it encodes to. */
template <typename Record>
std::vector<float> flatten (const Record& record)
{
    // Both start empty: writeFlat grows the list as needed and moves index past what it wrote.
    std::vector<float> list;
    std::size_t index = 0;
    writeFlat (record, list, index);
    return list;
}

/** A packet built from channels of floats, read as a subscriber sees it. */
struct Packet
{
    // The channels are made from pointers into these vectors, so the storage must stay alive and
    // keep its size while they are read.
    std::vector<std::vector<float>> storage;
    ReadChannels channels;

    // The loop has to run over storage, since data has been moved from by then.
    explicit Packet (std::vector<std::vector<float>> data) : storage (std::move (data))
    {
        for (const auto& c : storage)
            channels.emplace_back (c.data(), c.size());
    }
};
} // namespace

TEST (StreamPackets, RecordsStartAtTheirDefaults)
{
    const SpectrumTriple spectrum;
    const LevelTriple levels;
    const BandQualityTriple quality;
    const StereoFigures stereo;

    // ASSERT ends the test at the first wrong band, which avoids a failure message for each of the
    // others.
    for (std::size_t band = 0; band < numStreamBands; ++band)
    {
        ASSERT_EQ (spectrum.current[band], -60.0f);
        ASSERT_EQ (spectrum.average[band], -60.0f);
        ASSERT_EQ (spectrum.monoDifference[band], 0.0f);
    }

    // Three groups of six levels give the 18 values.
    EXPECT_EQ (flatten (levels), std::vector<float> (18, -100.0f));
    // Each region flattens to four floats: measured, target, tolerance and the inTolerance flag,
    // with false written as 0.
    EXPECT_EQ (flatten (quality), (std::vector<float> { -100, 0, 0, 0, -100, 0, 0, 0, -100, 0, 0, 0 }));
    EXPECT_EQ (flatten (stereo), std::vector<float> (12, 0.0f));
}

TEST (StreamPackets, FlagsAndRangesDecodeByTheirRules)
{
    // The flag travels as a float and counts as set only above one half: 0.5 decodes to false,
    // 0.51 and 1 to true.
    const Packet bandQuality ({ { -20, -18, 3, 0.5f }, { -30, -25, 4, 0.51f }, { -40, -41, 5, 1 } });
    const auto quality = decodeStreamPacket<BandQualityTriple> (bandQuality.channels);

    EXPECT_FALSE (quality.regions[0].inTolerance);
    EXPECT_TRUE (quality.regions[1].inTolerance);
    EXPECT_TRUE (quality.regions[2].inTolerance);
    EXPECT_EQ (quality.regions[1].measured, -30.0f);
    EXPECT_EQ (quality.regions[1].target, -25.0f);
    EXPECT_EQ (quality.regions[1].tolerance, 4.0f);

    // Four single correlation values come first, then four start and end pairs, 12 floats in all.
    const Packet stereoProperties ({ { 0.1f, 0.2f, 0.3f, 0.4f, 20, 10, -50, 40, -5, -5, -100, 100 } });
    const auto stereo = decodeStreamPacket<StereoFigures> (stereoProperties.channels);

    EXPECT_EQ (stereo.correlationHigh, 0.3f);
    // For the pair 20, 10 the start is kept and the end is raised to it, which leaves an empty
    // range at 20.
    EXPECT_EQ (stereo.widthLow, juce::Range<float> (20.0f, 20.0f)); // a reversed pair never inverts
    EXPECT_EQ (stereo.widthMid, juce::Range<float> (-50.0f, 40.0f));
    EXPECT_EQ (stereo.widthOverall, juce::Range<float> (-100.0f, 100.0f));
}

TEST (StreamPackets, MeterPacketsLeaveTheThirdGroupAlone)
{
    LevelTriple levels;
    // A value unlike the default of -100, so a decode that reset the group would be noticed as
    // well as one that wrote to it.
    levels.third.fill (-3.0f);

    // Two channels of six: the first fills rms, the second peak. Nothing in the packet belongs to
    // the third group.
    const Packet meter ({ { -10, -11, -12, -100, -100, -100 }, { -1, -2, -3, -100, -100, -100 } });
    decodeStreamPacket (meter.channels, levels);

    EXPECT_EQ (levels.rms[2], -12.0f);
    EXPECT_EQ (levels.peak[0], -1.0f);
    EXPECT_EQ (levels.third, StreamLevelGroup ({ -3, -3, -3, -3, -3, -3 }));
}

TEST (StreamPackets, FlatFormRoundTripsAndMatchesThePacket)
{
    SpectrumTriple spectrum;
    for (std::size_t band = 0; band < numStreamBands; ++band)
    {
        // The three fields get different values for a band, so mixing them up in either direction
        // would show.
        spectrum.current[band] = (float) band;
        spectrum.average[band] = -(float) band;
        spectrum.monoDifference[band] = 0.5f * (float) band;
    }

    // Written after something else, read back from the same index.
    std::vector<float> list { 42.0f };
    // Index 1 skips the 42 already in the list; the record must go behind it.
    std::size_t index = 1;
    writeFlat (spectrum, list, index);
    EXPECT_EQ (index, 1 + SpectrumTriple::flatSize);

    index = 1;
    const auto read = readFlat<SpectrumTriple> (list, index);
    // 1 for the leading value plus 3 fields of 332 bands is 997.
    EXPECT_EQ (index, 997u);
    EXPECT_EQ (flatten (read), flatten (spectrum));

    // The flat form is the concatenation of the packet's channels.
    MemoryStream stream;
    prepareStream<SpectrumTriple> (stream);
    std::vector<float> delivered;
    auto* consumer = stream.createConsumer ("view");
    ASSERT_TRUE (consumer->subscribe ("magnitudes", {}, [&] (const ReadChannels& channels)
                                      {
                                          EXPECT_EQ (channels.size(), 3u);
                                          for (const auto& c : channels)
                                              delivered.insert (delivered.end(), c.begin(), c.end());
                                      }, 0.001f));
    ASSERT_TRUE (writeStreamPacket (stream, spectrum));
    // Calling the callback directly delivers the packet on this thread, so delivered is filled
    // before it is compared.
    stream.hiResTimerCallback();
    EXPECT_EQ (delivered, flatten (spectrum));
}

TEST (StreamPackets, ShortFlatListsKeepDefaultsInsteadOfReadingPastTheEnd)
{
    // Five values cover rms[0] to rms[4]; reading stops there with index at 5, and everything from
    // rms[5] on keeps its default.
    const std::vector<float> damaged { -1, -2, -3, -4, -5 };
    std::size_t index = 0;
    const auto levels = readFlat<LevelTriple> (damaged, index);

    EXPECT_EQ (index, 5u);
    EXPECT_EQ (levels.rms[4], -5.0f);
    EXPECT_EQ (levels.rms[5], -100.0f);
    EXPECT_EQ (levels.third[0], -100.0f);

    // An index already behind the end reads nothing and is left where it is, not pulled back to
    // the list's size.
    index = 7;
    EXPECT_EQ (flatten (readFlat<StereoFigures> (damaged, index)), flatten (StereoFigures()));
    EXPECT_EQ (index, 7u);
}

TEST (StreamPackets, ProducersGrantTheRequestedRateAndSetTheShape)
{
    MemoryStream stream;
    prepareStream<SpectrumTriple> (stream);
    prepareStream<BandQualityTriple> (stream);
    prepareStream<StereoFigures> (stream);
    prepareStream<LevelTriple> (stream);

    // Channels times samples matches the flat size, except for meter_levels: its 2 by 6 packet
    // holds 12 of the record's 18 values, as the third group is not sent.
    const struct { std::string_view id; std::uint64_t channels, samples; } shapes[] {
        { "magnitudes", 3, 332 }, { "band_quality", 3, 4 }, { "stereo_properties", 1, 12 }, { "meter_levels", 2, 6 }
    };

    auto* consumer = stream.createConsumer ("view");
    for (const auto& shape : shapes)
    {
        // The shape callback must fill these before subscribe returns, because they are compared
        // right afterwards. Starting from 0 makes a callback that never ran fail the test.
        std::uint64_t channels = 0, samples = 0;
        ASSERT_TRUE (consumer->subscribe (shape.id, [&] (float, std::uint64_t c, std::uint64_t s)
                                          { channels = c; samples = s; },
                                          [] (const ReadChannels&) {}, 60.0f));
        EXPECT_EQ (stream.getRate (shape.id), 60.0f);
        EXPECT_EQ (channels, shape.channels) << shape.id;
        EXPECT_EQ (samples, shape.samples) << shape.id;
    }

    stream.removeConsumers ("view");
}
