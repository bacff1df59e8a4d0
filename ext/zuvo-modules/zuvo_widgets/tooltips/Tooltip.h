#pragma once

namespace zuvo
{
/** Several tooltip texts at once, one per integer category, each made on demand by a provider that
    may build on other categories of the same tooltip. Category 1 is what tooltip windows show by
    default; an editor hides all tips by showing a category that nothing fills. */
class Tooltip
{
public:
    using Provider = std::function<juce::String (const Tooltip&)>;

    static Provider staticTooltip (const juce::String& text);
    static Provider staticTooltip (const char* text) { return staticTooltip (juce::String (text)); }
    static Provider tooltipFromCategory (int category);
    static Provider appendToTooltipFromCategory (int category, const juce::String& text);

    /** The provider's text for the category, or empty when it has none. */
    juce::String get (int category) const;

    void set (int category, Provider provider);
    void remove (int category);

private:
    std::map<int, Provider> providers;
};

/** A JUCE tooltip client whose text comes from a category of its tooltip. */
class TooltipClient : public juce::TooltipClient
{
public:
    ~TooltipClient() override = default;

    /** The text of category 1. */
    juce::String getTooltip() override { return getTooltip (1); }

    virtual juce::String getTooltip (int category) { return tooltip.get (category); }

    void setTooltip (int category, Tooltip::Provider provider) { tooltip.set (category, std::move (provider)); }
    void removeTooltipCategory (int category)                    { tooltip.remove (category); }

protected:
    Tooltip tooltip;
};
} // namespace zuvo
