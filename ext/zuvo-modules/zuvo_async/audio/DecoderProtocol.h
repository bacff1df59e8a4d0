#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

namespace zuvo
{
/** What the decoder process tells the reader about one file, over a pipe, and how the reader
    checks it. The decoder's side is our code too, but it runs third-party decoders on outside
    bytes, so the reader trusts nothing it sends: every length is bounded before anything is
    allocated for it, every field is checked against what came before, and anything else ends the
    read as a garbled reply.

    The stream: a preamble (magic, version), then messages, each a type and a payload length
    followed by the payload; all numbers little-endian.
      format:  what the file is (rate, channels, length, depth, format name, channel layout,
               metadata); once, before any samples.
      samples: a run of frames, channel after channel, continuing the current block; blocks are
               those of the read's block size over the announced length, in order.
      end:     the result code (4 bytes, nothing else); after format only at a block's end, and
               only with a code the table of reading codes lets the decoder end with then. */
namespace DecoderProtocol
{
    constexpr std::uint32_t magic = 0x51564144; // "DAVQ"
    constexpr std::uint32_t version = 1;
    constexpr std::size_t preambleBytes = 8;
    constexpr std::size_t headerBytes = 8;

    enum class Type : std::uint32_t
    {
        format = 1,
        samples = 2,
        end = 3
    };

    /** Samples (frames times channels) in one samples message. */
    constexpr std::uint32_t maximumSamplesPerMessage = 1 << 18;
    constexpr std::uint32_t maximumFormatBytes = 1 << 17;
    constexpr std::uint32_t maximumMetadataBytes = 1 << 16;
    constexpr std::uint32_t maximumMetadataPairs = 256;
    constexpr std::uint32_t maximumNameBytes = 256;
    constexpr std::uint32_t maximumValueBytes = 16384;
    constexpr std::uint32_t endBytes = 4;
} // namespace DecoderProtocol

/** The decoder's side: turns what the decode finds into messages, handed to write (which answers
    whether every byte went out). */
class DecoderReplyWriter
{
public:
    using Write = std::function<bool (const void*, std::size_t)>;
    explicit DecoderReplyWriter (Write write);

    bool start();
    bool format (const juce::AudioFormatReader& reader);
    bool samples (const juce::AudioBuffer<float>& buffer, int numSamples);
    bool end (int code);

private:
    bool message (DecoderProtocol::Type type, const void* payload, std::size_t bytes);

    Write write;
    std::vector<std::uint8_t> scratch;
    int numChannels = 0;
};

/** The reader's side: a bounded parser of the decoder's stream. The caller writes the bytes it
    receives at getSpace() (never more than getSpaceSize() at a time) and passes their count to
    commit, which says what the stream has said once a message is complete. */
class DecoderReplyParser
{
public:
    enum class Step
    {
        more,    // the message is not complete yet
        opened,  // the file's format arrived: getFormat()
        block,   // a block is complete: getBlock(), getBlockIndex(), getNumBlocks()
        ended,   // the end arrived: getEndCode(); nothing may follow
        invalid  // the stream broke the protocol; nothing may follow
    };

    struct Format
    {
        double sampleRate = 0;
        int numChannels = 0;
        juce::int64 lengthInSamples = 0;
        int bitsPerSample = 0;
        bool usesFloatingPointData = false;
        juce::String formatName;
        juce::AudioChannelSet channelLayout;
        juce::StringPairArray metadata;
    };

    /** blockSize as the read was asked for (below 1: the whole file as one block). */
    explicit DecoderReplyParser (int blockSize);

    std::uint8_t* getSpace() noexcept { return bytes.data() + filled; }
    std::size_t getSpaceSize() const noexcept { return needed - filled; }
    Step commit (std::size_t numBytes);

    const Format& getFormat() const noexcept { return format; }
    juce::dsp::AudioBlock<float> getBlock() noexcept;
    int getBlockIndex() const noexcept { return blockIndex; }
    int getNumBlocks() const noexcept { return numBlocks; }
    int getEndCode() const noexcept { return endCode; }
    /** How many whole messages (format, samples, end) have arrived: the decoder's progress. */
    std::uint64_t getNumMessages() const noexcept { return numMessages; }

private:
    enum class Stage { preamble, header, payload, finished };

    Step parse();
    Step parseFormat();
    Step parseSamples();
    Step parseEnd();
    Step fail() { stage = Stage::finished; return Step::invalid; }
    void expect (Stage next, std::size_t numBytes);
    int lengthOfBlock (int index) const noexcept;

    const int requestedBlockSize;
    Stage stage = Stage::preamble;
    std::vector<std::uint8_t> bytes;
    std::size_t needed = 0, filled = 0;
    DecoderProtocol::Type type {};

    bool formatKnown = false;
    Format format;
    int samplesPerBlock = 0, numBlocks = 0;
    int blockIndex = 0, nextBlock = 0, blockFill = 0;
    juce::AudioBuffer<float> buffer;
    int endCode = 0;
    std::uint64_t numMessages = 0;
};
} // namespace zuvo
