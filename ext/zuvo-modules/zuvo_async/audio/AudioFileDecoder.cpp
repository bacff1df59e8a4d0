#include "AudioFileDecoder.h"

#include "AudioFileChunkTable.h"
#include "FlacStreamHeader.h"
#include "Mp3FrameCheckingStream.h"
#include "Mp3FrameTable.h"
#include "OggVorbisPageWalker.h"
#include "VettedAudioStream.h"
#include "WaveFormatTag.h"

namespace zuvo
{
namespace
{
using Codes = ReadingCodes;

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
    bool ranPastEnd = false;
};

class AiffAndAifcFormat : public juce::AiffAudioFormat
{
public:
    bool canHandleFile (const juce::File& file) override
    {
        return juce::AiffAudioFormat::canHandleFile (file) || file.hasFileExtension (AudioFileDecoder::aifcExtension);
    }
};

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

    return AudioFileDecoder::getBytesPerFrame (reader) <= AudioFileDecoder::maximumBytesPerFrame;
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

/** The reader of the first format that opens the file, or the refusal's code. */
int openReader (const juce::AudioFormatManager& formats, const juce::File& file, const AudioFileDecoder::StreamOpener& openStream,
                std::unique_ptr<juce::AudioFormatReader>& reader, juce::AudioFormat*& format, EndWatchingStream*& watched,
                Mp3FrameCheckingStream*& checked, AudioFileDecoder::Sink& sink)
{
    for (auto* candidate : formats)
    {
        if (! candidate->canHandleFile (file))
            continue;

        auto stream = openStream();
        if (stream == nullptr)
            return Codes::notReadable;

        if (isPcmContainer (*candidate))
        {
            // Our own parser reads the chunk table; JUCE's reader sees only a clean header in
            // front of the audio data, and the titles come from our parser.
            const auto table = AudioFileChunkTable::scan (*stream);
            const auto container = dynamic_cast<juce::WavAudioFormat*> (candidate) != nullptr ? AudioFileChunkTable::Container::wave
                                                                                               : AudioFileChunkTable::Container::aiff;
            if (table.verdict != AudioFileChunkTable::Verdict::sound || table.container != container)
                return Codes::unsupportedFormat;

            // JUCE's WAV reader hands other encodings (Ogg Vorbis among them) to other decoders.
            if (container == AudioFileChunkTable::Container::wave && ! WaveFormatTag::isPcmOrFloat (table.formatChunk))
                return Codes::unsupportedFormat;
            sink.vetted();

            auto vetted = std::make_unique<VettedAudioStream> (std::move (stream), table.createCleanHeader(),
                                                               std::vector<VettedAudioStream::Span> { { table.audioDataStart, table.audioDataBytes } });
            reader.reset (candidate->createReaderFor (vetted.release(), true));

            // A WAV file may wrap Ogg Vorbis data, which another reader would decode.
            if (reader != nullptr && reader->getFormatName() != candidate->getFormatName())
                return Codes::unsupportedFormat;

            if (reader != nullptr)
            {
                reader->metadataValues.addArray (table.metadata);

                // An AIFF file's count of frames is unsigned: read as JUCE reads it, a count
                // past 2^31 - 1 is negative and the file would seem empty.
                if (container == AudioFileChunkTable::Container::aiff && table.declaredFrames >= 0)
                    reader->lengthInSamples = table.declaredFrames;

                // A declared length the audio data cannot hold is cut to the frames that are
                // there: a truncated recording reads to its end, a forged length costs nothing.
                if (const auto bytesPerFrame = AudioFileDecoder::getBytesPerFrame (*reader); bytesPerFrame > 0)
                    reader->lengthInSamples = std::min (reader->lengthInSamples, table.audioDataBytes / bytesPerFrame);
            }
        }
       #if JUCE_USE_MP3AUDIOFORMAT
        else if (dynamic_cast<juce::MP3AudioFormat*> (candidate) != nullptr)
        {
            // Our own walker finds the frames and vets them; JUCE's decoder sees only those,
            // back to back, and the length is the frames' own.
            const auto table = Mp3FrameTable::scan (*stream, AudioFileDecoder::maximumLengthInSamples);
            if (table.verdict == Mp3FrameTable::Verdict::tooLong)
                return Codes::fileTooBig;
            if (table.verdict != Mp3FrameTable::Verdict::sound)
                return Codes::unsupportedFormat;

            sink.vetted();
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
                    return Codes::unsupportedFormat;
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
                return Codes::unsupportedFormat;
           #endif
           #if JUCE_USE_FLAC
            // A FLAC stream header without a length would make JUCE's reader decode the whole
            // file to count it: it is given a length the file's bytes bound instead.
            if (dynamic_cast<juce::FlacAudioFormat*> (candidate) != nullptr)
            {
                if (const auto header = FlacStreamHeader::read (*source); header.found && header.totalSamples == 0)
                {
                    const auto size = source->getTotalLength();
                    const auto bound = std::min (AudioFileDecoder::maximumLengthInSamples,
                                                 AudioFileDecoder::maximumSamplesPerCompressedByte * size / header.numChannels);
                    source = std::make_unique<VettedAudioStream> (std::move (source), header.withLength ((juce::uint64) bound),
                                                                  std::vector<VettedAudioStream::Span> { { header.end, size - header.end } });
                }
            }
           #endif
            sink.vetted();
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
            return Codes::success;
        }
    }

    return Codes::unsupportedFormat;
}
} // namespace

void AudioFileDecoder::registerFormats (juce::AudioFormatManager& formats)
{
    // JUCE's MP3 decoder is given only the frames our walker vetted (openReader).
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

juce::int64 AudioFileDecoder::getBytesPerFrame (const juce::AudioFormatReader& reader)
{
    return (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
}

int AudioFileDecoder::decode (const juce::File& file, const StreamOpener& openStream, int blockSize, Sink& sink)
{
    juce::AudioFormatManager formats;
    registerFormats (formats);

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormat* format = nullptr;
    EndWatchingStream* watched = nullptr;
    Mp3FrameCheckingStream* checked = nullptr;
    const auto changedSinceVetting = [&] { return checked != nullptr && checked->hasFoundChangedFrame(); };

    if (const auto opened = openReader (formats, file, openStream, reader, format, watched, checked, sink); opened != Codes::success)
        return opened;
    if (changedSinceVetting())
        return Codes::unsupportedFormat;
    if (watched != nullptr)
        watched->forgetOpening();
    if (! decodes (*format, *reader))
        return Codes::unsupportedFormat;
    if (reader->lengthInSamples <= 0)
        return Codes::emptyFile;
    if (reader->lengthInSamples > maximumLengthInSamples)
        return Codes::fileTooBig;

    if (const auto code = sink.opened (*reader); code != Codes::success)
        return code;

    const auto numChannels = (int) reader->numChannels;
    const auto length = (int) reader->lengthInSamples;
    const auto samplesPerBlock = blockSize < 1 ? length : blockSize;
    const auto numWholeBlocks = length / samplesPerBlock;
    const auto remainder = length % samplesPerBlock;
    const auto numBlocks = numWholeBlocks + (remainder > 0 ? 1 : 0);

    juce::AudioBuffer<float> buffer (numChannels, samplesPerBlock);
    buffer.clear();
    const auto compressedSamples = watched != nullptr ? maximumSamplesPerCompressedByte * watched->getTotalLength() : 0;

    for (int i = 0; i < numBlocks; ++i)
    {
        const auto numSamples = i < numWholeBlocks ? samplesPerBlock : remainder;

        // Past what the file's bytes can hold, the decoder's audio is its own: the read ends.
        if (watched != nullptr && ((juce::int64) i * samplesPerBlock + numSamples) * numChannels > compressedSamples)
            return Codes::success;

        // A decoder that already asked for bytes past the end has only silence left to give:
        // a silent block from it is where the audio ended. The last block counts as always:
        // a valid file's decoder can run out of bytes while its last samples are buffered.
        const bool decoderRanDry = watched != nullptr && watched->hasRunPastEnd();

        const bool read = reader->read (&buffer, 0, numSamples, (juce::int64) i * samplesPerBlock, true, true);
        if (changedSinceVetting())
            return Codes::unsupportedFormat;
        if (! read)
            return watched != nullptr && watched->hasRunPastEnd() ? Codes::success : Codes::readError;

        if (decoderRanDry && i + 1 < numBlocks && isDigitalSilence (buffer, numSamples))
            return Codes::success;

        if (const auto code = sink.block (buffer, numSamples, i, numBlocks); code != Codes::success)
            return code;
    }

    return Codes::success;
}
} // namespace zuvo
