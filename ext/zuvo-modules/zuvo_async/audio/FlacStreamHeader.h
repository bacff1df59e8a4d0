#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** A FLAC file's stream header (STREAMINFO), read by our own code before JUCE's FLAC reader sees
    the file. When the header gives no length (total samples 0, which the format allows for
    streams written without seeking back), JUCE's reader decodes the whole file while it opens it,
    to count the samples, and nothing can stop it there. So such a file is given to the reader
    with a header that claims a length its bytes bound (withLength): the read then ends where the
    decoder's data ends, as for any file whose header claims more than it holds. */
struct FlacStreamHeader
{
    bool found = false;
    int numChannels = 0;
    juce::uint64 totalSamples = 0;
    /** The file position after the stream header block (where the other metadata begins). */
    juce::int64 end = 0;
    /** The file's bytes up to end: an ID3v2 tag if the file starts with one, "fLaC", the
        block header and the stream header. */
    juce::MemoryBlock bytes;

    /** Reads from the stream's start; leaves its position anywhere. */
    static FlacStreamHeader read (juce::InputStream& stream);

    /** The header's bytes claiming the given number of samples (at most 2^36 - 1). */
    juce::MemoryBlock withLength (juce::uint64 numSamples) const;
};
} // namespace zuvo
