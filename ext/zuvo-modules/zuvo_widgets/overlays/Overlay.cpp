/*
 * Paints a backdrop that covers its own area and builds a slide sequence from such backdrops. An
 * Overlay fills itself with a gradient or flat colour, draws its picture on top, and restacks
 * itself below its listed front components when its visibility or that list changes. SlideShow
 * owns its slides, but only the slide being shown is a child component, tracked by a raw pointer.
 * Stepping, starting and toggling the navigation all end in showSlide(), which swaps that child
 * and decides which buttons are visible.
 */
namespace zuvo
{
Overlay::Overlay (juce::Colour colour)
    : backgroundColour (colour)
{
    // A default-constructed juce::ColourGradient leaves these members for its user to set. It has
    // no colour stops yet, so paint() uses the flat colour until setBackgroundGradient() supplies
    // a visible stop.
    backgroundGradient.point1 = {};
    backgroundGradient.point2 = {};
    backgroundGradient.isRadial = false;
}

Overlay::~Overlay()
{
    frontComponents.clear();
    drawable.reset();
}

// The list holds raw pointers and takes no ownership, so a component must be removed from it
// before it is deleted. Calling visibilityChanged() directly applies the new stacking at once.
void Overlay::addFrontComponent (juce::Component* component)
{
    frontComponents.push_back (component);
    visibilityChanged();
}

// Erases the first match only, so a component added twice stays listed once. An unknown component
// changes nothing in the list, but the restacking still runs.
void Overlay::removeFrontComponent (juce::Component* component)
{
    const auto found = std::find (frontComponents.begin(), frontComponents.end(), component);
    if (found != frontComponents.end())
        frontComponents.erase (found);
    visibilityChanged();
}

// The overlay keeps its own copy, so the caller's drawable may be destroyed afterwards.
void Overlay::setDrawable (const juce::Drawable& drawableToCopy)
{
    drawable = drawableToCopy.createCopy();
    repaint();
}

void Overlay::setBackgroundGradient (const juce::ColourGradient& gradient)
{
    backgroundGradient = gradient;
    repaint();
}

void Overlay::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

// The overlay has to rise before its front components do, or it would end up covering them.
// Passing false raises it without taking keyboard focus.
void Overlay::visibilityChanged()
{
    if (isVisible())
        toFront (false);

    bringFrontComponentsForward();
}

// Components are raised in list order, so among ordinary siblings the one added last ends on top.
void Overlay::bringFrontComponentsForward()
{
    for (auto* component : frontComponents)
    {
        if (component == nullptr)
            continue;

        // A component on the desktop has a native window of its own, so its peer is raised instead
        // of its place among siblings.
        if (component->isOnDesktop())
        {
            if (auto* peer = component->getPeer())
                peer->toFront (false);
        }
        else
        {
            component->toFront (false);
        }
    }
}

void Overlay::paint (juce::Graphics& g)
{
    // One stop with non-zero alpha is enough to select the gradient. It replaces the flat colour
    // rather than blending with it, so translucent stops show what lies behind the overlay.
    bool gradientVisible = false;
    for (int i = 0; i < backgroundGradient.getNumColours(); ++i)
        gradientVisible = gradientVisible || backgroundGradient.getColour (i).getAlpha() != 0;

    if (gradientVisible)
    {
        g.setGradientFill (backgroundGradient);
        g.fillAll();
    }
    else
    {
        g.fillAll (backgroundColour);
    }

    if (drawable != nullptr)
        drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement (drawablePlacement), 1.0f);
}

//==============================================================================
namespace
{
std::unique_ptr<juce::ShapeButton> makeNavigationButton (const juce::String& name, const juce::Path& shape)
{
    // The three fill colours are transparent, which leaves the outline as the only visible part;
    // mouseEnter() and mouseExit() change its thickness.
    auto button = std::make_unique<juce::ShapeButton> (name, juce::Colours::transparentBlack, juce::Colours::transparentBlack,
                                                       juce::Colours::transparentBlack);
    button->setShape (shape, true, true, false);
    button->setOutline (juce::Colours::white, 1.0f);
    return button;
}

juce::Path chevron (bool pointingLeft)
{
    juce::Path path;
    path.startNewSubPath (50.0f, 0.0f);
    path.lineTo (25.0f, 25.0f);
    path.lineTo (50.0f, 50.0f);
    // Half a turn about (25, 25) sends (50, 0) to (0, 50) and (50, 50) to (0, 0), while the tip at
    // (25, 25) stays, so it now points right.
    if (! pointingLeft)
        path.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, 25.0f, 25.0f));
    return path;
}

juce::Path cross()
{
    juce::Path path;
    path.startNewSubPath (50.0f, 0.0f);
    path.lineTo (0.0f, 50.0f);
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (50.0f, 50.0f);
    return path;
}
} // namespace

SlideShow::SlideShow()
{
    previousButton = makeNavigationButton ("previous", chevron (true));
    nextButton = makeNavigationButton ("next", chevron (false));
    closeButton = makeNavigationButton ("close", cross());

    for (auto* button : { previousButton.get(), nextButton.get(), closeButton.get() })
    {
        // showSlide() brings the slide to the front, so the buttons must be always on top to stay
        // clickable above it.
        button->setAlwaysOnTop (true);
        addAndMakeVisible (*button);
        button->addListener (this);
        // Lets the hover events of the buttons reach mouseEnter() and mouseExit() of the show.
        button->addMouseListener (this, true);
    }
}

SlideShow::~SlideShow()
{
    if (currentSlide != nullptr)
        removeChildComponent (currentSlide);
    currentSlide = nullptr;

    for (auto* button : { previousButton.get(), nextButton.get(), closeButton.get() })
        button->removeMouseListener (this);

    previousButton.reset();
    nextButton.reset();
    closeButton.reset();
    slides.clear();
}

// Data that cannot be read as a picture still adds a slide, a transparent one. The show owns the
// returned slide, so the pointer is valid until removeSlide() or the show's destruction.
Overlay* SlideShow::addSlide (const void* data, size_t sizeInBytes)
{
    auto slide = std::make_unique<Overlay> (juce::Colours::transparentBlack);

    if (auto picture = juce::Drawable::createFromImageData (data, sizeInBytes))
        slide->setDrawable (*picture);

    slide->setBounds (getLocalBounds());
    slide->repaint();
    return static_cast<Overlay*> (slides.add (slide.release()));
}

// Ignores a component that is not one of the slides. The current slide is detached and forgotten
// before it is deleted; no other slide takes its place here, and currentIndex keeps its value.
void SlideShow::removeSlide (juce::Component* slide)
{
    if (! slides.contains (slide))
        return;

    if (slide == currentSlide)
    {
        removeChildComponent (currentSlide);
        currentSlide = nullptr;
    }

    slides.removeObject (slide, true);
}

void SlideShow::showSlide (int index)
{
    if (currentSlide != nullptr)
        removeChildComponent (currentSlide);

    // An index out of range leaves no slide on screen, while currentIndex and the buttons stay as
    // they were.
    if (! juce::isPositiveAndBelow (index, slides.size()))
    {
        currentSlide = nullptr;
        return;
    }

    currentSlide = slides[index];
    currentSlide->setVisible (true);
    addChildComponent (currentSlide);
    currentSlide->toFront (true);
    currentIndex = index;

    // With three slides, index 0 hides "previous" and index 2 hides "next".
    previousButton->setVisible (index > 0 && navigationVisible);
    nextButton->setVisible (index != slides.size() - 1 && navigationVisible);
    closeButton->setVisible (navigationVisible);
}

void SlideShow::showNextSlide()
{
    if (! slides.isEmpty())
        showSlide ((currentIndex + 1) % slides.size());
}

// Adding the size first keeps the left side of % from going negative: with three slides, index 0
// gives (0 + 3 - 1) % 3 = 2.
void SlideShow::showPreviousSlide()
{
    if (! slides.isEmpty())
        showSlide ((currentIndex + slides.size() - 1) % slides.size());
}

void SlideShow::start()
{
    if (slides.isEmpty())
        return;

    setVisible (true);
    currentIndex = 0;
    showSlide (0);
}

void SlideShow::showCurrentSlide()
{
    if (slides.isEmpty())
        return;

    showSlide (currentIndex);
    if (currentSlide != nullptr)
        currentSlide->setVisible (true);
}

// Hides the whole show but keeps the current slide and index, so making it visible again returns
// to the same slide.
void SlideShow::close()
{
    if (! slides.isEmpty() && currentSlide != nullptr)
        setVisible (false);
}

// The flag must change before showCurrentSlide(), because showSlide() reads it to set the buttons.
// With no slides only the flag is stored.
void SlideShow::hideNavigation()
{
    navigationVisible = false;
    showCurrentSlide();
}

void SlideShow::showNavigation()
{
    navigationVisible = true;
    showCurrentSlide();
}

void SlideShow::buttonClicked (juce::Button* button)
{
    if (button == previousButton.get())
        showPreviousSlide();
    else if (button == nextButton.get())
        showNextSlide();
    else if (button == closeButton.get())
        close();
}

void SlideShow::mouseEnter (const juce::MouseEvent& event)
{
    for (auto* button : { previousButton.get(), nextButton.get(), closeButton.get() })
        button->setOutline (juce::Colours::white, event.eventComponent == button ? 1.5f : 1.0f);
}

void SlideShow::mouseExit (const juce::MouseEvent&)
{
    for (auto* button : { previousButton.get(), nextButton.get(), closeButton.get() })
        button->setOutline (juce::Colours::white, 1.0f);
}

void SlideShow::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    for (auto* slide : slides)
        slide->setBounds (getLocalBounds());

    auto place = [] (juce::Component& c, float x, float y, float width, float height)
    { c.setBounds (juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (width), juce::roundToInt (height)); };

    // At 1000 x 500, "previous" starts at x = 3 and "next" ends at 947 + 50 = 997, leaving equal
    // margins. The close button takes both sides from the width, here 20 x 20, to stay square.
    place (*previousButton, 0.003f * w, 0.46f * h, 0.05f * w, 0.08f * h);
    place (*nextButton, 0.947f * w, 0.46f * h, 0.05f * w, 0.08f * h);
    place (*closeButton, 0.947f * w, 0.046f * h, 0.02f * w, 0.02f * w);
}
} // namespace zuvo
