/*
 * Lets a developer adjust a running JUCE interface by hand and compare it with a picture of the
 * intended design. A modifier-click caught by a desktop-wide mouse listener puts a frame over the
 * clicked component, and the same click on the frame takes it away. Dragging or resizing the frame
 * triggers its moved and resized callbacks, which copy its bounds to the component behind it and
 * refresh a small readout window. Separately, an overlay stretches a chosen image across its own
 * area, with an on/off button and an opacity slider.
 */
namespace zuvo
{
namespace
{
    // The area that proportions are measured against: the parent's local bounds, or the whole
    // display for a component without a parent. If no display is found the result is empty, which
    // share turns into zeros.
    juce::Rectangle<int> referenceAreaOf (const juce::Component& component)
    {
        if (auto* parent = component.getParentComponent())
            return parent->getLocalBounds();

        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds()))
            return display->totalArea;

        return {};
    }

    // An empty reference area gives 0 instead of a division by zero. A value of 50 in a whole of
    // 200 gives 0.25.
    float share (int value, int whole) { return whole != 0 ? (float) value / (float) whole : 0.0f; }
} // namespace

LiveConstrainer::InfoComponent::InfoComponent (juce::Component& t) : target (t)
{
    setSize (infoWidth, infoHeight);
}

juce::String LiveConstrainer::InfoComponent::getText() const
{
    const auto area = referenceAreaOf (target);
    const auto W = area.getWidth();
    const auto H = area.getHeight();
    auto line = [] (const char* name, int v, int whole)
    { return juce::String (name) + ": " + juce::String (v) + " (" + toFixedText ((double) share (v, whole), 3) + ")\n"; };

    // Horizontal values are divided by the area's width and vertical ones by its height. These
    // four lines match the limit of four passed to drawFittedText in paint.
    return line ("X", printed.getX(), W) + line ("Y", printed.getY(), H)
         + line ("W", printed.getWidth(), W) + line ("H", printed.getHeight(), H);
}

void LiveConstrainer::InfoComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff262b2f));
    g.fillRoundedRectangle (3.0f, 3.0f, (float) juce::jmax (0, getWidth() - 6), (float) juce::jmax (0, getHeight() - 6), 3.0f);
    g.setColour (juce::Colours::white);
    g.drawFittedText (getText(), 10, 0, juce::jmax (0, getWidth() - 10), getHeight(), juce::Justification::centredLeft, 4);
}

//==============================================================================
LiveConstrainer::LiveConstrainer (juce::Component& t)
    : target (&t)
{
    // The readout and the resizer are created before setBounds below, because that call can run
    // update, which places both of them.
    info = std::make_unique<InfoComponent> (t);
    // A desktop window of its own lets the readout lie outside the parent's area, and ignoring key
    // presses leaves the keyboard with the interface being adjusted.
    info->addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    info->setAlwaysOnTop (true);
    info->setVisible (false);

    resizer = std::make_unique<Resizer> (this, &sizeLimits);
    resizer->setBorderThickness (juce::BorderSize<int> (5));
    // The border's mouse events also arrive in this class's handlers, with the border as
    // eventComponent. That is why the handlers compare eventComponent before acting.
    resizer->addMouseListener (this, true);
    addAndMakeVisible (*resizer);

    // Sharing the target's parent puts both in one coordinate space, so bounds can be copied
    // between them unchanged. It comes before setBounds so that update already measures against
    // the parent.
    if (auto* parent = t.getParentComponent())
        parent->addAndMakeVisible (this);

    setBounds (t.getBounds());
    // Both must be siblings for this to work. With the target behind, the frame receives the mouse
    // first.
    t.toBehind (this);

    const auto area = referenceAreaOf (t);
    // The starting bounds are kept as shares of the reference area, for mouseDoubleClick to
    // restore. A width of 100 in a parent 400 wide is stored as 0.25.
    relativeBounds = { share (t.getX(), area.getWidth()), share (t.getY(), area.getHeight()),
                       share (t.getWidth(), area.getWidth()), share (t.getHeight(), area.getHeight()) };
}

LiveConstrainer::~LiveConstrainer()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    resizer->removeMouseListener (this);
    resizer.reset();
    info.reset();
}

void LiveConstrainer::setOutlineColour (juce::Colour colour)
{
    outlineColour = colour;
    repaint();
}

juce::Rectangle<int> LiveConstrainer::getReferenceArea() const { return referenceAreaOf (*this); }

bool LiveConstrainer::isResizing() const
{
    // The argument includes child components of the border. The null test covers calls made while
    // there is no resizer.
    return resizer != nullptr && resizer->isMouseButtonDown (true);
}

// Builds the bounds as source text ready to paste. For bounds of 10, 20, 100, 50 in a 400 by 200
// parent, the proportions are 0.025, 0.1, 0.25 and 0.25.
juce::String LiveConstrainer::getBoundsText (bool asProportions) const
{
    const auto b = getBounds();

    if (! asProportions)
        return "Rectangle<int>(" + juce::String (b.getX()) + ", " + juce::String (b.getY()) + ", "
             + juce::String (b.getWidth()) + ", " + juce::String (b.getHeight()) + ");";

    const auto area = getReferenceArea();
    auto f = [] (int v, int whole) { return juce::String (toFixedText ((double) share (v, whole), 3)) + "f"; };
    return "Rectangle<float>(" + f (b.getX(), area.getWidth()) + ", " + f (b.getY(), area.getHeight()) + ", "
         + f (b.getWidth(), area.getWidth()) + ", " + f (b.getHeight(), area.getHeight()) + ");";
}

void LiveConstrainer::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;

    if (e.mods.isCtrlDown() && e.mods.isLeftButtonDown())
        outlineVisible = ! outlineVisible;

    // Kept relative to the frame, as the grab point that mouseDrag tries to hold under the
    // pointer.
    mouseDownPosition = e.getPosition();
    repaint();
}

void LiveConstrainer::mouseDrag (const juce::MouseEvent& e)
{
    if (isResizing())
    {
        // Shift locks the ratio the frame has at this moment, so 200 by 100 gives 2.0. Zero turns
        // the lock off, and the height test avoids dividing by zero.
        sizeLimits.setFixedAspectRatio (e.mods.isShiftDown() && getHeight() > 0 ? (double) getWidth() / (double) getHeight() : 0.0);
        return;
    }

    if (e.eventComponent != this)
        return;

    // The frame moves with the pointer, so this is only the distance still to go and is added to
    // the current position. Grabbed at (20, 10) with the pointer now at (25, 12), the frame moves
    // by (5, 2). Shift holds the horizontal position and Alt the vertical one.
    const auto delta = e.getPosition() - mouseDownPosition;
    setTopLeftPosition (getX() + (e.mods.isShiftDown() ? 0 : delta.x), getY() + (e.mods.isAltDown() ? 0 : delta.y));
}

void LiveConstrainer::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button in a mouse-up event's modifiers, so this test works.
    // A right click copies pixels, and with Ctrl held it copies proportions.
    if (e.eventComponent == this && e.mods.isRightButtonDown())
        juce::SystemClipboard::copyTextToClipboard (getBoundsText (e.mods.isCtrlDown()));

    repaint();
}

// Restores the starting size, and with Alt the starting position too. The stored shares are
// applied to the present reference area, so a share of 0.25 gives 100 in a parent 400 wide but 200
// once the parent has grown to 800.
void LiveConstrainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto area = getReferenceArea();
    const auto w = juce::roundToInt ((float) area.getWidth() * relativeBounds.getWidth());
    const auto h = juce::roundToInt ((float) area.getHeight() * relativeBounds.getHeight());

    if (e.mods.isAltDown())
        setBounds (juce::roundToInt ((float) area.getWidth() * relativeBounds.getX()),
                   juce::roundToInt ((float) area.getHeight() * relativeBounds.getY()), w, h);
    else
        setSize (w, h);
}

void LiveConstrainer::showInfo (bool show)
{
    info->setBoundsToPrint (getBounds());
    const auto screen = getScreenPosition();
    // Screen coordinates are needed because the readout is a desktop window. Its bottom right
    // corner meets the frame's top left corner.
    info->setBounds (screen.x - InfoComponent::infoWidth, screen.y - InfoComponent::infoHeight,
                     InfoComponent::infoWidth, InfoComponent::infoHeight);
    info->setVisible (show);
    repaint();
}

void LiveConstrainer::mouseEnter (const juce::MouseEvent& e)
{
    // Crossing between the frame's middle and its border leaves one component and enters the
    // other, so both have to count here and in mouseExit.
    if (e.eventComponent == this || e.eventComponent == resizer.get())
        showInfo (true);
}

void LiveConstrainer::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this || e.eventComponent == resizer.get())
        showInfo (false);
}

// Runs after each move or resize, whether from the mouse, a double click or code, and makes the
// target follow the frame. Bounds set directly on the target are not read back, so the next change
// of the frame overwrites them.
void LiveConstrainer::update()
{
    if (target != nullptr)
        target->setBounds (getBounds());

    if (info != nullptr)
    {
        info->setBoundsToPrint (getBounds());
        const auto screen = getScreenPosition();
        info->setBounds (screen.x - InfoComponent::infoWidth, screen.y - InfoComponent::infoHeight,
                         InfoComponent::infoWidth, InfoComponent::infoHeight);
        info->repaint();
    }

    const auto area = getReferenceArea();
    // The maximum is kept at 10 or more so that it cannot fall below the minimum. An empty
    // reference area gives limits of exactly 10 by 10.
    sizeLimits.setSizeLimits (10, 10, juce::jmax (10, area.getWidth()), juce::jmax (10, area.getHeight()));

    if (resizer != nullptr)
        resizer->setBounds (getLocalBounds());
}

void LiveConstrainer::resized() { update(); }
void LiveConstrainer::moved() { update(); }

void LiveConstrainer::paint (juce::Graphics& g)
{
    // Children are included, so dragging the border also counts as a press. A hidden outline still
    // appears while the button is held.
    const auto down = isMouseButtonDown (true);

    if (! outlineVisible && ! down)
        return;

    auto colour = outlineColour;

    if (down)
    {
        // Moves a channel a third of the way to white: 0 becomes 85, 120 becomes 165 and 255 stays
        // as it is.
        auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((255 - c) * 2.0 / 3.0)); };
        colour = juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()), colour.getAlpha());
    }

    g.setColour (colour);
    g.drawRect (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2), 1);
}

//==============================================================================
void LiveGroupConstrainer::Highlighter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff40e0d0));
    g.drawRect (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2), 1);
}

LiveGroupConstrainer::LiveGroupConstrainer()
{
    // Listening on the desktop brings in mouse events from components that know nothing of this
    // class, so the handlers that act on a component first check isChord.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    highlighter = std::make_unique<Highlighter>();
    highlighter->addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
}

LiveGroupConstrainer::~LiveGroupConstrainer()
{
    // The listener goes first, so no mouse event can arrive while the highlighter and the frames
    // are being destroyed.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    highlighter.reset();
    constrainers.clear();
}

LiveConstrainer* LiveGroupConstrainer::findConstrainer (juce::Component& target) const
{
    for (auto* c : constrainers)
        if (c->getTarget() == &target)
            return c;

    return nullptr;
}

void LiveGroupConstrainer::addConstrainer (juce::Component& component)
{
    // Disabled while the frame is built, so the click that asked for it does not reach it.
    const auto wasEnabled = component.isEnabled();
    component.setEnabled (false);
    constrainers.add (new LiveConstrainer (component));
    component.setEnabled (wasEnabled);
    // The new frame now marks the component, so the hover highlight is no longer needed.
    highlighter->setVisible (false);
}

void LiveGroupConstrainer::removeConstrainer (juce::Component& component)
{
    // The array owns the frames, so removing one also deletes it. A component without a frame is
    // left alone.
    if (auto* c = findConstrainer (component))
        constrainers.removeObject (c);
}

void LiveGroupConstrainer::mouseEnter (const juce::MouseEvent& e)
{
    auto* component = e.eventComponent;

    if (component == nullptr || ! isChord (e.mods))
        return;

    // Skips frames and their direct children, such as the resizing border, so that only components
    // of the interface itself are highlighted.
    if (dynamic_cast<LiveConstrainer*> (component) != nullptr
        || dynamic_cast<LiveConstrainer*> (component->getParentComponent()) != nullptr)
        return;

    highlighter->setBounds (component->getScreenBounds());
    highlighter->setVisible (true);
}

void LiveGroupConstrainer::mouseExit (const juce::MouseEvent&)
{
    highlighter->setVisible (false);
}

void LiveGroupConstrainer::mouseDown (const juce::MouseEvent& e)
{
    auto* component = e.eventComponent;

    if (component == nullptr || ! isChord (e.mods))
        return;

    // A press on the frame's resizing border counts as a press on the frame.
    if (auto* frame = dynamic_cast<LiveConstrainer*> (component->getParentComponent()); frame != nullptr && dynamic_cast<LiveConstrainer::Resizer*> (component) != nullptr)
        component = frame;

    if (auto* frame = dynamic_cast<LiveConstrainer*> (component))
    {
        if (auto* target = frame->getTarget())
        {
            // Deleting the frame from inside its own mouse event is not safe: finish afterwards.
            juce::MessageManager::callAsync ([this, safeTarget = juce::Component::SafePointer<juce::Component> (target)]
            {
                if (auto* t = safeTarget.getComponent())
                    removeConstrainer (*t);
            });
        }

        // Returns whether or not the frame still has a target, so a click on a frame does not go
        // on to put another frame around it.
        return;
    }

    addConstrainer (*component);
}

//==============================================================================
DraftOverlay::DraftOverlay()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Draft Overlay", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                       "*.png,*.jpg,*.jpeg", true);
    // All three controls have to exist before resized, paint or loadImage runs, because those use
    // them without null tests.
    createAndAssignLoadFileButton();
    createAndAssignToggleButton();
    createAndAssignAlphaSlider();
    // Clicks on the overlay itself pass through to the interface below, while its child controls
    // still receive theirs.
    setInterceptsMouseClicks (false, true);
}

juce::TextButton* DraftOverlay::createAndAssignLoadFileButton()
{
    // A second call returns the existing button. The overlay keeps ownership, so callers must not
    // delete the pointer.
    if (loadFileButton != nullptr)
        return loadFileButton.get();

    loadFileButton = std::make_unique<juce::TextButton> ("DraftOverlay::loadFileButton");
    loadFileButton->setButtonText ("load overlay");
    loadFileButton->setWantsKeyboardFocus (false);
    loadFileButton->onClick = [this]
    {
        // The chooser is a member because it has to stay alive until the dialog closes. The safe
        // pointer covers an overlay deleted in the meantime.
        fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [weak = juce::Component::SafePointer<DraftOverlay> (this)] (const juce::FileChooser& chooser)
                                  {
                                      if (auto* self = weak.getComponent())
                                          self->loadImage (chooser.getResult());
                                  });
    };
    addAndMakeVisible (*loadFileButton);
    return loadFileButton.get();
}

juce::TextButton* DraftOverlay::createAndAssignToggleButton()
{
    if (toggleButton != nullptr)
        return toggleButton.get();

    toggleButton = std::make_unique<juce::TextButton> ("DraftOverlay::toggleButton");
    toggleButton->setButtonText ("on");
    toggleButton->setWantsKeyboardFocus (false);
    toggleButton->setClickingTogglesState (true);
    toggleButton->setToggleState (true, juce::dontSendNotification);
    toggleButton->onClick = [this] { repaint(); };
    // Added without being shown, like the slider, since neither has a use until loadImage has
    // accepted a file.
    addChildComponent (*toggleButton);
    return toggleButton.get();
}

juce::Slider* DraftOverlay::createAndAssignAlphaSlider()
{
    if (alphaSlider != nullptr)
        return alphaSlider.get();

    alphaSlider = std::make_unique<juce::Slider> ("DraftOverlay::alphaSlider");
    alphaSlider->setWantsKeyboardFocus (false);
    alphaSlider->setSliderStyle (juce::Slider::LinearHorizontal);
    alphaSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // An interval of zero makes the slider continuous.
    alphaSlider->setRange (0.0, 1.0, 0.0);
    alphaSlider->setValue (1.0, juce::dontSendNotification);
    alphaSlider->onValueChange = [this] { repaint(); };
    addChildComponent (*alphaSlider);
    return alphaSlider.get();
}

void DraftOverlay::loadImage (const juce::File& file)
{
    // A cancelled dialog, a folder or a file that is gone changes nothing.
    if (file == juce::File() || ! file.existsAsFile())
        return;

    // A file that cannot be decoded gives an invalid image, which replaces the previous one and
    // which paint does not draw.
    overlayImage = juce::ImageFileFormat::loadFrom (file);
    toggleButton->setVisible (true);
    alphaSlider->setVisible (true);
    repaint();
}

void DraftOverlay::resized()
{
    // Small and in the corner, so they hide as little of the comparison as possible.
    loadFileButton->setBounds (0, 0, 80, 12);
    // Each x is the sum of the widths before it: 80, then 80 + 30 = 110. The strip ends at 160.
    toggleButton->setBounds (80, 0, 30, 12);
    alphaSlider->setBounds (110, 0, 50, 12);
}

void DraftOverlay::paint (juce::Graphics& g)
{
    if (! toggleButton->getToggleState())
        return;

    const auto value = alphaSlider->getValue();
    // Maps the slider to an 8-bit opacity, so 0.2 gives 51, with the ends pinned to exactly 0 and
    // 255.
    const auto alpha = value <= 0.0 ? 0 : value >= 1.0 ? 255 : juce::roundToInt (value * 255.0);
    // Only the alpha of this colour affects the image drawn next. The cast selects the 8-bit
    // overload of withAlpha, since a plain int would be ambiguous with the float one.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) alpha));

    // Stretching ignores the image's proportions, so its corners always land on the overlay's
    // corners.
    if (overlayImage.isValid() && ! g.isClipEmpty())
        g.drawImage (overlayImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace zuvo
