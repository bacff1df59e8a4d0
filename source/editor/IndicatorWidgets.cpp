/*
 * Draws two read-outs whose values may arrive on a different thread from the one that paints. The
 * value setters store into a shared State and queue a repaint of the area they affect; paint takes
 * one copy of the State and hands it to its helpers, so a frame does not mix old and new values.
 * For the bar, barSpan fixes the ends, positionOf maps values between them, and mode selects how
 * interval, marker and arrows appear. The large number uses valueWidth for both its repaint area
 * and its layout, so the two agree.
 */
#include "IndicatorWidgets.h"

#include "LookAndFeel_ArvoQuintel.h"

#include <zuvo_widgets/zuvo_widgets.h>

#include <cmath>

namespace
{
using Colours = LookAndFeel_ArvoMeters;
constexpr int accentColourId = Colours::accentColourId;
constexpr int separatorColourId = Colours::separatorColourId;
constexpr int lightGreyColourId = Colours::lightGreyColourId;
constexpr int scaleTextColourId = Colours::scaleTextColourId;
constexpr int smallTextFontId = zuvo::LookAndFeel::smallTextFontId;
constexpr int largeValueFontId = zuvo::LookAndFeel::largeValueFontId;
} // namespace

HorizontalLineIndicator::HorizontalLineIndicator (movra::ViewLinkBase& parent, const juce::String& name)
    : ViewComponentWithRepaintTimer<60> (parent, "LineIndicator::" + name)
{
}

juce::Rectangle<int> HorizontalLineIndicator::getBarArea() const
{
    // Producers call this: the size is the copy the message thread keeps.
    const auto bounds = getProducerBounds();
    // These two modes draw no arrows, so their value changes stay between the end columns. The
    // others need the full width because their arrows sit at the outer edges. At 200 by 20, m is
    // 23 and the strip runs from 23 to 177.
    if (mode == bracket || mode == markerOnly)
    {
        const int m = juce::roundToInt (1.15f * (float) bounds.getHeight());
        return { m, 0, juce::jmax (bounds.getWidth() - 2 * m, 0), juce::jmax (bounds.getHeight(), 0) };
    }
    return bounds;
}

void HorizontalLineIndicator::setRange (float low, float high)        { queueRepaint (state.range, std::pair { low, high }, getBarArea()); }
void HorizontalLineIndicator::setValues (float low, float high)       { queueRepaint (state.values, std::pair { low, high }, getBarArea()); }
void HorizontalLineIndicator::setMarker (float newMarker)             { queueRepaint (state.marker, newMarker, getBarArea()); }
void HorizontalLineIndicator::setMarkerColour (juce::Colour colour)   { queueRepaint (state.markerColour, colour, getBarArea()); }

void HorizontalLineIndicator::setTexts (const juce::String& left, const juce::String& right)
{
    queueRepaint (state.texts, std::pair { left, right });
}

// The mode is assigned before setRange because getBarArea reads it to choose the repaint strip. An
// unknown number leaves mode, texts and range as they were; the modes without end texts keep the
// current range.
void HorizontalLineIndicator::setMode (int newMode)
{
    switch (newMode)
    {
        case bracket:
        case markerOnly:
            mode = newMode;
            setTexts (newMode == bracket ? "L" : "-1", newMode == bracket ? "R" : "+1");
            setRange (-1.0f, 1.0f);
            break;
        case filled:
        case gradient:
        case bracketWithArrows:
        case reverseGradient:
            mode = newMode;
            setTexts ({}, {});
            break;
        default:
            break;
    }
}

void HorizontalLineIndicator::resized()
{
    font = lookUpById (smallTextFontId);
}

// Reserves a column of 1.15 times the height at each end, even when the texts are empty. If both
// do not fit, the left column is served first: 30 by 20 gives 23 and 7, so the bar shrinks to zero
// width at 23.
std::pair<float, float> HorizontalLineIndicator::barSpan() const
{
    const int w = getWidth(), h = getHeight();
    const int lw = juce::jmin (w, juce::roundToInt (1.15f * (float) h));
    const int rw = juce::jmin (w - lw, juce::roundToInt (1.15f * (float) h));
    return { (float) lw, (float) juce::jmax (lw, w - rw) };
}

float HorizontalLineIndicator::positionOf (float v) const
{
    return positionOf (v, getState());
}

// Values outside the range are held at its ends, so callers test for out of range themselves. With
// a range of -1 to 1 on a bar from 23 to 177, 0 gives p = 0.5 and x = 100.5. The range ends must
// differ, since their distance is the divisor.
float HorizontalLineIndicator::positionOf (float v, const State& shown) const
{
    const auto [xL, xR] = barSpan();
    const auto& range = shown.range;
    auto p = juce::jlimit (0.0f, 1.0f, (v - range.first) / (range.second - range.first));
    if (inverted != 0)
        p = 1.0f - p;
    return std::round (xL + (xR - xL) * p) + 0.5f;
}

void HorizontalLineIndicator::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto fh = (float) h;
    const auto shown = getState();
    // These names bind by the order of the fields in State: swapping range and values there would
    // still compile and silently exchange them here.
    const auto& [marker, markerColour, range, values, texts] = shown;

    g.setColour (findColour (scaleTextColourId));
    g.setFont (font);
    const int lw = juce::jmin (w, juce::roundToInt (1.15f * fh));
    g.drawText (texts.first, juce::Rectangle<float> (0.0f, 0.0f, (float) lw, fh), juce::Justification::left, true);
    const int rw = juce::jmin (w - lw, juce::roundToInt (1.15f * fh));
    g.drawText (texts.second, juce::Rectangle<float> ((float) (w - rw), 0.0f, (float) rw, fh), juce::Justification::right, true);

    const auto [xL, xR] = barSpan();
    g.setColour (findColour (separatorColourId));
    g.fillRect ((int) xL, juce::roundToInt (0.5f * fh), (int) (xR - xL), 1);

    if (values.second > range.first && range.second > values.first)
    {
        const auto lo = juce::jmax (range.first, values.first);
        // Reversed values collapse to zero width instead of a negative one: 0.6 and 0.3 in a range
        // of 0 to 1 give lo = hi = 0.6.
        const auto hi = juce::jmax (juce::jmin (range.second, values.second), lo);
        const auto x1 = positionOf (lo, shown), x2 = positionOf (hi, shown);
        // Mirroring puts x2 to the left of x1, so the rectangle has to start from x2 then.
        const auto bar = inverted != 0 ? juce::Rectangle<float> (x2, 0.0f, x1 - x2, fh) : juce::Rectangle<float> (x1, 0.0f, x2 - x1, fh);
        const auto accent = findColour (accentColourId);

        switch (mode)
        {
            case filled:
                g.setColour (accent.withAlpha ((juce::uint8) 0x80));
                g.fillRect (bar);
                break;
            case gradient:
            case reverseGradient:
            {
                const auto a1 = (juce::uint8) (mode == gradient ? 0x80 : 0x26);
                const auto a2 = (juce::uint8) (mode == gradient ? 0x26 : 0x80);
                // x1 belongs to the low value even when mirrored, so gradient is denser at the low
                // end (0x80 is about 50 % opaque, 0x26 about 15 %) and reverseGradient at the high
                // end.
                g.setGradientFill (juce::ColourGradient (accent.withAlpha (a1), x1, 0.0f, accent.withAlpha (a2), x2, 0.0f, false));
                g.fillRect (bar);
                break;
            }
            case bracketWithArrows:
            case bracket:
            {
                const auto b = 0.35f * fh;
                const auto s = 1.5f;
                // Gathered in one list, which clips overlapping pieces, so the corners are not
                // filled twice.
                juce::RectangleList<float> frame;
                for (const auto& r : { juce::Rectangle<float> (x1, 0, s, b), { x1, 0, x2 - x1, s }, { x2, 0, s, b },
                                       { x1, fh - b, s, b }, { x1, fh - s, x2 - x1, s }, { x2, fh - b, s, b } })
                    if (! r.isEmpty())
                        frame.add (r);
                g.setColour (findColour (lightGreyColourId));
                g.fillRectList (frame);
                break;
            }
            default:
                break;
        }
    }

    // Both limits count as inside. A NaN marker fails this test and both arrow tests, so nothing
    // is drawn for it.
    const bool markerInRange = range.first <= marker && marker <= range.second;
    switch (mode)
    {
        case filled:
        case gradient:
        case reverseGradient:
            if (markerInRange)
                drawMarkerLine (g, shown);
            else
                drawArrows (g, shown, marker < range.first, marker > range.second);
            break;
        case bracketWithArrows:
            // Tests the interval, not the marker; both arrows appear when the values overrun the
            // range on both sides.
            drawArrows (g, shown, values.first < range.first, values.second > range.second);
            break;
        case markerOnly:
            if (markerInRange)
                drawMarkerLine (g, shown);
            break;
        default:
            break;
    }
}

void HorizontalLineIndicator::drawMarkerLine (juce::Graphics& g, const State& shown) const
{
    const auto [xL, xR] = barSpan();
    auto x = positionOf (shown.marker, shown);
    // Keeps the 1.5 wide line within the bar: at a right end of 177, 177.5 becomes 175.5.
    x = x < 1.5f ? 1.5f : juce::jmin (x, juce::jmax (xL, xR) - 1.5f);
    g.setColour (shown.markerColour);
    g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.5f, (float) getHeight()));
}

void HorizontalLineIndicator::drawArrows (juce::Graphics& g, const State& shown, bool below, bool above) const
{
    const auto h = (float) getHeight();
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) getWidth(), h);
    const juce::BorderSize<float> border (0.25f * h);

    auto arrow = [&] (bool pointsLeft)
    {
        const auto angle = pointsLeft ? 4.712389f : 1.5707964f;
        const auto flags = pointsLeft ? juce::Justification::centredLeft : juce::Justification::centredRight;
        g.setColour (shown.markerColour);
        g.fillPath (zuvo::createRoundedTrianglePathInArea (0.5f * h, angle, area, flags, border, 0.2f));
    };

    // With the mapping mirrored, values below the range sit at the right end.
    if (below)
        arrow (inverted == 0);
    if (above)
        arrow (inverted != 0);
}

//==============================================================================
LargeReadoutWithUnitAndLabel::LargeReadoutWithUnitAndLabel (movra::ViewLinkBase& parent, const juce::String& name)
    : ViewComponentWithRepaintTimer<2> (parent, "LargeReadout::" + name)
{
}

int LargeReadoutWithUnitAndLabel::valueWidth (int width, float unitColumnFraction)
{
    return juce::jmin (width, juce::roundToInt ((1.0f - unitColumnFraction) * (float) width));
}

void LargeReadoutWithUnitAndLabel::setValue (float newValue, juce::Colour colour)
{
    const auto bounds = getProducerBounds();
    // Value and colour affect only the number's column, so only that is queued: 200 wide with a
    // fraction of 0.4 gives 120.
    const juce::Rectangle<int> numberArea (0, 0, valueWidth (bounds.getWidth(), readShared (state.unitColumnFraction)), bounds.getHeight());
    // The number and its colour belong to one frame: a paint sees both or neither.
    queueRepaintTogether (numberArea, [&]
    {
        // Stored into a variable first: with this call on the left of the || below, a changed
        // value would skip storing the colour.
        const bool valueChanged = storeIfChanged (state.value, newValue);
        return storeIfChanged (state.valueColour, colour) || valueChanged;
    });
}

juce::String LargeReadoutWithUnitAndLabel::getValueText() const
{
    return valueText (getState());
}

juce::String LargeReadoutWithUnitAndLabel::valueText (const State& shown) const
{
    const auto value = shown.value;
    // The limits themselves count as outside: with a minimum of -100, -100 shows a dash and -99.9
    // a number. NaN fails the comparison and shows a dash too.
    if (! isEnabled() || ! (shown.minimum + 0.0001f < value && value < shown.maximum - 0.0001f))
        return "-";
    // Without decimals the cast cuts toward zero, so -3.7 reads -3.
    juce::String text = shown.decimals > 0 ? zuvo::toFixedText ((double) value, shown.decimals) : std::to_string ((int) value);
    if (shown.showPlusSign && value >= 0.0f)
        text = "+" + text;
    return text;
}

void LargeReadoutWithUnitAndLabel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto shown = getState();
    const int vw = valueWidth (w, shown.unitColumnFraction);
    const int cw0 = w - vw;
    const auto disabledColour = findColour (separatorColourId);
    const bool enabled = isEnabled();

    g.setColour (enabled ? shown.valueColour : disabledColour);
    g.setFont (lookUpById (largeValueFontId));
    g.drawText (valueText (shown), juce::Rectangle<float> (0.0f, 0.0f, (float) vw, (float) h), juce::Justification::right, true);

    // At a height of 40 the gap is 5 and each text gets 20. The unit sits at the bottom of the
    // upper half and the label at the top of the lower half, so they meet in the middle.
    const int gap = juce::jmin (cw0, juce::roundToInt (0.125f * (float) h));
    const int x = vw + gap, cw = cw0 - gap;
    const int th = juce::jmin (h, juce::roundToInt (0.5f * (float) h));
    g.setColour (enabled ? juce::Colour (0xffffffff) : disabledColour);
    g.setFont (lookUpById (smallTextFontId));
    g.drawText (shown.unit, juce::Rectangle<int> (x, 0, cw, th).toFloat(), juce::Justification::bottomLeft, true);

    const int rest = h - th;
    const int lh = juce::jmin (rest, juce::roundToInt (0.5f * (float) h));
    g.setColour (enabled ? findColour (lightGreyColourId) : disabledColour);
    g.drawText (shown.label, juce::Rectangle<int> (x, th + rest - lh, cw, lh).toFloat(), juce::Justification::topLeft, true);
}
