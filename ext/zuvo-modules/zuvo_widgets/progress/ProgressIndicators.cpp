/*
 * Draws three indicators: a turning arc, a blinking record toggle and a curved progress bar. The
 * arc's angle is worked out in paint() from the number of timer ticks. The toggle stacks three
 * icon layers; its toggle state selects the visible ones and runs a timer that fades the top layer
 * in and out, while hovering swaps the symbol colours. The bar stores its progress atomically and
 * converts it to pixels when painting.
 */
namespace zuvo
{
ProgressSpinner::ProgressSpinner (juce::Colour colourToUse, std::uint64_t periodMs)
    : rotationPeriodMs (periodMs), colour (colourToUse)
{
}

ProgressSpinner::~ProgressSpinner()
{
    stopTimer();
}

// Only the tick count restarts; angleOffset is kept, so the arc goes on from the angle that
// paint() last saved while stopped.
void ProgressSpinner::start()
{
    tickCount = 0;
    setVisible (true);
    startTimer (tickIntervalMs);
}

void ProgressSpinner::stop (bool hide)
{
    stopTimer();
    if (hide)
        setVisible (false);
}

void ProgressSpinner::timerCallback()
{
    ++tickCount;
    repaint();
}

void ProgressSpinner::paint (juce::Graphics& g)
{
    constexpr float fullTurn = juce::MathConstants<float>::twoPi;
    const int interval = getTimerInterval();

    if (interval > 0)
    {
        // With a period of 500 ms and ticks of 20 ms a turn takes 25 ticks. Tick 30 is 1.2
        // revolutions, of which the fraction 0.2 gives about 1.26 radians before the offset is
        // added.
        const float revolutions = (float) tickCount / ((float) rotationPeriodMs / juce::jmax (0.1f, (float) interval));
        angle = std::fmod ((revolutions - std::floor (revolutions)) * fullTurn + angleOffset, fullTurn);
        wasRunning = true;
    }
    else
    {
        // The first paint after the timer stops saves the last angle as the offset. Later paints
        // while stopped reuse it, so the arc stands still.
        if (wasRunning)
            angleOffset = angle;
        angle = angleOffset;
        wasRunning = false;
    }

    const auto h = (float) getHeight();
    const auto w = (float) getWidth();
    const auto strokeWidth = h * thicknessProportion;
    // Half the stroke is taken off the radius so that the line stays inside the height: at height
    // 100 the stroke is 5 and the radius 47.5, which puts the outer edge at 50. The width only
    // centres the arc.
    const auto radius = h * 0.5f - strokeWidth * 0.5f;

    juce::Path arc;
    // The angle is passed as the rotation of the ellipse, so the arc itself runs from 0 to
    // arcLength.
    arc.addCentredArc (w / 2.0f, h / 2.0f, radius, radius, angle, 0.0f, arcLength, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (strokeWidth, jointStyle, endCapStyle));
}

//==============================================================================
void RecordButton::StateIcon::HighlightingComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The corner is 30% of the shorter side but at most 5: a 30 x 30 icon gets 5, a 10 x 10 icon
    // gets 3. The cap is fixed here and does not follow maxCornerSize.
    const auto corner = juce::jmin (juce::jmin (w, h) * 0.3f, 5.0f);
    const auto d = corner * 0.25f;
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (d / 2.0f, d / 2.0f, w - d, h - d, corner);
}

RecordButton::StateIcon::StateIcon()
    : highlight (std::make_unique<HighlightingComponent>())
{
    // Added hidden; flashHighlight() makes it visible.
    addChildComponent (*highlight);
}

void RecordButton::StateIcon::resized()
{
    highlight->setBounds (getLocalBounds());
}

// Runs after the children are painted, so the frame covers the highlight, and a flash shows
// through only as far as backgroundColour is translucent.
void RecordButton::StateIcon::paintOverChildren (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto corner = juce::jmin (juce::jmin (w, h) * 0.3f, maxCornerSize);
    const auto stroke = corner * 0.25f;

    juce::Path frame;
    frame.addRoundedRectangle (stroke / 2.0f, stroke / 2.0f, w - stroke, h - stroke, corner);
    g.setColour (backgroundColour);
    g.fillPath (frame);
    g.setColour (outlineColour);
    g.strokePath (frame, juce::PathStrokeType (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The symbol is sized from the width alone: a 30 x 30 icon at proportion 0.4 gets a dot 12
    // wide, 9 from the edges.
    const auto s = w * symbolProportion;
    const auto* parent = getParentComponent();
    g.setColour (parent == nullptr || parent->isEnabled() ? symbolColour : disabledSymbolColour);

    if (kind == dot)
    {
        g.fillEllipse ((w - s) / 2.0f, (h - s) / 2.0f, s, s);
    }
    else if (kind == bars)
    {
        const int barWidth = juce::roundToInt (std::ceil (s / 3.0f));
        const int top = juce::roundToInt ((h - s) / 2.0f);
        // The side margin is derived from the top margin, so the layout expects a square icon. The
        // second bar mirrors the first.
        const int left = juce::roundToInt (1.2f * (float) top);
        const int barHeight = juce::roundToInt (s);
        g.fillRect (left, top, barWidth, barHeight);
        g.fillRect (getWidth() - left - barWidth, top, barWidth, barHeight);
    }
}

RecordButton::RecordButton (const juce::String& name)
    : juce::Button (name), animator (juce::Desktop::getInstance().getAnimator())
{
    idleIcon = std::make_unique<StateIcon>();
    activeIcon = std::make_unique<StateIcon>();
    blinkIcon = std::make_unique<StateIcon>();
    idleIcon->kind = StateIcon::dot;
    activeIcon->kind = StateIcon::bars;
    blinkIcon->kind = StateIcon::bars;

    // The order of adding is the stacking order: the blink layer comes last so that it fades in
    // over the active one.
    addAndMakeVisible (*idleIcon);
    addChildComponent (*activeIcon);
    addChildComponent (*blinkIcon);

    setCursor (juce::MouseCursor::PointingHandCursor);
    // The icons cover the whole button, so clicks must go to the button and not to its children.
    setInterceptsMouseClicks (true, false);
    addListener (this);
    setClickingTogglesState (true);
    // Triggers resized(), which dereferences the icons, so they have to exist by now.
    setSize (30, 30);
}

RecordButton::~RecordButton()
{
    // The timer and the listener are stopped first because both callbacks use the icons deleted
    // below.
    stopTimer();
    removeListener (this);
    idleIcon.reset();
    activeIcon.reset();
    blinkIcon.reset();
}

// The symbol colours are kept here as well as in the icons, because hovering overwrites the icons'
// copies and mouseExit() restores them from these fields.
void RecordButton::setColours (juce::Colour outline, juce::Colour idleSymbol, juce::Colour idleSymbolHover, juce::Colour idleBackground,
                               juce::Colour activeSymbol, juce::Colour blinkSymbol, juce::Colour barsSymbolHover,
                               juce::Colour activeBackground, juce::Colour blinkBackground, juce::Colour disabledSymbol)
{
    outlineColour = outline;
    idleSymbolColour = idleSymbol;
    idleSymbolHoverColour = idleSymbolHover;
    idleBackgroundColour = idleBackground;
    activeSymbolColour = activeSymbol;
    blinkSymbolColour = blinkSymbol;
    barsSymbolHoverColour = barsSymbolHover;
    activeBackgroundColour = activeBackground;
    blinkBackgroundColour = blinkBackground;

    idleIcon->symbolColour = idleSymbol;
    idleIcon->backgroundColour = idleBackground;
    activeIcon->symbolColour = activeSymbol;
    activeIcon->backgroundColour = activeBackground;
    blinkIcon->symbolColour = blinkSymbol;
    blinkIcon->backgroundColour = blinkBackground;

    for (auto* icon : { idleIcon.get(), activeIcon.get(), blinkIcon.get() })
    {
        icon->outlineColour = outline;
        icon->disabledSymbolColour = disabledSymbol;
    }

    repaint();
}

void RecordButton::setAnimationTimes (int fadeIn, int fadeOut, int interval)
{
    // One fade as long as the interval rejects all three values, since it would still be running
    // at the next blink step. An interval that is accepted applies from the next startTimer().
    if (fadeIn >= interval || fadeOut >= interval)
        return;

    fadeInMs = fadeIn;
    fadeOutMs = fadeOut;
    blinkIntervalMs = interval;
}

// This is an upper limit, not the radius itself: a 30 x 30 icon given 12 still gets 9, which is
// 30% of its side.
void RecordButton::setIconCornerSize (float size)
{
    for (auto* icon : { idleIcon.get(), activeIcon.get(), blinkIcon.get() })
        icon->maxCornerSize = size;
    repaint();
}

void RecordButton::setIconSymbolProportion (float proportion)
{
    for (auto* icon : { idleIcon.get(), activeIcon.get(), blinkIcon.get() })
        icon->symbolProportion = proportion;
    repaint();
}

// Flashes the idle layer, so nothing is seen while the button is on. The highlight must be opaque
// and visible first, because the fade starts from what is showing.
void RecordButton::flashHighlight (int durationMs)
{
    auto& highlight = *idleIcon->highlight;
    highlight.setAlpha (1.0f);
    highlight.setVisible (true);
    animator.fadeOut (&highlight, durationMs);
}

void RecordButton::setTooltip (const juce::String& text)
{
    juce::Button::setTooltip (text);
    for (auto* icon : { idleIcon.get(), activeIcon.get(), blinkIcon.get() })
        icon->setTooltip (text);
}

void RecordButton::setCursor (const juce::MouseCursor& cursor)
{
    setMouseCursor (cursor);
    for (auto* icon : { idleIcon.get(), activeIcon.get(), blinkIcon.get() })
        icon->setMouseCursor (cursor);
}

// Hidden layers are recoloured too, so the hover colour is right if the button toggles under the
// pointer.
void RecordButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    idleIcon->symbolColour = idleSymbolHoverColour;
    activeIcon->symbolColour = barsSymbolHoverColour;
    blinkIcon->symbolColour = barsSymbolHoverColour;
    repaint();
}

void RecordButton::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    idleIcon->symbolColour = idleSymbolColour;
    activeIcon->symbolColour = activeSymbolColour;
    blinkIcon->symbolColour = blinkSymbolColour;
    repaint();
}

// A release with Ctrl and Alt held, or on a disabled button, is not passed to juce::Button and so
// does not toggle it.
void RecordButton::mouseUp (const juce::MouseEvent& event)
{
    if ((event.mods.isCtrlDown() && event.mods.isAltDown()) || ! isEnabled())
        return;

    juce::Button::mouseUp (event);
}

// JUCE also sends this for hover and press changes. While the button is on, such a change hides
// the blink layer and restarts the interval.
void RecordButton::buttonStateChanged (juce::Button*)
{
    if (getToggleState())
    {
        blinkIcon->setVisible (false);
        idleIcon->setVisible (false);
        activeIcon->setVisible (true);
        startTimer (blinkIntervalMs);
    }
    else
    {
        stopTimer();
        activeIcon->setVisible (false);
        blinkIcon->setVisible (false);
        idleIcon->setVisible (true);
        blinkPhase = false;
    }
}

// After switching on from idle with the default times, the blink layer starts fading in at 700 ms
// and out at 1400 ms.
void RecordButton::timerCallback()
{
    blinkPhase = ! blinkPhase;

    if (blinkPhase)
        animator.fadeIn (blinkIcon.get(), fadeInMs);
    else
        animator.fadeOut (blinkIcon.get(), fadeOutMs);
}

void RecordButton::resized()
{
    // A running fade also holds target bounds and would put an icon back to its old ones. The
    // animator is the desktop's shared one, so this ends the animations of other components as
    // well.
    if (animator.isAnimating())
        animator.cancelAllAnimations (false);

    for (auto* icon : { idleIcon.get(), activeIcon.get(), blinkIcon.get() })
        icon->setBounds (getLocalBounds());
}

//==============================================================================
LearningProgressBar::LearningProgressBar (juce::Colour colour)
    : barColour (colour)
{
}

void LearningProgressBar::setProgress (float newProgress)
{
    // A change of no more than one part in the width is dropped to save repaints: at width 200,
    // moving from 0.5 to 0.504 is below 0.005. The minimum of 1 avoids dividing by zero.
    const auto width = juce::jmax (1, getWidth());
    if (std::abs (progress.load() - newProgress) <= 1.0f / (float) width)
        return;

    progress.store (juce::jlimit (0.0f, 1.0f, newProgress));
    repaint();
}

int LearningProgressBar::filledWidth (float p, int width)
{
    return juce::roundToInt ((std::pow (10.0f, p) - 1.0f) / 9.0f * (float) width);
}

void LearningProgressBar::paint (juce::Graphics& g)
{
    const auto filled = filledWidth (progress.load(), getWidth());
    if (filled < 1)
        return;

    g.setColour (barColour);
    g.fillRect (0, 0, filled, getHeight());
}
} // namespace zuvo
