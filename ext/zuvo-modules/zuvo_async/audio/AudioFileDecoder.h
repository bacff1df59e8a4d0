#pragma once

#include <functional>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>
#include <zuvo_utilities/zuvo_utilities.h>

namespace zuvo
{
/** Opens one audio file with JUCE's basic formats behind our own vetting, checks it, and decodes
    it in fixed-size blocks. This is what the decoder process runs (AsyncAudioFileReader starts
    one per file); it never runs inside a host's process, except in tests and fuzzers that drive
    it directly.

    A RIFF, RF64 or AIFF file's chunk table is read by a bounded parser of our own
    (AudioFileChunkTable), and JUCE's reader parses only a clean header of its format chunk and
    audio data chunk in front of the file's audio data, so no metadata chunk of the file reaches
    it; the declared length is cut to the frames the file holds, and a WAV format tag other than
    PCM or floating point is refused (WaveFormatTag). An MP3 file's frames are found and vetted by
    a walker of our own (Mp3FrameTable), and JUCE's decoder is given only those frames, back to
    back, with the length they hold, each checked again as it reads it (Mp3FrameCheckingStream);
    a file with a frame the decoder cannot take within its buffers is refused. An Ogg file's
    pages, links and codebooks are walked and bounded before libvorbis opens it
    (OggVorbisPageWalker), and a FLAC file whose stream header gives no length is given one its
    bytes bound (FlacStreamHeader). Sample depths the decoders do not turn into
    samples and frames wider than JUCE's PCM readers can step through are refused before anything
    is allocated, and the block buffer starts cleared. A compressed file's read ends where its
    decoder has used up the file's bytes and gives only silence, or has given more samples than
    any real file's bytes hold (maximumSamplesPerCompressedByte), so the work a file costs is
    bounded by its size. */
class AudioFileDecoder
{
public:
    /** Told what the decode finds. Each answer is a result code: 0 goes on, any other ends the
        decode with that code. */
    struct Sink
    {
        virtual ~Sink() = default;
        /** Once the file's bytes have been vetted and before any decoder reads them. For tests
            that change the file there; nothing else needs it. */
        virtual void vetted() {}
        /** Once, when the file is open and checked. */
        virtual int opened (const juce::AudioFormatReader& reader) = 0;
        /** Each block in order: the buffer's first numSamples samples of every channel. */
        virtual int block (const juce::AudioBuffer<float>& buffer, int numSamples, int index, int numBlocks) = 0;
    };

    /** A new stream over the file's bytes from its start, or null when it cannot be read. */
    using StreamOpener = std::function<std::unique_ptr<juce::InputStream>()>;

    /** Decodes the file (named for its extension; its bytes come from openStream) in blocks of
        blockSize samples (the whole file when below 1). Returns the result code of
        ReadingCodes, or the sink's. Bad bytes never raise. */
    static int decode (const juce::File& file, const StreamOpener& openStream, int blockSize, Sink& sink);

    /** The formats, in the order they are asked: WAV, AIFF, FLAC, Ogg Vorbis, MP3, then the
        platform's own; the first that opens a file reads it. */
    static void registerFormats (juce::AudioFormatManager& formats);

    /** JUCE's AIFF reader decodes AIFC files too, but lists only the extensions of plain AIFF:
        the AIFF format registered here also takes files of this extension. */
    static constexpr const char* aifcExtension = ".aifc";

    static constexpr juce::int64 maximumLengthInSamples = 2147483647;

    /** JUCE's PCM readers step through a scratch buffer of this many bytes in whole frames: a
        wider frame makes them read no frame per pass, for ever. */
    static constexpr juce::int64 maximumBytesPerFrame = 5760;

    /** No real compressed audio gives more samples (frames times channels) per byte of its file:
        lossy speech at the lowest rates gives about 10, lossless stereo music about 1. A decoder
        that gives more is making its audio up (a forged stream header, frames it cannot place,
        digital silence or a constant level in a few bytes). */
    static constexpr juce::int64 maximumSamplesPerCompressedByte = 64;

    /** The bytes of one sample frame as the PCM readers count them. */
    static juce::int64 getBytesPerFrame (const juce::AudioFormatReader& reader);
};
} // namespace zuvo
