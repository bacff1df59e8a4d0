/*
 * Replies are built as byte vectors, mostly by the real writer and otherwise bent or framed by
 * hand, and then pushed through the parser as a pipe reader would push them. written() collects
 * what the writer sends, parse() copies it into the space the parser offers and commits it, and
 * the tests compare the returned steps with the format, blocks and end code the parser then holds.
 * A well-formed reply runs in the order start, format, samples, end. A parser serves a single
 * reply, so each case makes a new one.
 */
#include <zuvo_async/zuvo_async.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <functional>
#include <tuple>
#include <vector>

namespace
{
using Parser = zuvo::DecoderReplyParser;
using Step = Parser::Step;
using Bytes = std::vector<std::uint8_t>;

// Carries only the properties that a format message is made from. It has no stream, so the tests
// hand the writer their samples as separate buffers.
struct Announced : juce::AudioFormatReader
{
    // The length is 64 bits wide so that a test can announce 2^31 samples, one more than an int
    // holds.
    Announced (int channels, juce::int64 length, int bits = 16) : juce::AudioFormatReader (nullptr, "WAV file")
    {
        sampleRate = 44100;
        numChannels = (unsigned int) channels;
        lengthInSamples = length;
        bitsPerSample = (unsigned int) bits;
        // The title is plain ASCII, so its bytes can be found again in a finished reply and
        // altered there.
        metadataValues.set ("INAM", "A title");
    }
    bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
};

/** What the writer makes of the calls. */
Bytes written (const std::function<void (zuvo::DecoderReplyWriter&)>& calls)
{
    Bytes bytes;
    zuvo::DecoderReplyWriter writer ([&] (const void* data, std::size_t size)
    {
        // Appends, so the result is the same however many pieces the writer hands over for one
        // message.
        bytes.insert (bytes.end(), static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + size);
        return true;
    });
    calls (writer);
    return bytes;
}

// Each sample tells its channel and position: frame 1 of channel 2 is 1 + 1000 * 2 = 2001. These
// values are small whole numbers, which a float holds exactly.
juce::AudioBuffer<float> ramp (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, (float) (i + 1000 * c));
    return buffer;
}

/** Feeds the bytes in the pieces the parser asks for, at most chunk at a time; the steps it took. */
std::vector<Step> parse (Parser& parser, const Bytes& bytes, std::size_t chunk = 1 << 20,
                         const std::function<void (Parser&)>& onBlock = {})
{
    std::vector<Step> steps;
    // The position moves by what was taken, not by a fixed step, so the parser has to offer space
    // for as long as it answers more.
    for (std::size_t at = 0; at < bytes.size();)
    {
        // The smallest of three limits wins. If the parser has room for 8 bytes and chunk is 7,
        // this round takes 7 and the parser has to keep the partial field until the next.
        const auto take = std::min ({ parser.getSpaceSize(), bytes.size() - at, chunk });
        std::memcpy (parser.getSpace(), bytes.data() + at, take);
        at += take;
        const auto step = parser.commit (take);
        // Left out of the list, so that the recorded steps do not depend on the chunk size.
        if (step == Step::more)
            continue;
        steps.push_back (step);
        // Called before the next commit, while the parser still stands at this block.
        if (step == Step::block && onBlock)
            onBlock (parser);
        // Both are final: bytes after them are not fed, so a caller finds such a step last in the
        // list.
        if (step == Step::invalid || step == Step::ended)
            break;
    }
    return steps;
}
} // namespace

// What the writer sends, the parser hands out: the format with its title, and the blocks of the
// read's block size, sample for sample, however the pipe cuts the bytes.
TEST (DecoderReplyParser, TheWritersReplyParsesToTheSameFormatAndBlocks)
{
    const auto audio = ramp (3, 2500);
    const auto reply = written ([&] (auto& w)
    {
        w.start();
        w.format (Announced (3, 2500));
        // The second argument sets how many frames go out, not the buffer's length: 1024 of the
        // 2500 in audio, then 1024 and 452, which add up to the 2500 announced.
        w.samples (audio, 1024), w.samples (ramp (3, 1024), 1024), w.samples (ramp (3, 452), 452);
        w.end (0);
    });

    // One byte at a time splits every field, 7 falls out of step with the four-byte fields, and 1
    // MiB is more than the whole reply, so only the parser's own space limits it.
    for (const std::size_t chunk : { (std::size_t) 1, (std::size_t) 7, (std::size_t) 1 << 20 })
    {
        Parser parser (1024);
        std::vector<int> lengths;
        float lastFirstSample = -1;
        const auto steps = parse (parser, reply, chunk, [&] (Parser& p)
        {
            const auto block = p.getBlock();
            lengths.push_back ((int) block.getNumSamples());
            // Every buffer starts its ramp again at frame 0, so this is 2001 in each block and the
            // value kept is that of the last, shorter one.
            lastFirstSample = block.getSample (2, 1);
        });
        EXPECT_EQ (steps, (std::vector<Step> { Step::opened, Step::block, Step::block, Step::block, Step::ended })) << chunk;
        EXPECT_EQ (lengths, (std::vector<int> { 1024, 1024, 452 }));
        EXPECT_EQ (lastFirstSample, 2001.0f);
        EXPECT_EQ (parser.getNumBlocks(), 3);
        EXPECT_EQ (parser.getEndCode(), 0);
        EXPECT_EQ (parser.getFormat().numChannels, 3);
        EXPECT_EQ (parser.getFormat().lengthInSamples, 2500);
        EXPECT_EQ (parser.getFormat().metadata["INAM"], "A title");
        EXPECT_EQ (parser.getFormat().formatName, "WAV file");
    }

    // Named channels keep their names; hundreds of discrete ones arrive whole.
    for (const int channels : { 2, 6, 300 })
    {
        Parser parser (1024);
        const Announced reader (channels, 100);
        // The reply stops after the format, so opened is the single step: the format is handed out
        // without waiting for samples or an end.
        EXPECT_EQ (parse (parser, written ([&] (auto& w) { w.start(); w.format (reader); })), std::vector<Step> { Step::opened });
        // getChannelLayout() is not a const method in JUCE, hence the cast.
        EXPECT_EQ (parser.getFormat().channelLayout, const_cast<Announced&> (reader).getChannelLayout()) << channels;
    }
}

// Anything the protocol does not allow ends the parse, before anything is allocated for it.
// A title never fails a read: the writer sends text that is not UTF-8 as Latin-1, and a pair
// that arrives well framed but is not UTF-8 is left out of the format, never the format itself.
TEST (DecoderReplyParser, MetadataThatIsNotUtf8NeverFailsTheFormat)
{
    Announced latin1 (2, 100);
    // In UTF-8, 0xe9 opens a three-byte sequence, but here the terminator follows it, so the text
    // is not valid. In Latin-1 it is the letter U+00E9, which UTF-8 writes as c3 a9.
    const char cafe[] = { 'C', 'a', 'f', (char) 0xe9, 0 };
    latin1.metadataValues.set ("TITLE", juce::String (juce::CharPointer_UTF8 (cafe)));
    {
        Parser parser (1024);
        EXPECT_EQ (parse (parser, written ([&] (auto& w) { w.start(); w.format (latin1); })), std::vector<Step> { Step::opened });
        EXPECT_EQ (parser.getFormat().metadata["TITLE"], juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
        EXPECT_EQ (parser.getFormat().metadata["INAM"], "A title");
    }

    // The writer would convert bad text itself, so the bad byte is put into the finished reply
    // instead.
    auto reply = written ([] (auto& w) { w.start(); w.format (Announced (2, 100)); w.end (0); });
    const std::string title ("A title");
    const auto at = std::search (reply.begin(), reply.end(), title.begin(), title.end());
    // The title has 7 characters, so offset 6 is its last one. Overwriting it keeps every length
    // in the message right, and 0xff occurs nowhere in valid UTF-8.
    ASSERT_NE (at, reply.end());
    *(at + 6) = 0xff;
    Parser parser (1024);
    // The end with code 0 is accepted although none of the 100 announced samples was sent.
    EXPECT_EQ (parse (parser, reply), (std::vector<Step> { Step::opened, Step::ended }));
    EXPECT_FALSE (parser.getFormat().metadata.containsKey ("INAM"));
}

TEST (DecoderReplyParser, RepliesTheProtocolDoesNotAllowAreInvalid)
{
    const auto preamble = written ([] (auto& w) { w.start(); });
    const auto withFormat = written ([] (auto& w) { w.start(); w.format (Announced (2, 100)); });
    const auto append = [] (Bytes a, const Bytes& b) { a.insert (a.end(), b.begin(), b.end()); return a; };
    // Frames a message by hand: type and length as four bytes each, lowest byte first, then the
    // payload. The length is passed separately so that it can disagree with the payload; 1u << 30
    // becomes 00 00 00 40.
    const auto message = [] (std::uint32_t type, std::uint32_t length, Bytes payload)
    {
        Bytes m;
        for (auto v : { type, length })
            for (int i = 0; i < 4; ++i)
                m.push_back ((std::uint8_t) (v >> (8 * i)));
        m.insert (m.end(), payload.begin(), payload.end());
        return m;
    };
    // 10 frames fill neither the parser's block of 16384 nor the 100 announced, so the parser is
    // left inside a block.
    const auto samplesAfterPreamble = written ([] (auto& w) { w.start(); w.format (Announced (2, 100)); w.samples (ramp (2, 10), 10); });
    Bytes badMagic = preamble;
    badMagic[0] ^= 1;
    Bytes badVersion = preamble;
    badVersion[4] = 2;

    // Type 1 is the format, 2 samples and 3 the end. The second format is cut from byte 8 on,
    // behind the preamble. The oversized format has no payload at all, so it must be refused on
    // its header alone.
    const std::pair<const char*, Bytes> cases[] = {
        { "wrong magic", badMagic },
        { "wrong version", badVersion },
        { "unknown message", append (preamble, message (9, 4, { 0, 0, 0, 0 })) },
        { "samples before the format", append (preamble, message (2, 12, Bytes (12))) },
        { "a second format", append (withFormat, Bytes (withFormat.begin() + 8, withFormat.end())) },
        { "a format longer than any", append (preamble, message (1, 1u << 30, {})) },
        { "more samples than announced", written ([] (auto& w) { w.start(); w.format (Announced (2, 100)); w.samples (ramp (2, 101), 101); }) },
        { "an end in the middle of a block", append (samplesAfterPreamble, message (3, 4, { 0, 0, 0, 0 })) },
        { "an end with a code it cannot have", append (preamble, message (3, 4, { 8, 0, 0, 0 })) },
        { "success before the format", append (preamble, message (3, 4, { 0, 0, 0, 0 })) },
        { "an empty file after the format", append (withFormat, message (3, 4, { 4, 0, 0, 0 })) },
        { "a code only the reader gives", append (withFormat, message (3, 4, { 12, 0, 0, 0 })) },
        { "an end shorter than its code", append (withFormat, message (3, 2, { 0, 0 })) },
        { "an end longer than its code", append (withFormat, message (3, 8, Bytes (8))) },
        { "more channels than a frame can hold", written ([] (auto& w) { w.start(); w.format (Announced (11521, 100)); }) },
        { "depth below any decoder's", written ([] (auto& w) { w.start(); w.format (Announced (2, 100, 2)); }) },
        { "no samples", written ([] (auto& w) { w.start(); w.format (Announced (2, 0)); }) },
        { "more than 2^31 - 1 samples", written ([] (auto& w) { w.start(); w.format (Announced (2, 1ll << 31)); }) },
    };

    for (const auto& [name, bytes] : cases)
    {
        Parser parser (16384);
        const auto steps = parse (parser, bytes);
        // Calling back() on an empty vector is undefined, so a reply that gave no step stops the
        // test here.
        ASSERT_FALSE (steps.empty()) << name;
        // Just the last step is compared, because cases that break after a good format report
        // opened first.
        EXPECT_EQ (steps.back(), Step::invalid) << name;
        EXPECT_EQ (parser.commit (0), Step::invalid) << name << ": nothing may follow";
    }

    // A refusal is an end with the refusal's code: before the format, or after it where the
    // decoder can only find it out while decoding (a frame that changed since it was vetted).
    const std::tuple<const char*, bool, int> ends[] = {
        { "not supported before the format", false, 3 }, { "decoder unavailable before the format", false, 9 },
        { "not supported after the format", true, 3 },    { "read error after the format", true, 6 },
        { "out of memory after the format", true, 11 },   { "success after the format", true, 0 },
    };
    for (const auto& [name, afterFormat, code] : ends)
    {
        Parser parser (16384);
        // The bindings are copied under their own names because C++17 does not let a lambda
        // capture a structured binding directly.
        const auto steps = parse (parser, written ([afterFormat = afterFormat, code = code] (auto& w)
        {
            w.start();
            if (afterFormat)
                w.format (Announced (2, 100));
            w.end (code);
        }));
        ASSERT_FALSE (steps.empty()) << name;
        EXPECT_EQ (steps.back(), Step::ended) << name;
        EXPECT_EQ (parser.getEndCode(), code) << name;
        // The preamble does not count as a message: an end alone makes 1, a format and an end make
        // 2.
        EXPECT_EQ (parser.getNumMessages(), afterFormat ? 2u : 1u) << name;
    }
}
