// Arbitrary bytes as an MP3 file, read by the audio-file reader itself (zuvo::AsyncAudioFileReader)
// without the loader's analysis: its prepare step takes every file, and its block callback does
// nothing with the audio. So an input costs only our frame walker and JUCE's decoder behind it,
// and mutations of the MPEG seeds reach them many times more often than through the loader
// (fuzz_reference_track). Nothing may crash, leak, hang or read out of bounds: every frame the
// walker hands on must decode within the decoder's buffers, and every input must end within the
// fuzzer's time-out under the sanitizers by the reader's own limits.
#include "../support/BlockingFiles.h"
#include "../support/MpegAudioFiles.h"
#include "FuzzerSetup.h"

#include <zuvo_async/zuvo_async.h>

#include <cstdint>
#include <cstdlib>

namespace
{
zuvo::AsyncAudioFileReader* reader = nullptr;
juce::File* workFolder = nullptr;

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    // A second of each: the decoder's paths are the same for every frame, and short inputs are
    // mutated and run the more often.
    for (const auto& seed : arvo::test::mpegSeeds (1.0))
        folder.getChildFile (seed.name).replaceWithData (seed.bytes.getData(), seed.bytes.getSize());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    arvo::fuzz::startJuce (writeSeeds);

    workFolder = arvo::fuzz::makeWorkFolder ("arvo-reader-fuzz-");

    // Built after the initialiser, so it is destroyed (its reads waited for) before JUCE shuts down.
    static zuvo::AsyncAudioFileReader fileReader;
    fileReader.prepareCallback = [] (const juce::File&, float, const juce::AudioChannelSet&, const juce::AudioFormatReader&) { return 0; };
    fileReader.blockCallback = [] (juce::dsp::AudioBlock<float>, const juce::File&, int, int) { return 0; };
    reader = &fileReader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = workFolder->getChildFile ("track.mp3");
    if (! file.replaceWithData (data, size))
        return 0;

    // The loader's block size.
    reader->processFile (file, 16384).wait();

    // The read's thread lets go of the file, and of the job it read, just after the result was
    // handed over: the next input (and the fuzzer's count of what was freed) waits for it to end.
    while (arvo::test::numThreadsNamed (zuvo::AsyncAudioFileReader::threadName) > 0)
        juce::Thread::yield();
    return 0;
}
