#pragma once

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace juce { class Component; }

namespace zuvo::gl
{
/** Normalised rectangles run 0 .. 1 across a component, y down; clip space runs -1 .. 1, y up. */
std::array<float, 8> toClipQuad (juce::Rectangle<float> normalised);

/** The same corners, each followed by the colour's red, green, blue and alpha in 0 .. 1. */
std::array<float, 24> toColouredClipQuad (juce::Rectangle<float> normalised, juce::Colour colour);

std::array<float, 8> fullScreenQuad();

juce::Point<float> clipToNormalised (juce::Point<float> clip);
juce::Point<float> clipToPixels (juce::Point<float> clip, const juce::Component& component);

/** A rectangle in component pixels (y down) as OpenGL window coordinates (y up), scaled. */
juce::Rectangle<int> toGLRectangle (juce::Rectangle<int> area, int height, double scale);
juce::Rectangle<double> toGLRectangle (juce::Rectangle<double> area, double height, double scale);

juce::Rectangle<float> divideRectangle (juce::Rectangle<float> area, juce::Point<float> size);
} // namespace zuvo::gl
