#pragma once

#include <zuvo_housestyle/zuvo_housestyle.h>

#include "../zuvo_widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace zuvo::test
{
/** The accent colour is shared by every house look-and-feel; building one puts it back to the
    house default, so every test starts from the same accent whatever ran before. */
class HouseStyleTest : public ::testing::Test
{
protected:
    void SetUp() override { KorvaneLookAndFeel reset; }
    void TearDown() override { KorvaneLookAndFeel reset; }
};

/** True when every channel is within the tolerance: anti-aliased edges and blending round. */
inline bool near (juce::Colour actual, juce::uint32 expected, int tolerance = 3)
{
    const juce::Colour e (expected);
    return std::abs (actual.getAlpha() - e.getAlpha()) <= tolerance && std::abs (actual.getRed() - e.getRed()) <= tolerance
        && std::abs (actual.getGreen() - e.getGreen()) <= tolerance && std::abs (actual.getBlue() - e.getBlue()) <= tolerance;
}

/** A mouse event as the component would receive it, for handlers tested without a window. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &component, &component, now, position, now, clicks, false };
}

inline juce::uint32 argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
} // namespace zuvo::test
