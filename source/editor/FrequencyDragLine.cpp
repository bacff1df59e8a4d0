/*
 * Maps a frequency to a place across the plot and back on a logarithmic scale three decades wide,
 * and draws the line with its text. The normalised x is the state behind it: setFrequency writes
 * it, getText turns it back into a frequency, and placeIn carries it into a new area. Pixel
 * positions are rounded from it, so a layout must not recompute the frequency from them.
 */
#include "FrequencyDragLine.h"

#include <cmath>

namespace
{
// log10 (20) in single precision: the left end of the frequency span.
constexpr float log10Of20 = 1.30103f;
constexpr float thirdOfDecades = 0.33333334f;
} // namespace

FrequencyDragLine::FrequencyDragLine()
{
    setAnchorMode (centre, false);
    // Layouts and host-driven moves keep the exact remembered position instead of the pixel it
    // rounds to, so the label never drifts; drags still update it from the pixels.
    setNormalisedFollowsPixels (false);
    setComponent (*this);
}

float FrequencyDragLine::positionOfFrequency (float frequency) noexcept
{
    // 200 Hz gives (2.30103 - 1.30103) / 3, about 0.333. The result is not clamped: below 20 Hz it
    // is negative, above 20 kHz it passes 1.
    return (std::log10 (juce::jmax (frequency, 1.0f)) - log10Of20) * thirdOfDecades;
}

float FrequencyDragLine::frequencyOfPosition (float position) noexcept
{
    // A constant, so the right end reads exactly 20 kHz whatever rounding pow would add.
    if (position >= 1.0f)
        return 20000.0f;
    return std::pow (10.0f, 3.0f * position + log10Of20);
}

juce::String FrequencyDragLine::frequencyText (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String (juce::roundToInt (frequency)) + " Hz";
    return zuvo::toFixedText ((double) frequency / 1000.0, 1) + " kHz";
}

juce::String FrequencyDragLine::getText() const
{
    return frequencyText (frequencyOfPosition (getNormalisedPosition().x));
}

void FrequencyDragLine::setFrequency (float frequency, bool notify)
{
    const auto n = positionOfFrequency (frequency);
    const auto m = getNormalisedPosition().y;
    // In an area starting at x = 10 and 600 wide, 200 Hz lands on pixel 10 + 200 = 210.
    const auto area = getMovementArea();
    moveToConstrainedPosition ({ area.getX() + juce::roundToInt ((float) area.getWidth() * n),
                                 area.getY() + juce::roundToInt ((float) area.getHeight() * m) },
                               notify);
    // Remembered unconstrained, so a line stopped short of 20 kHz still reads 20.0 kHz.
    setNormalisedPosition ({ n, m }, false);
    repaint();
}

void FrequencyDragLine::placeIn (juce::Rectangle<int> area, juce::Rectangle<int> path)
{
    // Saved first and written back last, so the frequency survives whatever the move into the new
    // area does to the position.
    const auto remembered = getNormalisedPosition();
    setMovementArea (area, MovementConstrainer (path), false);
    setNormalisedPosition (remembered, false);
}

void FrequencyDragLine::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

juce::Rectangle<int> FrequencyDragLine::getLabelBounds() const
{
    const auto h = font.getHeight();
    return { 0, (int) h, getWidth(), juce::jmax (0, (int) (1.5f * h)) };
}

bool FrequencyDragLine::hitTest (int x, int y)
{
    if (getLabelBounds().contains (x, y))
        return true;
    // A width of 20 gives q = 5, so outside the label band x from 5 to 14 takes the mouse.
    const auto q = juce::roundToInt (0.25f * (float) getWidth());
    return juce::Rectangle<int> (q, 0, juce::jmax (0, getWidth() - 2 * q), juce::jmax (0, getHeight())).contains (x, y);
}

void FrequencyDragLine::paint (juce::Graphics& g)
{
    const auto label = getLabelBounds();
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (font);
    g.drawText (getText(), label, juce::Justification::centred, true);

    g.setColour (hovering ? juce::Colour (0xffffffff) : findColour (lineColourId));
    const auto cx = (getWidth() - 1) / 2;
    const auto top = label.getY();
    const auto below = top + label.getHeight();
    g.fillRect (cx, 0, 1, top);
    g.fillRect (cx, below, 1, juce::jmax (0, getHeight() - below));
}

void FrequencyDragLine::mouseHoverChanged (bool isHovering)
{
    hovering = isHovering;
    repaint();
}
