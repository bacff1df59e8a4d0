#pragma once

#include <zuvo_async/zuvo_async.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace arvo::test
{
/** Ogg Vorbis files as JUCE's writer makes them, and the forged ones made from them: headers
    re-paged, codebooks added, links chained, pages inserted. Header only: the fuzz targets write
    these as seeds too. */
struct OggFile
{
    /** The three header packets of the file's one stream, and its pages after them (the audio). */
    std::vector<juce::MemoryBlock> headers;
    juce::MemoryBlock audioPages;
    juce::uint32 serial = 0;
    int numHeaderPages = 0;

    static juce::MemoryBlock written (double seconds, int numChannels = 2, double sampleRate = 44100.0)
    {
        juce::OggVorbisAudioFormat format;
        juce::MemoryBlock bytes;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate,
                                                                                     (unsigned int) numChannels, 16, {}, 0));
            const auto numSamples = (int) (seconds * sampleRate);
            juce::AudioBuffer<float> audio (numChannels, numSamples);
            juce::Random random (numSamples);
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    audio.setSample (c, i, 0.3f * std::sin ((float) i * 0.02f * (float) (c + 1)) + 0.05f * (random.nextFloat() - 0.5f));
            writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
        }
        return bytes;
    }

    /** Splits a file of one stream whose headers end a page, as encoders write them. */
    static OggFile parse (const juce::MemoryBlock& file)
    {
        OggFile ogg;
        const auto* bytes = static_cast<const juce::uint8*> (file.getData());
        size_t pos = 0;
        juce::MemoryBlock packet;
        while (pos + 27 <= file.getSize() && ogg.headers.size() < 3)
        {
            const int numSegments = bytes[pos + 26];
            ogg.serial = juce::ByteOrder::littleEndianInt (bytes + pos + 14);
            auto body = pos + 27 + (size_t) numSegments;
            for (int i = 0; i < numSegments; ++i)
            {
                const int length = bytes[pos + 27 + (size_t) i];
                packet.append (bytes + body, (size_t) length);
                body += (size_t) length;
                if (length < 255)
                    ogg.headers.push_back (std::exchange (packet, {}));
            }
            pos = body;
            ++ogg.numHeaderPages;
        }
        ogg.audioPages = juce::MemoryBlock (bytes + pos, file.getSize() - pos);
        return ogg;
    }

    static void setChecksum (juce::uint8* page, size_t numBytes)
    {
        std::memset (page + 22, 0, 4);
        const auto crc = zuvo::OggVorbisPageWalker::pageChecksum (page, numBytes);
        for (int i = 0; i < 4; ++i)
            page[22 + i] = (juce::uint8) (crc >> (8 * i));
    }

    /** One page of the given lacing values and body. */
    static juce::MemoryBlock page (juce::uint8 flags, juce::int64 granule, juce::uint32 serial, juce::uint32 sequence,
                                   const std::vector<juce::uint8>& lacing, const void* body, size_t bodyBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("OggS", 4);
        out.writeByte (0);
        out.writeByte ((char) flags);
        out.writeInt64 (granule);
        out.writeInt ((int) serial);
        out.writeInt ((int) sequence);
        out.writeInt (0);
        out.writeByte ((char) lacing.size());
        for (auto l : lacing)
            out.writeByte ((char) l);
        out.write (body, bodyBytes);
        auto result = out.getMemoryBlock();
        setChecksum (static_cast<juce::uint8*> (result.getData()), result.getSize());
        return result;
    }

    /** The packets on pages of at most 255 segments: the first packet alone on the stream's first
        page, the others after it. Returns the pages; sequence is the next page's number. */
    static juce::MemoryBlock pagesFor (const std::vector<juce::MemoryBlock>& packets, juce::uint32 serial, juce::uint32& sequence)
    {
        juce::MemoryOutputStream out;
        std::vector<juce::uint8> lacing;
        juce::MemoryBlock body;
        bool continued = false, ended = false;
        const auto flush = [&] (bool first)
        {
            out << page ((juce::uint8) ((first ? 2 : 0) | (continued ? 1 : 0)), ended ? 0 : -1, serial, sequence++, lacing, body.getData(), body.getSize());
            lacing.clear();
            body.reset();
            ended = false;
        };

        for (size_t p = 0; p < packets.size(); ++p)
        {
            const auto& packet = packets[p];
            size_t done = 0;
            for (;;)
            {
                const auto length = std::min<size_t> (255, packet.getSize() - done);
                lacing.push_back ((juce::uint8) length);
                body.append (static_cast<const char*> (packet.getData()) + done, length);
                done += length;
                const bool last = length < 255;
                ended = ended || last;
                if (lacing.size() == 255)
                {
                    flush (sequence == 0);
                    continued = ! last;
                }
                if (last)
                    break;
            }
            if (p == 0 && ! lacing.empty())
            {
                flush (true);
                continued = false;
            }
        }
        if (! lacing.empty())
            flush (false);
        return out.getMemoryBlock();
    }

    /** The pages with their serial and sequence numbers rewritten from the given ones on. */
    static juce::MemoryBlock renumbered (juce::MemoryBlock pages, juce::uint32 serial, juce::uint32& sequence)
    {
        auto* bytes = static_cast<juce::uint8*> (pages.getData());
        for (size_t pos = 0; pos + 27 <= pages.getSize();)
        {
            const int numSegments = bytes[pos + 26];
            size_t size = 27 + (size_t) numSegments;
            for (int i = 0; i < numSegments; ++i)
                size += bytes[pos + 27 + (size_t) i];
            for (int i = 0; i < 4; ++i)
                bytes[pos + 14 + (size_t) i] = (juce::uint8) (serial >> (8 * i)), bytes[pos + 18 + (size_t) i] = (juce::uint8) (sequence >> (8 * i));
            ++sequence;
            setChecksum (bytes + pos, size);
            pos += size;
        }
        return pages;
    }

    /** The whole file again, with the given serial, and between its headers and its audio the
        given pages (which keep their own numbers). */
    juce::MemoryBlock file (juce::uint32 newSerial, const juce::MemoryBlock& beforeAudio = {}) const
    {
        juce::uint32 sequence = 0;
        juce::MemoryOutputStream out;
        out << pagesFor (headers, newSerial, sequence);
        out << beforeAudio;
        out << renumbered (audioPages, newSerial, sequence);
        return out.getMemoryBlock();
    }

    /** The file with one more codebook first in its setup header: entries of one length, ordered
        (a few bytes whatever the count). */
    OggFile withCodebook (juce::uint32 entries) const
    {
        auto forged = *this;
        const auto& setup = headers[2];
        const auto* bits = static_cast<const juce::uint8*> (setup.getData());
        std::vector<bool> out;
        const auto put = [&] (juce::uint32 value, int count)
        {
            for (int i = 0; i < count; ++i)
                out.push_back (((value >> i) & 1) != 0);
        };
        int length = 1;
        while ((juce::uint32 { 1 } << length) < entries)
            ++length;
        put ((juce::uint32) bits[7] + 1, 8); // one more codebook
        put (0x564342, 24);
        put (1, 16);
        put (entries, 24);
        put (1, 1);                         // ordered
        put ((juce::uint32) length - 1, 5); // every entry this long
        int countBits = 0;
        for (auto v = entries; v > 0; v >>= 1)
            ++countBits;
        put (entries, countBits);
        put (0, 4); // no lookup
        for (size_t bit = 8 * 8; bit < setup.getSize() * 8; ++bit)
            out.push_back (((bits[bit >> 3] >> (bit & 7)) & 1) != 0);

        juce::MemoryBlock packet (bits, 7);
        std::vector<juce::uint8> packed ((out.size() + 7) / 8, 0);
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i])
                packed[i >> 3] |= (juce::uint8) (1 << (i & 7));
        packet.append (packed.data(), packed.size());
        forged.headers[2] = packet;
        return forged;
    }

    /** numPages empty pages of another stream. */
    static juce::MemoryBlock emptyPages (int numPages, juce::uint32 serial)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < numPages; ++i)
            out << page (0, -1, serial, (juce::uint32) i, {}, nullptr, 0);
        return out.getMemoryBlock();
    }

    /** numLinks copies of the file one after the other, each a link of its own serial. */
    juce::MemoryBlock chained (int numLinks) const
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < numLinks; ++i)
            out << file (serial + 1 + (juce::uint32) i);
        return out.getMemoryBlock();
    }
};
} // namespace arvo::test
