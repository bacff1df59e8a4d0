#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>

#include <zuvo_async/zuvo_async.h>
#include <zuvo_dsp/zuvo_dsp.h>

#include "../processing/BandVector.h"

namespace Common
{
/** Turns audio files into reference-track targets: each file is decoded on a background thread
    of the audio-file reader, its blocks run through the offline spectrum analysis, and back on
    the message thread the resulting long-term average becomes a target for the sink.

    Threads: construction, loadFile, cancelAll, the sink and every listener call run on the
    message thread; the analysis of a file runs on its read thread. */
template <typename LTASAnalyzer, typename ReferenceFileTarget>
class ReferenceFileLoaderModel
{
public:
    using Processor = typename LTASAnalyzer::LTASProcessor;
    using Result = zuvo::AsyncAudioFileReader::Result;
    using Sink = std::function<int (std::unique_ptr<ReferenceFileTarget>&&)>;

    /** Result code of a file shorter than the minimum length. */
    static constexpr int fileTooShort = 16;
    static constexpr float minimumSeconds = 10.0f;
    static constexpr int blockSize = 16384;
    /** The tolerance a reference track's target gets in every band. */
    static constexpr float trackTolerance = 3.0f;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void numLoadingChanged (int numFiles) = 0;
        virtual void loadingStarted (juce::int64 pathHash) { juce::ignoreUnused (pathHash); }
        virtual void loadingResult (juce::int64 pathHash, const Result& result) = 0;
        virtual void loadingProgress (juce::int64 pathHash, float fraction) { juce::ignoreUnused (pathHash, fraction); }
    };

    explicit ReferenceFileLoaderModel (Sink targetSink) : sink (std::move (targetSink))
    {
        reader.prepareCallback = [this] (const juce::File& file, float sampleRate, const juce::AudioChannelSet& channels,
                                         const juce::AudioFormatReader& formatReader)
        { return prepareAnalysis (file, sampleRate, channels, formatReader); };
        reader.blockCallback = [this] (juce::dsp::AudioBlock<float> block, const juce::File& file, int index, int count)
        { return analyseBlock (block, file, index, count); };
        reader.stoppedCallback = [this] (const juce::File& file, int code) { postReadingStopped (file, code); };

        invoker.template addInvocation<juce::int64> (readingStoppedId, [this] (juce::int64 hash) { handleReadingStopped (hash); });
        invoker.template addInvocation<juce::int64, float> (progressChangedId, [this] (juce::int64 hash, float fraction)
        {
            for (int i = listeners.size(); --i >= 0;)
                listeners.getUnchecked (i)->loadingProgress (hash, fraction);
        });
    }

    /** Closing while files load neither crashes nor hangs: the reads are cancelled and waited
        for before the message-thread hand-offs go away. */
    ~ReferenceFileLoaderModel()
    {
        shuttingDown.store (true);
        cancelAll();

        std::vector<std::future<Result>*> running;
        {
            const juce::ScopedLock sl (lock);
            for (auto& [hash, entry] : entries)
                if (entry->future.valid())
                    running.push_back (&entry->future);
        }
        for (auto* future : running)
            future->wait();

        invoker.removeInvocation (readingStoppedId);
        invoker.removeInvocation (progressChangedId);
    }

    /** Message thread. */
    void loadFile (const juce::File& file)
    {
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        bool created = false;
        int count = 0;
        {
            const juce::ScopedLock sl (lock);
            if (entries.find (hash) == entries.end())
            {
                auto entry = std::make_unique<Entry>();
                entry->path = file.getFullPathName();
                entries.emplace (hash, std::move (entry));
                created = true;
            }
            count = (int) entries.size();
        }
        notify ([count] (Listener& l) { l.numLoadingChanged (count); });

        // The reader calls prepareAnalysis inside processFile; only a file it accepted is read.
        readStarted = false;
        std::future<Result> future;
        try
        {
            future = reader.processFile (file, blockSize);
        }
        catch (...)
        {
            std::promise<Result> failed;
            failed.set_value ({ zuvo::AsyncAudioFileReader::readError, file.getFullPathName() });
            future = failed.get_future();
        }

        if (! readStarted)
        {
            const auto result = future.get();
            notify ([hash, &result] (Listener& l) { l.loadingResult (hash, result); });
            if (created)
                removeEntry (hash);
            return;
        }

        {
            const juce::ScopedLock sl (lock);
            if (auto found = entries.find (hash); found != entries.end())
                found->second->future = std::move (future);
        }
        notify ([hash] (Listener& l) { l.loadingStarted (hash); });
    }

    /** Message thread: every running read stops before its next block with "cancelled". */
    void cancelAll()
    {
        const juce::ScopedLock sl (lock);
        for (auto& [hash, entry] : entries)
            reader.cancel (hash);
    }

    int getNumFilesBeingLoaded() const
    {
        const juce::ScopedLock sl (lock);
        return (int) entries.size();
    }

    /** Path hash -> (path, title); the title is empty until the file has been opened. */
    std::map<juce::int64, std::pair<juce::String, juce::String>> getFileList() const
    {
        std::map<juce::int64, std::pair<juce::String, juce::String>> list;
        const juce::ScopedLock sl (lock);
        for (const auto& [hash, entry] : entries)
            list.emplace (hash, std::make_pair (entry->path, entry->processor != nullptr ? entry->processor->getName() : juce::String()));
        return list;
    }

    /** Raises std::out_of_range ("invalid map<K, T> key") for a hash without an entry. */
    std::pair<juce::String, juce::String> getPathAndTitle (juce::int64 pathHash) const
    {
        const juce::ScopedLock sl (lock);
        const auto& entry = findEntry (pathHash);
        return { entry.path, entry.processor != nullptr ? entry.processor->getName() : juce::String() };
    }

    /** Whether one of the reader's formats reads files of the extension (with or without its dot). */
    bool isFileExtensionSupported (const juce::String& extension) const { return reader.isFileExtensionSupported (extension); }

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** The title of a track: its metadata title, else the file's name with its extension. */
    static juce::String titleFor (const juce::File& file, const juce::StringPairArray& metadata)
    {
        for (const auto* key : { "id3title", "INAM", "bwav description" })
            if (metadata.containsKey (key))
            {
                const auto value = metadata.getValue (key, {});
                if (value.isNotEmpty())
                    return value;
                break;
            }
        return file.getFileName();
    }

private:
    struct Entry
    {
        juce::String path;
        std::unique_ptr<Processor> processor;
        std::future<Result> future;
    };

    template <typename Call>
    void notify (Call&& call)
    {
        for (int i = listeners.size(); --i >= 0;)
            call (*listeners.getUnchecked (i));
    }

    /** Under the lock. */
    Entry& findEntry (juce::int64 hash) const
    {
        const auto found = entries.find (hash);
        if (found == entries.end())
            throw std::out_of_range ("invalid map<K, T> key");
        return *found->second;
    }

    void removeEntry (juce::int64 hash)
    {
        int count = 0;
        {
            const juce::ScopedLock sl (lock);
            entries.erase (hash);
            count = (int) entries.size();
        }
        notify ([count] (Listener& l) { l.numLoadingChanged (count); });
    }

    /** Message thread, inside processFile, before the read starts. */
    int prepareAnalysis (const juce::File& file, float sampleRate, const juce::AudioChannelSet& channels,
                         const juce::AudioFormatReader& formatReader)
    {
        if (! (sampleRate > 0.0f) || (float) formatReader.lengthInSamples / sampleRate < minimumSeconds)
            return fileTooShort;

        const auto title = titleFor (file, formatReader.metadataValues);
        const juce::ScopedLock sl (lock);
        auto& entry = findEntry (zuvo::AsyncAudioFileReader::getPathHash (file));
        entry.processor.reset();
        entry.processor = std::make_unique<Processor> (title, sampleRate, channels.size());
        readStarted = true;
        return 0;
    }

    /** Read thread. */
    int analyseBlock (juce::dsp::AudioBlock<float> block, const juce::File& file, int blockIndex, int numBlocks)
    {
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        Processor* processor = nullptr;
        {
            const juce::ScopedLock sl (lock);
            processor = findEntry (hash).processor.get();
        }
        if (processor == nullptr)
            return zuvo::AsyncAudioFileReader::readError;

        float* channels[32];
        const auto numChannels = (uint32_t) std::min<size_t> (block.getNumChannels(), std::size (channels));
        for (uint32_t c = 0; c < numChannels; ++c)
            channels[c] = block.getChannelPointer (c);
        const zuvo::dsp::ChannelBlock view (channels, numChannels, 0, block.getNumSamples());
        processor->process (zuvo::dsp::ProcessContextReadOnly<float> (view));

        // Progress may be skipped when the hand-off is busy; the result never is.
        invoker.invoke (progressChangedId, hash, (float) (blockIndex + 1) / (float) numBlocks);
        return 0;
    }

    /** Read thread, once per started read. */
    void postReadingStopped (const juce::File& file, int)
    {
        if (! shuttingDown.load())
            invoker.invokeReliably (readingStoppedId, zuvo::AsyncAudioFileReader::getPathHash (file));
    }

    /** Message thread. */
    void handleReadingStopped (juce::int64 hash)
    {
        std::future<Result> future;
        std::unique_ptr<Processor> processor;
        juce::String path;
        {
            const juce::ScopedLock sl (lock);
            const auto found = entries.find (hash);
            if (found == entries.end())
                return;
            future = std::move (found->second->future);
            path = found->second->path;
        }

        Result result { zuvo::AsyncAudioFileReader::readError, path };
        try
        {
            if (future.valid())
                result = future.get();

            if (result.code == zuvo::AsyncAudioFileReader::success)
            {
                {
                    const juce::ScopedLock sl (lock);
                    processor = std::move (findEntry (hash).processor);
                }
                BandVector tolerance;
                tolerance.fill (trackTolerance);
                auto target = std::make_unique<ReferenceFileTarget> (processor->getName(), processor->getResult(), tolerance);
                result.code = sink ? sink (std::move (target)) : zuvo::AsyncAudioFileReader::readError;
            }
        }
        catch (...)
        {
            result.code = zuvo::AsyncAudioFileReader::readError;
        }

        invoker.deliverPending (progressChangedId);
        notify ([hash, &result] (Listener& l) { l.loadingResult (hash, result); });
        removeEntry (hash);
    }

    static inline const juce::Identifier readingStoppedId { "readingStoppedInvokerId" };
    static inline const juce::Identifier progressChangedId { "progressChangedInvokerId" };

    zuvo::AsyncInvoker invoker;
    juce::Array<Listener*> listeners;
    Sink sink;
    zuvo::AsyncAudioFileReader reader;
    std::map<juce::int64, std::unique_ptr<Entry>> entries;
    juce::CriticalSection lock;
    std::atomic<bool> shuttingDown { false };
    bool readStarted = false; // message thread only

    JUCE_DECLARE_NON_COPYABLE (ReferenceFileLoaderModel)
};
} // namespace Common
