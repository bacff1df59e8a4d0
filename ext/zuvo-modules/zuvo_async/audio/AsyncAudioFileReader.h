#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

namespace zuvo
{
/** Opens audio files with JUCE's basic formats (on Linux WAV/BWF, AIFF, FLAC, Ogg Vorbis and
    MP3), checks them on the calling thread, lets the owner prepare, and decodes each file in
    fixed-size blocks on a background thread of its own, handing every block to the owner.
    The file is never changed.

    Every refusal and stop is a result code (see Codes), both in the future's Result and, for
    reads that started, in the stopped callback; nothing is thrown for a bad file. Destroying the
    reader cancels the reads still running and waits for them to stop at their next block.

    A file's header is outside input. A RIFF, RF64 or AIFF file whose chunk table claims more than
    the file holds is refused before a format reader parses it (AudioFileChunkTable), a declared
    length is cut to the sample frames the file's bytes hold, and a compressed file's read ends
    where its decoder runs out of data, so a forged length costs no more than the file's size.
    At most getMaximumParallelReads() files are decoded at once; the others wait their turn
    (a cancel reaches them while they wait). */
class AsyncAudioFileReader
{
public:
    enum Codes
    {
        success = 0,
        notAFile = 1,            // empty path or a folder
        notReadable = 2,         // missing, or no read access
        unsupportedFormat = 3,   // no registered format opens it, or its chunk table claims more than the file holds
        emptyFile = 4,
        fileTooBig = 5,          // more than 2147483647 samples
        readError = 6,           // decoding failed, or a callback raised
        alreadyReading = 7,
        cancelled = 8
    };

    struct Result
    {
        int code = success;
        juce::String path;
    };

    /** Calling thread of processFile: (file, sample rate, channel layout, reader) -> 0 to start,
        any other value refuses the file with that code. Required. */
    std::function<int (const juce::File&, float, const juce::AudioChannelSet&, const juce::AudioFormatReader&)> prepareCallback;
    /** Read thread: (block, file, block index, number of blocks) -> 0 to go on, any other value
        stops the read with that code. Required. */
    std::function<int (juce::dsp::AudioBlock<float>, const juce::File&, int, int)> blockCallback;
    /** Read thread, once per started read, on every path: (file, code). May be empty. */
    std::function<void (const juce::File&, int)> stoppedCallback;

    AsyncAudioFileReader();
    ~AsyncAudioFileReader();

    /** Checks the file and starts its read; the future is ready at once when the file was refused.
        A block size below 1 delivers the whole file as one block. */
    std::future<Result> processFile (const juce::File& file, int blockSize);

    /** Any thread. Asks the read of the path hash to stop before its next block; false when no
        such read runs. */
    bool cancel (juce::int64 pathHash);
    bool isReading (juce::int64 pathHash) const;
    int getNumRunningReads() const;

    /** The file patterns of every registered format ("*.wav;*.aiff;..."), for file choosers. */
    juce::String getWildcardForAllFormats() const { return formatManager.getWildcardForAllFormats(); }

    /** Whether a registered format reads files of the extension (with or without the dot). */
    bool isFileExtensionSupported (const juce::String& extension) const;

    /** The hash under which reads of the file are tracked (its full path's 64-bit hash). */
    static juce::int64 getPathHash (const juce::File& file);

    static constexpr juce::int64 maximumLengthInSamples = 2147483647;

    /** How many files are decoded at the same time: half the cores, at least one, at most four,
        so that many dropped files cannot take every core from the host. */
    static int getMaximumParallelReads();

private:
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> finished { false };
    };

    class EndWatchingStream;

    /** Read thread. */
    int readBlocks (const juce::File& file, juce::AudioFormatReader& reader, int blockSize, juce::int64 pathHash,
                    const EndWatchingStream& stream);
    /** Read thread: waits for a free read slot; false when the read was cancelled meanwhile. */
    bool waitForReadSlot (juce::int64 pathHash);
    void releaseReadSlot();
    bool isCancelRequested (juce::int64 pathHash) const;
    void finishRead (juce::int64 pathHash);
    void joinFinishedWorkers();

    mutable std::mutex mutex;
    /** Signalled whenever a read finishes, frees its slot or is asked to stop. */
    std::condition_variable readsChanged;
    int numDecoding = 0; // under the mutex: reads holding a slot
    /** Path hash -> 0 reading, 1 cancel requested. */
    std::map<juce::int64, int> runningReads;
    std::list<Worker> workers;
    juce::AudioFormatManager formatManager;

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioFileReader)
};
} // namespace zuvo
