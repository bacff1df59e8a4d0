namespace zuvo::EmbeddedFonts
{
namespace
{
/** One typeface per embedded face for the whole process, made on first use. A typeface made anew
    for every look-and-feel (every editor opening) would stay alive, with its own copy of the font
    data, for as long as JUCE's glyph cache holds glyphs drawn with it. */
juce::Typeface::Ptr shared (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

juce::Typeface::Ptr createArimoRegular()
{
    static const juce::Typeface::Ptr typeface = shared (ZuvoFonts::ArimoRegular_ttf, ZuvoFonts::ArimoRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr createHouseRegular()
{
    static const juce::Typeface::Ptr typeface = shared (ZuvoFonts::korvaneRegular_otf, ZuvoFonts::korvaneRegular_otfSize);
    return typeface;
}

juce::Typeface::Ptr createHouseBold()
{
    static const juce::Typeface::Ptr typeface = shared (ZuvoFonts::korvaneBold_otf, ZuvoFonts::korvaneBold_otfSize);
    return typeface;
}

juce::MemoryBlock getArimoRegularData() { return { ZuvoFonts::ArimoRegular_ttf, (size_t) ZuvoFonts::ArimoRegular_ttfSize }; }
juce::MemoryBlock getHouseRegularData() { return { ZuvoFonts::korvaneRegular_otf, (size_t) ZuvoFonts::korvaneRegular_otfSize }; }
juce::MemoryBlock getHouseBoldData()    { return { ZuvoFonts::korvaneBold_otf, (size_t) ZuvoFonts::korvaneBold_otfSize }; }
} // namespace zuvo::EmbeddedFonts
