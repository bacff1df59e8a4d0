#pragma once

#include <zuvo_housestyle/zuvo_housestyle.h>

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

/** Paints the component with its children into a fresh ARGB image. */
inline juce::Image renderHouse (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** True when every channel is within the tolerance: anti-aliased edges and blending round. */
inline bool near (juce::Colour actual, juce::uint32 expected, int tolerance = 3)
{
    const juce::Colour e (expected);
    return std::abs (actual.getAlpha() - e.getAlpha()) <= tolerance && std::abs (actual.getRed() - e.getRed()) <= tolerance
        && std::abs (actual.getGreen() - e.getGreen()) <= tolerance && std::abs (actual.getBlue() - e.getBlue()) <= tolerance;
}

inline juce::uint32 argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
} // namespace zuvo::test
