// The decoding half of the module, in a unit of its own: the decoder process links it without
// the rest of the module (the notification hub and the GUI behind it).
#include "zuvo_async.h"

#include "audio/AudioFileChunkTable.cpp"
#include "audio/VettedAudioStream.cpp"
#include "audio/Mp3FrameTable.cpp"
#include "audio/Mp3FrameCheckingStream.cpp"
#include "audio/OggVorbisPageWalker.cpp"
#include "audio/WaveFormatTag.cpp"
#include "audio/FlacStreamHeader.cpp"
#include "audio/AudioFileDecoder.cpp"
#include "audio/DecoderProtocol.cpp"
