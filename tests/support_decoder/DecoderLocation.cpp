// Programs that link the audio-file reader outside the plug-in's bundle (tests, benchmarks,
// fuzzers) start the decoder the build made. An object library, so this is always linked in.
#include <zuvo_async/zuvo_async.h>

namespace
{
const bool decoderNamed = []
{
    zuvo::AsyncAudioFileReader::setDecoderLocation (ARVO_DECODER_PATH);
    return true;
}();
} // namespace
