/*
 * Carries a decode's results across a byte stream: the writer turns a reader's description, its
 * blocks of samples and the final code into messages, and the parser checks them and puts the
 * blocks together again. The stream is a preamble, then messages that each have a header of type
 * and payload length: one format at most, samples only after it, and an end. The parser is a state
 * machine that waits for a known number of bytes, and each commit() answers with the step reached.
 * Writer and parser share the limits in DecoderProtocol, and their fields must keep the same order
 * and widths.
 */
#include "DecoderProtocol.h"

#include "AsyncAudioFileReader.h"
#include "AudioFileDecoder.h"

#include <zuvo_utilities/zuvo_utilities.h>

#include <cmath>
#include <cstring>
#include <string_view>

namespace zuvo
{
namespace
{
using Codes = ReadingCodes;
namespace P = DecoderProtocol;

// Lowest byte first on any machine, which is how Cursor::u32 reads it back: 0x01020304 goes out as
// 04 03 02 01.
void put32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

// The low half goes first; Cursor::u64 joins the halves in that order.
void put64 (std::vector<std::uint8_t>& out, std::uint64_t value)
{
    put32 (out, (std::uint32_t) value);
    put32 (out, (std::uint32_t) (value >> 32));
}

// The length counts UTF-8 bytes, not characters, and no terminator is sent: "é" goes out as the
// number 2 and then two bytes.
void putText (std::vector<std::uint8_t>& out, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto length = (std::uint32_t) std::strlen (utf8);
    put32 (out, length);
    out.insert (out.end(), utf8, utf8 + length);
}

// Leaves out the terminating zero, so it equals the length putText() writes.
std::size_t utf8Bytes (const juce::String& text) { return text.getNumBytesAsUTF8(); }

/** Metadata as the reply carries it: UTF-8 in its one strict form. A decoder's text that is not
    (a tag in an 8-bit code page, taken for UTF-8 by the decoder that read it) is read as Latin-1,
    as the chunk table reads its titles, so nothing a file's title holds can fail its read. */
juce::String asSentText (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return FileNameText::fromBytes (std::string_view (bytes, std::strlen (bytes)));
}

/** Reads fields from a payload; every read checks the bytes left, and a short payload fails. */
class Cursor
{
public:
    // Borrows the bytes: they must stay in place and unresized while the cursor is in use.
    Cursor (const std::uint8_t* data, std::size_t size) : at (data), end (data + size) {}

    bool u32 (std::uint32_t& value)
    {
        if (left() < 4)
            return false;
        value = juce::ByteOrder::littleEndianInt (at);
        at += 4;
        return true;
    }

    // A failure in the high half leaves the cursor past the low one, so a caller gives the payload
    // up at the first false.
    bool u64 (std::uint64_t& value)
    {
        std::uint32_t low = 0, high = 0;
        if (! u32 (low) || ! u32 (high))
            return false;
        value = ((std::uint64_t) high << 32) | low;
        return true;
    }

    /** Text of at most maximumBytes bytes; false when the field does not fit. Unless it is
        strict UTF-8 without a zero byte, valid is false and value empty. */
    bool text (juce::String& value, bool& valid, std::uint32_t maximumBytes)
    {
        // The claimed length is held against both the limit and the bytes left before anything is
        // read through it.
        std::uint32_t length = 0;
        if (! u32 (length) || length > maximumBytes || length > left())
            return false;
        const std::string_view bytes (reinterpret_cast<const char*> (at), length);
        valid = bytes.find ('\0') == std::string_view::npos && FileNameText::isStrictUtf8 (bytes);
        value = valid ? juce::String::fromUTF8 (bytes.data(), (int) length) : juce::String();
        // Invalid text is stepped over too, so that the next field is read from its right place.
        at += length;
        return true;
    }

    // For text that must be valid: here bad UTF-8 fails like a short payload.
    bool text (juce::String& value, std::uint32_t maximumBytes)
    {
        bool valid = false;
        return text (value, valid, maximumBytes) && valid;
    }

    std::size_t left() const noexcept { return (std::size_t) (end - at); }

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};
} // namespace

DecoderReplyWriter::DecoderReplyWriter (Write writeBytes) : write (std::move (writeBytes)) {}

// Must come before any message: the parser starts in its preamble stage and compares these two
// numbers first.
bool DecoderReplyWriter::start()
{
    scratch.clear();
    put32 (scratch, P::magic);
    put32 (scratch, P::version);
    return write (scratch.data(), scratch.size());
}

bool DecoderReplyWriter::message (P::Type type, const void* payload, std::size_t numBytes)
{
    // A vector of its own, since samples() passes scratch as the payload and a header built there
    // would overwrite it.
    std::vector<std::uint8_t> header;
    put32 (header, (std::uint32_t) type);
    put32 (header, (std::uint32_t) numBytes);
    return write (header.data(), header.size()) && (numBytes == 0 || write (payload, numBytes));
}

bool DecoderReplyWriter::format (const juce::AudioFormatReader& reader)
{
    // Kept for samples(), which lays its messages out by this count; so format() has to be called
    // first.
    numChannels = (int) reader.numChannels;
    std::vector<std::uint8_t> payload;
    std::uint64_t rateBits = 0;
    static_assert (sizeof (rateBits) == sizeof (reader.sampleRate));
    // The rate travels as the bit pattern of the double, so it arrives exactly, with no rounding
    // through text.
    std::memcpy (&rateBits, &reader.sampleRate, sizeof (rateBits));
    put64 (payload, rateBits);
    put32 (payload, reader.numChannels);
    put64 (payload, (std::uint64_t) reader.lengthInSamples);
    put32 (payload, reader.bitsPerSample);
    put32 (payload, reader.usesFloatingPointData ? 1u : 0u);
    putText (payload, reader.getFormatName().substring (0, 64));

    // JUCE's readers work the layout out without changing themselves, behind a non-const call.
    const auto layout = const_cast<juce::AudioFormatReader&> (reader).getChannelLayout();
    // Channel by channel, as numbers: a file of more channels than the named ones has discrete
    // channels, whose types lie past the last value JUCE's enumeration can hold.
    const bool discrete = layout == juce::AudioChannelSet::discreteChannels (layout.size());
    // The parser refuses the format unless this count equals the channel count sent above.
    put32 (payload, (std::uint32_t) layout.size());
    for (int i = 0; i < layout.size(); ++i)
        put32 (payload, discrete ? (std::uint32_t) juce::AudioChannelSet::discreteChannel0 + (std::uint32_t) i
                                 : (std::uint32_t) layout.getTypeOfChannel (i));

    // Metadata the reply has room for, in the file's order; what does not fit stays behind.
    std::vector<std::pair<juce::String, juce::String>> kept;
    std::size_t metadataBytes = 0;
    const auto& keys = reader.metadataValues.getAllKeys();
    const auto& values = reader.metadataValues.getAllValues();
    for (int i = 0; i < keys.size() && kept.size() < P::maximumMetadataPairs; ++i)
    {
        auto key = asSentText (keys[i]), value = asSentText (values[i]);
        // The 8 is the two length fields of 4 bytes: a key of 4 bytes with a value of 10 takes 22.
        // A pair that does not fit is passed over without ending the loop, as a smaller one after
        // it may still fit.
        const auto pairBytes = 8 + utf8Bytes (key) + utf8Bytes (value);
        if (utf8Bytes (key) > P::maximumNameBytes || utf8Bytes (value) > P::maximumValueBytes
            || metadataBytes + pairBytes > P::maximumMetadataBytes)
            continue;
        metadataBytes += pairBytes;
        kept.emplace_back (std::move (key), std::move (value));
    }

    // The count precedes the pairs, which is why they are chosen first and written afterwards.
    put32 (payload, (std::uint32_t) kept.size());
    for (const auto& [key, value] : kept)
    {
        putText (payload, key);
        putText (payload, value);
    }

    return message (P::Type::format, payload.data(), payload.size());
}

// Splits one block into messages of whole frames. If a message held 1000 samples, a stereo block
// of 1200 frames would go as 500, 500 and 200. The parser joins them again, but takes no message
// that reaches into the next block.
bool DecoderReplyWriter::samples (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto channels = std::max (1, numChannels);
    // At least one frame, or the loop below would not advance.
    const auto framesPerMessage = std::max (1, (int) P::maximumSamplesPerMessage / channels);

    for (int start = 0; start < numSamples; start += framesPerMessage)
    {
        const auto frames = std::min (framesPerMessage, numSamples - start);
        // The frame count, then the channels one after another, not interleaved. For 500 stereo
        // frames that is 4 + 4 * 500 * 2 = 4004 bytes, with the second channel starting at byte
        // 2004.
        scratch.resize (4 + sizeof (float) * (std::size_t) frames * (std::size_t) numChannels);
        const auto count = juce::ByteOrder::swapIfBigEndian ((std::uint32_t) frames);
        std::memcpy (scratch.data(), &count, 4);
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (scratch.data() + 4 + sizeof (float) * (std::size_t) frames * (std::size_t) c, buffer.getReadPointer (c, start),
                         sizeof (float) * (std::size_t) frames);
        if (! message (P::Type::samples, scratch.data(), scratch.size()))
            return false;
    }
    return true;
}

bool DecoderReplyWriter::end (int code)
{
    std::vector<std::uint8_t> payload;
    // A negative code survives the cast: parseEnd() casts it back to int.
    put32 (payload, (std::uint32_t) code);
    static_assert (P::endBytes == 4);
    return message (P::Type::end, payload.data(), payload.size());
}

DecoderReplyParser::DecoderReplyParser (int blockSize) : requestedBlockSize (blockSize)
{
    expect (Stage::preamble, P::preambleBytes);
}

// Starts the wait for the next item at the front of the buffer. The buffer only grows, so the
// item's length is needed, not bytes.size(). What the last item held must be used before this
// call, as new bytes replace it.
void DecoderReplyParser::expect (Stage next, std::size_t numBytes)
{
    stage = next;
    needed = numBytes;
    filled = 0;
    if (bytes.size() < numBytes)
        bytes.resize (numBytes);
}

// The last block may be shorter: 1000 samples in blocks of 400 give 400, 400 and 200. The index
// must be below numBlocks. The product is taken in 64 bits because start can come near the int
// limit.
int DecoderReplyParser::lengthOfBlock (int index) const noexcept
{
    const auto start = (juce::int64) index * samplesPerBlock;
    return (int) std::min ((juce::int64) samplesPerBlock, format.lengthInSamples - start);
}

// A view into the parser's own buffer, not a copy: it holds the block just completed until the
// next samples message writes over it.
juce::dsp::AudioBlock<float> DecoderReplyParser::getBlock() noexcept
{
    return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) lengthOfBlock (blockIndex));
}

DecoderReplyParser::Step DecoderReplyParser::commit (std::size_t numBytes)
{
    if (stage == Stage::finished || numBytes > getSpaceSize())
        return fail();

    filled += numBytes;
    // An item may arrive in pieces of any size; parse() sees it only when whole.
    return filled < needed ? Step::more : parse();
}

DecoderReplyParser::Step DecoderReplyParser::parse()
{
    switch (stage)
    {
        case Stage::preamble:
            if (juce::ByteOrder::littleEndianInt (bytes.data()) != P::magic || juce::ByteOrder::littleEndianInt (bytes.data() + 4) != P::version)
                return fail();
            expect (Stage::header, P::headerBytes);
            return Step::more;

        case Stage::header:
        {
            type = (P::Type) juce::ByteOrder::littleEndianInt (bytes.data());
            const auto length = juce::ByteOrder::littleEndianInt (bytes.data() + 4);
            std::uint32_t maximum = 0;
            switch (type)
            {
                // A maximum of 0 refuses the message through the length test below, as no length
                // passes it: that stops a second format, and samples before the first one.
                case P::Type::format: maximum = formatKnown ? 0 : P::maximumFormatBytes; break;
                case P::Type::samples: maximum = formatKnown ? 4 + (std::uint32_t) sizeof (float) * P::maximumSamplesPerMessage : 0; break;
                case P::Type::end: maximum = P::endBytes; break;
                default: return fail();
            }
            // An end is its code and nothing else.
            if (length > maximum || length == 0 || (type == P::Type::end && length != P::endBytes))
                return fail();
            expect (Stage::payload, length);
            return Step::more;
        }

        case Stage::payload:
        {
            const auto step = type == P::Type::format ? parseFormat() : type == P::Type::samples ? parseSamples() : parseEnd();
            if (step != Step::invalid)
                ++numMessages;
            // Only if the stage is still payload: parseEnd() has set it to finished, and waiting
            // for another header would reopen the stream.
            if (stage == Stage::payload)
                expect (Stage::header, P::headerBytes);
            return step;
        }

        case Stage::finished:
            break;
    }
    return fail();
}

DecoderReplyParser::Step DecoderReplyParser::parseFormat()
{
    // Bounded by needed, as the buffer may be longer and hold bytes of an earlier item.
    Cursor in (bytes.data(), needed);
    std::uint64_t rateBits = 0, length = 0;
    std::uint32_t channels = 0, bits = 0, usesFloat = 0, numTypes = 0, numPairs = 0;
    // Filled on the side and moved into format after the last check, so a refused message leaves
    // format as it was.
    Format announced;

    if (! in.u64 (rateBits) || ! in.u32 (channels) || ! in.u64 (length) || ! in.u32 (bits) || ! in.u32 (usesFloat)
        || ! in.text (announced.formatName, 64) || ! in.u32 (numTypes))
        return fail();
    std::memcpy (&announced.sampleRate, &rateBits, sizeof (rateBits));

    // What the decode checks before it announces a file; anything else is not a file it took.
    // (No decoder it takes gives fewer than 4 bits a sample.)
    if (channels < 1 || channels > 2 * AudioFileDecoder::maximumBytesPerFrame || bits < 4 || bits > 64)
        return fail();
    // The limits above keep this product small. They allow twice maximumBytesPerFrame channels
    // because at 4 bits a sample a frame of 5760 bytes holds 11520.
    const auto bytesPerFrame = (juce::int64) channels * (juce::int64) bits / 8;
    // The length is compared unsigned, so a negative one sent by the writer looks huge and is
    // refused. Since numTypes must equal channels, the loop below is bounded too.
    if (! std::isfinite (announced.sampleRate) || announced.sampleRate <= 0
        || bytesPerFrame > AudioFileDecoder::maximumBytesPerFrame || usesFloat > 1
        || length < 1 || length > (std::uint64_t) AudioFileDecoder::maximumLengthInSamples || numTypes != channels)
        return fail();

    // Either named channels, each once, or discrete ones in order (a discrete channel's type is
    // its index past discreteChannel0, beyond what JUCE's enumeration holds, so that layout is
    // made whole).
    constexpr auto firstDiscrete = (std::uint32_t) juce::AudioChannelSet::discreteChannel0;
    std::uint32_t numDiscrete = 0;
    for (std::uint32_t i = 0; i < numTypes; ++i)
    {
        std::uint32_t channelType = 0;
        if (! in.u32 (channelType))
            return fail();
        // A discrete channel must carry its own position, so channel 2 is firstDiscrete + 2, and
        // no named channel may follow a discrete one.
        if (channelType >= firstDiscrete ? channelType != firstDiscrete + i : numDiscrete > 0)
            return fail();
        if (channelType >= firstDiscrete)
            ++numDiscrete;
        else
            announced.channelLayout.addChannel ((juce::AudioChannelSet::ChannelType) channelType);
    }
    if (numDiscrete > 0)
    {
        // Catches named channels followed by discrete ones, which the loop lets through: a named
        // channel 0 and a discrete channel 1 give numDiscrete 1 for 2 channels.
        if (numDiscrete != channels)
            return fail();
        announced.channelLayout = juce::AudioChannelSet::discreteChannels ((int) channels);
    }
    // A channel set holds each type once, so a named type sent twice leaves the set smaller than
    // the channel count.
    if (announced.channelLayout.size() != (int) channels)
        return fail();

    if (! in.u32 (numPairs) || numPairs > P::maximumMetadataPairs)
        return fail();
    for (std::uint32_t i = 0; i < numPairs; ++i)
    {
        // A pair whose text is not UTF-8 is left out; only a reply that breaks its framing
        // fails.
        juce::String key, value;
        bool validKey = false, validValue = false;
        if (! in.text (key, validKey, P::maximumNameBytes) || ! in.text (value, validValue, P::maximumValueBytes))
            return fail();
        if (validKey && validValue)
            announced.metadata.set (key, value);
    }
    // Bytes left over mean the two sides disagree about the layout.
    if (in.left() != 0)
        return fail();

    announced.numChannels = (int) channels;
    announced.lengthInSamples = (juce::int64) length;
    announced.bitsPerSample = (int) bits;
    announced.usesFloatingPointData = usesFloat != 0;
    format = std::move (announced);
    formatKnown = true;

    const auto total = (int) format.lengthInSamples;
    // The same rule as AudioFileDecoder::decode(), so both sides cut the file into the same
    // blocks.
    samplesPerBlock = requestedBlockSize < 1 ? total : requestedBlockSize;
    // 1000 samples in blocks of 400 make 2 whole blocks and 1 for the rest. Rounding up by adding
    // first could overflow an int near the maximum length.
    numBlocks = total / samplesPerBlock + (total % samplesPerBlock > 0 ? 1 : 0);
    return Step::opened;
}

DecoderReplyParser::Step DecoderReplyParser::parseSamples()
{
    std::uint32_t frames = 0;
    Cursor in (bytes.data(), needed);
    // Samples after the last announced block are refused here, before lengthOfBlock() is asked
    // about a block that does not exist.
    if (! in.u32 (frames) || frames < 1 || nextBlock >= numBlocks)
        return fail();

    const auto channels = (std::uint64_t) format.numChannels;
    const auto blockLength = lengthOfBlock (nextBlock);
    // The payload must be exactly the frames it claims, and they must fit in the current block:
    // with 300 of 400 filled, 100 more complete it and 101 fail. This guards the copies below.
    if ((std::uint64_t) frames * channels > P::maximumSamplesPerMessage || in.left() != sizeof (float) * frames * channels
        || (juce::int64) blockFill + frames > blockLength)
        return fail();

    // The block buffer is made when the first samples come, once the owner has taken the file.
    if (buffer.getNumSamples() == 0)
    {
        buffer.setSize (format.numChannels, samplesPerBlock);
        buffer.clear();
    }

    const auto* payload = bytes.data() + 4;
    for (int c = 0; c < format.numChannels; ++c)
        std::memcpy (buffer.getWritePointer (c, blockFill), payload + sizeof (float) * frames * (std::size_t) c, sizeof (float) * frames);

    blockFill += (int) frames;
    if (blockFill < blockLength)
        return Step::more;

    // getBlock() reads blockIndex, so it is set to the finished block while nextBlock moves on to
    // the one to fill.
    blockIndex = nextBlock++;
    blockFill = 0;
    return Step::block;
}

DecoderReplyParser::Step DecoderReplyParser::parseEnd()
{
    const auto code = (int) juce::ByteOrder::littleEndianInt (bytes.data());
    // An end in the middle of a block is refused. Fewer whole blocks than announced are not, since
    // a decode also ends with success when a compressed file's audio runs out early.
    if (! decoderMayEndWith (code, formatKnown) || (formatKnown && blockFill != 0))
        return fail();

    endCode = code;
    // From here on commit() refuses any further bytes.
    stage = Stage::finished;
    return Step::ended;
}
} // namespace zuvo
