#pragma once

#include "IndicatorWidgets.h"
#include "targets/DifferenceReadout.h"

#include <processing/PlotDisplayData.h>

#include <array>
#include <atomic>
#include <memory>

/** The band readouts of the top strip: for the Low, Mid and High regions the measured average
    level, its deviation from the target and a line indicator of the level against the target
    zone. A region inside its zone is drawn in the accent colour; outside it the number and the
    marker turn white, or the warning colour while the quintel check is on. */
class ReadoutContainer : public zuvo::ViewComponentOfType<juce::Component>,
                         public movra::ParameterListener
{
public:
    explicit ReadoutContainer (movra::ViewLinkBase& parent);
    ~ReadoutContainer() override;

    /** Drawing thread (render thread, or message thread without OpenGL): only stores values; the
        readouts repaint from their own timers. */
    void updateFromFrame (const BandQualityTriple& bands);

    void resized() override;

    /** Message thread: follows the quality-check mode. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    bool isQuintelCheckActive() const noexcept { return quintelCheckActive.load(); }

    LargeReadoutWithUnitAndLabel& getLevelReadout (std::size_t region) const { return *levelReadouts.at (region); }
    DifferenceReadout& getDifferenceReadout (std::size_t region) const { return *differenceReadouts.at (region); }
    HorizontalLineIndicator& getLevelIndicator (std::size_t region) const { return *levelIndicators.at (region); }

private:
    std::array<std::unique_ptr<LargeReadoutWithUnitAndLabel>, 3> levelReadouts;
    std::array<std::unique_ptr<DifferenceReadout>, 3> differenceReadouts;
    std::array<std::unique_ptr<HorizontalLineIndicator>, 3> levelIndicators;
    std::atomic<bool> quintelCheckActive { false };
};
