namespace zuvo
{
void ScrollableTextArea::Body::resized()
{
    const auto maxWidth = (float) (getWidth() - margins.getLeftAndRight());

    if (balancedLineLengths)
        layout.createLayoutWithBalancedLineLengths (text, maxWidth, 10000000.0f);
    else
        layout.createLayout (text, maxWidth, 10000000.0f);

    const auto height = (int) std::ceil (layout.getHeight()) + margins.getTopAndBottom();

    if (height != getHeight())
        setSize (getWidth(), height); // runs resized once more, for the same width
}

void ScrollableTextArea::Body::setText (const juce::AttributedString& newText)
{
    text = newText;
    resized();
    repaint();
}

void ScrollableTextArea::Body::paint (juce::Graphics& g)
{
    layout.draw (g, margins.subtractedFrom (getLocalBounds()).toFloat());
}

ScrollableTextArea::ScrollableTextArea (const juce::AttributedString& text)
    : body (std::make_unique<Body> (text))
{
    setViewedComponent (body.get(), false);
}

ScrollableTextArea::~ScrollableTextArea()
{
    setViewedComponent (nullptr, false);
    body.reset();
}

void ScrollableTextArea::usePlainWrapping()
{
    body->balancedLineLengths = false;
    body->resized();
}

void ScrollableTextArea::setText (const juce::AttributedString& text)
{
    body->setText (text);
    fitBodyToView();
}

void ScrollableTextArea::resized()
{
    juce::Viewport::resized();
    fitBodyToView();
}

void ScrollableTextArea::fitBodyToView()
{
    body->setSize (getMaximumVisibleWidth(), body->getHeight());

    // The text may have grown tall enough to bring in the scroll bar, which narrows the view:
    // wrap once more to the narrower width so no text hides under the bar.
    if (body->getWidth() != getMaximumVisibleWidth())
        body->setSize (getMaximumVisibleWidth(), body->getHeight());
}
} // namespace zuvo
