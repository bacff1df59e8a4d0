#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

#include "ReferenceTrackViewController.h"

class ReferenceTrackDropdown;

/** The menu of the track dropdown: one outlined shape with the dropdown above it. */
class ReferenceTrackMenu : public zuvo::ContextMenu
{
public:
    explicit ReferenceTrackMenu (juce::Component& menuParent) : parentComponent (menuParent) {}

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    zuvo::MenuOutline outline { 1, {}, 1.0f, 2.5f };
    juce::Component& parentComponent;
};

/** One loaded track in the menu: its name (greyed while inactive, cut to fit with the full name
    in the tooltip), a target button in the track's colour that toggles it, and a dustbin button
    that unloads it. */
class ReferenceTrackItem : public zuvo::ContextMenu::Item,
                           public zuvo::TooltipClient,
                           public ReferenceTrackViewController::Listener
{
public:
    class ReferenceTrackTargetButton : public juce::DrawableButton
    {
    public:
        ReferenceTrackTargetButton() : juce::DrawableButton ("ReferenceTrackItem::targetButton", juce::DrawableButton::ImageFitted) {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    ReferenceTrackItem (ReferenceTrackDropdown& dropdown, zuvo::ContextMenu& menu, int index, ReferenceTrackViewController& controller);
    ~ReferenceTrackItem() override;

    juce::String getTooltip() override { return zuvo::TooltipClient::getTooltip(); }
    using zuvo::TooltipClient::getTooltip;

    void referenceTrackActiveChanged (unsigned index, bool active) override;
    void referenceTrackInfoChanged (unsigned index, const juce::String& name, juce::Colour colour) override;

    void updateText();
    void resized() override;
    /** A name is never measured beyond this many characters, far more than a row shows. */
    static constexpr int maximumMeasuredNameLength = 1024;
    void paint (juce::Graphics&) override;

    const juce::String& getShownText() const noexcept { return shownText; }
    /** How many characters the last cut of the name measured: what a long name costs. */
    int getNumCharactersMeasured() const noexcept { return numCharactersMeasured; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    ReferenceTrackTargetButton& getTargetButton() noexcept { return *targetButton; }
    juce::DrawableButton& getMistkuebelButton() noexcept { return *mistkuebelButton; }

private:
    void createAndAddTargetButton();
    void createAndAddMistkuebelButton();
    juce::Font font() const;

    std::unique_ptr<ReferenceTrackTargetButton> targetButton;
    std::unique_ptr<juce::DrawableButton> mistkuebelButton;
    ReferenceTrackDropdown& dropdown;
    const int index;
    juce::String name;
    juce::String shownText;
    int numCharactersMeasured = 0;
    juce::Colour textColour;
    ReferenceTrackViewController& controller;
};

/** The dropdown captioned "Reference Tracks" whose menu lists the loaded tracks; rebuilt on every
    count change and restore, closed by a file drag. Message thread only. */
class ReferenceTrackDropdown : public zuvo::ViewComponentOfType<zuvo::DropdownMenu>,
                               public juce::SettableTooltipClient,
                               public ReferenceTrackViewController::Listener
{
public:
    ReferenceTrackDropdown (movra::ViewLinkBase& parent, const juce::String& name, ReferenceTrackViewController& controller);
    ~ReferenceTrackDropdown() override;

    void numReferenceTracksChanged (unsigned numTracks) override;
    void referenceTargetsRestored (unsigned numTracks) override { numReferenceTracksChanged (numTracks); }
    void rowsCleared() override;

    int getMenuHeight() const override;
    void drawBackground (juce::Graphics&) override;
    void drawText (juce::Graphics&, juce::Rectangle<float> textArea) override;
    void drawArrow (juce::Graphics&, juce::Rectangle<float> textArea) override;

    juce::Font font() const;

private:
    static juce::Component& menuParentOf (movra::ViewLinkBase& parent);
    bool menuHasRows() const { return getMenu()->getNumRows() > 0; }

    ReferenceTrackViewController& controller;
};
