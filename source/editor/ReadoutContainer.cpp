/*
 * Shows three frequency regions side by side, each with a level number, a deviation and a line
 * indicator below them. One index runs through the text table, the three widget arrays and the
 * band data of a frame, so their order must agree. The constructor sets everything that stays
 * fixed; after that each frame passes values and colours to the widgets through updateFromFrame.
 * The check mode arrives separately as a parameter change and meets the drawing code only through
 * the atomic quintelCheckActive.
 */
#include "ReadoutContainer.h"
#include "LookAndFeel_ArvoQuintel.h"

#include <zuvo_plot/zuvo_plot.h>

namespace
{
// Fixed texts of one region. The name serves both as the name its three widgets are created with
// and as the visible label of the level readout.
struct RegionTexts
{
    const char* name;
    const char* levelTooltip;
    const char* differenceTooltip;
    const char* indicatorTooltip;
};

// The order is tied to the bands: entry 0 describes bands[0], and so on. Reordering one without
// the other would put values under the wrong label.
constexpr RegionTexts regions[] = {
    { "Low", "Average level measured for the low-end.",
      "Deviation of the average low-end level compared to the reference target.",
      "Indicator of the average low-end level compared to the reference target (green area)." },
    { "Mid", "Average level measured for the mid frequency region.",
      "Deviation of the average mid frequency level compared to the reference target.",
      "Indicator of the average mid frequency level compared to the reference target (green area)." },
    { "High", "Average level measured for the high-end.",
      "Deviation of the average high-end level compared to the reference target.",
      "Indicator of the average high-end level compared to the reference target (green area)." },
};

constexpr juce::uint32 white = 0xffffffff;
} // namespace

ReadoutContainer::ReadoutContainer (movra::ViewLinkBase& parent)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "ReadoutContainer")
{
    for (std::size_t i = 0; i < 3; ++i)
    {
        auto& readout = *(levelReadouts[i] = std::make_unique<LargeReadoutWithUnitAndLabel> (*this, regions[i].name));
        readout.setTooltip (regions[i].levelTooltip);
        readout.setLabel (regions[i].name);
        readout.setUnit ("dB");
        readout.setMinimum (-100.0f);
        readout.setUnitColumnFraction (0.25f);
        addAndMakeVisible (readout);
    }

    for (std::size_t i = 0; i < 3; ++i)
    {
        auto& difference = *(differenceReadouts[i] = std::make_unique<DifferenceReadout> (*this, regions[i].name));
        difference.setTooltip (regions[i].differenceTooltip);
        addAndMakeVisible (difference);
    }

    for (std::size_t i = 0; i < 3; ++i)
    {
        auto& indicator = *(levelIndicators[i] = std::make_unique<HorizontalLineIndicator> (*this, regions[i].name));
        indicator.setTooltip (regions[i].indicatorTooltip);
        addAndMakeVisible (indicator);
    }

    // This is the sole registration, which is why parameterValueChanged can ignore the id it
    // receives.
    registerTrackedParameterListeners (this, Parameters::general_quality_check_mode);

    for (auto& indicator : levelIndicators)
    {
        indicator->setMode (HorizontalLineIndicator::filled);
        indicator->setTexts ({}, {});
    }

    // All three indicators span the plot's level axis, so equal levels sit at the same relative
    // position in each region.
    for (auto& indicator : levelIndicators)
        indicator->setRange (zuvo::levelAxis.getRange().getStart(), zuvo::levelAxis.getRange().getEnd());
}

// Releases the widgets while this view, which they were given as parent, still exists. The groups
// go in the reverse order of their creation.
ReadoutContainer::~ReadoutContainer()
{
    for (auto& indicator : levelIndicators)
        indicator.reset();
    for (auto& difference : differenceReadouts)
        difference.reset();
    for (auto& readout : levelReadouts)
        readout.reset();
}

void ReadoutContainer::parameterValueChanged (std::string_view, const movra::ParameterValue& value)
{
    // Only the mode parameter is listened to; a value of another type leaves the state alone.
    if (const auto* mode = std::get_if<int> (&value))
        quintelCheckActive.exchange (*mode == 1);
}

// Passes one frame's measurements to the widgets. The band's flag alone decides between the accent
// and the outside colour; level and target are not compared here.
void ReadoutContainer::updateFromFrame (const BandQualityTriple& bands)
{
    const auto accent = findColour (LookAndFeel_ArvoMeters::accentColourId);
    // Read once per frame, so a mode change arriving midway cannot colour the three regions by
    // different rules.
    const auto outColour = quintelCheckActive.load() ? findColour (LookAndFeel_ArvoMeters::warningColourId) : juce::Colour (white);

    for (std::size_t i = 0; i < 3; ++i)
        levelReadouts[i]->setValue (bands[i].level, bands[i].flag ? accent : outColour);

    // The deviation is not a verdict of the quintel check, so it stays white outside the zone.
    for (std::size_t i = 0; i < 3; ++i)
        differenceReadouts[i]->setValues (bands[i].level, bands[i].targetLevel, bands[i].flag ? accent : juce::Colour (white));

    for (std::size_t i = 0; i < 3; ++i)
        levelIndicators[i]->setMarkerColour (bands[i].flag ? accent : outColour);

    // The zone reaches one tolerance to either side of the target: a target of -20 with a
    // tolerance of 3 gives -23 to -17.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto low = bands[i].targetLevel - bands[i].tolerance;
        const auto high = bands[i].targetLevel + bands[i].tolerance;
        // No positive tolerance (or NaN): an empty zone at the upper end, never a reversed one.
        if (high > low)
            levelIndicators[i]->setValues (low, high);
        else
            levelIndicators[i]->setValues (high, juce::jmax (high, low));
    }

    for (std::size_t i = 0; i < 3; ++i)
        levelIndicators[i]->setMarker (bands[i].level);
}

// Lays out two rows: numbers on top, indicators in the bottom quarter, with a gap between them. At
// 700 by 100 the indicators start at y 75 and are 25 high, while the numbers take the top 60,
// leaving 15 free.
void ReadoutContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto third = juce::roundToInt ((float) w * 0.33333334f);

    // The last column takes whatever rounding leaves, so the three always add up to the full
    // width: 700 splits into 233, 233 and 234. The jmin calls keep a column from exceeding the
    // space that remains.
    const int c1 = juce::jmin (w, third);
    const int c2 = juce::jmin (w - c1, third);
    const int c3 = w - c1 - c2;
    const int columns[] = { c1, c2, c3 };
    const int xs[] = { 0, c1, c1 + c2 };
    const int differenceWidth = juce::roundToInt (0.1f * (float) w);

    const int e = juce::jmin (h, juce::roundToInt (0.25f * (float) h));
    const int top = h - e;
    const int rowH = top - juce::jmin (top, juce::roundToInt (0.15f * (float) h));

    for (std::size_t i = 0; i < 3; ++i)
    {
        // The deviation takes a tenth of the whole width from the right end of its column. At
        // width 700 that is 70, so the first level readout gets 163 and its deviation starts at x
        // 163.
        const int di = juce::jmin (columns[i], differenceWidth);
        levelReadouts[i]->setBounds (xs[i], 0, columns[i] - di, rowH);
        differenceReadouts[i]->setBounds (xs[i] + columns[i] - di, 0, di, rowH);
    }

    // The indicators use the same column split, inset by a margin on both sides. At width 700 the
    // margin is 14, so the first spans 205 from x 14 and the last 206 from x 480. The jmax calls
    // keep the sizes from going negative.
    const int m = juce::roundToInt (0.02f * (float) w);
    const int b1 = juce::jmin (w, third);
    const int b2 = juce::jmin (w - b1, third);
    const int height = juce::jmax (e, 0);
    levelIndicators[0]->setBounds (m, top, juce::jmax (b1 - 2 * m, 0), height);
    levelIndicators[1]->setBounds (m + b1, top, juce::jmax (b2 - 2 * m, 0), height);
    levelIndicators[2]->setBounds (m + b1 + b2, top, juce::jmax (w - b1 - b2 - 2 * m, 0), height);
}
