#pragma once

#include "ChannelSpan.h"
#include "StreamProducer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace movra
{
/** Ids of the processor's streams. */
struct StreamIds
{
    static constexpr std::string_view bandQuality = "band_quality";
    static constexpr std::string_view magnitudes = "magnitudes";
    static constexpr std::string_view meterLevels = "meter_levels";
    static constexpr std::string_view stereoProperties = "stereo_properties";
};

/** Number of bands of the analysis' spectra. */
constexpr std::size_t numStreamBands = 332;

/** Most input channels a meter packet describes. */
constexpr std::size_t numMeterChannels = 6;

using StreamBandVector = std::array<float, numStreamBands>;
using StreamLevelGroup = std::array<float, numMeterChannels>;

/*  The records below are what a consumer decodes each stream's packets into. Each lists its
    values once, in visitFields; the packet layout, the flat float-list encoding and the decoding
    rules all follow from that one order, so a record's flat form is exactly the concatenation
    of its packet's channels.

    Decoding: floats as they are; a bool is true exactly when its value is above 0.5; a range
    (start, end) reads back with end = max(start, end), which juce::Range's constructor does.
*/

/** "magnitudes": current spectrum, displayed long-term average, mono difference (dB). */
struct SpectrumTriple
{
    static constexpr std::string_view streamId = StreamIds::magnitudes;
    static constexpr std::size_t numChannels = 3, samplesPerChannel = numStreamBands;
    static constexpr std::size_t flatSize = 3 * numStreamBands;

    SpectrumTriple() noexcept
    {
        current.fill (-60.0f);
        average.fill (-60.0f);
        monoDifference.fill (0.0f);
    }

    StreamBandVector current, average, monoDifference;

    template <typename Self, typename Visitor>
    static void visitFields (Self& self, Visitor& visit)
    {
        for (auto* vector : { &self.current, &self.average, &self.monoDifference })
            for (auto& value : *vector)
                visit (value);
    }
};

/** One region of "band_quality". */
struct BandQuality
{
    float measured = -100.0f;
    float target = 0.0f;
    float tolerance = 0.0f;
    bool inTolerance = false;
};

/** "band_quality": the low, mid and high region. */
struct BandQualityTriple
{
    static constexpr std::string_view streamId = StreamIds::bandQuality;
    static constexpr std::size_t numChannels = 3, samplesPerChannel = 4;
    static constexpr std::size_t flatSize = 12;

    std::array<BandQuality, 3> regions {};

    template <typename Self, typename Visitor>
    static void visitFields (Self& self, Visitor& visit)
    {
        for (auto& region : self.regions)
        {
            visit (region.measured);
            visit (region.target);
            visit (region.tolerance);
            visit (region.inTolerance);
        }
    }
};

/** "stereo_properties": correlation (-1..1) and width ranges (percent, -100 left..100 right) of
    the low, mid and high region and overall. */
struct StereoFigures
{
    static constexpr std::string_view streamId = StreamIds::stereoProperties;
    static constexpr std::size_t numChannels = 1, samplesPerChannel = 12;
    static constexpr std::size_t flatSize = 12;

    float correlationLow = 0.0f, correlationMid = 0.0f, correlationHigh = 0.0f,
          correlationOverall = 0.0f;
    juce::Range<float> widthLow, widthMid, widthHigh, widthOverall;

    template <typename Self, typename Visitor>
    static void visitFields (Self& self, Visitor& visit)
    {
        visit (self.correlationLow);
        visit (self.correlationMid);
        visit (self.correlationHigh);
        visit (self.correlationOverall);
        visit (self.widthLow);
        visit (self.widthMid);
        visit (self.widthHigh);
        visit (self.widthOverall);
    }
};

/** "meter_levels": RMS and peak per input channel (dB). The third group is not carried by the
    stream: decoding a packet leaves it as it was. */
struct LevelTriple
{
    static constexpr std::string_view streamId = StreamIds::meterLevels;
    static constexpr std::size_t numChannels = 2, samplesPerChannel = numMeterChannels;
    static constexpr std::size_t flatSize = 3 * numMeterChannels;

    LevelTriple() noexcept
    {
        rms.fill (-100.0f);
        peak.fill (-100.0f);
        third.fill (-100.0f);
    }

    StreamLevelGroup rms, peak, third;

    template <typename Self, typename Visitor>
    static void visitFields (Self& self, Visitor& visit)
    {
        for (auto* group : { &self.rms, &self.peak, &self.third })
            for (auto& value : *group)
                visit (value);
    }
};

//==============================================================================
namespace detail
{
    /** Walks a list of spans as one sequence of floats. */
    template <typename SpanList>
    struct ChannelCursor
    {
        const SpanList& channels;
        std::size_t channel = 0, sample = 0;

        auto* next() noexcept
        {
            while (channel < channels.size() && sample >= channels[channel].size())
            {
                ++channel;
                sample = 0;
            }

            return channel < channels.size() ? &channels[channel][sample++] : nullptr;
        }
    };

    /** Reads values into a record from a cursor; values the source lacks keep what they were. */
    template <typename Cursor>
    struct ValueReader
    {
        Cursor& cursor;

        void operator() (float& value)
        {
            if (const auto* source = cursor.next())
                value = *source;
        }

        void operator() (bool& value)
        {
            if (const auto* source = cursor.next())
                value = *source > 0.5f;
        }

        void operator() (juce::Range<float>& value)
        {
            const auto* start = cursor.next();
            const auto* end = start != nullptr ? cursor.next() : nullptr;

            if (end != nullptr)
                value = juce::Range<float> (*start, *end);
        }
    };

    /** Writes a record's values into a cursor until it runs out of room. */
    template <typename Cursor>
    struct ValueWriter
    {
        Cursor& cursor;

        void put (float value)
        {
            if (auto* target = cursor.next())
                *target = value;
        }

        void operator() (float value)                    { put (value); }
        void operator() (bool value)                     { put (value ? 1.0f : 0.0f); }
        void operator() (const juce::Range<float>& value)
        {
            put (value.getStart());
            put (value.getEnd());
        }
    };

    /** A window of a float list from a running index. */
    template <typename Float>
    struct FlatCursor
    {
        Float* data;
        std::size_t size;
        std::size_t& index;
        std::size_t count = 0;

        Float* next() noexcept
        {
            if (index >= size)
                return nullptr;

            ++count;
            return data + index++;
        }
    };
} // namespace detail

//==============================================================================
/** Producer set-up of a record's stream (message thread, before any editor exists): grants every
    consumer the rate it asks for and fixes the packet shape. */
template <typename Record>
void prepareStream (StreamProducer& producer)
{
    producer.setRateNegotiator (Record::streamId, [] (float requested, std::string_view)
                                { return requested; });
    producer.setFormat (Record::streamId, Record::numChannels, Record::samplesPerChannel);
}

/** Audio thread: publishes one packet of the record, when the stream has room for it. Returns
    whether a packet was published. Neither locks nor allocates. */
template <typename Record>
bool writeStreamPacket (StreamProducer& producer, const Record& record)
{
    auto* channels = producer.beginWrite (Record::streamId);

    if (channels == nullptr)
        return false;

    detail::ChannelCursor<WriteChannels> cursor { *channels };
    detail::ValueWriter<decltype (cursor)> writer { cursor };
    Record::visitFields (record, writer);
    producer.finishWrite (Record::streamId);
    return true;
}

/** Delivery thread: decodes a packet into the record. Channel k fills the record's k-th part; a
    shorter packet leaves the rest of the record as it was. */
template <typename Record>
void decodeStreamPacket (const ReadChannels& channels, Record& record)
{
    detail::ChannelCursor<ReadChannels> cursor { channels };
    detail::ValueReader<decltype (cursor)> reader { cursor };
    Record::visitFields (record, reader);
}

template <typename Record>
Record decodeStreamPacket (const ReadChannels& channels)
{
    Record record;
    decodeStreamPacket (channels, record);
    return record;
}

/** Writes the record's flat form into the list at the index (growing the list as needed) and
    advances the index past it. */
template <typename Record>
void writeFlat (const Record& record, std::vector<float>& list, std::size_t& index)
{
    if (list.size() < index + Record::flatSize)
        list.resize (index + Record::flatSize);

    detail::FlatCursor<float> cursor { list.data(), list.size(), index };
    detail::ValueWriter<decltype (cursor)> writer { cursor };
    Record::visitFields (record, writer);
}

/** Reads a record's flat form from the list at the index, starting from the record's defaults,
    and advances the index by the values read. A list that ends early (a damaged saved state)
    leaves the remaining fields at their defaults. */
template <typename Record>
Record readFlat (const std::vector<float>& list, std::size_t& index)
{
    Record record;
    detail::FlatCursor<const float> cursor { list.data(), list.size(), index };
    detail::ValueReader<decltype (cursor)> reader { cursor };
    Record::visitFields (record, reader);
    return record;
}
} // namespace movra
