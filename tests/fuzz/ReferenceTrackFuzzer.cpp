// Arbitrary bytes dropped on the editor as a reference track, the way a damaged or forged audio
// file reaches the loader: the loader itself takes the file, as it takes every track (its reader
// checks the file, its prepare step refuses what no real audio has and builds the analysis, the
// file is decoded block by block through that analysis), and the result comes back on this, the
// message thread. Nothing may crash, leak, hang or read out of bounds, every input must end within
// the fuzzer's time-out under the sanitizers by the loader's own limits, and a file that is read
// to its end must give a finite curve.
//
// The input is stored as a WAV, AIFF, FLAC, Ogg Vorbis or MP3 file, chosen by its first bytes, so
// that mutations of each kind of seed reach that format's parser and decoder: every parser the
// loader can reach is fuzzed (fuzz_audio_file_reader fuzzes the MP3 path alone, many times faster).
// The loader's reader decodes each input in its decoder process, as it does every track.
#include "analysis/LTASAnalyzer.h"
#include "targets/ReferenceFileLoaderModel.h"
#include "targets/ReferenceFileTarget.h"

#include <cmath>
#include "../support/ForgedAudioFiles.h"
#include "../support/MpegAudioFiles.h"
#include "../support/OggFiles.h"
#include "FuzzerSetup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
using LoaderModel = Common::ReferenceFileLoaderModel<LTASAnalyzer, ReferenceFileTarget>;

/** Notes how the load of the current input ended. */
struct Outcome : LoaderModel::Listener
{
    void numLoadingChanged (int) override {}
    void loadingResult (juce::int64, const LoaderModel::Result& result) override
    {
        // The decoder process may crash or hit a limit on a file (third-party decoders), but its
        // reply is written by our code and must always parse.
        if (result.code == zuvo::AsyncAudioFileReader::decoderGarbled)
            std::abort();
        ended = true;
    }
    bool ended = false;
};

LoaderModel* loader = nullptr;
Outcome* outcome = nullptr;
juce::File* workFolder = nullptr;

juce::String extensionFor (const std::uint8_t* data, std::size_t size)
{
    if (size >= 4 && std::memcmp (data, "fLaC", 4) == 0)
        return ".flac";
    if (size >= 4 && std::memcmp (data, "OggS", 4) == 0)
        return ".ogg";
    if (size >= 4 && std::memcmp (data, "FORM", 4) == 0)
        return ".aif";
    // An MPEG audio frame's sync word, or the ID3 tag that may come before the first frame.
    if ((size >= 2 && data[0] == 0xff && (data[1] & 0xe0) == 0xe0) || (size >= 3 && std::memcmp (data, "ID3", 3) == 0))
        return ".mp3";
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
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    writeSeed (wav, folder.getChildFile ("mono8.wav"), 2000.0, 1, 8);
    writeSeed (wav, folder.getChildFile ("stereo16.wav"), 2000.0, 2, 16);
    writeSeed (aiff, folder.getChildFile ("stereo16.aif"), 2000.0, 2, 16);
    writeSeed (flac, folder.getChildFile ("stereo.flac"), 4000.0, 2, 16);
    writeSeed (ogg, folder.getChildFile ("mono.ogg"), 8000.0, 1, 16);

    const auto write = [&folder] (const juce::String& name, const juce::MemoryBlock& bytes)
    { folder.getChildFile (name.replaceCharacters (" ^,", "___")).replaceWithData (bytes.getData(), bytes.getSize()); };

    // MPEG audio of every version, layer and stereo coding, with and without tags.
    for (const auto& seed : arvo::test::mpegSeeds (10.5))
        write (seed.name, seed.bytes);

    // Headers that once hung the reader, flooded memory, stalled the message thread or made a
    // track of memory nobody filled.
    for (const auto& forged : arvo::test::forgedHeaders())
        write (juce::String (forged.name) + forged.extension, forged.bytes);

    // A FLAC file that claims 1 bit per sample and 1.9 billion samples at 1544 Hz, one that
    // claims 2^31 - 1 samples, and one cut after a tenth of its bytes.
    juce::MemoryBlock flacBytes;
    if (folder.getChildFile ("stereo.flac").loadFileAsData (flacBytes) && flacBytes.getSize() > 64)
    {
        write ("one bit.flac", arvo::test::withFlacStreamInfo (flacBytes, 1, 1544, 1900000000u));
        write ("claims all samples.flac", arvo::test::withFlacStreamInfo (flacBytes, 16, 4000, 2147483647u));
        write ("cut.flac", juce::MemoryBlock (flacBytes.getData(), flacBytes.getSize() / 10));
        write ("no length.flac", arvo::test::withFlacStreamInfo (flacBytes, 16, 4000, 0));
    }

    // Ogg Vorbis with a codebook of 2^20 entries in its setup header, and as two chained links.
    juce::MemoryBlock oggBytes;
    if (folder.getChildFile ("mono.ogg").loadFileAsData (oggBytes))
    {
        const auto ogg = arvo::test::OggFile::parse (oggBytes);
        if (ogg.headers.size() == 3)
        {
            write ("large codebook.ogg", ogg.withCodebook (1u << 20).file (ogg.serial));
            write ("two links.ogg", ogg.chained (2));
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    arvo::fuzz::startJuce (writeSeeds);

    workFolder = arvo::fuzz::makeWorkFolder ("arvo-reference-fuzz-");

    // Built after the initialiser, so it is destroyed (its reads waited for) before JUCE shuts down.
    static Outcome ended;
    static LoaderModel model ([] (std::unique_ptr<ReferenceFileTarget>&& target)
    {
        for (auto value : target->ltas)
            if (! std::isfinite (value))
                std::abort(); // a track read to its end must give a usable curve
        return 0;
    });
    model.addListener (&ended);
    loader = &model;
    outcome = &ended;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = workFolder->getChildFile ("track" + extensionFor (data, size));
    if (! file.replaceWithData (data, size))
        return 0;

    outcome->ended = false;
    loader->loadFile (file);
    while (! outcome->ended)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    // The read's thread lets go of the file just after the result was handed over.
    while (loader->isReading (zuvo::AsyncAudioFileReader::getPathHash (file)))
        juce::Thread::yield();
    return 0;
}
