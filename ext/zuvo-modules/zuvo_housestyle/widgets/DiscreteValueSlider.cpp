/*
 * Lets two radio buttons stand in for a slider's face and keeps both sides in step. A click writes
 * the option's value to the slider; a value set from elsewhere comes back through the slider's
 * listener call and selects the nearer button without notification, so the two paths cannot chase
 * each other. The slider's range has to contain both option values, since setValue limits what it
 * is given.
 */
namespace zuvo
{
DiscreteValueSlider::DiscreteValueSlider()
{
    for (auto* button : { &firstButton, &secondButton })
    {
        *button = std::make_unique<juce::TextButton> ("<not set>");
        (*button)->setClickingTogglesState (true);
        (*button)->setRadioGroupId (1);
        addAndMakeVisible (**button);
        (*button)->addListener (this);
    }

    // The slider listens to itself, so that values set by code or an attachment also move the
    // buttons.
    addListener (this);
    // Silent, so that construction does not write a value before the options are set.
    firstButton->setToggleState (true, juce::dontSendNotification);
    connectEdges();
    setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
}

DiscreteValueSlider::~DiscreteValueSlider()
{
    // Ends the self-registration while the buttons used by sliderValueChanged still exist.
    removeListener (this);
}

// Stores the option only; neither the slider's value nor the selected button is updated.
void DiscreteValueSlider::setFirstOption (const juce::String& text, float value)
{
    firstButton->setButtonText (text);
    firstValue = value;
}

void DiscreteValueSlider::setSecondOption (const juce::String& text, float value)
{
    secondButton->setButtonText (text);
    secondValue = value;
}

float DiscreteValueSlider::getSelectedValue() const   { return firstButton->getToggleState() ? firstValue : secondValue; }
float DiscreteValueSlider::getUnselectedValue() const { return firstButton->getToggleState() ? secondValue : firstValue; }
juce::String DiscreteValueSlider::getSelectedText() const   { return (firstButton->getToggleState() ? firstButton : secondButton)->getButtonText(); }
juce::String DiscreteValueSlider::getUnselectedText() const { return (firstButton->getToggleState() ? secondButton : firstButton)->getButtonText(); }

void DiscreteValueSlider::connectEdges()
{
    if (orientation == 1)
    {
        firstButton->setConnectedEdges (juce::Button::ConnectedOnBottom);
        secondButton->setConnectedEdges (juce::Button::ConnectedOnTop);
    }
    else
    {
        firstButton->setConnectedEdges (juce::Button::ConnectedOnRight);
        secondButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    }
}

void DiscreteValueSlider::setOrientation (int newOrientation)
{
    orientation = newOrientation;
    connectEdges();
    // The bounds have not changed, so no layout would follow by itself.
    resized();
}

void DiscreteValueSlider::setTooltip (const juce::String& text)
{
    // The buttons cover the slider and are what lies under the mouse, so they need the text too.
    juce::Slider::setTooltip (text);
    firstButton->setTooltip (text);
    secondButton->setTooltip (text);
}

void DiscreteValueSlider::resized()
{
    // The slider's own layout is left out on purpose: the two buttons are the whole face.
    const auto w = getWidth();
    const auto h = getHeight();

    if (orientation == 1)
    {
        firstButton->setBounds (0, 0, w, juce::jmax (0, h / 2));
        // Starts one pixel early so that the touching borders overlap: at a height of 40 the first
        // button covers 0 to 19 and the second 19 to 38.
        secondButton->setBounds (0, h / 2 - 1, w, juce::jmax (0, h / 2));
    }
    else
    {
        firstButton->setBounds (0, 0, juce::jmax (0, w / 2), h);
        secondButton->setBounds (w / 2 - 1, 0, juce::jmax (0, w / 2), h);
    }
}

void DiscreteValueSlider::buttonClicked (juce::Button* button)
{
    // The button being switched off by the radio group can report a click as well; the toggle
    // state keeps it from writing its value.
    if (button == firstButton.get() && firstButton->getToggleState())
        setValue (firstValue, juce::sendNotificationAsync);
    else if (button == secondButton.get() && secondButton->getToggleState())
        setValue (secondValue, juce::sendNotificationAsync);
}

void DiscreteValueSlider::sliderValueChanged (juce::Slider*)
{
    const auto v = (float) getValue();
    // A tie goes to the second option: with options 0 and 1, 0.3 picks the first button and 0.5
    // the second.
    auto& chosen = std::abs (secondValue - v) > std::abs (firstValue - v) ? *firstButton : *secondButton;
    chosen.setToggleState (true, juce::dontSendNotification);
}
} // namespace zuvo
