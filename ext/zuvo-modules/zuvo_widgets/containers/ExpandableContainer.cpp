/*
 * Switches a component between a collapsed and an expanded content, animating its own bounds while
 * the two contents slide or fade past each other. setContent and setStateBounds supply the
 * contents and the bounds of both states, resized derives from them where the inactive content
 * waits, and runSwitch animates towards those places. Both contents must be set, or resized and
 * runSwitch return early.
 */
namespace zuvo
{
ExpandableContainer::ExpandableContainer()
    : animator (juce::Desktop::getInstance().getAnimator()),
      toggleButton (std::make_unique<juce::DrawableButton> ("expandable container toggle button",
                                                             juce::DrawableButton::ImageOnButtonBackground))
{
    // Keeps the button above the contents, which setContent adds later.
    toggleButton->setAlwaysOnTop (true);
    addAndMakeVisible (*toggleButton);
    // Listening with nested children included brings the toggle button's and the contents' mouse
    // events here as well; the handlers tell them apart by eventComponent.
    addMouseListener (this, true);
}

ExpandableContainer::~ExpandableContainer()
{
    removeMouseListener (this);
    toggleButton.reset();
}

void ExpandableContainer::setContent (std::unique_ptr<juce::Component> collapsed, std::unique_ptr<juce::Component> expanded_)
{
    // The container owns what it is given: replaced contents are deleted, not leaked.
    collapsedContentOwned = std::move (collapsed);
    expandedContentOwned = std::move (expanded_);
    // Assigning the owners has just deleted the previous contents, so the raw pointers that the
    // other methods read must be refreshed before anything uses them. Either may be null.
    collapsedContent = collapsedContentOwned.get();
    expandedContent = expandedContentOwned.get();

    for (auto* content : { collapsedContent, expandedContent })
        if (content != nullptr)
            addAndMakeVisible (content);

    if (auto* current = expanded ? expandedContent : collapsedContent)
        current->setAlpha (1.0f);

    resized();
}

void ExpandableContainer::setStateBounds (juce::Rectangle<int> collapsed, juce::Rectangle<int> expanded_)
{
    // Both rectangles are in the parent's coordinates, as they become this component's own bounds.
    // The contents take only their sizes from them.
    collapsedBounds = collapsed;
    expandedBounds = expanded_;
    setBounds (expanded ? expandedBounds : collapsedBounds);
}

void ExpandableContainer::setEdge (int newEdge)
{
    edge = newEdge;
    resized();
}

void ExpandableContainer::setExpandTooltip (const juce::String& text)
{
    expandTooltip = text;

    // The button shows the tooltip of the action it offers next, so the expand text is applied
    // only while collapsed.
    if (! expanded)
        toggleButton->setTooltip (text);
}

void ExpandableContainer::setCollapseTooltip (const juce::String& text)
{
    collapseTooltip = text;

    if (expanded)
        toggleButton->setTooltip (text);
}

bool ExpandableContainer::isContent (const juce::Component* component) const
{
    // Unset contents are null, so without the first test a null argument would count as content.
    return component != nullptr && (component == collapsedContent || component == expandedContent);
}

int ExpandableContainer::scaled (float factor) const
{
    // Widths as well as heights scale with the parent's height, so the arrow keeps its proportions
    // when only the parent's width changes. A factor of 0.05 in a parent 800 high gives 40.
    // Without a parent the display's user area is used, and 0 if no display is found.
    const auto reference = getParentComponent() != nullptr
                               ? getParentComponent()->getHeight()
                               : juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()) != nullptr
                                     ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds())->userArea.getHeight()
                                     : 0;
    return juce::roundToInt ((float) reference * factor);
}

int ExpandableContainer::getArrowHeight() const      { return scaled (arrowHeightFactor); }
int ExpandableContainer::getArrowWidth() const       { return scaled (arrowWidthFactor); }
int ExpandableContainer::getVerticalMargin() const   { return scaled (verticalMarginFactor); }
int ExpandableContainer::getHorizontalMargin() const { return scaled (horizontalMarginFactor); }

void ExpandableContainer::updateHover (const juce::MouseEvent& event, bool entering)
{
    if (event.eventComponent == toggleButton.get())
        highlighted = entering;

    // Events may come from a child, so the position is converted to this component's coordinates.
    // Moving onto a child raises an exit event while the pointer is still inside; comparing with
    // hovered keeps the callbacks to real crossings of the border.
    const auto position = event.getEventRelativeTo (this).position;
    const auto inside = getLocalBounds().toFloat().contains (position);

    if (inside != hovered)
    {
        hovered = inside;

        if (inside && onMouseEnterArea)
            onMouseEnterArea();
        else if (! inside && onMouseLeaveArea)
            onMouseLeaveArea();
    }
}

void ExpandableContainer::mouseEnter (const juce::MouseEvent& event) { updateHover (event, true); }
void ExpandableContainer::mouseExit (const juce::MouseEvent& event)  { updateHover (event, false); }

void ExpandableContainer::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == toggleButton.get())
        toggle();
}

void ExpandableContainer::paint (juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawExpandableContainer (g, getWidth(), getHeight(), expanded, *toggleButton, highlighted, *this);
}

void ExpandableContainer::resized()
{
    // The running animation resizes this component and so calls back here; setting the contents'
    // bounds now would override the positions the animator is giving them.
    if (animator.isAnimating() || collapsedContent == nullptr || expandedContent == nullptr)
        return;

    // Each offset is where a content waits while inactive. For bottomEdge with heights 40
    // collapsed and 200 expanded, expanding moves the collapsed content up to y -40 while the
    // expanded one rises from y 200 to 0.
    switch (edge)
    {
        case bottomEdge:
            collapsedContentOffset = { 0, -collapsedBounds.getHeight() };
            expandedContentOffset = { 0, expandedBounds.getHeight() };
            break;
        case leftEdge:
            collapsedContentOffset = { expandedBounds.getWidth(), 0 };
            expandedContentOffset = { -expandedBounds.getWidth(), 0 };
            break;
        case topEdge:
            collapsedContentOffset = { 0, expandedBounds.getHeight() };
            expandedContentOffset = { 0, -expandedBounds.getHeight() };
            break;
        case rightEdge:
            collapsedContentOffset = { -collapsedBounds.getWidth(), 0 };
            expandedContentOffset = { collapsedBounds.getWidth(), 0 };
            break;
        // Without an edge nothing slides, so the inactive content is hidden instead, and runSwitch
        // shows it again before fading it in.
        default:
            (expanded ? collapsedContent : expandedContent)->setVisible (false);
            break;
    }

    // Each content keeps the full size of its own state, whatever size the container has; only the
    // active one sits at the origin.
    expandedContent->setBounds (expandedBounds.withPosition (expanded ? juce::Point<int>() : expandedContentOffset));
    collapsedContent->setBounds (collapsedBounds.withPosition (expanded ? collapsedContentOffset : juce::Point<int>()));
}

void ExpandableContainer::runSwitch (bool shouldExpand)
{
    if (collapsedContent == nullptr || expandedContent == nullptr)
        return;

    // Sliding time is distance over speed in milliseconds: a height of 300 at a speed of 600 takes
    // 500. The expanded content's size counts in both directions, so opening and closing take
    // equally long.
    const auto duration = (edge == bottomEdge || edge == topEdge) ? (expandedContent->getHeight() * 1000) / speed
                        : (edge == leftEdge || edge == rightEdge) ? (expandedContent->getWidth() * 1000) / speed
                                                                   : 100;

    // The contents are positioned relative to this component, so the origin of the state bounds,
    // which is relative to the parent, is dropped.
    const auto collapsedSize = collapsedBounds.withZeroOrigin();
    const auto expandedSize = expandedBounds.withZeroOrigin();

    if (edge == none)
        (shouldExpand ? expandedContent : collapsedContent)->setVisible (true);

    if (shouldExpand)
    {
        // All three animations share one duration so that they end together. The speeds 1.0 and
        // 0.1 make them slow down towards the end, and false moves the components themselves
        // rather than a proxy image.
        animator.animateComponent (this, expandedBounds, 1.0f, duration, false, 1.0, 0.1);
        animator.animateComponent (collapsedContent, collapsedSize.withPosition (collapsedContentOffset), 0.0f, duration, false, 1.0, 0.1);
        animator.animateComponent (expandedContent, expandedSize, 1.0f, duration, false, 1.0, 0.1);
    }
    else
    {
        animator.animateComponent (this, collapsedBounds, 1.0f, duration, false, 1.0, 0.1);
        animator.animateComponent (expandedContent, expandedSize.withPosition (expandedContentOffset), 0.0f, duration, false, 1.0, 0.1);
        animator.animateComponent (collapsedContent, collapsedSize, 1.0f, duration, false, 1.0, 0.1);
    }

    // The state changes as soon as the animations have started, so onToggle sees the new state
    // while the bounds are still moving.
    expanded = shouldExpand;

    if (onToggle)
        onToggle();

    toggleButton->setTooltip (expanded ? collapseTooltip : expandTooltip);
}

void ExpandableContainer::expand()
{
    // runSwitch does not compare states itself, so this test is what keeps a repeated call from
    // animating and calling onToggle again.
    if (! expanded)
        runSwitch (true);
}

void ExpandableContainer::collapse()
{
    if (expanded)
        runSwitch (false);
}

void ExpandableContainer::toggle()
{
    runSwitch (! expanded);
}
} // namespace zuvo
