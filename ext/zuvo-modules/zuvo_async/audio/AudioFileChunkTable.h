#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The chunk table of a RIFF (WAV, BWF), RF64 or AIFF/AIFC file, read by a small scan of our own
    before a format reader parses the file.

    JUCE's WAV and AIFF readers trust every chunk's size: for the metadata chunks they allocate
    what the size claims and walk the records it says are there, on the thread that opens the
    file. A chunk other than the audio data that claims more bytes than the file holds is the mark
    of a damaged or forged file, and such a file is not handed to them. The audio data chunk is
    the exception: a recording that was cut short (a crashed recorder, a copy that stopped) claims
    more data than it holds and stays readable up to what is there. */
struct AudioFileChunkTable
{
    enum class Verdict
    {
        notChunked, // not a RIFF, RF64 or AIFF file: the scan has nothing to say
        sound,      // every chunk but the audio data fits in the file
        overclaims  // a chunk other than the audio data claims more bytes than the file holds
    };

    Verdict verdict = Verdict::notChunked;
    /** The file position of the first sample frame, -1 when no audio data chunk was found. */
    juce::int64 audioDataStart = -1;
    /** The bytes of sample frames the file really holds: the audio data chunk's size, cut to the
        end of the file. */
    juce::int64 audioDataBytes = 0;

    /** Reads the chunk headers from the stream's start; leaves the stream's position anywhere.
        Costs one small read per chunk. */
    static AudioFileChunkTable scan (juce::InputStream& stream);
};
} // namespace zuvo
