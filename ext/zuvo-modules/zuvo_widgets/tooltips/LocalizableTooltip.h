#pragma once

namespace zuvo
{
/** One tooltip text per language. A process-wide current language, when set, wins over the
    language asked for; a missing language falls back to "en". Message thread only. */
class LocalizableTooltip
{
public:
    LocalizableTooltip();
    LocalizableTooltip (const juce::String& englishText);
    LocalizableTooltip (std::initializer_list<std::pair<juce::String, juce::String>> languageTexts);
    LocalizableTooltip (const LocalizableTooltip&) = default;
    virtual ~LocalizableTooltip() = default;

    juce::String getText (const juce::String& language);

    static void setCurrentLanguage (const juce::String& language);
    static juce::String getCurrentLanguage();
    static void clearCurrentLanguage();

private:
    static juce::String& currentLanguage();

    std::map<juce::String, juce::String> translations;
    juce::String fallbackLanguage { "en" };
};
} // namespace zuvo
