#pragma once

#include <string_view>

#include "ConstantMap.h"

namespace zuvo
{
/** Status text of a reference track by loading result code: the audio-file reader's codes (0 to 8)
    and the reference-track loader's own (16 to 19). */
inline constexpr ConstantMap<int, std::string_view, 13> readingStatusTexts { {
    std::pair<int, std::string_view> { 0, "completed" },
    { 1, "not found" },
    { 2, "no read permissions" },
    { 3, "not supported" },
    { 4, "empty file" },
    { 5, "file too big" },
    { 6, "read error" },
    { 7, "already loaded" },
    { 8, "cancelled" },
    { 16, "file too short" },
    { 17, "maximum number of tracks reached" },
    { 18, "marked for analyzing" },
    { 19, "analyzing" },
} };
} // namespace zuvo
