#include "AsyncAudioFileReader.h"

#include "AudioFileChunkTable.h"
#include "FlacStreamHeader.h"
#include "Mp3FrameCheckingStream.h"
#include "Mp3FrameTable.h"
#include "OggVorbisPageWalker.h"
#include "VettedAudioStream.h"
#include "WaveFormatTag.h"

#include <thread>

namespace zuvo
{
namespace
{
/** The file as a compressed format's decoder reads it. It notes when the decoder asks for bytes
    past the file's end (a read that gets nothing, or the end-of-file question answered yes): from
    then on the decoder has no more data to give, whatever length the file's header declared. */
class EndWatchingStream : public juce::InputStream
{
public:
    explicit EndWatchingStream (std::unique_ptr<juce::InputStream> file) : source (std::move (file)) {}

    bool hasRunPastEnd() const noexcept { return ranPastEnd; }
    /** Opening a file reads around in it, up to its end; only what the reads do afterwards counts. */
    void forgetOpening() noexcept { ranPastEnd = false; }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    bool isExhausted() override
    {
        const bool exhausted = source->isExhausted();
        if (exhausted)
            ranPastEnd = true;
        return exhausted;
    }

    int read (void* destination, int numBytes) override
    {
        const auto numRead = source->read (destination, numBytes);
        if (numBytes > 0 && numRead <= 0)
            ranPastEnd = true;
        return numRead;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    bool ranPastEnd = false; // read thread only
};

/** JUCE's AIFF reader decodes AIFC files too, but lists only the extensions of plain AIFF. */
constexpr const char* aifcExtension = ".aifc";

class AiffAndAifcFormat : public juce::AiffAudioFormat
{
public:
    bool canHandleFile (const juce::File& file) override
    {
        return juce::AiffAudioFormat::canHandleFile (file) || file.hasFileExtension (aifcExtension);
    }
};
} // namespace

struct AsyncAudioFileReader::Job
{
    juce::File file;
    juce::String path;
    juce::int64 pathHash = 0;
    int blockSize = 0;
    std::promise<Result> promise;
};

struct AsyncAudioFileReader::Shared
{
    Shared()
    {
        // WAV, AIFF, FLAC, Ogg Vorbis, MP3, then the platform's own decoders, in this order: the
        // first format that opens a file reads it. JUCE's MP3 decoder is given only the frames
        // our walker vetted (openReader).
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new AiffAndAifcFormat(), false);
       #if JUCE_USE_FLAC
        formats.registerFormat (new juce::FlacAudioFormat(), false);
       #endif
       #if JUCE_USE_OGGVORBIS
        formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
       #endif
       #if JUCE_USE_MP3AUDIOFORMAT
        formats.registerFormat (new juce::MP3AudioFormat(), false);
       #endif
       #if JUCE_MAC || JUCE_IOS
        formats.registerFormat (new juce::CoreAudioFormat(), false);
       #endif
       #if JUCE_USE_WINDOWS_MEDIA_FORMAT
        formats.registerFormat (new juce::WindowsMediaAudioFormat(), false);
       #endif
    }

    enum class Call
    {
        made,
        raised,
        ownerGone
    };

    /** Read thread: runs a callback of the owner unless the owner is being destroyed; its
        destructor waits for callbacks that have started. */
    template <typename Fn>
    Call callOwner (Fn&& fn)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (ownerGone)
                return Call::ownerGone;
            ++callbacksRunning;
        }

        auto outcome = Call::made;
        try
        {
            fn();
        }
        catch (...)
        {
            outcome = Call::raised;
        }

        const std::lock_guard<std::mutex> lock (mutex);
        --callbacksRunning;
        changed.notify_all();
        return outcome;
    }

    bool isCancelRequested (juce::int64 pathHash) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = reads.find (pathHash);
        return ownerGone || (found != reads.end() && found->second == 1);
    }

    /** Never changed after construction, so the read threads use it without the mutex. */
    juce::AudioFormatManager formats;

    mutable std::mutex mutex;
    /** Signalled when a callback of the owner has returned. */
    std::condition_variable changed;
    /** Path hash -> 0 queued or reading, 1 cancel requested. */
    std::map<juce::int64, int> reads;
    std::deque<Job> queue;
    int numThreads = 0;
    int callbacksRunning = 0;
    bool ownerGone = false;
};

namespace
{
using Formats = juce::AudioFormatManager;

/** The formats whose readers take their sample frames straight from the file's audio data chunk. */
bool isPcmContainer (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr || dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr;
}

/** Whether the format's decoder turns the reader's samples into audio: JUCE's PCM readers copy
    nothing for other depths (the block would be whatever memory held), and FLAC below 4 bits is
    no audio anyone records. Frames wider than the PCM readers' scratch buffer make them loop. */
bool decodes (const juce::AudioFormat& format, const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;

    if (reader.numChannels < 1)
        return false;

    if (isPcmContainer (format))
    {
        const bool wholeBytes = bits == 8 || bits == 16 || bits == 24 || bits == 32;
        if (! wholeBytes || (reader.usesFloatingPointData && bits != 32))
            return false;
    }

    if (dynamic_cast<const juce::FlacAudioFormat*> (&format) != nullptr && bits < 4)
        return false;

    return AsyncAudioFileReader::getBytesPerFrame (reader) <= AsyncAudioFileReader::maximumBytesPerFrame;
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

juce::int64 AsyncAudioFileReader::getBytesPerFrame (const juce::AudioFormatReader& reader)
{
    return (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
}

AsyncAudioFileReader::AsyncAudioFileReader() : shared (std::make_shared<Shared>()) {}

AsyncAudioFileReader::~AsyncAudioFileReader()
{
    std::unique_lock<std::mutex> lock (shared->mutex);

    // Every read stops at its next step; files still waiting are not opened at all. A thread
    // inside a file operation finishes it on its own and then calls nobody.
    shared->ownerGone = true;
    for (auto& read : shared->reads)
        read.second = 1;

    for (auto& job : shared->queue)
    {
        shared->reads.erase (job.pathHash);
        job.promise.set_value ({ cancelled, job.path });
    }
    shared->queue.clear();

    shared->changed.wait (lock, [this] { return shared->callbacksRunning == 0; });
}

juce::int64 AsyncAudioFileReader::getPathHash (const juce::File& file)
{
    return file.getFullPathName().hashCode64();
}

juce::String AsyncAudioFileReader::getWildcardForAllFormats() const
{
    return shared->formats.getWildcardForAllFormats() + ";*" + aifcExtension;
}

bool AsyncAudioFileReader::isFileExtensionSupported (const juce::String& extension) const
{
    if (extension.isEmpty())
        return false;
    const auto dotted = extension.startsWithChar ('.') ? extension : "." + extension;
    return dotted.equalsIgnoreCase (aifcExtension) || shared->formats.findFormatForFileExtension (dotted) != nullptr;
}

bool AsyncAudioFileReader::cancel (juce::int64 pathHash)
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    const auto found = shared->reads.find (pathHash);

    if (found == shared->reads.end())
        return false;

    found->second = 1;
    return true;
}

bool AsyncAudioFileReader::isReading (juce::int64 pathHash) const
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return shared->reads.count (pathHash) != 0;
}

int AsyncAudioFileReader::getNumRunningReads() const
{
    const std::lock_guard<std::mutex> lock (shared->mutex);
    return (int) shared->reads.size();
}

std::future<AsyncAudioFileReader::Result> AsyncAudioFileReader::processFile (const juce::File& file, int blockSize)
{
    Job job;
    job.file = file;
    job.path = file.getFullPathName();
    job.pathHash = job.path.hashCode64();
    job.blockSize = blockSize;
    auto future = job.promise.get_future();
    const auto pathHash = job.pathHash;

    if (job.path.isEmpty())
    {
        job.promise.set_value ({ notAFile, job.path });
        return future;
    }

    bool startThread = false;
    {
        const std::lock_guard<std::mutex> lock (shared->mutex);

        if (! shared->reads.emplace (pathHash, 0).second)
        {
            job.promise.set_value ({ alreadyLoaded, job.path });
            return future;
        }

        shared->queue.push_back (std::move (job));
        if (shared->numThreads < getMaximumParallelReads())
        {
            ++shared->numThreads;
            startThread = true;
        }
    }

    if (startThread)
    {
        try
        {
            // Detached: a thread inside an open that does not return (a stalled share) may
            // outlive the reader, the instance and the host's last dlclose of the plug-in. It
            // holds the shared state it needs, and the plug-in's library is linked never to be
            // unmapped (-z nodelete, cmake/ArvoPlugin.cmake), so its code is still there when
            // the open returns and it ends on its own.
            std::thread (runReads, shared, this).detach();
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock (shared->mutex);
            --shared->numThreads;

            // With no thread left to take it, the file is taken back out and the caller hears
            // of it here, since no stopped callback will come; otherwise a thread takes it.
            if (shared->numThreads == 0)
            {
                for (auto it = shared->queue.begin(); it != shared->queue.end(); ++it)
                {
                    if (it->pathHash == pathHash)
                    {
                        shared->queue.erase (it);
                        shared->reads.erase (pathHash);
                        throw;
                    }
                }
            }
        }
    }

    return future;
}

namespace
{
/** Read thread: the reader of the first format that opens the file, or the refusal's code. */
int openReader (const Formats& formats, const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader,
                juce::AudioFormat*& format, EndWatchingStream*& watched, Mp3FrameCheckingStream*& checked,
                const std::function<void (const juce::File&)>& vetted)
{
    const auto afterVetting = [&] { if (vetted) vetted (file); };

    for (auto* candidate : formats)
    {
        if (! candidate->canHandleFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (! stream->openedOk())
            return AsyncAudioFileReader::notReadable;

        if (isPcmContainer (*candidate))
        {
            // Our own parser reads the chunk table; JUCE's reader sees only a clean header in
            // front of the audio data, and the titles come from our parser.
            const auto table = AudioFileChunkTable::scan (*stream);
            const auto container = dynamic_cast<juce::WavAudioFormat*> (candidate) != nullptr ? AudioFileChunkTable::Container::wave
                                                                                               : AudioFileChunkTable::Container::aiff;
            if (table.verdict != AudioFileChunkTable::Verdict::sound || table.container != container)
                return AsyncAudioFileReader::unsupportedFormat;

            // JUCE's WAV reader hands other encodings (Ogg Vorbis among them) to other decoders.
            if (container == AudioFileChunkTable::Container::wave && ! WaveFormatTag::isPcmOrFloat (table.formatChunk))
                return AsyncAudioFileReader::unsupportedFormat;
            afterVetting();

            auto vetted = std::make_unique<VettedAudioStream> (std::move (stream), table.createCleanHeader(),
                                                               std::vector<VettedAudioStream::Span> { { table.audioDataStart, table.audioDataBytes } });
            reader.reset (candidate->createReaderFor (vetted.release(), true));

            // A WAV file may wrap Ogg Vorbis data, which another reader would decode.
            if (reader != nullptr && reader->getFormatName() != candidate->getFormatName())
                return AsyncAudioFileReader::unsupportedFormat;

            if (reader != nullptr)
            {
                reader->metadataValues.addArray (table.metadata);

                // A declared length the audio data cannot hold is cut to the frames that are
                // there: a truncated recording reads to its end, a forged length costs nothing.
                if (const auto bytesPerFrame = AsyncAudioFileReader::getBytesPerFrame (*reader); bytesPerFrame > 0)
                    reader->lengthInSamples = std::min (reader->lengthInSamples, table.audioDataBytes / bytesPerFrame);
            }
        }
       #if JUCE_USE_MP3AUDIOFORMAT
        else if (dynamic_cast<juce::MP3AudioFormat*> (candidate) != nullptr)
        {
            // Our own walker finds the frames and vets them; JUCE's decoder sees only those,
            // back to back, and the length is the frames' own.
            const auto table = Mp3FrameTable::scan (*stream, AsyncAudioFileReader::maximumLengthInSamples);
            if (table.verdict == Mp3FrameTable::Verdict::tooLong)
                return AsyncAudioFileReader::fileTooBig;
            if (table.verdict != Mp3FrameTable::Verdict::sound)
                return AsyncAudioFileReader::unsupportedFormat;

            afterVetting();
            juce::int64 framesBytes = 0;
            for (const auto& span : table.spans)
                framesBytes += span.bytes;
            auto vettedFrames = std::make_unique<VettedAudioStream> (std::move (stream), juce::MemoryBlock(), table.spans,
                                                                     Mp3FrameTable::minimumStreamBytes);
            // Each frame is checked again as the decoder reads it: the file may change meanwhile.
            auto checking = std::make_unique<Mp3FrameCheckingStream> (std::move (vettedFrames), table.firstHeader, framesBytes);
            auto* checkingStream = checking.get();
            auto watching = std::make_unique<EndWatchingStream> (std::move (checking));
            auto* candidateStream = watching.get();
            reader.reset (candidate->createReaderFor (watching.release(), true));

            if (reader != nullptr)
            {
                if ((int) reader->sampleRate != table.sampleRate || (int) reader->numChannels != table.numChannels)
                    return AsyncAudioFileReader::unsupportedFormat;
                reader->lengthInSamples = table.numFrames * table.samplesPerFrame;
                watched = candidateStream;
                checked = checkingStream;
            }
        }
       #endif
        else
        {
            std::unique_ptr<juce::InputStream> source = std::move (stream);
           #if JUCE_USE_OGGVORBIS
            // libvorbis reads every page, link and codebook as it opens the file: ours first.
            if (dynamic_cast<juce::OggVorbisAudioFormat*> (candidate) != nullptr
                && OggVorbisPageWalker::walk (*source).verdict != OggVorbisPageWalker::Verdict::sound)
                return AsyncAudioFileReader::unsupportedFormat;
           #endif
           #if JUCE_USE_FLAC
            // A FLAC stream header without a length would make JUCE's reader decode the whole
            // file to count it: it is given a length the file's bytes bound instead.
            if (dynamic_cast<juce::FlacAudioFormat*> (candidate) != nullptr)
            {
                if (const auto header = FlacStreamHeader::read (*source); header.found && header.totalSamples == 0)
                {
                    const auto size = source->getTotalLength();
                    const auto bound = std::min (AsyncAudioFileReader::maximumLengthInSamples,
                                                 AsyncAudioFileReader::maximumSamplesPerCompressedByte * size / header.numChannels);
                    source = std::make_unique<VettedAudioStream> (std::move (source), header.withLength ((juce::uint64) bound),
                                                                  std::vector<VettedAudioStream::Span> { { header.end, size - header.end } });
                }
            }
           #endif
            afterVetting();
            source->setPosition (0);
            auto watching = std::make_unique<EndWatchingStream> (std::move (source));
            auto* candidateStream = watching.get();
            reader.reset (candidate->createReaderFor (watching.release(), true));
            if (reader != nullptr)
                watched = candidateStream;
        }

        if (reader != nullptr)
        {
            format = candidate;
            return AsyncAudioFileReader::success;
        }
    }

    return AsyncAudioFileReader::unsupportedFormat;
}
} // namespace

void AsyncAudioFileReader::runReads (std::shared_ptr<Shared> shared, AsyncAudioFileReader* owner)
{
    using Call = Shared::Call;
    // Named, so a host's profiler or a debugger shows whose thread holds a file.
    juce::Thread::setCurrentThreadName (threadName);

    // Read thread: everything that touches the file. The owner's callbacks are reached only
    // through callOwner, which knows whether the owner still exists.
    const auto readFile = [&shared, owner] (const Job& job) -> int
    {
        const auto& file = job.file;
        const auto stopRequested = [&] { return shared->isCancelRequested (job.pathHash); };

        if (stopRequested())
            return cancelled;
        if (file.isDirectory())
            return notAFile;
        if (! file.existsAsFile() || ! file.hasReadAccess())
            return notReadable;

        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioFormat* format = nullptr;
        EndWatchingStream* watched = nullptr;
        Mp3FrameCheckingStream* checked = nullptr;
        std::function<void (const juce::File&)> vetted;
        shared->callOwner ([&] { vetted = owner->vettedCallback; });
        const auto changedSinceVetting = [&] { return checked != nullptr && checked->hasFoundChangedFrame(); };

        // Opening may take long (a stalled share); a stop asked for meanwhile comes first.
        const auto opened = openReader (shared->formats, file, reader, format, watched, checked, vetted);
        if (stopRequested())
            return cancelled;
        if (opened != success)
            return opened;
        if (changedSinceVetting())
            return unsupportedFormat;
        if (watched != nullptr)
            watched->forgetOpening();
        if (! decodes (*format, *reader))
            return unsupportedFormat;
        if (reader->lengthInSamples <= 0)
            return emptyFile;
        if (reader->lengthInSamples > maximumLengthInSamples)
            return fileTooBig;

        int code = readError;
        switch (shared->callOwner ([&] { code = owner->prepareCallback (file, (float) reader->sampleRate, reader->getChannelLayout(), *reader); }))
        {
            case Call::made: break;
            case Call::raised: return readError;
            case Call::ownerGone: return cancelled;
        }
        if (code != success)
            return code;

        const auto numChannels = (int) reader->numChannels;
        const auto length = (int) reader->lengthInSamples;
        const auto samplesPerBlock = job.blockSize < 1 ? length : job.blockSize;
        const auto numWholeBlocks = length / samplesPerBlock;
        const auto remainder = length % samplesPerBlock;
        const auto numBlocks = numWholeBlocks + (remainder > 0 ? 1 : 0);

        juce::AudioBuffer<float> buffer (numChannels, samplesPerBlock);
        buffer.clear();
        const auto compressedSamples = watched != nullptr ? maximumSamplesPerCompressedByte * watched->getTotalLength() : 0;

        for (int i = 0; i < numBlocks; ++i)
        {
            const auto numSamples = i < numWholeBlocks ? samplesPerBlock : remainder;

            if (stopRequested())
                return cancelled;

            // Past what the file's bytes can hold, the decoder's audio is its own: the read ends.
            if (watched != nullptr && ((juce::int64) i * samplesPerBlock + numSamples) * numChannels > compressedSamples)
                return success;

            // A decoder that already asked for bytes past the end has only silence left to give:
            // a silent block from it is where the audio ended. The last block counts as always:
            // a valid file's decoder can run out of bytes while its last samples are buffered.
            const bool decoderRanDry = watched != nullptr && watched->hasRunPastEnd();

            const bool read = reader->read (&buffer, 0, numSamples, (juce::int64) i * samplesPerBlock, true, true);
            if (changedSinceVetting())
                return unsupportedFormat;
            if (! read)
                return watched != nullptr && watched->hasRunPastEnd() ? success : readError;

            if (decoderRanDry && i + 1 < numBlocks && isDigitalSilence (buffer, numSamples))
                return success;

            const auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) numSamples);
            switch (shared->callOwner ([&] { code = owner->blockCallback (block, file, i, numBlocks); }))
            {
                case Call::made: break;
                case Call::raised: return readError;
                case Call::ownerGone: return cancelled;
            }
            if (code != success)
                return code;
        }

        return success;
    };

    for (;;)
    {
        Job job;
        {
            const std::lock_guard<std::mutex> lock (shared->mutex);
            if (shared->queue.empty())
            {
                --shared->numThreads;
                return;
            }
            job = std::move (shared->queue.front());
            shared->queue.pop_front();
        }

        int code = readError;
        try
        {
            // The file is closed when this returns, before anyone hears of the end.
            code = readFile (job);
        }
        catch (...)
        {
        }

        shared->callOwner ([&]
        {
            if (owner->stoppedCallback)
                owner->stoppedCallback (job.file, code);
        });

        {
            const std::lock_guard<std::mutex> lock (shared->mutex);
            shared->reads.erase (job.pathHash);
        }
        job.promise.set_value ({ code, job.path });
    }
}
} // namespace zuvo
