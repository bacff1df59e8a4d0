#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The format tag of a WAV file's format chunk, checked before JUCE's WAV reader sees the file.
    That reader hands other encodings to other decoders (a tag of Ogg Vorbis goes to libvorbis)
    before anything of ours could look at their data, so only the encodings it reads itself
    pass: integer PCM, IEEE floating point, and WAVE_FORMAT_EXTENSIBLE with one of those as its
    sub-format (plain, or the ambisonic B-format of the same samples). */
struct WaveFormatTag
{
    /** formatChunk: the format chunk's body as AudioFileChunkTable keeps it. */
    static bool isPcmOrFloat (const juce::MemoryBlock& formatChunk) noexcept;
};
} // namespace zuvo
