#pragma once

#include <zuvo_utilities/zuvo_utilities.h>
#include <zuvo_widgets/zuvo_widgets.h>

namespace Common
{
/** A switch bound to one flag of the user's preferences: it shows the stored value ("true" is on,
    anything else off), stores "true" or "false" when clicked, and follows changes of the key made
    elsewhere. Message thread only. */
class PreferenceButton : public zuvo::ToggleSwitch,
                         public zuvo::PreferencesManager::Listener
{
public:
    /** The switch colour is taken from colourSource's accent colour. */
    PreferenceButton (juce::Component& colourSource, const juce::String& preferenceKey, const juce::String& componentName);
    ~PreferenceButton() override;

    void preferenceChanged (const juce::String& key, const juce::String& value) override;

    const juce::String& getPreferenceKey() const noexcept { return preferenceKey; }

private:
    zuvo::PreferencesManager* preferences;
    juce::String preferenceKey;

    JUCE_DECLARE_NON_COPYABLE (PreferenceButton)
};
} // namespace Common
