/*
 * Fills two large readouts and six region indicators from one array of stereo figures per frame. A
 * new process spec sets an atomic flag at once and posts the matching enabled state to the message
 * thread; the frame update tests only that flag, so it can already skip frames while the component
 * still looks enabled. Setup and frame update share one region index: 0 low, 1 mid, 2 high.
 */
#include "BottomContainer.h"

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>
#include <zuvo_async/zuvo_async.h>

namespace
{
struct IndicatorRow
{
    const char* name;
    int mode;
    const char* tooltip;
};

// The row index is the region index used by updateFromFrame, so a reordered row would put the
// wrong name on a figure. Width rows use the bracket mode because they receive two ends through
// setExtent; correlation rows receive a single value.
constexpr IndicatorRow widthRows[] = {
    { "Width Low", HorizontalLineIndicator::bracket, "Average width measured for the low-end." },
    { "Width Mid", HorizontalLineIndicator::bracket, "Average width measured for the mid frequency region." },
    { "Width High", HorizontalLineIndicator::bracket, "Average width measured for the high-end." },
};

constexpr IndicatorRow correlationRows[] = {
    { "Corr Low", HorizontalLineIndicator::markerOnly, "Average correlation measured for the low-end." },
    { "Corr Mid", HorizontalLineIndicator::markerOnly, "Average correlation measured for the mid frequency region." },
    { "Corr High", HorizontalLineIndicator::markerOnly, "Average correlation measured for the high-end." },
};

const juce::Colour white (0xffffffff);
} // namespace

BottomContainer::BottomContainer (movra::ViewLinkBase& editor)
    : zuvo::ViewComponentOfType<juce::Component> (editor, "BottomContainer")
{
    overallWidthReadout = std::make_unique<LargeReadoutWithUnitAndLabel> (*this, "OverallWidth");
    overallWidthReadout->setTooltip ("Overall width of the signal.");
    overallWidthReadout->setLabel ("All");
    overallWidthReadout->setUnit ("Width");
    overallWidthReadout->setDecimals (1);
    overallWidthReadout->setUnitColumnFraction (0.375f);
    addAndMakeVisible (*overallWidthReadout);

    overallCorrelationReadout = std::make_unique<LargeReadoutWithUnitAndLabel> (*this, "OverallCorrelation");
    overallCorrelationReadout->setTooltip ("Overall correlation.");
    overallCorrelationReadout->setLabel ("All");
    overallCorrelationReadout->setUnit ("Corr");
    overallCorrelationReadout->setDecimals (2);
    overallCorrelationReadout->setUnitColumnFraction (0.375f);
    addAndMakeVisible (*overallCorrelationReadout);

    const auto build = [this] (std::unique_ptr<StereoPropertyIndicator>& slot, const IndicatorRow& row)
    {
        slot = std::make_unique<StereoPropertyIndicator> (*this, row.name, row.mode);
        slot->setTooltip (row.tooltip);
        addAndMakeVisible (*slot);
    };
    for (std::size_t i = 0; i < 3; ++i)
        build (widthIndicators[i], widthRows[i]);
    for (std::size_t i = 0; i < 3; ++i)
        build (correlationIndicators[i], correlationRows[i]);
}

BottomContainer::~BottomContainer()
{
    // The views go in the reverse of their creation order, while this object, which was passed to
    // each of them, still exists.
    for (auto it = correlationIndicators.rbegin(); it != correlationIndicators.rend(); ++it)
        it->reset();
    for (auto it = widthIndicators.rbegin(); it != widthIndicators.rend(); ++it)
        it->reset();
    overallCorrelationReadout.reset();
    overallWidthReadout.reset();
}

void BottomContainer::processSpecChanged (const movra::ProcessSpec& spec)
{
    stereoInput.store (spec.inputChannels.getNumChannels() == 2);

    // The host may prepare on any thread; component state changes only on the message thread.
    zuvo::AsyncInvoker::callAsync (this, [this] { applyEnablement(); });
}

void BottomContainer::applyEnablement()
{
    setEnabled (stereoInput.load());
    repaint();
}

void BottomContainer::updateFromFrame (const StereoProperties& stereo)
{
    if (! stereoInput.load())
        return;

    // Half the distance between the two ends: -0.6 and 0.6 give (0.6 + 0.6) * 0.5 = 0.6.
    overallWidthReadout->setValue ((stereo[11] - stereo[10]) * 0.5f, white);
    overallCorrelationReadout->setValue (stereo[3], white);

    // Each region has a pair of entries: 4 and 5 for low, 6 and 7 for mid, 8 and 9 for high.
    for (std::size_t i = 0; i < 3; ++i)
        widthIndicators[i]->setExtent (stereo[4 + 2 * i], stereo[5 + 2 * i]);

    for (std::size_t i = 0; i < 3; ++i)
        correlationIndicators[i]->setValue (stereo[i]);
}

void BottomContainer::resized()
{
    const int w = getWidth(), h = getHeight();

    const int s = juce::roundToInt (0.06f * (float) w);
    const int top = juce::roundToInt (0.05f * (float) h);
    const int indicatorWidth = juce::roundToInt (0.22f * (float) w);

    // At a width of 1000 the gap is 60 and an indicator is 220 wide, so the three start at 30, 310
    // and 590.
    juce::Rectangle<int> widthArea (s / 2, top, indicatorWidth, h / 4);
    for (auto& indicator : widthIndicators)
    {
        indicator->setBounds (widthArea);
        widthArea.setX (widthArea.getRight() + s);
    }

    const int x0 = juce::roundToInt (0.8f * (float) w);
    overallWidthReadout->setBounds (x0, top, juce::jmax (w - x0, 0), juce::jmax (juce::roundToInt (0.35f * (float) h), 0));

    // The lower row copies x and size from the upper one and changes only y, so the width views
    // must have their bounds first.
    for (std::size_t i = 0; i < 3; ++i)
        correlationIndicators[i]->setBounds (widthIndicators[i]->getBounds().withY (h / 2));

    overallCorrelationReadout->setBounds (overallWidthReadout->getBounds().withY (h / 2));
}
