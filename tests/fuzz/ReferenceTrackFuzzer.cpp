// Arbitrary bytes dropped on the editor as a reference track, the way a damaged or forged audio
// file reaches the loader: the loader's reader checks the file, it is prepared as the loader
// prepares it (the track title from its metadata, a file analysis for its rate and channels) and
// decoded block by block through that analysis. Nothing may crash, leak, hang or read out of
// bounds, and a file that is read to its end must give a finite result.
//
// The input is stored as a WAV, FLAC or Ogg Vorbis file, chosen by its first bytes, so that
// mutations of each kind of seed reach that format's decoder.
#include "processing/LTASAnalyzer.h"
#include "processing/MainProcessingModel.h"
#include "targets/ReferenceFileLoaderModel.h"
#include "targets/ReferenceFileTarget.h"

#include <cmath>
#include "FuzzerSetup.h"

#include <cstdint>
#include <cstdlib>

namespace
{
using LoaderModel = Common::ReferenceFileLoaderModel<LTASAnalyzer, ReferenceFileTarget>;

// The harness' own time bounds: a forged header may claim up to 2^31 samples of a short file, and
// decoding those (as silence) is correct but would stall the fuzzer on one input. The analysis
// costs about the same per transform frame at any rate, and the transform shrinks with the rate,
// so a forged rate of a few hertz turns a short file into millions of frames: the frames are
// bounded as well as the samples.
constexpr juce::int64 maximumSamplesPerInput = 1 << 21;
constexpr juce::int64 maximumFramesPerInput = 1 << 14;

zuvo::AsyncAudioFileReader* reader = nullptr;
juce::File* workFolder = nullptr;

juce::String extensionFor (const std::uint8_t* data, std::size_t size)
{
    if (size >= 4 && std::memcmp (data, "fLaC", 4) == 0)
        return ".flac";
    if (size >= 4 && std::memcmp (data, "OggS", 4) == 0)
        return ".ogg";
    return ".wav";
}

/** A sweep over 10.5 s (the loader takes no shorter file) at a low rate, so the seeds stay small. */
void writeSeed (juce::AudioFormat& format, const juce::File& file, double sampleRate, int channels, int bits)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return;

    juce::StringPairArray metadata;
    metadata.set ("INAM", "Seed track");
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels,
                                                                             bits, metadata, 0));
    if (writer == nullptr)
        return;
    stream.release();

    const auto length = (int) (sampleRate * 10.5);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            buffer.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * (50.0 + 150.0 * t + 40.0 * c) * t));
        }
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    writeSeed (wav, folder.getChildFile ("mono8.wav"), 2000.0, 1, 8);
    writeSeed (wav, folder.getChildFile ("stereo16.wav"), 2000.0, 2, 16);
    writeSeed (flac, folder.getChildFile ("stereo.flac"), 4000.0, 2, 16);
    writeSeed (ogg, folder.getChildFile ("mono.ogg"), 8000.0, 1, 16);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    arvo::fuzz::startJuce (writeSeeds);

    static juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("arvo-reference-fuzz-" + juce::Uuid().toString());
    folder.createDirectory();
    workFolder = &folder;

    // Built after the initialiser, so it is destroyed (its reads waited for) before JUCE shuts down.
    static zuvo::AsyncAudioFileReader fileReader;
    reader = &fileReader;
    std::atexit ([] { workFolder->deleteRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = workFolder->getChildFile ("track" + extensionFor (data, size));
    if (! file.replaceWithData (data, size))
        return 0;

    // One track's analysis, prepared and fed as the loader does; the read runs on the reader's
    // own thread and is waited for here.
    std::unique_ptr<LTASAnalyzer::LTASProcessor> analysis;
    reader->prepareCallback = [&analysis] (const juce::File& track, float sampleRate, const juce::AudioChannelSet& channels,
                                           const juce::AudioFormatReader& formatReader)
    {
        if (! (sampleRate > 0.0f) || (float) formatReader.lengthInSamples / sampleRate < LoaderModel::minimumSeconds)
            return LoaderModel::fileTooShort;
        const auto channelSamples = formatReader.lengthInSamples * std::max (1, channels.size());
        const auto fftSize = std::max (1, MainProcessingModel::fftSizeForSampleRate ((double) sampleRate));
        if (channelSamples > maximumSamplesPerInput || channelSamples / fftSize > maximumFramesPerInput)
            return (int) zuvo::AsyncAudioFileReader::fileTooBig;

        analysis = std::make_unique<LTASAnalyzer::LTASProcessor> (LoaderModel::titleFor (track, formatReader.metadataValues),
                                                                  sampleRate, channels.size());
        return 0;
    };
    reader->blockCallback = [&analysis] (juce::dsp::AudioBlock<float> block, const juce::File&, int, int)
    {
        float* channels[32];
        const auto numChannels = (std::uint32_t) std::min<std::size_t> (block.getNumChannels(), std::size (channels));
        for (std::uint32_t c = 0; c < numChannels; ++c)
            channels[c] = block.getChannelPointer (c);
        const zuvo::dsp::ChannelBlock view (channels, numChannels, 0, block.getNumSamples());
        analysis->process (zuvo::dsp::ProcessContextReadOnly<float> (view));
        return 0;
    };

    const auto result = reader->processFile (file, LoaderModel::blockSize).get();

    if (result.code == zuvo::AsyncAudioFileReader::success)
        for (auto value : analysis->getResult())
            if (! std::isfinite (value))
                std::abort(); // a track read to its end must give a usable curve

    return 0;
}
