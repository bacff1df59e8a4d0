#pragma once

#include <string_view>

#include "ConstantMap.h"

namespace zuvo
{
/** Status text of a reference track by loading result code: the audio-file reader's codes (0 to 8,
    and 9 to 13 for its decoder process) and the reference-track loader's own (16 to 19). */
inline constexpr ConstantMap<int, std::string_view, 18> readingStatusTexts { {
    std::pair<int, std::string_view> { 0, "completed" },
    { 1, "not found" },
    { 2, "no read permissions" },
    { 3, "not supported" },
    { 4, "empty file" },
    { 5, "file too big" },
    { 6, "read error" },
    { 7, "already loaded" },
    { 8, "cancelled" },
    { 9, "decoder could not be started" },
    { 10, "decoder crashed" },
    { 11, "decoder ran out of memory or time" },
    { 12, "decoder stopped responding" },
    { 13, "decoder sent invalid data" },
    { 16, "file too short" },
    { 17, "maximum number of tracks reached" },
    { 18, "marked for analyzing" },
    { 19, "analyzing" },
} };
} // namespace zuvo
