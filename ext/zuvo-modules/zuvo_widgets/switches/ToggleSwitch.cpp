/*
 * Keeps a thumb child at the end that matches the toggle state: resized places it at once,
 * buttonStateChanged slides it there, and paintButton hands its current bounds to the
 * look-and-feel.
 */
namespace zuvo
{
ToggleSwitch::ToggleSwitch (const juce::String& name)
    : juce::Button (name), lastToggleState (getToggleState())
{
    setClickingTogglesState (true);
    thumb.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (thumb);
}

int ToggleSwitch::getThumbX() const
{
    const auto width = getWidth();
    const auto margin = juce::roundToInt ((float) width * marginProportion);
    const auto thumbWidth = juce::roundToInt ((float) width * thumbWidthProportion);
    // At width 100 with both proportions 0.1, x is 80 when on and 10 when off; inverted swaps the
    // two.
    return getToggleState() != inverted ? width - thumbWidth - margin : margin;
}

void ToggleSwitch::resized()
{
    thumb.setBounds (getThumbX(), 0, juce::roundToInt ((float) getWidth() * thumbWidthProportion), getHeight());
}

void ToggleSwitch::buttonStateChanged()
{
    // Hovering and pressing call this too; only a real toggle may start the slide.
    if (getToggleState() == lastToggleState)
        return;

    lastToggleState = getToggleState();

    if (thumb.getWidth() > 0 && thumb.getHeight() > 0)
        juce::Desktop::getInstance().getAnimator().animateComponent (
            &thumb, { getThumbX(), 0, thumb.getWidth(), thumb.getHeight() }, 1.0f, 100, false, 1.0, 0.1);
}

void ToggleSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawToggleSwitch (g, *this, thumb.getBounds());
}
} // namespace zuvo
