#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

/** The selector of the factory target: a dropdown bound to an int parameter whose menu lists the
    parameter's value texts. Texts holding "Streaming" or "Broadcast" are grouped under those
    headlines (showing the part after " | "); all other texts form a flat list in value order.
    Listing stops at the first value whose text holds "n/a". Message thread only. */
class ReferenceDropdown : public zuvo::ViewComponentOfType<zuvo::DropdownMenu>,
                          public juce::SettableTooltipClient,
                          public movra::ParameterListener
{
public:
    struct Config
    {
        const movra::ParameterSpecConstants<int>& spec;
        std::string_view label;
        int numItems;
    };

    class MainMenu : public zuvo::ContextMenu
    {
    public:
        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;

        zuvo::MenuOutline outline { 1, {}, 1.0f, 2.5f };
    };

    /** One selectable value. */
    class Item : public zuvo::ContextMenu::Item,
                 public juce::SettableTooltipClient
    {
    public:
        Item (ReferenceDropdown& dropdown, zuvo::ContextMenu& menu, int value, const juce::String& text, const juce::String& tooltip);
        void paint (juce::Graphics&) override;
        const int value;

    private:
        ReferenceDropdown& owner;
    };

    class HeadlineItem : public zuvo::ContextMenu::Item
    {
    public:
        HeadlineItem (ReferenceDropdown& dropdown, zuvo::ContextMenu& menu, const juce::String& text);
        void paint (juce::Graphics&) override;

    private:
        ReferenceDropdown& owner;
    };

    class SeparatorItem : public zuvo::ContextMenu::Item
    {
    public:
        SeparatorItem (zuvo::ContextMenu& menu, juce::Colour lineColour);
        void paint (juce::Graphics&) override;
        const juce::Colour colour;
    };

    ReferenceDropdown (movra::ViewLinkBase& parent, const juce::String& viewId, Config config);
    ~ReferenceDropdown() override;

    std::function<void()> onItemsRebuilt;
    std::function<void()> onValueBeyondItems;

    void connectedToNewProcessor (movra::LinkToProcessor&) override;
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;
    void enablementChanged() override;

    int getMenuHeight() const override;
    void drawText (juce::Graphics&, juce::Rectangle<float> textArea) override;
    void drawArrow (juce::Graphics&, juce::Rectangle<float> textArea) override;

    void rebuildMenu (movra::LinkToProcessor& link);
    void updateText();

    int getNumListed() const noexcept { return numListed; }
    bool isShownEnabled() const noexcept { return enabled; }

private:
    juce::Colour titleColour() const;
    static juce::Component& menuParentOf (movra::ViewLinkBase& parent);

    Config config;
    bool enabled = true;
    int numListed = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ReferenceDropdown)
};
