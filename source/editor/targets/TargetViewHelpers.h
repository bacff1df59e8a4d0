#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

/** Small drawing helpers shared by the target and reference-track views. */
namespace TargetViewHelpers
{
/** JUCE's darkening by 0.4, spelt out so the truncation of each channel is plain. */
inline juce::Colour darkened (juce::Colour c)
{
    constexpr float factor = 5.0f / 7.0f;
    return juce::Colour ((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                         (juce::uint8) (c.getBlue() * factor), c.getAlpha());
}

/** JUCE's brightening by 0.4: each channel moves 2/7 of the way to white. The whole result is
    truncated, not the distance to white first, so a channel never ends a step brighter than
    JUCE's own: 0xffc6c6c6 becomes 0xffd6d6d6. */
inline juce::Colour brightened (juce::Colour c)
{
    constexpr float factor = 5.0f / 7.0f;
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (float) (255 - v) * factor); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

/** The style font of the component's look-and-feel, or a plain font outside an editor. */
inline juce::Font styleFont (const juce::Component& component, int fontId)
{
    if (auto* lookAndFeel = dynamic_cast<zuvo::LookAndFeel*> (&component.getLookAndFeel()))
        return lookAndFeel->lookUpById (fontId);
    return juce::Font (14.0f);
}
} // namespace TargetViewHelpers
