#pragma once

#include "ChannelMeters.h"
#include "ReadoutContainer.h"
#include "presets/PresetContainer.h"
#include "targets/TargetContainer.h"

#include <memory>

/** The editor's upper strip: the band readouts, the target choice, the per-channel level numbers,
    the preset strip and the quintel check button. The band indicators show a 30 dB window centred
    in the level range the plot currently shows, so they follow the plot's level-scale offset. */
class TopContainer : public zuvo::ViewComponentOfType<juce::Component>,
                     public movra::ParameterListener
{
public:
    /** The editor is both the parent view and the component that hosts the preset dialogs. */
    TopContainer (movra::TopLevelViewComponent& editor, ReferenceTrackViewController& referenceTracks);
    ~TopContainer() override;

    /** Drawing thread, once per frame: band readouts and the held peak levels. */
    void updateFromFrame (const DisplayFrame& frame);

    void resized() override;

    /** Message thread: the plot's level-scale offset. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    ReadoutContainer& getReadoutContainer() const noexcept { return *readoutContainer; }
    TargetContainer& getTargetContainer() const noexcept { return *targetContainer; }
    NumericLevelsContainer& getNumericLevelsContainer() const noexcept { return *numericLevelsContainer; }
    PresetContainer& getPresetContainer() const noexcept { return *presetContainer; }
    juce::TextButton& getQuintelCheckButton() const noexcept { return *quintelCheckButton; }

private:
    void createAndAssignQuintelCheckButton();
    void styleQuintelCheckButton();
    void parentHierarchyChanged() override;

    std::unique_ptr<ReadoutContainer> readoutContainer;
    std::unique_ptr<TargetContainer> targetContainer;
    std::unique_ptr<NumericLevelsContainer> numericLevelsContainer;
    std::unique_ptr<PresetContainer> presetContainer;
    std::unique_ptr<juce::TextButton> quintelCheckButton;
};
