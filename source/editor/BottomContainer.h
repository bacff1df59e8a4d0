#pragma once

#include "StereoPropertyViews.h"

#include <processing/PlotDisplayData.h>

#include <array>
#include <atomic>
#include <memory>

/** The editor's lower strip: overall width and correlation as large readouts, and the width and
    correlation of the Low, Mid and High regions as stereo indicators. The figures only mean
    something for two channels, so the strip is enabled only for stereo input; while disabled it
    keeps its last values and the large readouts show "-". */
class BottomContainer : public zuvo::ViewComponentOfType<juce::Component>
{
public:
    explicit BottomContainer (movra::ViewLinkBase& editor);
    ~BottomContainer() override;

    /** Any thread (the host prepares on its own): whether new figures are taken follows at once;
        the component's enabled state is set on the message thread. */
    void processSpecChanged (const movra::ProcessSpec& spec) override;

    /** Drawing thread, once per frame: nothing while the input is not stereo. */
    void updateFromFrame (const StereoProperties& stereo);

    void resized() override;

    LargeReadoutWithUnitAndLabel& getOverallWidthReadout() const noexcept { return *overallWidthReadout; }
    LargeReadoutWithUnitAndLabel& getOverallCorrelationReadout() const noexcept { return *overallCorrelationReadout; }
    StereoPropertyIndicator& getWidthIndicator (std::size_t region) const { return *widthIndicators.at (region); }
    StereoPropertyIndicator& getCorrelationIndicator (std::size_t region) const { return *correlationIndicators.at (region); }

private:
    void applyEnablement();

    std::unique_ptr<LargeReadoutWithUnitAndLabel> overallWidthReadout;
    std::unique_ptr<LargeReadoutWithUnitAndLabel> overallCorrelationReadout;
    std::array<std::unique_ptr<StereoPropertyIndicator>, 3> widthIndicators;
    std::array<std::unique_ptr<StereoPropertyIndicator>, 3> correlationIndicators;

    // The render thread must not read the component's flags while the message thread writes
    // them, so the frame update reads this copy; it starts enabled like the component.
    std::atomic<bool> stereoInput { true };

    JUCE_DECLARE_WEAK_REFERENCEABLE (BottomContainer)
};
