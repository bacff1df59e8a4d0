/*
 * Chooses the tip for a component by the window's category. Layouts are made on first use and kept
 * by the look-and-feel, which is also told the parent's new area after a resize. The opaque flag
 * follows the background colour.
 */
namespace zuvo
{
const juce::TextLayout& TooltipWindow::LookAndFeelMethods::getTooltipLayout (const juce::String& text)
{
    // The key is the text's hash alone, without the size limits, so a look-and-feel that changes
    // those must clear the cache to have known texts wrapped anew.
    const auto key = text.hashCode64();
    auto found = tooltipLayoutCache.find (key);

    if (found == tooltipLayoutCache.end())
        found = tooltipLayoutCache.emplace (key, createTooltipLayout (text, tooltipMaxWidth, tooltipMaxHeight)).first;

    return found->second;
}

TooltipWindow::TooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (parent, millisecondsBeforeTipAppears)
{
    updateOpacity();
}

juce::String TooltipWindow::getTipFor (juce::Component& component)
{
    if (! juce::Process::isForegroundProcess()
        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    return getCategoryTip (component);
}

juce::String TooltipWindow::getCategoryTip (juce::Component& component) const
{
    // The library's clients first: a button is a settable client too, and its category texts win.
    if (auto* client = dynamic_cast<zuvo::TooltipClient*> (&component))
        return client->getTooltip (category);

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return category == 1 ? client->getTooltip() : juce::String();

    return {};
}

void TooltipWindow::lookAndFeelChanged()
{
    juce::TooltipWindow::lookAndFeelChanged();
    updateOpacity();
}

void TooltipWindow::colourChanged()
{
    juce::TooltipWindow::colourChanged();
    updateOpacity();
}

void TooltipWindow::parentSizeChanged()
{
    // A window placed straight on the desktop has no parent, so the limits stay as they were.
    if (auto* parent = getParentComponent())
        if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
            methods->setTooltipArea (parent->getBounds().toFloat());
}

void TooltipWindow::updateOpacity()
{
    // An opaque component must fill all its pixels, so even alpha 254 has to clear the flag.
    setOpaque (findColour (juce::TooltipWindow::backgroundColourId).getAlpha() == 255);
}
} // namespace zuvo
