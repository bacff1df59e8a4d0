/*
 * Builds and lays out the strip of readouts, target choice, level numbers, presets and check
 * button, and passes data on to them. Each frame goes from updateFromFrame to the band readouts
 * and the level numbers, while a change of the plot's offset arrives separately and moves the
 * range of the indicators. The children exist from construction until the destructor, so the
 * methods use them without null checks.
 */
#include "TopContainer.h"
#include "LookAndFeel_ArvoQuintel.h"

TopContainer::TopContainer (movra::TopLevelViewComponent& editor, ReferenceTrackViewController& referenceTracks)
    : zuvo::ViewComponentOfType<juce::Component> (editor, "TopContainer")
{
    readoutContainer = std::make_unique<ReadoutContainer> (*this);
    addAndMakeVisible (*readoutContainer);

    targetContainer = std::make_unique<TargetContainer> (
        *this, referenceTracks, Parameters::target_use_reference_tracks_reference,
        ReferenceDropdown::Config { Parameters::target_selected_factory_reference, "Spectral Reference Item", 16 });
    addAndMakeVisible (*targetContainer);

    numericLevelsContainer = std::make_unique<NumericLevelsContainer> (*this, "NumericLevelsContainer");
    numericLevelsContainer->setTooltip ("RMS value of the channel [dB].");
    addAndMakeVisible (*numericLevelsContainer);

    presetContainer = std::make_unique<PresetContainer> (*this, editor);
    addAndMakeVisible (*presetContainer);

    createAndAssignQuintelCheckButton();
    addAndMakeVisible (*quintelCheckButton);

    registerTrackedParameterAttachment (Parameters::general_quality_check_mode, *quintelCheckButton, 1);
    // Registered last, when the readout container that parameterValueChanged uses already exists.
    registerTrackedParameterListeners (this, Parameters::view_axis_y_offset);
}

TopContainer::~TopContainer()
{
    // Takes the children down in reverse order of creation, while this container, their parent
    // view, is still whole.
    quintelCheckButton.reset();
    presetContainer.reset();
    numericLevelsContainer.reset();
    targetContainer.reset();
    readoutContainer.reset();
}

void TopContainer::createAndAssignQuintelCheckButton()
{
    // A second call keeps the existing button, and with it the parameter attachment that refers to
    // it.
    if (quintelCheckButton != nullptr)
        return;

    quintelCheckButton = std::make_unique<juce::TextButton> ("CenterContainer::quintelCheckButton");
    quintelCheckButton->setButtonText ("Quintel Check");
    quintelCheckButton->setTooltip ("Evaluate the spectral balance of your signal.");
    quintelCheckButton->setWantsKeyboardFocus (false);
    quintelCheckButton->setClickingTogglesState (true);
    styleQuintelCheckButton();
    quintelCheckButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xe6ffffff));
    quintelCheckButton->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
}

void TopContainer::styleQuintelCheckButton()
{
    // The properties hold colours as text, a snapshot that does not follow a change of
    // look-and-feel. They have to be set again when the colours may resolve differently, and the
    // button must exist by then.
    auto& properties = quintelCheckButton->getProperties();
    properties.set ("button_outlineColour", findColour (LookAndFeel_ArvoMeters::separatorColourId).toString());
    properties.set ("button_backgroundOffHoverColour", findColour (LookAndFeel_ArvoMeters::lightGreyColourId).toString());
    properties.set ("button_textHoverColour", juce::Colour (0xff000000).toString());
    properties.set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
}

void TopContainer::parentHierarchyChanged()
{
    // While it is built the container has no parent yet, so its colours come from the default
    // look-and-feel; once it sits in the editor they are looked up again under the product's.
    styleQuintelCheckButton();
}

void TopContainer::updateFromFrame (const DisplayFrame& frame)
{
    readoutContainer->updateFromFrame (frame.bandQuality);
    numericLevelsContainer->setLevels (frame.levels);
}

void TopContainer::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    if (id != Parameters::view_axis_y_offset.id)
        return;
    // A value that holds no float is ignored, and the indicators keep their range.
    const auto* offset = std::get_if<float> (&value);
    if (offset == nullptr)
        return;

    // The plot shows 60 dB from offset - 60 up to the offset; the indicators take its middle half.
    const auto v = *offset;
    // An offset of 0 gives a plot from -60 to 0 and indicators from -45 to -15; an offset of -10
    // moves them to -55 and -25.
    for (std::size_t i = 0; i < 3; ++i)
        readoutContainer->getLevelIndicator (i).setRange (v - 45.0f, v - 15.0f);
}

void TopContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto fh = (float) h;

    // With w = 800 and h = 200, c is 69 and gap is 12, so the readouts cover y = 131 to 188.
    // Limiting gap to c keeps the height from going negative.
    const int c = juce::jmin (h, juce::roundToInt (0.343f * fh));
    const int gap = juce::jmin (c, juce::roundToInt (0.06f * fh));
    readoutContainer->setBounds (0, h - c, juce::jmin (w, juce::roundToInt (0.85f * (float) w)), c - gap);

    // The fractions are turned into pixels at once, so they are applied again on each resize. The
    // numbers end at 0.94 of the height, level with the readouts.
    numericLevelsContainer->setBoundsRelative (0.87f, 0.799f, 0.09f, 0.141f);

    // a is the lower edge and t the height: at h = 200 the row covers y = 72 to 123, above the
    // readouts.
    const int a = juce::jmax (juce::roundToInt (0.6149f * fh), 0);
    const int t = juce::jmin (a, juce::roundToInt (0.2568f * fh));
    targetContainer->setBounds (0, a - t, w, t);

    presetContainer->setBoundsRelative (0.585f, 0.12f, 0.334f, 0.114f);
    quintelCheckButton->setBoundsRelative (0.857f, 0.673f, 0.114f, 0.1293f);
}
