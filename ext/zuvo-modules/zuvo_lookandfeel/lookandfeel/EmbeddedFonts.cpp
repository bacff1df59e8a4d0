namespace zuvo::EmbeddedFonts
{
juce::Typeface::Ptr createArimoRegular()
{
    return juce::Typeface::createSystemTypefaceFor (ZuvoFonts::ArimoRegular_ttf, (size_t) ZuvoFonts::ArimoRegular_ttfSize);
}

juce::Typeface::Ptr createHouseRegular()
{
    return juce::Typeface::createSystemTypefaceFor (ZuvoFonts::korvaneRegular_otf, (size_t) ZuvoFonts::korvaneRegular_otfSize);
}

juce::Typeface::Ptr createHouseBold()
{
    return juce::Typeface::createSystemTypefaceFor (ZuvoFonts::korvaneBold_otf, (size_t) ZuvoFonts::korvaneBold_otfSize);
}

juce::MemoryBlock getArimoRegularData() { return { ZuvoFonts::ArimoRegular_ttf, (size_t) ZuvoFonts::ArimoRegular_ttfSize }; }
juce::MemoryBlock getHouseRegularData() { return { ZuvoFonts::korvaneRegular_otf, (size_t) ZuvoFonts::korvaneRegular_otfSize }; }
juce::MemoryBlock getHouseBoldData()    { return { ZuvoFonts::korvaneBold_otf, (size_t) ZuvoFonts::korvaneBold_otfSize }; }
} // namespace zuvo::EmbeddedFonts
