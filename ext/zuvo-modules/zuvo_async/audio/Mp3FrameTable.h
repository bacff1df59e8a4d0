#pragma once

#include "VettedAudioStream.h"

#include <vector>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The frames of an MPEG audio file (MP3: layers I, II and III of MPEG-1, MPEG-2 and MPEG-2.5),
    found by a bounded walker of our own, and the spans of the file that hold them.

    JUCE's MP3 decoder trusts every frame it finds: on an intensity-stereo frame it writes past
    its buffers, on mixed blocks of the low sampling rates past a channel's samples, and it takes
    frames that change their sampling rate or channels without notice. So it never sees a file:
    it is given only the frames this walker accepted, back to back (VettedAudioStream), so that
    its search for the next frame always finds one where the last ended. The frame lengths are
    JUCE's own (getFrameBytes); a frame whose decoding reaches those faults, or a file whose frames
    change their version, layer, rate or channel count, is refused.

    The walk skips ID3v2 tags by their declared size (a tag that claims more than the file holds is
    refused) and leaves out an ID3v1 tag and an APE tag at the end. Between frames, bytes that do
    not start a frame are junk: the walker looks for the next frame as far as JUCE's decoder would
    (maximumGapBytes), and takes a frame found there only when another frame, or the end, follows
    it where its length says. Every byte is read through a buffer, at most maximumGaps tags and
    gaps are walked, and no more frames are taken than maximumSamples allows. A leading Xing or
    Info frame (the encoder's table of contents, no audio) is left out, as JUCE's decoder would
    skip it. */
struct Mp3FrameTable
{
    enum class Verdict
    {
        notMpeg, // no frame found: not an MPEG audio file we can read
        sound,   // the frames, all of one kind and none that JUCE's decoder cannot take
        refused, // a frame or tag that we cannot let the decoder have (see above)
        tooLong  // more frames than maximumSamples allows
    };

    Verdict verdict = Verdict::notMpeg;
    /** The file's bytes that hold the accepted frames, in order. */
    std::vector<VettedAudioStream::Span> spans;
    juce::int64 numFrames = 0;
    int samplesPerFrame = 0;
    int sampleRate = 0;
    int numChannels = 0;
    int layer = 0;
    /** The first accepted frame's header: every frame must be of its kind. */
    juce::uint32 firstHeader = 0;

    /** Real files have a tag or two and hardly ever junk between frames. */
    static constexpr int maximumGaps = 1024;
    /** JUCE's decoder looks this far for the next frame before it takes the stream as ended. */
    static constexpr int maximumGapBytes = 32768;
    /** JUCE's decoder reads this much at the first frame, looking for a Xing or Info table; the
        vetted stream is filled with zeros up to it, so it never reads bytes that are not there. */
    static constexpr int minimumStreamBytes = 194;

    /** Reads the stream from its start; leaves its position anywhere. Takes no more frames than
        make up maximumSamples (a file with more is tooLong). */
    static Mp3FrameTable scan (juce::InputStream& stream, juce::int64 maximumSamples);

    /** The bytes of the frame that the 32-bit header (its first four bytes, big-endian) starts, as
        JUCE's decoder counts them; 0 for a header it takes as no header, a reserved version, or
        free format (no bitrate: the length is not in the header). */
    static int getFrameBytes (juce::uint32 header) noexcept;

    /** Whether the frame (its first numBytes bytes, at least its header) is one the walk accepts
        after a first frame of the given header: usable, of the same kind, and one JUCE's decoder
        decodes within its arrays. */
    static bool isAcceptedFrame (juce::uint32 firstHeader, const juce::uint8* frame, int numBytes) noexcept;
};
} // namespace zuvo
