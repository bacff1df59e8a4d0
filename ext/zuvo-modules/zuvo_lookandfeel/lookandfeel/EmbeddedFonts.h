#pragma once

namespace zuvo::EmbeddedFonts
{
/** Arimo Regular, the text face of the style-driven look-and-feel. Each face is one typeface,
    shared by every caller in the process. Any thread. */
juce::Typeface::Ptr createArimoRegular();

/** The house family ("korvane") regular and bold faces. */
juce::Typeface::Ptr createHouseRegular();
juce::Typeface::Ptr createHouseBold();

/** The raw font data, for code that builds its own typefaces. */
juce::MemoryBlock getArimoRegularData();
juce::MemoryBlock getHouseRegularData();
juce::MemoryBlock getHouseBoldData();
} // namespace zuvo::EmbeddedFonts
