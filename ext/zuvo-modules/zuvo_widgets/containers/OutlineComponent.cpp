/*
 * Keeps an outline placed around a target by listening to the target's component events. Setting a
 * target ends in attach, which registers the listener, restacks and sizes the outline; later moves
 * and resizes arrive through the listener and recompute the bounds. The shared target pointer is
 * null when there is nothing to follow, and sizing and drawing both need a look-and-feel that
 * implements LookAndFeelMethods.
 */
namespace zuvo
{
OutlineComponent::OutlineComponent() = default;

OutlineComponent::OutlineComponent (float thickness, juce::BorderSize<float> marginsToUse)
    : lineThickness (thickness), margins (marginsToUse)
{
}

OutlineComponent::OutlineComponent (juce::Component& targetToUse, float thickness, juce::BorderSize<float> marginsToUse)
    : target (&targetToUse), lineThickness (thickness), margins (marginsToUse)
{
    setVisible (true);

    // Joining the parent comes before attach because toBehind only reorders siblings.
    // addChildComponent leaves visibility alone, hence the setVisible call above.
    if (auto* parent = targetToUse.getParentComponent())
        parent->addChildComponent (this);

    attach();
}

OutlineComponent::OutlineComponent (juce::Component& targetToUse, juce::BorderSize<float> marginsToUse)
    : OutlineComponent (targetToUse, 1.0f, marginsToUse)
{
}

OutlineComponent::~OutlineComponent()
{
    if (target != nullptr)
        target->removeComponentListener (this);
}

void OutlineComponent::setTarget (juce::Component& newTarget)
{
    // Leaving the old target first keeps its events from reaching this outline, and setting the
    // same target again still ends with one registration.
    if (target != nullptr)
        target->removeComponentListener (this);

    target = &newTarget;
    attach();
}

void OutlineComponent::attach()
{
    target->addComponentListener (this);
    toBehind (target);
    setInterceptsMouseClicks (false, false);
    updateBounds();
}

void OutlineComponent::updateBounds()
{
    if (target != nullptr && dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()) != nullptr)
    {
        const auto b = target->getBounds();
        const auto w = (float) b.getWidth();
        const auto h = (float) b.getHeight();
        // Bounds are in the parent's coordinates. With margins of 0.25 on each side, a target at
        // (100, 50) sized 200 x 100 gives an outline at (50, 25) sized 300 x 150.
        setBounds (b.getX() + (int) (-margins.getLeft() * w),
                   b.getY() + (int) (-margins.getTop() * h),
                   (int) ((margins.getLeft() + margins.getRight() + 1.0f) * w),
                   (int) ((margins.getTop() + margins.getBottom() + 1.0f) * h));
    }

    repaint();
}

void OutlineComponent::paint (juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawOutline (g, lineThickness, *this);
}

void OutlineComponent::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == target)
        updateBounds();
}

void OutlineComponent::componentBeingDeleted (juce::Component& component)
{
    if (&component == target)
    {
        component.removeComponentListener (this);
        // With the pointer cleared, the destructor and updateBounds no longer touch the deleted
        // component.
        target = nullptr;
    }
}
} // namespace zuvo
