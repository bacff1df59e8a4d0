#pragma once

// STAND-INS, TO BE REPLACED: minimal versions of the editor's settings page, settings button,
// update notifier, tutorial and consent dialog, while their real classes are written on
// other branches. Each keeps the constructor and the calls the editor makes of the real one, so
// that swapping it in is a change of type. They live in their own namespace so that they never
// clash with the real classes once those are merged.

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace standin
{
/** Tells the settings page and button the latest version; nothing to tell yet. */
class UpdateNotifier
{
};

/** The settings overlay: keeps the plug-in format text and the state of its OpenGL toggle. */
class SettingsPage : public juce::Component
{
public:
    SettingsPage() = default;

    /** Message thread: asks the processor for its plug-in format text. */
    void fetchWrapperType (movra::LinkToProcessor& link);
    /** Message thread: the OpenGL toggle off and disabled, without touching the preference. */
    void disableOpenGlToggle();

    const juce::String& getWrapperType() const noexcept { return wrapperType; }
    bool isOpenGlToggleEnabled() const noexcept { return openGlToggleEnabled; }

    void paint (juce::Graphics& g) override;

private:
    juce::String wrapperType;
    bool openGlToggleEnabled = true;
};

/** The guided tour: restarting shows it from its first slide. */
class Tutorial : public juce::Component
{
public:
    Tutorial() = default;

    /** Message thread. */
    void restart();
    int getCurrentSlide() const noexcept { return currentSlide; }

    void paint (juce::Graphics& g) override;
    /** A click takes the tour: it hides and is not shown again. */
    void mouseUp (const juce::MouseEvent&) override;

private:
    int currentSlide = 0;
};

/** The consent question for anonymous usage data. */
class AnalyticsDialog : public juce::Component
{
public:
    AnalyticsDialog() = default;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override { setVisible (false); }
};
} // namespace standin
