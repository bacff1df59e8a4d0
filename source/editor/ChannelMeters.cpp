/*
 * Shows channel levels twice, as bars in MultiChannelMeter and as peak-hold numbers in
 * NumericLevelsContainer. Both map display slots to channels through channelDisplayOrder, so a
 * slot's number and bar belong to the same channel. Each class keeps its own channel count, so a
 * change has to reach both setNumChannels methods. Bar heights come from an axis that is read and
 * replaced under a small spin lock, while layout after a count change is posted rather than run in
 * the caller.
 */
#include "ChannelMeters.h"

#include <analysis/SpectralAnalysisModel.h>

#include <cmath>
#include <thread>

// Index is the display slot, value the channel shown there: with six channels, slot 3 shows
// channel 5. Any other count keeps channel order.
std::array<std::size_t, numMeterChannels> channelDisplayOrder (std::size_t numChannels) noexcept
{
    if (numChannels == 6)
        return { 1, 2, 0, 5, 3, 4 };
    return { 0, 1, 2, 3, 4, 5 };
}

std::vector<float> createBandFrequencyPositions()
{
    // Builds a whole analysis model just to read its band frequencies, so keep the result instead
    // of calling this per frame. The model must outlive the loop, because frequencies refers into
    // it.
    const SpectralAnalysisModel model;
    const auto& frequencies = model.getBandFrequencies();
    std::vector<float> positions;
    positions.reserve (numDisplayBands);
    for (std::size_t band = 0; band < numDisplayBands; ++band)
        positions.push_back (zuvo::frequencyAxis.valueToPosition (frequencies[band]));
    return positions;
}

juce::String levelReadoutText (float levelDb)
{
    // The comparison is strict: -99.0 itself, the analysis floor of -100 and NaN all read "-inf".
    if (levelDb > -99.0f)
        return zuvo::toFixedText ((double) levelDb, 1);
    return "-inf";
}

//==============================================================================
void MultiChannelMeter::AxisLock::enter() const noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        // Must be reset on every attempt: a failed exchange writes the flag's value, 1, into it,
        // and the next try would then "succeed" on a held lock. The lock is not re-entrant.
        int expected = 0;
        if (flag.compare_exchange_strong (expected, 1))
            return;
        if (attempt >= 20)
            std::this_thread::yield();
    }
}

MultiChannelMeter::MultiChannelMeter (const zuvo::MeterPlot::OptionsTriple& options, const zuvo::Axis& axisToUse)
    : axis (axisToUse)
{
    // Every slot gets its meter up front, whatever the channel count, so later count changes only
    // show, hide and place them.
    for (std::size_t slot = 0; slot < channelMeters.size(); ++slot)
        addAndMakeVisible (createAndAssignChannelMeter (slot, options));
    layoutChannelMeters();
}

MultiChannelMeter::~MultiChannelMeter()
{
    // Layout calls posted from other threads find the meter gone and do nothing.
    masterReference.clear();
}

zuvo::MeterPlot& MultiChannelMeter::createAndAssignChannelMeter (std::size_t slot, const zuvo::MeterPlot::OptionsTriple& options)
{
    auto& meter = *(channelMeters[slot] = std::make_unique<zuvo::MeterPlot> (options));
    meter.setInterceptsMouseClicks (false, false);
    for (const int key : { 1, 0, 2 })
        if (const auto bar = meter.bars.find (key); bar != meter.bars.end())
            bar->second->valueFunction = [this] (float level) { return levelToPosition (level); };
    return meter;
}

float MultiChannelMeter::levelToPosition (float levelDb) const
{
    axisLock.enter();
    const auto p = juce::jlimit (0.0f, 1.0f, axis.valueToPosition (levelDb));
    axisLock.exit();
    // Flipped after clamping: axis position 0.25 gives 0.75, and a level beyond the axis end at 1
    // gives 0.
    return 1.0f - p;
}

void MultiChannelMeter::setAxis (const zuvo::Axis& newAxis)
{
    axisLock.enter();
    axis = newAxis;
    axisLock.exit();
}

void MultiChannelMeter::setNumChannels (std::size_t n)
{
    // Zero is accepted here and hides every meter; a count that is too large leaves the old one in
    // force.
    if (n > numMeterChannels)
        return;
    numChannels = n;
    zuvo::AsyncInvoker::callAsync (this, [this] { layoutChannelMeters(); });
}

void MultiChannelMeter::setLevels (const MeterLevels& levels)
{
    // Read once, so that the order and the loop bound agree even if the count changes meanwhile.
    const auto n = numChannels.load();
    const auto order = channelDisplayOrder (n);
    for (std::size_t slot = 0; slot < n; ++slot)
    {
        const auto c = order[slot];
        channelMeters[slot]->setValues (levels.rms[c], levels.peak[c], levels.peakHold[c]);
    }
}

void MultiChannelMeter::setBarGradient (std::size_t meterIndex, int barKey, const juce::ColourGradient& gradient)
{
    auto& meter = *channelMeters.at (meterIndex);
    // Only the colours are taken, by stop index; the gradient's own stop positions are ignored.
    for (int stop = 0; stop < gradient.getNumColours(); ++stop)
        meter.setBarColour (barKey, stop, gradient.getColour (stop));
}

void MultiChannelMeter::setBarHeadColour (std::size_t meterIndex, int barKey, juce::Colour colour)
{
    channelMeters.at (meterIndex)->setHeadColour (barKey, colour);
}

void MultiChannelMeter::placeChannelMeters()
{
    const int w = getWidth(), h = getHeight();
    const auto n = (int) numChannels.load();

    if (n <= 1)
    {
        channelMeters[0]->setBounds (0, 0, w, h);
        return;
    }

    const int gap = juce::roundToInt ((float) w * 0.04f);
    if (n == 2)
    {
        const int cw = (w - gap) / 2;
        channelMeters[0]->setBounds (0, 0, cw, h);
        // Placed from the right edge, so an odd pixel widens the gap: width 201 gives a gap of 8,
        // meters of 96 and the second at 105.
        channelMeters[1]->setBounds (w - cw, 0, cw, h);
        return;
    }

    // Rounded down, so pixels may stay free on the right: six channels in width 200 give a gap of
    // 8 and meters of 26, ending at 196.
    const int cw = (int) std::floor ((float) (w - (n - 1) * gap) / (float) n);
    int x = 0;
    for (auto& meter : channelMeters)
    {
        meter->setBounds (x, 0, juce::jmax (cw, 0), h);
        x += gap + cw;
    }
}

void MultiChannelMeter::layoutChannelMeters()
{
    const auto n = numChannels.load();
    for (std::size_t i = 0; i < channelMeters.size(); ++i)
        channelMeters[i]->setVisible (i < n);
    placeChannelMeters();
    repaint();
}

void MultiChannelMeter::resized()
{
    placeChannelMeters();
}

void MultiChannelMeter::paintOverChildren (juce::Graphics& g)
{
    g.setColour (findColour (meterSeparatorColourId));
    g.fillRect (0, 0, 1, getHeight());
    // Clamped so that a count of zero still finds a meter; the right line follows the last shown
    // meter's edge, not the component's.
    const auto k = (std::size_t) juce::jlimit (0, 5, (int) numChannels.load() - 1);
    g.fillRect (channelMeters[k]->getRight() - 1, 0, 1, getHeight());
}

//==============================================================================
NumericLevelsContainer::NumericLevelsContainer (movra::ViewLinkBase& parent, const juce::String& id)
    : ViewComponentWithRepaintTimer<2> (parent, id)
{
}

void NumericLevelsContainer::setNumChannels (std::size_t n)
{
    // A count the view has no readouts for would index past the six levels.
    if (n == 0 || n > numMeterChannels)
        return;

    numChannels = n;
    rotated = n > 2;
    const juce::Rectangle<float> upright (0.0f, 0.0f, juce::jmax ((float) getWidth() / (float) n, 0.0f), (float) getHeight());
    const auto angle = rotated ? juce::MathConstants<float>::halfPi : 0.0f;
    // For more than two channels the cell lies in the rotated space of paint. With six channels in
    // 120 x 40, the upright 20 x 40 cell becomes x -40, y 0, 40 wide and 20 high.
    cell = upright.transformedBy (juce::AffineTransform::rotation (angle));
    repaint();
}

void NumericLevelsContainer::resized()
{
    // The cell depends on the size as well as the count, so it is worked out again with the count
    // unchanged.
    setNumChannels (numChannels);
}

void NumericLevelsContainer::setLevels (const MeterLevels& newLevels)
{
    queueRepaint (levels, newLevels.peakHold);
}

juce::String NumericLevelsContainer::getSlotText (std::size_t slot) const
{
    return slotText (getLevels(), slot);
}

juce::String NumericLevelsContainer::slotText (const MeterLevels::Group& shown, std::size_t slot) const
{
    return levelReadoutText (shown[channelDisplayOrder (numChannels)[slot]]);
}

juce::Rectangle<float> NumericLevelsContainer::getSlotArea (std::size_t slot) const
{
    const auto i = (float) slot;
    // Rotated slots advance along y, which paint's quarter turn back maps to left-to-right on
    // screen.
    if (rotated)
        return { cell.getX(), cell.getY() + i * cell.getHeight(), cell.getWidth(), cell.getHeight() };
    return { cell.getX() + i * cell.getWidth(), cell.getY(), cell.getWidth(), cell.getHeight() };
}

void NumericLevelsContainer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (lookUpById (rotated ? levelTextFontIdVertical : levelTextFontIdHorizontal));
    if (rotated)
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));

    // One copy for the whole pass, so all slots show the same set of levels.
    const auto shown = getLevels();
    for (std::size_t slot = 0; slot < numChannels; ++slot)
        g.drawText (slotText (shown, slot), getSlotArea (slot),
                    rotated ? juce::Justification::centredLeft : juce::Justification::centredBottom, false);
}
