// Arbitrary bytes as an MP3 file, decoded by the decoder process's own code
// (zuvo::AudioFileDecoder), run here in this process without the loader's analysis: it takes
// every file the vetting passes, and its block sink does nothing with the audio. So an input
// costs only our frame walker and JUCE's decoder behind it, and mutations of the MPEG seeds reach
// them many times more often than through the loader (fuzz_reference_track). Nothing may crash,
// leak, hang or read out of bounds: every frame the walker hands on must decode within the
// decoder's buffers, and every input must end within the fuzzer's time-out under the sanitizers
// by the decoder's own limits.
#include "../support/MpegAudioFiles.h"
#include "FuzzerSetup.h"

#include <zuvo_async/zuvo_async.h>

#include <cstdint>
#include <cstdlib>

namespace
{
void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    // A second of each: the decoder's paths are the same for every frame, and short inputs are
    // mutated and run the more often.
    for (const auto& seed : arvo::test::mpegSeeds (1.0))
        folder.getChildFile (seed.name).replaceWithData (seed.bytes.getData(), seed.bytes.getSize());
}

struct Discard : zuvo::AudioFileDecoder::Sink
{
    int opened (const juce::AudioFormatReader&) override { return 0; }
    int block (const juce::AudioBuffer<float>&, int, int, int) override { return 0; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    arvo::fuzz::startJuce (writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Only the name's extension counts: the bytes come from the stream.
    static const juce::File file ("/fuzz/track.mp3");
    Discard discard;
    // The loader's block size.
    zuvo::AudioFileDecoder::decode (file, [&] { return std::make_unique<juce::MemoryInputStream> (data, size, false); }, 16384, discard);
    return 0;
}
