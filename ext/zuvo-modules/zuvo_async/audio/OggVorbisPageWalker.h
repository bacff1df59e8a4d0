#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The pages and Vorbis headers of an Ogg file, walked by bounded code of our own before JUCE's
    Ogg reader (libvorbis) sees the file.

    libvorbis trusts a setup header's codebooks: setting one up for decoding puts 12 bytes per
    entry on the decoding thread's stack (a codebook may declare 2^24 entries), and it holds
    every codebook of every chained link while it opens a file. It also reads every page of
    every stream, and every link, at open, before anything can stop it. So the walk reads every
    page from the file's start, one after the other, checks its checksum, puts the packets of
    each Vorbis stream together as far as its three headers, and refuses what no real file
    holds: a codebook larger than maximumEntriesPerCodebook, more entries or quantised values in
    all codebooks together than maximumEntries, more links (Vorbis streams one after the other)
    than maximumLinks, more logical streams than maximumStreams, a run of more than
    maximumPagesWithoutAudio pages that carry no Vorbis audio (empty pages, pages of other
    streams), a header libvorbis would not take, links of other channel counts or rates than the
    first, and a damaged page. The decoder looks for a page wherever it seeks, so a complete
    page hidden inside another page's bytes, or after the pages (where a cut file ends), is
    refused too. A last page cut short is where the file ends.

    Every byte is read once, through a buffer; nothing is kept but one page and the setup header
    being read (at most maximumSetupBytes). */
struct OggVorbisPageWalker
{
    enum class Verdict
    {
        notOgg,  // the file does not start with an Ogg page
        sound,   // one or more Vorbis links within the bounds
        refused  // see above
    };

    Verdict verdict = Verdict::notOgg;
    int numLinks = 0;
    int numStreams = 0;
    juce::int64 numPages = 0;
    int numChannels = 0;
    int sampleRate = 0;
    /** The codebook entries of every link's setup header, together. */
    juce::int64 numCodebookEntries = 0;

    /** Setting up a codebook's decoding puts 12 bytes per entry on the stack: 768 KB here. Real
        encoders write codebooks of a few thousand entries at most. */
    static constexpr juce::int64 maximumEntriesPerCodebook = 1 << 16;
    /** Entries, and quantised values, of all codebooks of all links together (each costs the
        decoder a few bytes while it holds the file open; real files have some ten thousand a
        link), and the values the codebooks of one link unpack to when it is decoded. */
    static constexpr juce::int64 maximumEntries = 1 << 22;
    /** Chained links (a radio recording gets one per programme); the decoder keeps each one's
        headers while it opens the file. */
    static constexpr int maximumLinks = 256;
    static constexpr int maximumStreams = 1024;
    /** Pages in a row that carry no audio of a Vorbis stream. */
    static constexpr int maximumPagesWithoutAudio = 1024;
    /** Real setup headers take a few kilobytes, comment headers (cover art) a few megabytes. */
    static constexpr int maximumSetupBytes = 1 << 21;
    static constexpr juce::int64 maximumCommentBytes = 1 << 24;

    /** Reads the stream from its start; leaves its position anywhere. */
    static OggVorbisPageWalker walk (juce::InputStream& stream);

    /** The checksum of an Ogg page (its checksum field taken as zero). */
    static juce::uint32 pageChecksum (const void* bytes, size_t numBytes, juce::uint32 crc = 0) noexcept;
};
} // namespace zuvo
