#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

#include "ReferenceTrackViewController.h"

/** A strip of numbered buttons, one per reference-track slot, and a plus button that opens a file
    chooser for further tracks. A number is enabled while its track exists, shows the track's
    colour, and toggles the track's membership of the active set; with Alt held it makes that track
    the only active one. Every action goes through the view controller. Message thread only. */
template <int NumSlots>
class ReferenceTrackSelector : public zuvo::ViewComponentOfType<juce::Component>,
                               public ReferenceTrackViewController::Listener
{
public:
    /** Opens a chooser and hands the chosen full paths (none when cancelled) to the callback. */
    using ChooseFiles = std::function<void (std::function<void (const juce::StringArray&)>)>;

    class TrackButton : public juce::TextButton,
                        public zuvo::TooltipClient
    {
    public:
        explicit TrackButton (unsigned trackIndex);

        juce::String getTooltip() override { return zuvo::TooltipClient::getTooltip(); }
        using zuvo::TooltipClient::getTooltip;
        using zuvo::TooltipClient::setTooltip;

        void setTrackColour (juce::Colour colour);
        void enablementChanged() override;
        void clicked (const juce::ModifierKeys& modifiers) override;

        juce::Colour getTrackColour() const noexcept { return trackColour; }

        const unsigned index;
        std::function<void (const juce::ModifierKeys&)> onClickWithModifiers;

    private:
        juce::Colour trackColour { 0xff808080 };
    };

    class PlusButton : public juce::TextButton
    {
    public:
        PlusButton();
        void enablementChanged() override;
        void buttonStateChanged() override;
        void parentHierarchyChanged() override;
    };

    ReferenceTrackSelector (movra::ViewLinkBase& parent, const juce::String& name, ReferenceTrackViewController& controller);
    ~ReferenceTrackSelector() override;

    /** Replaces the system's file chooser (tests, other hosts of the strip). */
    void setFileChooser (ChooseFiles chooser) { chooseFiles = std::move (chooser); }

    void resized() override;

    void numReferenceTracksChanged (unsigned numTracks) override;
    void referenceTrackActiveChanged (unsigned index, bool active) override;
    void referenceTrackInfoChanged (unsigned index, const juce::String& name, juce::Colour colour) override;

    TrackButton& getTrackButton (int index) { return *trackButtons[(size_t) index]; }
    PlusButton& getPlusButton() { return *plusButton; }

private:
    TrackButton& createAndAssignTrackButton (unsigned index);
    PlusButton& createAndAssignPlusButton();

    ReferenceTrackViewController& controller;
    std::array<std::unique_ptr<TrackButton>, (size_t) NumSlots> trackButtons;
    std::unique_ptr<PlusButton> plusButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    ChooseFiles chooseFiles;
};

extern template class ReferenceTrackSelector<ReferenceTrackViewController::maximumTracks>;
