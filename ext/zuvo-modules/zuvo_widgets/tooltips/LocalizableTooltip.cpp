/*
 * Looks a tooltip text up by language in a map, trying the process-wide language if one is set,
 * otherwise the caller's, and then the fallback.
 */
namespace zuvo
{
LocalizableTooltip::LocalizableTooltip() : LocalizableTooltip (juce::String ("empty")) {}

LocalizableTooltip::LocalizableTooltip (const juce::String& englishText)
{
    translations["en"] = englishText;
}

LocalizableTooltip::LocalizableTooltip (std::initializer_list<std::pair<juce::String, juce::String>> languageTexts)
{
    for (const auto& [language, text] : languageTexts)
        translations.emplace (language, text); // the first text of a language wins
}

juce::String LocalizableTooltip::getText (const juce::String& language)
{
    const auto& current = currentLanguage();
    const auto found = translations.find (current.isNotEmpty() ? current : language);

    if (found != translations.end())
        return found->second;

    // operator[] adds an empty entry when there is no English text, so the result is then empty
    // and getText cannot be const.
    return translations[fallbackLanguage];
}

juce::String& LocalizableTooltip::currentLanguage()
{
    // One string shared by all tooltips, created on first use; empty means that no language is
    // set.
    static juce::String language;
    return language;
}

void LocalizableTooltip::setCurrentLanguage (const juce::String& language) { currentLanguage() = language; }
juce::String LocalizableTooltip::getCurrentLanguage()                      { return currentLanguage(); }
void LocalizableTooltip::clearCurrentLanguage()                            { currentLanguage().clear(); }
} // namespace zuvo
