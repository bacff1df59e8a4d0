/*
 * Shows the spectrum with its reference curves, level meter, scales and measurement controls, and
 * ties them to the processor's parameters. The constructor builds the children from back to front
 * and binds parameters last, since the bindings dereference the finished children. Each frame then
 * enters through updatePlots, while parameter changes enter through parameterValueChanged and the
 * frequency range model. The plot lock keeps a frame from being handed over while the level axis
 * is being moved, and atomics carry the quality check mode and the requested visibilities between
 * the two paths.
 */
#include "CenterContainer.h"

#include "targets/TargetViewHelpers.h"
#include "LookAndFeel_ArvoQuintel.h"

#include <BinaryData.h>
#include <processing/ProcessingRequests.h>

namespace
{
const char* const autoResetTooltip = "Enable to automatically reset the measurement before each playback.";
const char* const autoResetUnavailableTooltip = "Auto reset is disabled, as the audio playback event of your DAW could not be detected.";
const char* const frequencyLineTooltip = "Drag the line to the left or right to set the cross-over frequency for the  frequency regions.";

// Both the grid lines and the numbers in drawScaleTexts are made from these level and meter
// values, so a line and its number cannot drift apart. The frequency values serve the texts only;
// the vertical lines come from createLinePositions.
constexpr std::array<int, 9> levelLineValues { 0, -12, -24, -36, -48, -60, -72, -84, -96 };
constexpr std::array<int, 6> meterLineValues { -6, -12, -24, -36, -60, -84 };
constexpr std::array<int, 9> frequencyTextValues { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000 };

// The braces pick the vector's iterator range constructor, because the iterators cannot turn into
// float elements; each int is converted on the way.
template <std::size_t n>
std::vector<float> toFloats (const std::array<int, n>& values)
{
    return { values.begin(), values.end() };
}

int roundedFraction (float fraction, int size)
{
    return juce::roundToInt (fraction * (float) size);
}

// The two vertical margins differ from picture to picture, so each caller passes its own; the
// sides have none. Without keyboard focus, a click does not make the button the focused component.
void styleMeasurementButton (zuvo::SinglePathButton& button, float top, float bottom, const juce::String& tooltip)
{
    button.setPathMargins (top, 0.0f, bottom, 0.0f);
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
}
} // namespace

//==============================================================================
CenterContainer::CenterContainer (movra::ViewLinkBase& parent)
    : zuvo::ViewComponentOfType<juce::Component> (parent, "CenterContainer"),
      bandPositions (createBandFrequencyPositions()),
      shiftedLevelAxis (zuvo::levelAxis)
{
    setName ("CenterContainer");

    // JUCE puts a child added later in front of earlier ones, so the order of this constructor is
    // also the drawing order: grids at the back, then fill, zone, reference tracks, mono-check
    // curve and spectrum line. The frequency lines come last and so get the mouse before anything
    // they overlap.
    createAndAssignGrids();

    const auto spectrum = findColour (LookAndFeel_ArvoMeters::accentColourId);
    {
        // The spectrum is split over two plots. This one has no line thickness and only fills,
        // from transparent to 0x8C (140 of 255, about 55 percent); the line is a plot of its own,
        // so that it can lie in front of the zone and the reference curves.
        zuvo::PlotStyle style;
        style.thickness = 0.0f;
        style.fillMode = zuvo::PlotStyle::fillToBottom;
        // Smooth, and built for its two stops: the shader then has no further stop to step over.
        style.gradient = zuvo::Gradient (spectrum.withAlpha ((juce::uint8) 0x00), 0.0f, 0.0f, spectrum.withAlpha ((juce::uint8) 0x8C), 0.0f, 1.0f, false, true, 2);
        addAndMakeVisible (createAndAssignPlot (spectrumFillPlot, style));
        // The guided tour finds the parts it explains by these ids.
        spectrumFillPlot->setComponentID ("CenterContainer::spectrumFillPlot");
    }
    {
        zuvo::PlotStyle style;
        style.thickness = 0.0f;
        style.fillMode = zuvo::PlotStyle::fillUpToSecondCurve;
        // Both stops have the same colour at 0x40 (64 of 255, about 25 percent), so the gradient
        // gives an even tint between the two zone curves.
        const auto white = juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x40);
        style.gradient = zuvo::Gradient (white, 0.0f, 0.0f, white, 0.0f, 1.0f, false, true, 2);
        addAndMakeVisible (createAndAssignPlot (referenceZonePlot, style));
        referenceZonePlot->setComponentID ("CenterContainer::referenceZonePlot");
    }
    // The tracks are added hidden. A frame that marks a track as visible turns its plot on through
    // setVisibleFromFrame, which also supplies the colour's companion curve only from then on.
    for (std::size_t i = 0; i < numReferenceTracks; ++i)
    {
        referenceTrackPlots.emplace_back();
        addChildComponent (createAndAssignPlot (referenceTrackPlots.back(), zuvo::PlotStyle()));
    }
    {
        zuvo::PlotStyle style;
        style.colour = findColour (LookAndFeel_ArvoMeters::warningColourId);
        addChildComponent (createAndAssignPlot (monoCheckPlot, style));
        monoCheckPlot->setComponentID ("CenterContainer::monoCheckPlot");
    }
    {
        zuvo::PlotStyle style;
        style.thickness = 2.35f;
        style.colour = spectrum;
        addAndMakeVisible (createAndAssignPlot (spectrumLinePlot, style));
    }
    createAndAssignMultiChannelMeter();
    createAndAssignModeControls();
    createAndAssignMeasurementButtons();
    addAndMakeVisible (createAndAssignDragableAxisOffset());
    dragableAxisOffset->setTooltip ("Drag the scale up or down to adjust the displayed level range.");

    hoseDragContainer = std::make_unique<HoseDragContainer> (*this);
    addAndMakeVisible (*hoseDragContainer);

    createAndAssignMonoCheckButton();
    createAndAssignQualityLabels();

    for (auto* line : { &lowerFrequencyLine, &upperFrequencyLine })
    {
        auto& created = createAndAssignFrequencyLine (*line);
        created.setTooltip (frequencyLineTooltip);
        addAndMakeVisible (created);
    }

    // Must stay behind all the creation calls: it dereferences both frequency lines, the sliders
    // and the buttons.
    registerParameterBindings();
}

CenterContainer::~CenterContainer()
{
    // The attachments and listeners point at members that go before the view link's own
    // clean-up would remove them.
    if (auto link = lockLinkToProcessor())
        disconnectTrackedAttachments (*link, true);
    // The callback captures this object, so the model must not keep it beyond this point. It is
    // cleared even when the processor link is already gone.
    frequencyRangeModel.onRangeChanged = nullptr;
}

//==============================================================================
zuvo::DataPlot& CenterContainer::createAndAssignPlot (std::unique_ptr<zuvo::DataPlot>& plot, const zuvo::PlotStyle& style)
{
    // Every plot starts on the unshifted level axis; the mono-check curve, a level difference,
    // keeps it for good, so 0 dB stays on the top edge whatever the displayed level range.
    auto fullStyle = style;
    // Overrides whatever y axis the caller put in the style; only the local copy is changed.
    fullStyle.yAxis = zuvo::levelAxis;
    return zuvo::createAndAssign (plot, fullStyle);
}

void CenterContainer::createAndAssignGrids()
{
    // Each grid draws lines in one direction, and the empty list leaves out the other. Level and
    // meter grids are separate because applyLevelRangeOffset moves the level axis alone, while the
    // meter scale stays where it is.
    const auto lineColour = findColour (LookAndFeel_ArvoMeters::darkGreyColourId);
    zuvo::createAndAssign (frequencyGrid, zuvo::frequencyAxis, zuvo::Axis(),
                           zuvo::Grid::createLinePositions ({ 20.0f, 20000.0f }, 10.0f), std::vector<float> {}, lineColour, 1.0f);
    zuvo::createAndAssign (levelGrid, zuvo::Axis(), zuvo::levelAxis, std::vector<float> {}, toFloats (levelLineValues), lineColour, 1.0f);
    zuvo::createAndAssign (meterGrid, zuvo::Axis(), zuvo::meterAxis, std::vector<float> {}, toFloats (meterLineValues), lineColour, 1.0f);
    addAndMakeVisible (*frequencyGrid);
    addAndMakeVisible (*levelGrid);
    addAndMakeVisible (*meterGrid);
}

void CenterContainer::createAndAssignMultiChannelMeter()
{
    const auto colour = findColour (LookAndFeel_ArvoMeters::lightGreyColourId);
    // Builds a gradient with stops at 0 and 0.5 only. The opacity pairs make bar0 half as strong
    // as bar1: 0x1A and 0x4C are 26 and 76, 0x0D and 0x26 are 13 and 38.
    const auto gradient = [colour] (juce::uint8 alphaAtStart, juce::uint8 alphaAtMiddle)
    {
        juce::ColourGradient g;
        g.addColour (0.0, colour.withAlpha (alphaAtStart));
        g.addColour (0.5, colour.withAlpha (alphaAtMiddle));
        return g;
    };

    zuvo::MeterPlot::OptionsTriple options;
    options.bar1.gradient = gradient (0x1A, 0x4C);
    options.bar0.gradient = gradient (0x0D, 0x26);
    // bar2 gets just a head and no gradient here, so it reads as a thin mark at about 70 percent
    // opacity (0xB2 is 178 of 255) against the two filled bars.
    options.bar2.headSize = 0.004f;
    options.bar2.headColour = colour.withAlpha ((juce::uint8) 0xB2);

    zuvo::createAndAssign (multiChannelMeter, options, zuvo::meterAxis);
    // One tooltip for the whole meter: the bars do not take the mouse.
    multiChannelMeter->setInterceptsMouseClicks (true, false);
    multiChannelMeter->setTooltip ("Combined RMS and peak meter [dB].");
    addAndMakeVisible (*multiChannelMeter);
}

void CenterContainer::createAndAssignModeControls()
{
    // Value boxes are aligned left and the labels further down right. As resized puts each label
    // directly to the left of its slider, caption and value meet at the shared edge.
    const auto makeSlider = [this] (std::unique_ptr<ModeSlider>& slider, const juce::String& tooltip)
    {
        auto& created = zuvo::createAndAssign (slider);
        created.setTooltip (tooltip);
        created.setValueBoxJustification (juce::Justification::centredLeft);
        addAndMakeVisible (created);
    };
    makeSlider (analyzerResolutionSlider, "Click to select a frequency resolution of the average spectrum and the reference zone (smooth, medium, detailed).");
    makeSlider (analyzerSpeedSlider, "Click to select an averaging speed for the average spectrum (slow, mid, fast).");

    const auto makeLabel = [this] (std::unique_ptr<juce::Label>& label, const juce::String& name, const juce::String& text)
    {
        auto& created = zuvo::createAndAssign (label, name, text);
        created.setColour (juce::Label::textColourId, findColour (LookAndFeel_ArvoMeters::scaleTextColourId));
        created.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (created);
    };
    makeLabel (analyzerResolutionLabel, "analyzerResolutionLabel", "Resolution");
    makeLabel (analyzerSpeedLabel, "analyzerSpeedLabel", "Speed");
}

void CenterContainer::createAndAssignMeasurementButtons()
{
    // Pause and auto reset get no click handler here, because registerParameterBindings attaches
    // them to their parameters. Reset is a single action without a stored state, so it calls
    // resetMeasurement itself.
    auto& pause = zuvo::createAndAssign (measurementPauseButton, "CenterContainer::measurementPauseButton",
                                         BinaryData::analysis_stop_svg, (size_t) BinaryData::analysis_stop_svgSize,
                                         BinaryData::analysis_start_svg, (size_t) BinaryData::analysis_start_svgSize);
    styleMeasurementButton (pause, 0.23f, 0.29f, "Pause and start measurement.");
    addAndMakeVisible (pause);

    addAndMakeVisible (createAndAssignMeasurementResetButton());

    auto& autoReset = zuvo::createAndAssign (measurementAutoResetButton, "CenterContainer::measurementAutoResetButton",
                                             BinaryData::analysis_auto_reset_off_svg, (size_t) BinaryData::analysis_auto_reset_off_svgSize,
                                             BinaryData::analysis_auto_reset_on_svg, (size_t) BinaryData::analysis_auto_reset_on_svgSize);
    styleMeasurementButton (autoReset, 0.22f, 0.26f, autoResetTooltip);
    addAndMakeVisible (autoReset);
}

zuvo::SinglePathButton& CenterContainer::createAndAssignMeasurementResetButton()
{
    // A second call returns the existing button untouched, so a reference handed out earlier stays
    // valid and the click handler is set once.
    if (measurementResetButton != nullptr)
        return *measurementResetButton;

    auto& reset = zuvo::createAndAssign (measurementResetButton, "CenterContainer::measurementResetButton",
                                         BinaryData::analysis_redo_svg, (size_t) BinaryData::analysis_redo_svgSize);
    styleMeasurementButton (reset, 0.23f, 0.29f, "Reset measurement.");
    reset.onClick = [this] { resetMeasurement(); };
    return reset;
}

DragableOffset& CenterContainer::createAndAssignDragableAxisOffset()
{
    // The position reported by the dragable is a scale position, not decibels;
    // applyLevelRangeOffset does the conversion.
    return zuvo::createAndAssign (dragableAxisOffset, [this] (float position) { applyLevelRangeOffset (position); });
}

void CenterContainer::createAndAssignMonoCheckButton()
{
    auto& button = zuvo::createAndAssign (monoCheckButton, "CenterContainer::monoCheckButton");
    button.setButtonText ("Mono Check");
    button.setTooltip ("Evaluate the mono compatibility of your signal.");
    button.setWantsKeyboardFocus (false);
    button.setClickingTogglesState (true);
    auto& properties = button.getProperties();
    // These colours travel as component properties, written as hexadecimal ARGB text: opaque black
    // becomes "ff000000". The two colours for the switched-on state have JUCE colour ids and are
    // set the usual way below.
    properties.set ("button_outlineColour", juce::String::toHexString ((int) findColour (LookAndFeel_ArvoMeters::separatorColourId).getARGB()));
    properties.set ("button_backgroundOffHoverColour", juce::String::toHexString ((int) findColour (LookAndFeel_ArvoMeters::lightGreyColourId).getARGB()));
    properties.set ("button_textHoverColour", juce::String::toHexString ((int) 0xff000000));
    properties.set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0xE6));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    addAndMakeVisible (button);
}

void CenterContainer::createAndAssignQualityLabels()
{
    // The position in this list becomes the kind number passed to the label, 0 to 4, and
    // getQualityLabel lists the labels in the same order. Change both together, or an index will
    // return a label of another kind. The list holds pointers to the owning members because the
    // labels do not exist yet and createAndAssign has to fill those members.
    const std::array<std::pair<std::unique_ptr<QualityCheckLabel>*, const char*>, 5> labels {
        { { &correlationQualityLabel, "CorrelationQualityLabel" },
          { &monoWidthQualityLabel, "MonoWidthQualityLabel" },
          { &lowLevelQualityCheckLabel, "lowLevelQualityCheckLabel" },
          { &midLevelQualityCheckLabel, "midLevelQualityCheckLabel" },
          { &highLevelQualityCheckLabel, "highLevelQualityCheckLabel" } }
    };
    int kind = 0;
    // Added hidden; applyQualityCheckMode later shows the group that belongs to the mode.
    for (auto [member, name] : labels)
        addChildComponent (zuvo::createAndAssign (*member, *this, juce::String (name), kind++));
}

FrequencyDragLine& CenterContainer::createAndAssignFrequencyLine (std::unique_ptr<FrequencyDragLine>& line)
{
    return zuvo::createAndAssign (line);
}

QualityCheckLabel& CenterContainer::getQualityLabel (std::size_t index) const
{
    // Index 0 and 1 are the labels of mode 2, index 2 to 4 those of mode 1. An index above 4 makes
    // at() throw std::out_of_range.
    const std::array<QualityCheckLabel*, 5> labels { correlationQualityLabel.get(), monoWidthQualityLabel.get(), lowLevelQualityCheckLabel.get(),
                                                     midLevelQualityCheckLabel.get(), highLevelQualityCheckLabel.get() };
    return *labels.at (index);
}

void CenterContainer::registerParameterBindings()
{
    // Maps with the same frequency axis as the frequency grid and its texts, so that a line stands
    // on the frequency it sets.
    const zuvo::Attachment::detail::XValueDragableMapper frequencies { zuvo::frequencyAxis };
    registerTrackedParameterAttachment (Parameters::general_spectral_upper_limit, *upperFrequencyLine,
                                        zuvo::Attachment::makeOneDimensionalDragable (*upperFrequencyLine, frequencies));
    registerTrackedParameterAttachment (Parameters::general_spectral_lower_limit, *lowerFrequencyLine,
                                        zuvo::Attachment::makeOneDimensionalDragable (*lowerFrequencyLine, frequencies));
    registerTrackedParameterAttachment (Parameters::general_analyzer_speed, *analyzerSpeedSlider);
    registerTrackedParameterAttachment (Parameters::general_analyzer_resolution, *analyzerResolutionSlider);
    registerTrackedParameterAttachment (Parameters::general_measurement_paused, *measurementPauseButton);
    registerTrackedParameterAttachment (Parameters::general_measurement_auto_reset, *measurementAutoResetButton);
    // The 2 ties the button to the mode value for which applyQualityCheckMode shows the mono-check
    // views.
    registerTrackedParameterAttachment (Parameters::general_quality_check_mode, *monoCheckButton, 2);
    registerTrackedParameterListeners (this, Parameters::general_quality_check_mode, Parameters::view_axis_y_offset,
                                       Parameters::general_playhead_position_info_available);
    // The two limits drive both the line attachments and this model. A dragged line thus writes
    // its parameter, the model hears of it, and the resulting range comes back through
    // frequencyRangeChanged to place both lines.
    registerTrackedParameterListeners (&frequencyRangeModel, Parameters::general_spectral_lower_limit, Parameters::general_spectral_upper_limit);

    frequencyRangeModel.onRangeChanged = [this] (FrequencyRangeConversionModel::Range range) { frequencyRangeChanged (range); };
}

//==============================================================================
void CenterContainer::updatePlots (const DisplayFrame& frame)
{
    // Held for the whole frame, so applyLevelRangeOffset cannot swap the axes after some of the
    // plots have taken their data.
    const juce::ScopedLock sl (plotLock);

    // A plot takes two curves, but the second matters for the zone, which fills the space between
    // them. Plots with a single curve pass it twice.
    spectrumFillPlot->drawData (bandPositions, frame.spectrum.curve1, frame.spectrum.curve1);
    spectrumLinePlot->drawData (bandPositions, frame.spectrum.curve2, frame.spectrum.curve2);

    referenceZonePlot->drawData (bandPositions, frame.plotData.zoneCurveB, frame.plotData.zoneCurveA);
    setVisibleFromFrame (*referenceZonePlot, zoneVisibleRequested, frame.plotData.zoneVisible);

    multiChannelMeter->setLevels (frame.levels);

    // Read once, so a mode change during the frame cannot mix the two groups. With a value other
    // than 1 or 2 no quality view receives data.
    const auto mode = qualityCheckMode.load();
    if (mode == 1)
    {
        lowLevelQualityCheckLabel->draw (frame.qualityData);
        midLevelQualityCheckLabel->draw (frame.qualityData);
        highLevelQualityCheckLabel->draw (frame.qualityData);
    }
    else if (mode == 2)
    {
        correlationQualityLabel->draw (frame.qualityData);
        monoWidthQualityLabel->draw (frame.qualityData);
        monoCheckPlot->drawData (bandPositions, frame.spectrum.curve3, frame.spectrum.curve3);
    }

    for (std::size_t i = 0; i < numReferenceTracks; ++i)
    {
        const auto& track = frame.plotData.tracks[i];
        auto& plot = *referenceTrackPlots[i];
        // Visibility is passed on even for a hidden track, since that is how its plot gets
        // switched off. The curve is handed over only for a visible one, so a hidden plot keeps
        // its last data.
        setVisibleFromFrame (plot, trackVisibleRequested[i], track.visible);
        plot.setColour (juce::Colour ((juce::uint32) track.colour));
        if (track.visible)
            plot.drawData (bandPositions, track.curve, track.curve);
    }
}

void CenterContainer::setVisibleFromFrame (juce::Component& component, std::atomic<bool>& requested, bool visible)
{
    // The exchange stores the new request and returns the previous one, so a message is posted on
    // a change and not on every frame. With a starting value of false, the requests true, true,
    // false post twice. The comparison uses the last request, not the component's own flag, which
    // may lag behind until the message has run.
    if (requested.exchange (visible) == visible)
        return;
    zuvo::AsyncInvoker::callAsync (this, [&component, visible] { component.setVisible (visible); });
}

float CenterContainer::offsetOfScalePosition (float scalePosition) noexcept
{
    // Maps scale positions from -1 to 1 onto offsets from 0 to maxLevelOffset: -1 gives 0, 0 gives
    // half the maximum and 1 gives all of it. scalePositionOfOffset is the exact inverse, and the
    // two must change together, or a stored offset would put the dragable in another place than
    // the one it came from.
    return ((scalePosition + 1.0f) * 0.5f + 0.0f) * maxLevelOffset;
}

float CenterContainer::scalePositionOfOffset (float offset) noexcept
{
    // Half of maxLevelOffset gives 2 / 2 - 1 = 0, the middle of the scale.
    return (offset - 0.0f) * 2.0f / maxLevelOffset - 1.0f;
}

void CenterContainer::applyLevelRangeOffset (float scalePosition)
{
    const auto offset = offsetOfScalePosition (scalePosition);
    {
        const juce::ScopedLock sl (plotLock);
        // The shift starts from the fixed level axis each time, so offsets do not add up: 6
        // followed by 10 ends at 10, not 16. Every view on the level axis has to get the new one
        // inside this lock; the mono-check plot is left out on purpose.
        shiftedLevelAxis = zuvo::levelAxis.withRangeOffsetBy (offset);
        spectrumFillPlot->getStyle().yAxis = shiftedLevelAxis;
        levelGrid->setYAxis (shiftedLevelAxis);
        spectrumLinePlot->getStyle().yAxis = shiftedLevelAxis;
        referenceZonePlot->getStyle().yAxis = shiftedLevelAxis;
        for (auto& plot : referenceTrackPlots)
            plot->getStyle().yAxis = shiftedLevelAxis;
        hoseDragContainer->setAxis (shiftedLevelAxis);
    }

    // The lock has been released by now, so parameter listeners do not run under it. Without a
    // link the display still moves, but the offset is not stored.
    if (auto link = lockLinkToProcessor())
        link->getParameterLink().setValue (Parameters::view_axis_y_offset.id, movra::ParameterValue { offset });

    // The level numbers are drawn by this component's own paint code from shiftedLevelAxis, so it
    // needs a repaint as well as the plots.
    repaint();
}

// Each std::get must name the type that the parameter holds: float for the offset, int for the
// mode, bool for the playhead. A different one throws std::bad_variant_access.
void CenterContainer::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    if (id == Parameters::view_axis_y_offset.id)
    {
        // Our own write of the offset comes back here; the guard stops it from applying twice.
        if (isApplyingLevelOffset)
            return;
        // The flag is up only while setPosition runs and is restored on leaving the block, even by
        // an exception. An offset notification arriving during that call returns early and so
        // cannot start another round.
        const juce::ScopedValueSetter<bool> applying (isApplyingLevelOffset, true);
        dragableAxisOffset->setPosition (scalePositionOfOffset (std::get<float> (value)));
    }
    else if (id == Parameters::general_quality_check_mode.id)
    {
        applyQualityCheckMode (std::get<int> (value));
    }
    else if (id == Parameters::general_playhead_position_info_available.id)
    {
        const auto available = std::get<bool> (value);
        // Button state and tooltip change together, so that a disabled button explains why it
        // cannot be used.
        measurementAutoResetButton->setEnabled (available);
        measurementAutoResetButton->setTooltip (available ? autoResetTooltip : autoResetUnavailableTooltip);
    }
}

void CenterContainer::applyQualityCheckMode (int mode)
{
    // The atomic hands the mode to updatePlots, which tests it to choose the views it feeds.
    qualityCheckMode.exchange (mode);
    for (auto* label : { lowLevelQualityCheckLabel.get(), midLevelQualityCheckLabel.get(), highLevelQualityCheckLabel.get() })
        label->setVisible (mode == 1);
    // The casts give the list one element type, as plot and labels are different classes. Both
    // groups test for equality, so mode 0, for example, hides them all.
    for (juce::Component* view : { static_cast<juce::Component*> (monoCheckPlot.get()), static_cast<juce::Component*> (correlationQualityLabel.get()),
                                   static_cast<juce::Component*> (monoWidthQualityLabel.get()) })
        view->setVisible (mode == 2);
}

void CenterContainer::resetMeasurement()
{
    // Does nothing once the processor link is gone.
    if (auto link = lockLinkToProcessor())
        link->getRequests().notify (ProcessingRequests::resetMagnitudeIntegration);
}

//==============================================================================
void CenterContainer::frequencyRangeChanged (FrequencyRangeConversionModel::Range range)
{
    // A line pushed by the model while the user drags the other one writes its own parameter;
    // a change from the host moves both lines silently.
    upperFrequencyLine->setFrequency (range.getEnd(), lowerFrequencyLine->isMouseOverOrDragging (false));
    // Each line is told about the mouse state of the other one. While the upper line is dragged,
    // the lower gets true and may write its parameter; the dragged line already writes its own
    // through its attachment.
    lowerFrequencyLine->setFrequency (range.getStart(), upperFrequencyLine->isMouseOverOrDragging (false));
}

void CenterContainer::layOutFrequencyLines (juce::Rectangle<int> plotArea)
{
    const auto font = textFont();
    // Measured from a sample text, so the line component is wide enough for a readout of that
    // length in the current font.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat ("20.00 kHz"));
    const auto cy = plotArea.getY() + plotArea.getHeight() / 2;
    const auto margin = (int) (0.1f * (float) plotArea.getWidth());
    // The areas have no height and sit at half the plot's height, which leaves the lines a purely
    // horizontal path.
    const juce::Rectangle<int> area (plotArea.getX(), cy, plotArea.getWidth(), 0);
    const auto pathWidth = juce::jmax (0, plotArea.getWidth() - margin);

    lowerFrequencyLine->setFont (font);
    upperFrequencyLine->setFont (font);
    for (auto* line : { lowerFrequencyLine.get(), upperFrequencyLine.get() })
        line->setSize (textWidth, plotArea.getHeight());
    // The lower line stays out of the rightmost tenth of the plot, the upper one out of the leftmost.
    lowerFrequencyLine->placeIn (area, { plotArea.getX(), cy, pathWidth, 0 });
    upperFrequencyLine->placeIn (area, { plotArea.getX() + margin, cy, pathWidth, 0 });
}

juce::Font CenterContainer::textFont() const
{
    return TargetViewHelpers::styleFont (*this, zuvo::LookAndFeel::smallTextFontId);
}

void CenterContainer::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // All four measures come from the width, even a, which is taken off the height for the
    // frequency texts. At a width of 1000 they are 49, 130, 90 and 40: the plot area ends at 870,
    // the meter takes 870 to 960, and the last 40 remain for its numbers.
    const auto a = roundedFraction (0.049166664f, w);
    const auto b = roundedFraction (0.13f, w);
    const auto c = roundedFraction (0.09f, w);
    const auto d = roundedFraction (0.04f, w);
    const auto plotW = juce::jmax (0, w - b);
    const auto plotH = juce::jmax (0, h - a);

    levelGrid->setBounds (0, 0, plotW, plotH);
    const auto level = levelGrid->getBounds();
    // The level grid reaches to the left edge, while the curves start d further right. The strip
    // between them holds the level numbers and is also the area of the dragable offset.
    const juce::Rectangle<int> plot (level.getX() + d, level.getY(), juce::jmax (0, level.getWidth() - d), level.getHeight());
    frequencyGrid->setBounds (plot);

    multiChannelMeter->setBounds (plotW, 0, juce::jmax (0, c), plotH);
    // Wider than the meter itself, so the lines run on beneath the meter's numbers.
    meterGrid->setBounds (juce::jmin (w, plotW), 0, juce::jmax (0, w - plotW), plotH);

    for (auto* p : { spectrumFillPlot.get(), spectrumLinePlot.get(), referenceZonePlot.get(), monoCheckPlot.get() })
        p->setBounds (plot);
    for (auto& p : referenceTrackPlots)
        p->setBounds (plot);

    dragableAxisOffset->setBounds (juce::jmin (plot.getX(), level.getX()), level.getY(), juce::jmax (0, plot.getX() - level.getX()), level.getHeight());
    hoseDragContainer->setBounds (plot.getX(), plot.getY(), juce::jmax (0, roundedFraction (0.15f, w)), plot.getHeight());

    layOutFrequencyLines (plot);

    // The control row runs along the bottom of the plot; items that no longer fit get no width.
    const auto rowH = juce::jmin (plotH, roundedFraction (0.034416664f, w));
    const auto rowY = plotH - rowH;
    // At a width of 1000 the row starts at 310 with 560 left. The seven widths add up to 340, so
    // it ends at 650. Since x is limited to plotW and each width to what remains, the remainder
    // cannot fall below zero.
    auto x = juce::jmin (plotW, roundedFraction (0.31f, w));
    auto remaining = plotW - x;
    const std::array<std::pair<juce::Component*, float>, 7> row { { { measurementPauseButton.get(), 0.025f },
                                                                    { measurementResetButton.get(), 0.025f },
                                                                    { measurementAutoResetButton.get(), 0.025f },
                                                                    { analyzerSpeedLabel.get(), 0.065f },
                                                                    { analyzerSpeedSlider.get(), 0.05f },
                                                                    { analyzerResolutionLabel.get(), 0.085f },
                                                                    { analyzerResolutionSlider.get(), 0.065f } } };
    for (auto [component, fraction] : row)
    {
        const auto width = juce::jmin (remaining, roundedFraction (fraction, w));
        component->setBounds (x, rowY, width, rowH);
        x += width;
        remaining -= width;
    }

    const auto font = textFont();
    analyzerSpeedLabel->setFont (font);
    analyzerResolutionLabel->setFont (font);
    analyzerSpeedSlider->getValueBox().setFont (font);
    analyzerResolutionSlider->getValueBox().setFont (font);

    // These fractions refer to the whole component, not to the plot area, so they do not follow
    // changes to the margins above.
    monoCheckButton->setBoundsRelative (0.858f, 0.925f, 0.115f, 0.042f);
    correlationQualityLabel->setBoundsRelative (0.507f, 0.719f, 0.323f, 0.081f);
    monoWidthQualityLabel->setBoundsRelative (0.071f, 0.719f, 0.3f, 0.081f);
    lowLevelQualityCheckLabel->setBoundsRelative (0.057f, 0.15f, 0.236f, 0.079f);
    midLevelQualityCheckLabel->setBoundsRelative (0.337f, 0.15f, 0.236f, 0.079f);
    highLevelQualityCheckLabel->setBoundsRelative (0.614f, 0.15f, 0.236f, 0.079f);
}

//==============================================================================
void CenterContainer::paint (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    g.setColour (findColour (LookAndFeel_ArvoMeters::separatorColourId));
    g.fillRect (plot.getX(), 0, 1, plot.getHeight());
    drawScaleTexts (g);
}

void CenterContainer::paintOverChildren (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    g.setColour (findColour (LookAndFeel_ArvoMeters::separatorColourId));
    // Drawn after the children, because the grids, plots and meter would otherwise cover these
    // edge lines.
    g.fillRect (0, 0, getWidth(), 1);
    g.fillRect (0, plot.getBottom() - 1, getWidth(), 1);
}

void CenterContainer::drawScaleTexts (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto font = textFont();
    const auto f = font.getHeight();
    const auto plot = getPlotArea();
    const auto plotBottom = plot.getBottom();
    g.setColour (findColour (LookAndFeel_ArvoMeters::scaleTextColourId));
    g.setFont (font);

    for (const auto value : frequencyTextValues)
    {
        const auto x = plot.getX() + (int) ((float) plot.getWidth() * zuvo::frequencyAxis.valueToPosition ((float) value));
        // Values from 1000 up are shortened by whole thousands: 500 stays "500", 2000 becomes
        // "2k". The text box is as wide as the component and centred on x, so the box does not cut
        // off a text near the edge.
        const auto text = value < 1000 ? juce::String (value) : juce::String (value / 1000) + "k";
        g.drawText (text, juce::Rectangle<int> (x - w / 2, plotBottom - juce::roundToInt (0.5f * f), w, juce::jmax (0, h - plotBottom)),
                    juce::Justification::centred, false);
    }

    const auto meter = meterGrid->getBounds();
    const auto meterRight = multiChannelMeter->getRight();
    for (const auto value : meterLineValues)
    {
        const auto y = (float) (meter.getY() + (int) ((float) meter.getHeight() * zuvo::meterAxis.valueToPosition ((float) value)));
        // The box begins 1.15 font heights above the line and the text sits at its top. With a
        // font height of 10 the text covers about y - 11.5 to y - 1.5, just above its line. The
        // level numbers use the same placing.
        g.drawText (juce::String (value), juce::Rectangle<float> ((float) meterRight, y - 1.15f * f, (float) juce::jmax (0, meter.getRight() - meterRight), 2.3f * f),
                    juce::Justification::centredTop, false);
    }

    // The level texts follow the shifted axis; those moved out of the strip are clipped.
    const juce::Graphics::ScopedSaveState saved (g);
    // The clip would cut off the frequency and meter texts too, so the level numbers come last;
    // the saved state restores the clip on return.
    g.reduceClipRegion (dragableAxisOffset->getBounds());
    const auto level = levelGrid->getBounds();
    for (const auto value : levelLineValues)
    {
        const auto y = (float) (level.getY() + (int) ((float) level.getHeight() * shiftedLevelAxis.valueToPosition ((float) value)));
        g.drawText (juce::String (value), juce::Rectangle<float> ((float) juce::jmin (0, plot.getX()), y - 1.15f * f, (float) juce::jmax (0, plot.getX()), 2.3f * f),
                    juce::Justification::centredTop, false);
    }
}
