#pragma once

#include "ChannelMeters.h"
#include "DragableOffset.h"
#include "FrequencyDragLine.h"
#include "ModeSlider.h"
#include "StereoPropertyViews.h"
#include "targets/HoseDragContainer.h"

#include <processing/FrequencyRangeConversionModel.h>
#include <processing/PlotDisplayData.h>

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>
#include <zuvo_plot/zuvo_plot.h>
#include <zuvo_widgets/zuvo_widgets.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The middle band of the editor: the spectrum against the reference zone and the reference
    tracks, its grids and scales, the channel meter, the draggable level scale, the two cross-over
    frequency lines, the zone handle, the measurement controls, the analyzer mode sliders, the
    mono-check button and the quality-check verdicts.

    Everything runs on the message thread except updatePlots, which runs wherever the editor draws
    its frames (the OpenGL thread, or the message thread while OpenGL is off); plotLock keeps it
    apart from a level-offset change, which replaces the plots' axes. */
class CenterContainer : public zuvo::ViewComponentOfType<juce::Component>,
                        public movra::ParameterListener
{
public:
    /** The largest shift of the displayed level range, in dB (at scale position 1). */
    static constexpr float maxLevelOffset = -36.0f;

    explicit CenterContainer (movra::ViewLinkBase& parent);
    ~CenterContainer() override;

    /** Drawing thread, once per frame: pushes the frame into the plots, the meter and the
        verdicts. */
    void updatePlots (const DisplayFrame& frame);

    /** Message thread: the level scale's position (-1 .. 1) becomes the level offset of the plots,
        the level grid and the zone handle, and is written to the processor when connected. */
    void applyLevelRangeOffset (float scalePosition);

    /** The level offset in dB of a scale position, and back. */
    static float offsetOfScalePosition (float scalePosition) noexcept;
    static float scalePositionOfOffset (float offset) noexcept;

    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Message thread: the plot area, where the spectrum, the zone and the frequency lines live. */
    juce::Rectangle<int> getPlotArea() const { return frequencyGrid->getBounds(); }
    /** Message thread: the level axis in force, shifted by the current offset. */
    const zuvo::Axis& getShiftedLevelAxis() const noexcept { return shiftedLevelAxis; }

    MultiChannelMeter& getMultiChannelMeter() const noexcept { return *multiChannelMeter; }
    zuvo::DataPlot& getSpectrumFillPlot() const noexcept { return *spectrumFillPlot; }
    zuvo::DataPlot& getSpectrumLinePlot() const noexcept { return *spectrumLinePlot; }
    zuvo::DataPlot& getMonoCheckPlot() const noexcept { return *monoCheckPlot; }
    zuvo::DataPlot& getReferenceZonePlot() const noexcept { return *referenceZonePlot; }
    zuvo::DataPlot& getReferenceTrackPlot (std::size_t index) const { return *referenceTrackPlots.at (index); }
    zuvo::Grid& getLevelGrid() const noexcept { return *levelGrid; }
    FrequencyDragLine& getLowerFrequencyLine() const noexcept { return *lowerFrequencyLine; }
    FrequencyDragLine& getUpperFrequencyLine() const noexcept { return *upperFrequencyLine; }
    DragableOffset& getDragableAxisOffset() const noexcept { return *dragableAxisOffset; }
    HoseDragContainer& getHoseDragContainer() const noexcept { return *hoseDragContainer; }
    zuvo::DualPathButton& getMeasurementPauseButton() const noexcept { return *measurementPauseButton; }
    zuvo::SinglePathButton& getMeasurementResetButton() const noexcept { return *measurementResetButton; }
    zuvo::DualPathButton& getMeasurementAutoResetButton() const noexcept { return *measurementAutoResetButton; }
    ModeSlider& getAnalyzerSpeedSlider() const noexcept { return *analyzerSpeedSlider; }
    ModeSlider& getAnalyzerResolutionSlider() const noexcept { return *analyzerResolutionSlider; }
    juce::Label& getAnalyzerSpeedLabel() const noexcept { return *analyzerSpeedLabel; }
    juce::Label& getAnalyzerResolutionLabel() const noexcept { return *analyzerResolutionLabel; }
    juce::TextButton& getMonoCheckButton() const noexcept { return *monoCheckButton; }
    /** The verdicts: correlation, mono width, low, mid and high region. */
    QualityCheckLabel& getQualityLabel (std::size_t index) const;

    // Builders: each creates its child only while the member is empty and returns the member.
    zuvo::SinglePathButton& createAndAssignMeasurementResetButton();
    DragableOffset& createAndAssignDragableAxisOffset();

private:
    zuvo::DataPlot& createAndAssignPlot (std::unique_ptr<zuvo::DataPlot>& plot, const zuvo::PlotStyle& style);
    void createAndAssignGrids();
    void createAndAssignMultiChannelMeter();
    void createAndAssignModeControls();
    void createAndAssignMeasurementButtons();
    void createAndAssignMonoCheckButton();
    void createAndAssignQualityLabels();
    FrequencyDragLine& createAndAssignFrequencyLine (std::unique_ptr<FrequencyDragLine>& line);
    void registerParameterBindings();

    void layOutFrequencyLines (juce::Rectangle<int> plotArea);
    void frequencyRangeChanged (FrequencyRangeConversionModel::Range range);
    void applyQualityCheckMode (int mode);
    void resetMeasurement();

    /** Shows or hides a child from whichever thread draws frames; only a change is posted. */
    void setVisibleFromFrame (juce::Component& component, std::atomic<bool>& requested, bool visible);

    juce::Font textFont() const;
    void drawScaleTexts (juce::Graphics& g);

    std::unique_ptr<zuvo::DataPlot> spectrumFillPlot;
    std::unique_ptr<zuvo::DataPlot> spectrumLinePlot;
    std::vector<std::unique_ptr<zuvo::DataPlot>> referenceTrackPlots;
    std::unique_ptr<zuvo::DataPlot> monoCheckPlot;
    std::unique_ptr<zuvo::DataPlot> referenceZonePlot;
    std::unique_ptr<zuvo::Grid> frequencyGrid;
    std::unique_ptr<zuvo::Grid> levelGrid;
    std::unique_ptr<zuvo::Grid> meterGrid;
    std::unique_ptr<FrequencyDragLine> lowerFrequencyLine, upperFrequencyLine;
    std::unique_ptr<MultiChannelMeter> multiChannelMeter;
    std::unique_ptr<ModeSlider> analyzerResolutionSlider, analyzerSpeedSlider;
    std::unique_ptr<juce::Label> analyzerResolutionLabel, analyzerSpeedLabel;
    std::unique_ptr<zuvo::DualPathButton> measurementPauseButton;
    std::unique_ptr<zuvo::SinglePathButton> measurementResetButton;
    std::unique_ptr<zuvo::DualPathButton> measurementAutoResetButton;
    std::unique_ptr<DragableOffset> dragableAxisOffset;
    std::unique_ptr<HoseDragContainer> hoseDragContainer;
    std::unique_ptr<juce::TextButton> monoCheckButton;
    std::unique_ptr<QualityCheckLabel> correlationQualityLabel, monoWidthQualityLabel, lowLevelQualityCheckLabel,
        midLevelQualityCheckLabel, highLevelQualityCheckLabel;

    juce::CriticalSection plotLock;
    bool isApplyingLevelOffset = false;
    std::vector<float> bandPositions;
    FrequencyRangeConversionModel frequencyRangeModel;
    std::atomic<int> qualityCheckMode { 0 };

    // The level axis as last shifted, for the scale texts (message thread).
    zuvo::Axis shiftedLevelAxis;
    // What the frame thread last asked of the zone and track plots' visibility.
    std::atomic<bool> zoneVisibleRequested { true };
    std::array<std::atomic<bool>, numReferenceTracks> trackVisibleRequested {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (CenterContainer)
};
