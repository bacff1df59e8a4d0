#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "ConstantMap.h"

/** Every result and state code of loading a reference track, one line each: its name, its number,
    the status text the views show for it, and when the decoder process may end a read with it
    (never; only before it has announced the file's format, as a refusal; only after, as the end
    of a read it started; or at either time). The audio-file reader produces 0 to 8, and 9 to 13
    for the ends of its decoder process; the loader 16 and 20, the loader's sink 7 and 17, and the
    reference-track view sets 3, 17, 18 and 19 on its rows itself. The numbers cross between the
    processor and the editor, so a code keeps its number for good; lines stay in number order. */
#define ZUVO_READING_CODES(CODE)                                                          \
    CODE (success,              0, "completed",                         afterFormat)     \
    CODE (notAFile,             1, "not found",                         beforeFormat)    \
    CODE (notReadable,          2, "no read permissions",               beforeFormat)    \
    CODE (unsupportedFormat,    3, "not supported",                     eitherTime)      \
    CODE (emptyFile,            4, "empty file",                        beforeFormat)    \
    CODE (fileTooBig,           5, "file too big",                      beforeFormat)    \
    CODE (readError,            6, "read error",                        eitherTime)      \
    CODE (alreadyLoaded,        7, "already loaded",                    never)           \
    CODE (cancelled,            8, "cancelled",                         never)           \
    CODE (decoderUnavailable,   9, "decoder could not be started",      beforeFormat)    \
    CODE (decoderCrashed,      10, "decoder crashed",                   never)           \
    CODE (decoderLimit,        11, "decoder ran out of memory or time", eitherTime)      \
    CODE (decoderTimedOut,     12, "decoder stopped responding",        never)           \
    CODE (decoderGarbled,      13, "decoder sent invalid data",         never)           \
    CODE (fileTooShort,        16, "file too short",                    never)           \
    CODE (maximumTracksReached, 17, "maximum number of tracks reached", never)           \
    CODE (markedForAnalyzing,  18, "marked for analyzing",              never)           \
    CODE (analyzing,           19, "analyzing",                         never)           \
    CODE (noFiniteEnergy,      20, "invalid samples",                   never)

namespace zuvo
{
/** The codes by name: ReadingCodes::cancelled, or AsyncAudioFileReader::cancelled through the
    reader, which derives from it. */
struct ReadingCodes
{
    enum Codes : int
    {
       #define ZUVO_READING_CODE_NAME(name, number, text, decoderEnds) name = number,
        ZUVO_READING_CODES (ZUVO_READING_CODE_NAME)
       #undef ZUVO_READING_CODE_NAME
    };
};

namespace detail
{
   #define ZUVO_READING_CODE_COUNT(name, number, text, decoderEnds) +1
    inline constexpr std::size_t numReadingCodes = 0 ZUVO_READING_CODES (ZUVO_READING_CODE_COUNT);
   #undef ZUVO_READING_CODE_COUNT
} // namespace detail

/** Status text by code, in the order of the codes. */
inline constexpr ConstantMap<int, std::string_view, detail::numReadingCodes> readingStatusTexts { {
   #define ZUVO_READING_CODE_TEXT(name, number, text, decoderEnds) std::pair<int, std::string_view> { number, text },
    ZUVO_READING_CODES (ZUVO_READING_CODE_TEXT)
   #undef ZUVO_READING_CODE_TEXT
} };

/** When the decoder process may end a read with a code. */
enum class DecoderEnd
{
    never,
    beforeFormat,
    afterFormat,
    eitherTime
};

/** Whether the decoder process may end a read with the code, before it has announced the file's
    format (a refusal) or after (the end of the read). A code it may not send is a broken reply. */
constexpr bool decoderMayEndWith (int code, bool afterFormat)
{
    const auto allowed = [afterFormat] (DecoderEnd when)
    { return when == DecoderEnd::eitherTime || when == (afterFormat ? DecoderEnd::afterFormat : DecoderEnd::beforeFormat); };
   #define ZUVO_READING_CODE_DECODER_END(name, number, text, decoderEnds) \
    if (code == number)                                                 \
        return allowed (DecoderEnd::decoderEnds);
    ZUVO_READING_CODES (ZUVO_READING_CODE_DECODER_END)
   #undef ZUVO_READING_CODE_DECODER_END
    return false;
}
} // namespace zuvo
