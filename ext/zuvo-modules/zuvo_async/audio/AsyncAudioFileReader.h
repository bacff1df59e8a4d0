#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

namespace zuvo
{
/** Opens audio files with JUCE's basic formats (on Linux WAV/BWF, AIFF, FLAC, Ogg Vorbis and
    MP3), checks them, lets the owner prepare, and decodes each file in fixed-size blocks,
    handing every block to the owner. The file is never changed.

    processFile only takes the file's name: it refuses an empty path, or a path already being
    read, at once, and otherwise puts the path in a queue. Everything that touches the file
    (opening, parsing, the checks, the prepare callback and the read) happens on the reader's own
    threads, at most getMaximumParallelReads() of them, each with one file open; a file waits for
    one as a path in the queue. Every refusal and stop is a result code (see ReadingCodes), in the
    future's Result and in the stopped callback; nothing is thrown for a bad file.

    A file's bytes are outside input. A RIFF, RF64 or AIFF file's chunk table is read by a
    bounded parser of our own (AudioFileChunkTable), and JUCE's reader parses only a clean
    header of its format chunk and audio data chunk in front of the file's audio data, so no
    metadata chunk of the file reaches it; the declared length is cut to the frames the file
    holds, and a WAV format tag other than PCM or floating point is refused (WaveFormatTag). An
    MP3 file's frames are found and vetted by a walker of our own (Mp3FrameTable), and JUCE's
    decoder is given only those frames, back to back, with the length they hold, each checked
    again as it reads it (Mp3FrameCheckingStream); a file with a frame the decoder cannot take
    within its buffers is refused. An Ogg file's pages, links and codebooks are walked and
    bounded before libvorbis opens it (OggVorbisPageWalker), and a FLAC file whose stream header
    gives no length is given one its bytes bound (FlacStreamHeader). Sample depths the
    decoders do not turn into samples and frames wider than JUCE's PCM readers can step through
    are refused before anything is allocated, and the block buffer starts cleared. A compressed
    file's read ends where its decoder has used up the file's bytes and gives only silence, or
    has given more samples than any real file's bytes hold (maximumSamplesPerCompressedByte), so
    the work a file costs is bounded by its size.

    Destroying the reader returns within one block's time whatever the files are doing: reads are
    asked to stop, the destructor waits only for callbacks in progress, and no callback runs after
    it has returned. A thread still inside an open or a read of a file that blocks (a stalled
    network share, a pipe) finishes on its own when that returns, without calling back. */
class AsyncAudioFileReader : public ReadingCodes
{
public:
    // Its result codes are the first ones of ReadingCodes: success, notAFile (an empty path or a
    // folder), notReadable (missing, or no read access), unsupportedFormat (no registered format
    // opens it, its chunk table is not one we can account for, or its samples do not decode),
    // emptyFile, fileTooBig (more than 2147483647 samples), readError (decoding failed, or a
    // callback raised), alreadyLoaded (a read of the path is queued or running) and cancelled.

    struct Result
    {
        int code = success;
        juce::String path;
    };

    /** Read thread, once the file is open and checked: (file, sample rate, channel layout,
        reader) -> 0 to start, any other value refuses the file with that code. Required. */
    std::function<int (const juce::File&, float, const juce::AudioChannelSet&, const juce::AudioFormatReader&)> prepareCallback;
    /** Read thread: (block, file, block index, number of blocks) -> 0 to go on, any other value
        stops the read with that code. Required. */
    std::function<int (juce::dsp::AudioBlock<float>, const juce::File&, int, int)> blockCallback;
    /** Read thread, once for every file processFile queued, whatever its end (refused, read,
        stopped or cancelled): (file, code). Not called once the reader is being destroyed. May
        be empty. */
    std::function<void (const juce::File&, int)> stoppedCallback;
    /** Read thread, once a file's bytes have been vetted and before any decoder reads them:
        (file). For tests that change a file there. May be empty; assign it before processFile. */
    std::function<void (const juce::File&)> vettedCallback;

    AsyncAudioFileReader();
    ~AsyncAudioFileReader();

    /** Any thread; touches no file. Queues the file for reading; the future is ready at once when
        the path is empty or already being read. A block size below 1 delivers the whole file as
        one block. Raises what starting a thread raised (std::system_error), with nothing
        queued, when no read thread can be started. */
    std::future<Result> processFile (const juce::File& file, int blockSize);

    /** Any thread. Asks the read of the path hash to stop before its next block (a file still
        waiting in the queue stops when a thread takes it, without being opened); false when no
        such read is queued or running. */
    bool cancel (juce::int64 pathHash);
    /** Whether a read of the path hash is queued or running. */
    bool isReading (juce::int64 pathHash) const;
    int getNumRunningReads() const;

    /** The file patterns of every registered format ("*.wav;*.aiff;..."), for file choosers. */
    juce::String getWildcardForAllFormats() const;

    /** Whether a registered format reads files of the extension (with or without the dot). */
    bool isFileExtensionSupported (const juce::String& extension) const;

    /** The hash under which reads of the file are tracked (its full path's 64-bit hash). */
    static juce::int64 getPathHash (const juce::File& file);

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

    /** The name of the reader's threads (at most 15 characters, as Linux keeps them). */
    static constexpr const char* threadName = "Audio file read";

    /** How many files are opened and decoded at the same time: half the cores, at least one, at
        most four, so that many dropped files cannot take every core from the host. */
    static int getMaximumParallelReads();

private:
    struct Job;
    struct Shared;

    /** A read thread: takes queued files until none is left. */
    static void runReads (std::shared_ptr<Shared> shared, AsyncAudioFileReader* owner);

    /** Shared with the read threads, so that a thread still in a file operation when the reader
        is destroyed finds it (and the formats) still there. */
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioFileReader)
};
} // namespace zuvo
