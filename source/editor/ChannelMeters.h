#pragma once

#include "ViewComponentWithRepaintTimer.h"
#include "LookAndFeel_ArvoQuintel.h"

#include <processing/PlotDisplayData.h>

#include <zuvo_async/zuvo_async.h>
#include <zuvo_plot/zuvo_plot.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** Display slot i of a channel view shows model channel channelDisplayOrder (n)[i]: with six
    channels (model order C, L, R, Ls, Rs, LFE) the display reads L, R, C, LFE, Ls, Rs. */
std::array<std::size_t, numMeterChannels> channelDisplayOrder (std::size_t numChannels) noexcept;

/** The normalised positions on the frequency axis (0 at 20 Hz, 1 at 20 kHz) of the centre
    frequencies of the analysis bands, as a default spectral analysis lays them out. */
std::vector<float> createBandFrequencyPositions();

/** The text a numeric level readout shows: one decimal above -99 dB, else "-inf". */
juce::String levelReadoutText (float levelDb);

/** A row of up to six channel meters, each with its RMS, peak and held-peak bars. */
class MultiChannelMeter : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    static constexpr int meterSeparatorColourId = LookAndFeel_ArvoMeters::separatorColourId;

    MultiChannelMeter (const zuvo::MeterPlot::OptionsTriple& options, const zuvo::Axis& axis);
    ~MultiChannelMeter() override;

    /** Any thread; counts above six are ignored. The layout runs on the message thread. */
    void setNumChannels (std::size_t numChannels);
    std::size_t getNumChannels() const noexcept { return numChannels.load(); }

    /** Drawing thread: bar 1 the RMS, bar 0 the peak, bar 2 the held peak, in display order. */
    void setLevels (const MeterLevels& levels);

    /** Message thread. */
    void setAxis (const zuvo::Axis& newAxis);

    /** Any thread: the bar fullness of a level, 0 (empty) to 1 (full). */
    float levelToPosition (float levelDb) const;

    void setBarGradient (std::size_t meterIndex, int barKey, const juce::ColourGradient& gradient);
    void setBarHeadColour (std::size_t meterIndex, int barKey, juce::Colour colour);

    zuvo::MeterPlot& getChannelMeter (std::size_t index) const { return *channelMeters.at (index); }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void layoutChannelMeters();

private:
    zuvo::MeterPlot& createAndAssignChannelMeter (std::size_t slot, const zuvo::MeterPlot::OptionsTriple& options);
    void placeChannelMeters();

    class AxisLock
    {
    public:
        void enter() const noexcept;
        void exit() const noexcept { flag.exchange (0); }

    private:
        mutable std::atomic<int> flag { 0 };
    };

    std::array<std::unique_ptr<zuvo::MeterPlot>, numMeterChannels> channelMeters;
    AxisLock axisLock;
    zuvo::Axis axis;
    std::atomic<std::size_t> numChannels { 1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiChannelMeter)
};

/** One RMS number per channel; with more than two channels the numbers are written upward. */
class NumericLevelsContainer : public ViewComponentWithRepaintTimer<2>,
                               public juce::SettableTooltipClient
{
public:
    static constexpr int levelTextFontIdHorizontal = zuvo::LookAndFeel::smallTextFontId;
    static constexpr int levelTextFontIdVertical = zuvo::LookAndFeel::tinyTextFontId;

    NumericLevelsContainer (movra::ViewLinkBase& parent, const juce::String& id = "NumericLevelsContainer");

    /** Message thread. */
    void setNumChannels (std::size_t numChannels);
    std::size_t getNumChannels() const noexcept { return numChannels; }
    bool isRotated() const noexcept { return rotated; }
    juce::Rectangle<float> getCell() const noexcept { return cell; }

    /** Drawing thread: shows the held-peak group C when it changed. */
    void setLevels (const MeterLevels& levels);
    MeterLevels::Group getLevels() const { return readShared (levels); }

    /** The text of display slot i and the rectangle it is drawn in. */
    juce::String getSlotText (std::size_t slot) const;
    juce::Rectangle<float> getSlotArea (std::size_t slot) const;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String slotText (const MeterLevels::Group& shown, std::size_t slot) const;

    std::size_t numChannels = 1;
    bool rotated = false;
    juce::Rectangle<float> cell;
    // Starts at the floor, so the view reads "-inf" until the first levels arrive. Written by the
    // drawing thread, copied by paint.
    MeterLevels::Group levels = MeterLevels::makeGroup (-100.0f);
};
