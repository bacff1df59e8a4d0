#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The chunk table of a RIFF (WAV, BWF), RF64 or AIFF/AIFC file, read by a bounded parser of our
    own, and the clean header that stands in for the file's own when a format reader opens it.

    JUCE's WAV and AIFF readers trust every chunk: for the metadata chunks they allocate what the
    size claims and walk whatever records it says are there. So they never see a file's header:
    the scan keeps the format chunk, where the audio data lies and the title, and the format
    reader parses a header of just the format chunk and the audio data chunk (createCleanHeader)
    in front of the file's audio data (VettedAudioStream).

    The scan reads through a buffer of its own, walks at most maximumChunks chunks and records,
    and loops while a chunk starts before the container's end, as the format readers do. It
    refuses what it cannot account for: a chunk other than the audio data that claims more bytes
    than the file holds, more chunks than real files have, a second format or audio data chunk,
    or no usable format chunk. The audio data chunk alone may claim more than is there: a
    recording that was cut short (a crashed recorder, a copy that stopped) stays readable up to
    what it holds. */
struct AudioFileChunkTable
{
    enum class Verdict
    {
        notChunked, // not a RIFF, RF64 or AIFF file: the scan has nothing to say
        sound,      // a format chunk and the audio data, cut to what the file holds
        refused     // something the scan cannot account for (see above)
    };

    enum class Container
    {
        none,
        wave, // RIFF or RF64
        aiff  // AIFF or AIFC
    };

    Verdict verdict = Verdict::notChunked;
    Container container = Container::none;
    /** An AIFC file: its format chunk names a compression type. */
    bool aifc = false;
    /** The part of the format chunk ("fmt " or "COMM") that the format readers read. */
    juce::MemoryBlock formatChunk;
    /** The file position of the first sample frame, -1 when the file has no audio data chunk. */
    juce::int64 audioDataStart = -1;
    /** The bytes of sample frames the file really holds: the audio data chunk's size, cut to the
        end of the file. */
    juce::int64 audioDataBytes = 0;
    /** The sample frames an AIFF format chunk declares, read as the unsigned count it is (JUCE's
        reader reads it signed, so a count past 2^31 - 1 reads as none); -1 for a WAV file. */
    juce::int64 declaredFrames = -1;
    /** The file's titles under the keys JUCE's readers give them: "INAM" (the RIFF INFO list)
        and "bwav description" (the broadcast-wave chunk). */
    juce::StringPairArray metadata;

    /** Real files have a few dozen chunks. */
    static constexpr int maximumChunks = 1024;
    /** A title longer than this is cut: it names a track in a menu. */
    static constexpr int maximumTitleBytes = 1024;

    /** Reads the chunk table from the stream's start; leaves the stream's position anywhere. */
    static AudioFileChunkTable scan (juce::InputStream& stream);

    /** A header of the scanned container holding only the format chunk and an audio data chunk
        of audioDataBytes, which end where the audio data begins. Only for a sound table. */
    juce::MemoryBlock createCleanHeader() const;
};
} // namespace zuvo
