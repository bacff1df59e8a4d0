#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <zuvo_async/zuvo_async.h>
#include <zuvo_dsp/zuvo_dsp.h>

#include "analysis/BandVector.h"

namespace Common
{
/** Turns audio files into reference-track targets: each file is opened, checked and decoded on a
    thread of the audio-file reader, its blocks run through the offline spectrum analysis, and
    back on the message thread the resulting long-term average becomes a target for the sink.

    The message thread never waits on a file: loadFile only registers the load, and everything
    that touches the file (opening, parsing, the prepare step and the read) runs on the read
    thread, whose start, progress and end reach the message thread through the two invocations.
    Only a load refused by its name (an empty path, a path still being read) is answered inside
    loadFile; every read that was queued ends through its stop, the one path that makes a track,
    whenever the message thread gets to it. Every load is an entry of its own, even of a path
    loaded before whose stop has not been handled yet, so each load gets one result, and a
    "started" before it when its read began.
    The analysis of a file is built, run and released on its read thread (building it measures an
    FFT plan, which takes a while the first time).

    Threads: construction, loadFile, cancelAll, the sink and every listener call run on the
    message thread; prepareAnalysis, analyseBlock and postReadingStopped run on the read thread. */
template <typename LTASAnalyzer, typename ReferenceFileTarget>
class ReferenceFileLoaderModel
{
public:
    using Processor = typename LTASAnalyzer::LTASProcessor;
    using Result = zuvo::AsyncAudioFileReader::Result;
    using Sink = std::function<int (std::unique_ptr<ReferenceFileTarget>&&)>;
    using Codes = zuvo::ReadingCodes;

    static constexpr float minimumSeconds = 10.0f;
    static constexpr int blockSize = 16384;

    /** What real audio uses; a header claiming anything else is forged or damaged, and is refused
        as "not supported" before anything is allocated for it. The analysis takes at most 32
        channels, and its transform grows with the rate. */
    static constexpr float minimumSampleRate = 1000.0f;
    static constexpr float maximumSampleRate = 768000.0f;
    static constexpr int maximumChannels = 32;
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

    /** Fraction read to whole percent, halves to the even neighbour. */
    static std::int32_t toPercent (float fraction) { return (std::int32_t) std::nearbyint (fraction * 100.0f); }

    explicit ReferenceFileLoaderModel (Sink targetSink) : sink (std::move (targetSink))
    {
        reader.prepareCallback = [this] (const juce::File& file, float sampleRate, const juce::AudioChannelSet& channels,
                                         const juce::AudioFormatReader& formatReader)
        { return prepareAnalysis (file, sampleRate, channels, formatReader); };
        reader.blockCallback = [this] (juce::dsp::AudioBlock<float> block, const juce::File& file, int index, int count)
        { return analyseBlock (block, file, index, count); };
        reader.stoppedCallback = [this] (const juce::File& file, int code) { postReadingStopped (file, code); };

        invoker.template addInvocation<juce::int64> (readingStoppedId, [this] (juce::int64 load) { handleReadingStopped (load); });
        // The start of a read travels in the progress queue, ahead of that read's progress, so
        // the listeners hear of it first.
        invoker.template addInvocation<juce::int64, float> (progressChangedId, [this] (juce::int64 hash, float fraction)
        {
            if (fraction <= readStarted)
                notify ([hash] (Listener& l) { l.loadingStarted (hash); });
            else
                notify ([hash, fraction] (Listener& l) { l.loadingProgress (hash, fraction); });
        });
    }

    /** Closing while files load neither crashes nor waits for a file: the reads are cancelled and
        the hand-offs to the message thread removed; the reader, destroyed first, then waits only
        for the block being analysed. */
    ~ReferenceFileLoaderModel()
    {
        shuttingDown.store (true);
        cancelAll();
        invoker.removeInvocation (readingStoppedId);
        invoker.removeInvocation (progressChangedId);
    }

    /** Message thread; touches no file. */
    void loadFile (const juce::File& file)
    {
        const auto path = file.getFullPathName();
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        juce::int64 load = 0;
        int refusal = Codes::success;
        int count = 0;
        {
            const juce::ScopedLock sl (lock);
            if (path.isEmpty())
                refusal = Codes::notAFile;
            else if (reader.isReading (hash))
                refusal = Codes::alreadyLoaded;

            // A request for a path whose read is queued or running leaves that load's entry alone.
            if (findActive (hash) == 0)
                load = addEntry (hash, path);

            if (refusal == Codes::success)
            {
                // Queued under the lock, so the read thread always finds the entry of the read
                // it runs. The future is not needed: the read's end comes as its stop.
                try
                {
                    reader.processFile (file, blockSize);
                }
                catch (...)
                {
                    refusal = Codes::readError;
                }
            }

            if (refusal != Codes::success && load != 0)
                entries.at (load)->active = false;
            count = (int) entries.size();
        }
        notify ([count] (Listener& l) { l.numLoadingChanged (count); });

        if (refusal != Codes::success)
        {
            const Result result { refusal, path };
            notify ([hash, &result] (Listener& l) { l.loadingResult (hash, result); });
            if (load != 0)
                removeEntry (load);
        }
    }

    /** Message thread: every read stops before its next block with "cancelled"; files still
        waiting for a read thread stop without being opened. */
    void cancelAll()
    {
        const juce::ScopedLock sl (lock);
        for (auto& [load, entry] : entries)
            if (entry->active)
                reader.cancel (entry->pathHash);
    }

    int getNumFilesBeingLoaded() const
    {
        const juce::ScopedLock sl (lock);
        return (int) entries.size();
    }

    /** Whether a read of the path is queued or running now (its load may still wait for its result). */
    bool isReading (juce::int64 pathHash) const { return reader.isReading (pathHash); }

    /** Path hash -> (path, title); the title is empty until the file has been opened. */
    std::map<juce::int64, std::pair<juce::String, juce::String>> getFileList() const
    {
        std::map<juce::int64, std::pair<juce::String, juce::String>> list;
        const juce::ScopedLock sl (lock);
        for (const auto& [load, entry] : entries) // the newest load of a path comes last and wins
            list[entry->pathHash] = std::make_pair (entry->path, entry->title);
        return list;
    }

    /** Raises std::out_of_range ("invalid map<K, T> key") for a hash without an entry. */
    std::pair<juce::String, juce::String> getPathAndTitle (juce::int64 pathHash) const
    {
        const juce::ScopedLock sl (lock);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->second->pathHash == pathHash)
                return { it->second->path, it->second->title };
        throw std::out_of_range ("invalid map<K, T> key");
    }

    /** Whether one of the reader's formats reads files of the extension (with or without its dot). */
    bool isFileExtensionSupported (const juce::String& extension) const { return reader.isFileExtensionSupported (extension); }

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** The title of a track: its metadata title, else the file's name with its extension (as
        UTF-8 text, whatever the encoding of the name's bytes). */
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
        return zuvo::FileNameText::fileNameOf (file.getFullPathName());
    }

private:
    /** The fraction queued on the progress invocation for the start of a read; no block gives it. */
    static constexpr float readStarted = 0.0f;

    struct Entry
    {
        juce::int64 pathHash = 0;
        juce::String path, title;
        float sampleRate = 0.0f;
        int numChannels = 0;
        bool active = true;     // under the lock: from loadFile until the read stopped
        int stopCode = Codes::readError; // set when the read stopped
        BandVector average {};  // the analysis result, once the read stopped with success
        // Read thread only:
        std::unique_ptr<Processor> processor;
        juce::int64 declaredLength = 0; // the length the file's header gives
        juce::int64 samplesRead = 0;
        juce::int64 soundEnd = 0;       // just after the last sample that is not digital silence
        bool finiteEnergy = false;      // whether a sample read so far has any
    };

    template <typename Call>
    void notify (Call&& call)
    {
        for (int i = listeners.size(); --i >= 0;)
            call (*listeners.getUnchecked (i));
    }

    /** Under the lock; returns the new load's number. */
    juce::int64 addEntry (juce::int64 hash, const juce::String& path)
    {
        auto entry = std::make_unique<Entry>();
        entry->pathHash = hash;
        entry->path = path;
        const auto load = ++lastLoad;
        entries.emplace (load, std::move (entry));
        return load;
    }

    /** Under the lock: the number of the path's load whose read is queued or runs (the reader
        runs one per path), 0 when there is none. */
    juce::int64 findActive (juce::int64 hash) const
    {
        for (const auto& [load, entry] : entries)
            if (entry->pathHash == hash && entry->active)
                return load;
        return 0;
    }

    void removeEntry (juce::int64 load)
    {
        int count = 0;
        {
            const juce::ScopedLock sl (lock);
            entries.erase (load);
            count = (int) entries.size();
        }
        notify ([count] (Listener& l) { l.numLoadingChanged (count); });
    }

    /** Whether a sample has an energy the analysis can measure: not NaN or infinite, and not so
        large that its square overflows. Digital silence has one: zero. */
    static bool hasFiniteEnergy (float* const* channels, uint32_t numChannels, size_t numSamples)
    {
        for (uint32_t c = 0; c < numChannels; ++c)
            for (size_t i = 0; i < numSamples; ++i)
                if (std::isfinite (channels[c][i] * channels[c][i]))
                    return true;
        return false;
    }

    /** The checks of the prepare step, before anything is built for the file: 0 when the file
        is read, else its result code ("not supported" or "file too short"). */
    static int checkFormat (float sampleRate, const juce::AudioChannelSet& channels, const juce::AudioFormatReader& formatReader)
    {
        const auto numChannels = std::max ((juce::int64) channels.size(), (juce::int64) formatReader.numChannels);

        if (! (sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate) || numChannels < 1 || numChannels > maximumChannels)
            return Codes::unsupportedFormat;

        if ((float) formatReader.lengthInSamples / sampleRate < minimumSeconds)
            return Codes::fileTooShort;
        return 0;
    }

    /** Read thread, once the reader has opened and checked the file. The analysis itself is built
        with the first block. */
    int prepareAnalysis (const juce::File& file, float sampleRate, const juce::AudioChannelSet& channels,
                         const juce::AudioFormatReader& formatReader)
    {
        if (const auto refusal = checkFormat (sampleRate, channels, formatReader); refusal != 0)
            return refusal;

        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        const auto title = titleFor (file, formatReader.metadataValues);
        {
            const juce::ScopedLock sl (lock);
            const auto load = findActive (hash);
            if (load == 0)
                return Codes::readError;

            auto& entry = *entries.at (load);
            entry.title = title;
            entry.sampleRate = sampleRate;
            entry.numChannels = channels.size();
            entry.declaredLength = formatReader.lengthInSamples;
        }

        if (! shuttingDown.load())
            invoker.invokeReliably (progressChangedId, hash, readStarted);
        return 0;
    }

    /** Read thread. */
    int analyseBlock (juce::dsp::AudioBlock<float> block, const juce::File& file, int blockIndex, int numBlocks)
    {
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        Entry* entry = nullptr;
        {
            const juce::ScopedLock sl (lock);
            if (const auto load = findActive (hash); load != 0)
                entry = entries.at (load).get();
        }
        if (entry == nullptr)
            return Codes::readError;

        // The entry stays until its stop is handled, and only this thread touches its processor.
        if (entry->processor == nullptr)
            entry->processor = std::make_unique<Processor> (entry->title, entry->sampleRate, entry->numChannels);

        float* channels[maximumChannels];
        const auto numChannels = (uint32_t) std::min<size_t> (block.getNumChannels(), std::size (channels));
        for (uint32_t c = 0; c < numChannels; ++c)
            channels[c] = block.getChannelPointer (c);
        const auto numSamples = block.getNumSamples();
        const zuvo::dsp::ChannelBlock view (channels, numChannels, 0, numSamples);
        entry->processor->process (zuvo::dsp::ProcessContextReadOnly<float> (view));

        for (auto i = numSamples; i > 0; --i)
            if (std::any_of (channels, channels + numChannels, [i] (const float* samples) { return samples[i - 1] != 0.0f; }))
            {
                entry->soundEnd = entry->samplesRead + (juce::int64) i;
                break;
            }
        entry->samplesRead += (juce::int64) numSamples;
        entry->finiteEnergy = entry->finiteEnergy || hasFiniteEnergy (channels, numChannels, numSamples);

        // One notice per whole percent, not per block: a long file has thousands of blocks.
        // Progress may be skipped when the hand-off is busy; the result never is.
        const auto fraction = (float) (blockIndex + 1) / (float) numBlocks;
        if (toPercent (fraction) != toPercent ((float) blockIndex / (float) numBlocks))
            invoker.invoke (progressChangedId, hash, fraction);
        return 0;
    }

    /** Read thread, once per queued load whatever its end: keeps the result, releases the analysis
        here rather than on the message thread, and hands the stop on. */
    void postReadingStopped (const juce::File& file, int code)
    {
        const auto hash = zuvo::AsyncAudioFileReader::getPathHash (file);
        Entry* entry = nullptr;
        juce::int64 load = 0;
        {
            const juce::ScopedLock sl (lock);
            load = findActive (hash);
            if (load != 0)
                entry = entries.at (load).get();
        }
        if (entry == nullptr)
            return;

        // A compressed file's read ends where its decoder ran out of the file's bytes; what it
        // made up before that is silence. The audio so read must be as long as any track's.
        if (code == Codes::success && entry->samplesRead < entry->declaredLength
            && (float) entry->soundEnd / entry->sampleRate < minimumSeconds)
            code = Codes::fileTooShort;

        // Audio of nothing but NaN, infinities or levels whose energy overflows measures as
        // silence in every band: no curve anyone could compare with.
        if (code == Codes::success && ! entry->finiteEnergy)
            code = Codes::noFiniteEnergy;

        if (code == Codes::success && entry->processor != nullptr)
            entry->average = entry->processor->getResult();
        entry->processor.reset();

        {
            const juce::ScopedLock sl (lock);
            entry->stopCode = code;
            entry->active = false;
        }

        if (! shuttingDown.load())
            invoker.invokeReliably (readingStoppedId, load);
    }

    /** Message thread. */
    void handleReadingStopped (juce::int64 load)
    {
        Result result;
        juce::String title;
        BandVector average;
        juce::int64 hash = 0;
        {
            const juce::ScopedLock sl (lock);
            const auto found = entries.find (load);
            if (found == entries.end())
                return;
            const auto& entry = *found->second;
            result = { entry.stopCode, entry.path };
            title = entry.title;
            average = entry.average;
            hash = entry.pathHash;
        }

        if (result.code == Codes::success)
        {
            try
            {
                BandVector tolerance;
                tolerance.fill (trackTolerance);
                auto target = std::make_unique<ReferenceFileTarget> (title, average, tolerance);
                result.code = sink ? sink (std::move (target)) : Codes::readError;
            }
            catch (...)
            {
                result.code = Codes::readError;
            }
        }

        // The start and the last progress come before the result.
        invoker.deliverPending (progressChangedId);
        notify ([hash, &result] (Listener& l) { l.loadingResult (hash, result); });
        removeEntry (load);
    }

    static inline const juce::Identifier readingStoppedId { "readingStoppedInvokerId" };
    static inline const juce::Identifier progressChangedId { "progressChangedInvokerId" };

    zuvo::AsyncInvoker invoker;
    juce::Array<Listener*> listeners;
    Sink sink;
    std::map<juce::int64, std::unique_ptr<Entry>> entries; // by load number, oldest first
    juce::CriticalSection lock;
    std::atomic<bool> shuttingDown { false };
    juce::int64 lastLoad = 0; // under the lock
    // Last, so it goes first: its destructor waits for the callbacks in progress, which use
    // everything above.
    zuvo::AsyncAudioFileReader reader;

    JUCE_DECLARE_NON_COPYABLE (ReferenceFileLoaderModel)
};
} // namespace Common
