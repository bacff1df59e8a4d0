/*
 * Sets up a corner handle with its own constrainer, which holds the size limits and the aspect
 * ratio, and can lift the maximum at a press.
 */
namespace zuvo
{
ResizerComponent::ResizerComponent (juce::Component* componentToResize,
                                    std::pair<float, float> widthLimits,
                                    std::pair<float, float> heightLimits)
    : ResizerComponent (componentToResize, ConstrainerHolder(), widthLimits, heightLimits)
{
}

// The holder lets the base take the raw pointer before the unique_ptr is moved into the member;
// the move leaves the constrainer at the same address.
ResizerComponent::ResizerComponent (juce::Component* componentToResize, ConstrainerHolder holder,
                                    std::pair<float, float> widthLimits, std::pair<float, float> heightLimits)
    : juce::ResizableCornerComponent (componentToResize, holder.constrainer.get()),
      constrainer (std::move (holder.constrainer))
{
    // Keeps 0 <= minimum <= maximum: limits of 400 and 300 give 400 for both.
    const auto minimumWidth = juce::jmax (0, (int) widthLimits.first);
    const auto minimumHeight = juce::jmax (0, (int) heightLimits.first);
    constrainer->setSizeLimits (minimumWidth, minimumHeight,
                                juce::jmax (minimumWidth, (int) widthLimits.second),
                                juce::jmax (minimumHeight, (int) heightLimits.second));

    // A minimum height of 0 would divide by zero, so no ratio is fixed then; 800 by 600 fixes 4:3.
    if (heightLimits.first > 0.0f && widthLimits.first / heightLimits.first > 0.0f)
        constrainer->setFixedAspectRatio ((double) widthLimits.first / (double) heightLimits.first);
}

void ResizerComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && event.mods.isAltDown())
    {
        constrainer->setMaximumWidth (10000);
        constrainer->setMaximumHeight (10000);
    }

    juce::ResizableCornerComponent::mouseDown (event);
}
} // namespace zuvo
