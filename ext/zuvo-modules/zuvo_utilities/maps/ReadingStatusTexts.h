#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "ConstantMap.h"

/** Every result and state code of loading a reference track, one line each: its name, its number
    and the status text the views show for it. The audio-file reader produces 0 to 8, and 9 to 13
    for the ends of its decoder process; the loader 16 and 20, the loader's sink 7 and 17, and the
    reference-track view sets 3, 17, 18 and 19 on its rows itself. The numbers cross between the
    processor and the editor, so a code keeps its number for good; lines stay in number order. */
#define ZUVO_READING_CODES(CODE)                                      \
    CODE (success,              0, "completed")                       \
    CODE (notAFile,             1, "not found")                       \
    CODE (notReadable,          2, "no read permissions")             \
    CODE (unsupportedFormat,    3, "not supported")                   \
    CODE (emptyFile,            4, "empty file")                      \
    CODE (fileTooBig,           5, "file too big")                    \
    CODE (readError,            6, "read error")                      \
    CODE (alreadyLoaded,        7, "already loaded")                  \
    CODE (cancelled,            8, "cancelled")                       \
    CODE (decoderUnavailable,   9, "decoder could not be started")    \
    CODE (decoderCrashed,      10, "decoder crashed")                 \
    CODE (decoderLimit,        11, "decoder ran out of memory or time") \
    CODE (decoderTimedOut,     12, "decoder stopped responding")      \
    CODE (decoderGarbled,      13, "decoder sent invalid data")       \
    CODE (fileTooShort,        16, "file too short")                  \
    CODE (maximumTracksReached, 17, "maximum number of tracks reached") \
    CODE (markedForAnalyzing,  18, "marked for analyzing")            \
    CODE (analyzing,           19, "analyzing")                       \
    CODE (noFiniteEnergy,      20, "invalid samples")

namespace zuvo
{
/** The codes by name: ReadingCodes::cancelled, or AsyncAudioFileReader::cancelled through the
    reader, which derives from it. */
struct ReadingCodes
{
    enum Codes : int
    {
       #define ZUVO_READING_CODE_NAME(name, number, text) name = number,
        ZUVO_READING_CODES (ZUVO_READING_CODE_NAME)
       #undef ZUVO_READING_CODE_NAME
    };
};

namespace detail
{
   #define ZUVO_READING_CODE_COUNT(name, number, text) +1
    inline constexpr std::size_t numReadingCodes = 0 ZUVO_READING_CODES (ZUVO_READING_CODE_COUNT);
   #undef ZUVO_READING_CODE_COUNT
} // namespace detail

/** Status text by code, in the order of the codes. */
inline constexpr ConstantMap<int, std::string_view, detail::numReadingCodes> readingStatusTexts { {
   #define ZUVO_READING_CODE_TEXT(name, number, text) std::pair<int, std::string_view> { number, text },
    ZUVO_READING_CODES (ZUVO_READING_CODE_TEXT)
   #undef ZUVO_READING_CODE_TEXT
} };
} // namespace zuvo
