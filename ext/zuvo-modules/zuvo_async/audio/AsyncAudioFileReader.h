#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "AudioFileDecoder.h"

namespace zuvo
{
/** Opens audio files with JUCE's basic formats (on Linux WAV/BWF, AIFF, FLAC, Ogg Vorbis and
    MP3), checks them, lets the owner prepare, and decodes each file in fixed-size blocks,
    handing every block to the owner. The file is never changed.

    processFile only takes the file's name: it refuses an empty path, or a path already being
    read, at once, and otherwise puts the path in a queue. At most getMaximumParallelReads() files
    are read at the same time, each by a thread of the reader; a file waits for one as a path in
    the queue. Every refusal and stop is a result code (see ReadingCodes), in the future's Result
    and in the stopped callback; nothing is thrown for a bad file.

    A file's bytes are outside input, and the decoders that turn them into samples are
    third-party code. So this process never opens the file: each read starts a decoder process of
    our own (zuvo-audio-decoder, found beside the module this code is linked into), which opens,
    vets and decodes the file under limits (AudioFileDecoder) and sends back its format and its
    samples over a pipe. The reader checks that reply in full (DecoderReplyParser): a decoder
    that crashes, hits a limit, completes no message for decoderSilenceTimeoutMs, outlasts
    maximumReadDuration, or sends anything the protocol does not allow, refuses the file with a
    code of its own, and so does a decoder that cannot be started. The prepare callback is given a stand-in reader that carries
    what the decoder announced (rate, channels, length, depth, format name, metadata); it reads
    no samples.

    Cancelling or destroying the reader kills the decoders of the reads it stops and waits for
    them to end; no thread of the reader ever waits inside a file operation, so destruction
    returns within one block's time whatever the files are doing, and no callback runs after it
    has returned. */
class AsyncAudioFileReader : public ReadingCodes
{
public:
    // Its result codes are the first ones of ReadingCodes: success, notAFile (an empty path or a
    // folder), notReadable (missing, or no read access), unsupportedFormat (no registered format
    // opens it, its chunk table is not one we can account for, or its samples do not decode),
    // emptyFile, fileTooBig (more than 2147483647 samples), readError (decoding failed, or a
    // callback raised), alreadyLoaded (a read of the path is queued or running), cancelled, and
    // the decoder process's own ends: decoderUnavailable (the decoder program is missing or cannot
    // be started), decoderCrashed (it died or quit without finishing its reply), decoderLimit (it
    // ran out of its memory or processor time, or the read took maximumReadDuration),
    // decoderTimedOut (it completed no message for decoderSilenceTimeoutMs) and decoderGarbled (its reply broke the protocol).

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

    /** The decoder's bounds, as the loader and the tests know them here. */
    static constexpr juce::int64 maximumBytesPerFrame = AudioFileDecoder::maximumBytesPerFrame;
    static constexpr juce::int64 maximumSamplesPerCompressedByte = AudioFileDecoder::maximumSamplesPerCompressedByte;

    /** The decoder program's file name, beside the module (plug-in or application) this code is
        linked into. */
    static constexpr const char* decoderName = "zuvo-audio-decoder";

    /** A decoder that completes no message (format, samples or end) for this long while the
        reader waits for it is stuck (a pipe or a stalled share it cannot open, a decoder in a
        loop, one that trickles its reply a byte at a time): it is ended with decoderTimedOut. */
    static constexpr int decoderSilenceTimeoutMs = 10000;

    /** However its decoder behaves, a read ends within this long, the owner's callbacks
        included, with decoderLimit. The longest file the reader takes (2147483647 frames of WAV,
        or a FLAC file of the same length) decodes and is analysed in a few minutes. */
    static constexpr std::chrono::minutes maximumReadDuration { 30 };

    /** For tests: a shorter bound than maximumReadDuration; zero restores it. */
    static void setMaximumReadDuration (std::chrono::milliseconds duration);
    static std::chrono::milliseconds getMaximumReadDuration();

    /** For programs that link the reader but do not sit beside the decoder (tests, tools): the
        decoder to start. Empty: the one beside the module. */
    static void setDecoderLocation (const std::string& fullPath);
    static juce::File getDecoderLocation();

    /** The name of the reader's threads (at most 15 characters, as Linux keeps them). */
    static constexpr const char* threadName = "Audio file read";

    /** How many files are opened and decoded at the same time: half the cores, at least one, at
        most four, so that many dropped files cannot take every core from the host. */
    static int getMaximumParallelReads();

private:
    struct Job;
    struct Shared;
    class DecoderRead;

    /** A read thread: takes queued files until none is left. */
    static void runReads (std::shared_ptr<Shared> shared, AsyncAudioFileReader* owner);

    /** Shared with the read threads, so that a thread still reaping its decoder when the reader
        is destroyed finds it still there. */
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioFileReader)
};
} // namespace zuvo
