#include "AsyncAudioFileReader.h"

namespace zuvo
{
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

        readFinished.wait (lock, [this] { return runningReads.empty(); });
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
    readFinished.notify_all();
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

    std::unique_ptr<juce::AudioFormatReader> reader;

    for (auto* format : formatManager)
    {
        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (! stream->openedOk())
            continue;

        reader.reset (format->createReaderFor (stream.release(), true));

        if (reader != nullptr)
            break;
    }

    if (reader == nullptr)
        return refuse (unsupportedFormat);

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
        worker->thread = std::thread ([this, file, path, pathHash, blockSize, worker, promise,
                                       decoder = std::shared_ptr<juce::AudioFormatReader> (std::move (reader))]() mutable
        {
            int code = readError;

            try
            {
                code = readBlocks (file, *decoder, blockSize, pathHash);
            }
            catch (...)
            {
                code = readError;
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

int AsyncAudioFileReader::readBlocks (const juce::File& file, juce::AudioFormatReader& reader, int blockSize, juce::int64 pathHash)
{
    const auto numChannels = (int) reader.numChannels;
    const auto length = (int) reader.lengthInSamples;
    const auto samplesPerBlock = blockSize < 1 ? length : blockSize;
    const auto numWholeBlocks = length / samplesPerBlock;
    const auto remainder = length % samplesPerBlock;
    const auto numBlocks = numWholeBlocks + (remainder > 0 ? 1 : 0);

    juce::AudioBuffer<float> buffer (numChannels, samplesPerBlock);
    const auto readBlock = [&] (int blockIndex, int numSamples) -> int
    {
        if (isCancelRequested (pathHash))
            return cancelled;

        if (! reader.read (&buffer, 0, numSamples, (juce::int64) blockIndex * samplesPerBlock, true, true))
            return readError;

        const auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) numSamples);
        return blockCallback (block, file, blockIndex, numBlocks);
    };

    for (int i = 0; i < numWholeBlocks; ++i)
        if (const auto code = readBlock (i, samplesPerBlock); code != success)
            return code;

    if (remainder > 0)
        return readBlock (numWholeBlocks, remainder);

    return success;
}
} // namespace zuvo
