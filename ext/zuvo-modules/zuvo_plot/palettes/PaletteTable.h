#pragma once

#include <map>
#include <string>

namespace zuvo
{
/** Named colour maps for plots, each the text of a gnuplot palette file: comment lines, a
    "# line styles" block of "set style line N lt 1 lc rgb '#RRGGBB'" lines and a "# palette"
    block with "set palette defined". Keys are lower case ("blues", "viridis", ...). Built once,
    before the library's entry points run; never changed. */
extern const std::map<std::string, std::string> paletteTable;

/** 200 times the golden ratio, rounded: a plot width with golden proportions to a height of 200. */
inline const int goldenWidth = (int) (200.0 * 1.618034 + 0.5);
} // namespace zuvo
