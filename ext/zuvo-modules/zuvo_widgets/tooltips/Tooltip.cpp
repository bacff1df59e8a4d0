/*
 * Stores one provider per category and runs it anew at each get, so a text built on another
 * category follows later changes to it; such references must not form a loop, since each get calls
 * the next.
 */
namespace zuvo
{
Tooltip::Provider Tooltip::staticTooltip (const juce::String& text)
{
    return [text] (const Tooltip&) { return text; };
}

Tooltip::Provider Tooltip::tooltipFromCategory (int category)
{
    return [category] (const Tooltip& tip) { return tip.get (category); };
}

Tooltip::Provider Tooltip::appendToTooltipFromCategory (int category, const juce::String& text)
{
    return [category, text] (const Tooltip& tip) { return tip.get (category) + text; };
}

juce::String Tooltip::get (int category) const
{
    const auto found = providers.find (category);
    // An empty std::function would throw when called, so it counts as no text.
    return found != providers.end() && found->second ? found->second (*this) : juce::String();
}

void Tooltip::set (int category, Provider provider)
{
    providers[category] = std::move (provider);
}

void Tooltip::remove (int category)
{
    providers.erase (category);
}
} // namespace zuvo
