#include "AsyncAudioFileReader.h"

namespace zuvo
{
/** The file as a decoder reads it. It notes when the decoder asks for bytes past the file's end
    (a read that gets nothing, or the end-of-file question answered yes): from then on the decoder
    has no more data to give, whatever length the file's header declared. */
class AsyncAudioFileReader::EndWatchingStream : public juce::InputStream
{
public:
    explicit EndWatchingStream (std::unique_ptr<juce::FileInputStream> file) : source (std::move (file)) {}

    bool openedOk() const { return source->openedOk(); }
    bool hasRunPastEnd() const noexcept { return ranPastEnd.load (std::memory_order_relaxed); }
    /** Opening a file reads around in it, up to its end; only what the reads do afterwards counts. */
    void forgetOpening() noexcept { ranPastEnd.store (false, std::memory_order_relaxed); }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    bool isExhausted() override
    {
        const bool exhausted = source->isExhausted();
        if (exhausted)
            ranPastEnd.store (true, std::memory_order_relaxed);
        return exhausted;
    }

    int read (void* destination, int numBytes) override
    {
        const auto numRead = source->read (destination, numBytes);
        if (numBytes > 0 && numRead <= 0)
            ranPastEnd.store (true, std::memory_order_relaxed);
        return numRead;
    }

private:
    std::unique_ptr<juce::FileInputStream> source;
    std::atomic<bool> ranPastEnd { false };
};

namespace
{
/** The formats whose readers take their sample frames straight from the file's audio data chunk. */
bool readsFramesFromDataChunk (juce::AudioFormat& format, const juce::AudioFormatReader& reader)
{
    const bool pcmContainer = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr
                              || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;
    // A WAV file may wrap Ogg Vorbis data, which another reader decodes.
    return pcmContainer && reader.getFormatName() == format.getFormatName();
}

bool isDigitalSilence (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
            if (samples[i] != 0.0f)
                return false;
    }
    return true;
}
} // namespace

int AsyncAudioFileReader::getMaximumParallelReads()
{
    return juce::jlimit (1, 4, juce::SystemStats::getNumCpus() / 2);
}

AsyncAudioFileReader::AsyncAudioFileReader()
{
    // WAV, AIFF, FLAC, Ogg Vorbis, then MP3, in this order: the first format that opens a file
    // reads it. Windows Media does not exist on this platform.
    formatManager.registerBasicFormats();
}

AsyncAudioFileReader::~AsyncAudioFileReader()
{
    {
        // Reads still running are asked to stop; each stops at its next block boundary (a block
        // already in the block callback completes) and reports "cancelled".
        std::unique_lock<std::mutex> lock (mutex);

        for (auto& read : runningReads)
            read.second = 1;

        readsChanged.notify_all(); // reads waiting for a slot stop at once
        readsChanged.wait (lock, [this] { return runningReads.empty(); });
    }

    for (auto& worker : workers)
        if (worker.thread.joinable())
            worker.thread.join();
}

juce::int64 AsyncAudioFileReader::getPathHash (const juce::File& file)
{
    return file.getFullPathName().hashCode64();
}

bool AsyncAudioFileReader::isFileExtensionSupported (const juce::String& extension) const
{
    return extension.isNotEmpty() && formatManager.findFormatForFileExtension (extension) != nullptr;
}

bool AsyncAudioFileReader::cancel (juce::int64 pathHash)
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto found = runningReads.find (pathHash);

    if (found == runningReads.end())
        return false;

    found->second = 1;
    readsChanged.notify_all();
    return true;
}

bool AsyncAudioFileReader::isReading (juce::int64 pathHash) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return runningReads.count (pathHash) != 0;
}

int AsyncAudioFileReader::getNumRunningReads() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) runningReads.size();
}

bool AsyncAudioFileReader::isCancelRequested (juce::int64 pathHash) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto found = runningReads.find (pathHash);
    return found != runningReads.end() && found->second == 1;
}

void AsyncAudioFileReader::finishRead (juce::int64 pathHash)
{
    const std::lock_guard<std::mutex> lock (mutex);
    runningReads.erase (pathHash);
    readsChanged.notify_all();
}

bool AsyncAudioFileReader::waitForReadSlot (juce::int64 pathHash)
{
    std::unique_lock<std::mutex> lock (mutex);
    const auto cancelRequested = [this, pathHash]
    {
        const auto found = runningReads.find (pathHash);
        return found != runningReads.end() && found->second == 1;
    };

    readsChanged.wait (lock, [&] { return numDecoding < getMaximumParallelReads() || cancelRequested(); });
    if (cancelRequested())
        return false;

    ++numDecoding;
    return true;
}

void AsyncAudioFileReader::releaseReadSlot()
{
    const std::lock_guard<std::mutex> lock (mutex);
    --numDecoding;
    readsChanged.notify_all();
}

void AsyncAudioFileReader::joinFinishedWorkers()
{
    const std::lock_guard<std::mutex> lock (mutex);

    for (auto it = workers.begin(); it != workers.end();)
    {
        if (it->finished.load (std::memory_order_acquire))
        {
            it->thread.join();
            it = workers.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

std::future<AsyncAudioFileReader::Result> AsyncAudioFileReader::processFile (const juce::File& file, int blockSize)
{
    const auto path = file.getFullPathName();
    const auto pathHash = path.hashCode64();
    auto promise = std::make_shared<std::promise<Result>>();
    auto future = promise->get_future();

    const auto refuse = [&] (int code)
    {
        promise->set_value ({ code, path });
        return std::move (future);
    };

    joinFinishedWorkers();

    if (isReading (pathHash))
        return refuse (alreadyReading);

    if (path.isEmpty() || file.isDirectory())
        return refuse (notAFile);

    if (! file.existsAsFile() || ! file.hasReadAccess())
        return refuse (notReadable);

    // Our own look at the chunk table first: the format readers allocate and walk whatever a
    // chunk claims, here on the caller's thread.
    AudioFileChunkTable chunks;
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return refuse (notReadable);

        chunks = AudioFileChunkTable::scan (stream);
    }

    if (chunks.verdict == AudioFileChunkTable::Verdict::overclaims)
        return refuse (unsupportedFormat);

    std::unique_ptr<juce::AudioFormatReader> reader;
    EndWatchingStream* watchedStream = nullptr;

    for (auto* format : formatManager)
    {
        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<EndWatchingStream> (std::make_unique<juce::FileInputStream> (file));

        if (! stream->openedOk())
            continue;

        auto* candidate = stream.get();
        reader.reset (format->createReaderFor (stream.release(), true));

        if (reader != nullptr)
        {
            watchedStream = candidate;

            // A declared length the audio data cannot hold is cut to the frames that are there:
            // a truncated recording reads to its end, a forged length costs nothing.
            const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) reader->bitsPerSample / 8;
            if (readsFramesFromDataChunk (*format, *reader) && chunks.audioDataStart >= 0 && bytesPerFrame > 0)
                reader->lengthInSamples = std::min (reader->lengthInSamples, chunks.audioDataBytes / bytesPerFrame);
            break;
        }
    }

    if (reader == nullptr)
        return refuse (unsupportedFormat);

    watchedStream->forgetOpening();

    if (reader->lengthInSamples <= 0)
        return refuse (emptyFile);

    if (reader->lengthInSamples > maximumLengthInSamples)
        return refuse (fileTooBig);

    {
        const std::lock_guard<std::mutex> lock (mutex);

        // Another thread may have offered the same path since the first check.
        if (! runningReads.emplace (pathHash, 0).second)
            return refuse (alreadyReading);
    }

    int prepareCode = readError;

    try
    {
        prepareCode = prepareCallback (file, (float) reader->sampleRate, reader->getChannelLayout(), *reader);
    }
    catch (...)
    {
        finishRead (pathHash);
        throw;
    }

    if (prepareCode != success)
    {
        // No entry stays behind, so the same file can be offered again at once.
        finishRead (pathHash);
        return refuse (prepareCode);
    }

    Worker* worker = nullptr;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        worker = &workers.emplace_back();
    }

    try
    {
        // A thread of its own rather than std::async: a future from std::async blocks in its
        // destructor, so a caller dropping it would decode the whole file on its own thread.
        worker->thread = std::thread ([this, file, path, pathHash, blockSize, worker, promise, watchedStream,
                                       decoder = std::shared_ptr<juce::AudioFormatReader> (std::move (reader))]() mutable
        {
            int code = cancelled;

            if (waitForReadSlot (pathHash))
            {
                try
                {
                    code = readBlocks (file, *decoder, blockSize, pathHash, *watchedStream);
                }
                catch (...)
                {
                    code = readError;
                }

                releaseReadSlot();
            }

            // The decoder goes before the entry: the formats it came from die with this reader.
            decoder.reset();

            try
            {
                if (stoppedCallback)
                    stoppedCallback (file, code);
            }
            catch (...)
            {
            }

            finishRead (pathHash);
            promise->set_value ({ code, path });
            worker->finished.store (true, std::memory_order_release);
        });
    }
    catch (...)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            workers.remove_if ([worker] (const Worker& w) { return &w == worker; });
        }

        finishRead (pathHash);
        return refuse (readError);
    }

    return future;
}

int AsyncAudioFileReader::readBlocks (const juce::File& file, juce::AudioFormatReader& reader, int blockSize, juce::int64 pathHash,
                                      const EndWatchingStream& stream)
{
    const auto numChannels = (int) reader.numChannels;
    const auto length = (int) reader.lengthInSamples;
    const auto samplesPerBlock = blockSize < 1 ? length : blockSize;
    const auto numWholeBlocks = length / samplesPerBlock;
    const auto remainder = length % samplesPerBlock;
    const auto numBlocks = numWholeBlocks + (remainder > 0 ? 1 : 0);

    juce::AudioBuffer<float> buffer (numChannels, samplesPerBlock);
    bool dataEnded = false;
    const auto readBlock = [&] (int blockIndex, int numSamples) -> int
    {
        if (isCancelRequested (pathHash))
            return cancelled;

        // A decoder that already asked for bytes past the end has only silence left to give. The
        // first such block still goes to the callback (frames reaching into it see its zeros);
        // after it the read ends. The last block is read as always: a valid file's decoder can
        // run out of bytes while its last samples are still buffered.
        const bool decoderRanDry = stream.hasRunPastEnd();

        if (! reader.read (&buffer, 0, numSamples, (juce::int64) blockIndex * samplesPerBlock, true, true))
            return readError;

        dataEnded = decoderRanDry && blockIndex + 1 < numBlocks && isDigitalSilence (buffer, numSamples);
        const auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) numSamples);
        return blockCallback (block, file, blockIndex, numBlocks);
    };

    for (int i = 0; i < numWholeBlocks; ++i)
    {
        if (const auto code = readBlock (i, samplesPerBlock); code != success)
            return code;
        if (dataEnded)
            return success;
    }

    if (remainder > 0)
        return readBlock (numWholeBlocks, remainder);

    return success;
}
} // namespace zuvo
