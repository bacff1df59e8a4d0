/*
 * Declares a panel whose contents, bounds, tooltips and arrow placements come in collapsed and
 * expanded pairs, with one flag telling which of the two states is current. Callers supply the
 * pairs through the setters and then change state with expand, collapse or toggle. Drawing is
 * handed to an interface that receives the size, the state and the toggle button, and that can ask
 * the container for its edge, arrow and margin values.
 */
#pragma once

namespace zuvo
{
/** Switches between a collapsed and an expanded state with an animation: the container moves to
    the bounds of the new state while the old content slides out and fades and the new one slides
    in. A toggle button, drawn and placed by the look-and-feel, starts the switch. */
class ExpandableContainer : public juce::Component
{
public:
    // JUCE looks colours up by number in one table per look-and-feel, so these values must not
    // clash with the ids of other widgets.
    enum ColourIds
    {
        gradientBottomColourId = 0x2002001,
        gradientTopColourId    = 0x2002002,
        outlineColourId        = 0x2002003,
        arrowColourId          = 0x2002004
    };

    enum Edge { none = 0, bottomEdge = 1, leftEdge = 2, topEdge = 3, rightEdge = 4 };

    // This is separate from juce::LookAndFeel, so a look-and-feel has to inherit it in addition
    // and implement the drawing method.
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawExpandableContainer (juce::Graphics&, int width, int height, bool expanded,
                                              juce::DrawableButton& toggleButton, bool highlighted,
                                              ExpandableContainer&) = 0;
    };

    ExpandableContainer();
    ~ExpandableContainer() override;

    // These callbacks are empty until assigned, and calling an empty std::function throws, so test
    // each one before the call.
    std::function<void()> onMouseEnterArea;
    std::function<void()> onMouseLeaveArea;
    std::function<void()> onToggle;

    /** The container owns both contents; replacing them deletes the previous ones. */
    void setContent (std::unique_ptr<juce::Component> collapsed, std::unique_ptr<juce::Component> expanded);
    void setStateBounds (juce::Rectangle<int> collapsed, juce::Rectangle<int> expanded);
    void setEdge (int newEdge);
    void setExpandTooltip (const juce::String&);
    void setCollapseTooltip (const juce::String&);
    void setArrowPlacements (int collapsed, int expanded) { collapsedArrowPlacement = collapsed; expandedArrowPlacement = expanded; repaint(); }
    // Zero and negative speeds become 1, so the stored value is always positive and can serve as a
    // divisor.
    void setSpeed (int pixelsPerSecond) { speed = juce::jmax (1, pixelsPerSecond); }

    void expand();
    void collapse();
    void toggle();

    bool isExpanded() const noexcept { return expanded; }
    bool isContent (const juce::Component*) const;
    // The caller gets a plain pointer without ownership; it dangles once setContent has replaced
    // the contents.
    juce::Component* getCollapsedContent() const noexcept { return collapsedContent; }
    juce::Component* getExpandedContent() const noexcept { return expandedContent; }
    juce::DrawableButton& getToggleButton() noexcept { return *toggleButton; }
    int getEdge() const noexcept { return edge; }

    int getCollapsedArrowPlacement() const noexcept { return collapsedArrowPlacement; }
    int getExpandedArrowPlacement() const noexcept  { return expandedArrowPlacement; }
    int getArrowHeight() const;
    int getArrowWidth() const;
    int getVerticalMargin() const;
    int getHorizontalMargin() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    // JUCE calls this after setColour, which does not repaint by itself.
    void colourChanged() override { repaint(); }

private:
    void updateHover (const juce::MouseEvent&, bool entering);
    int scaled (float factor) const;
    void runSwitch (bool expand);

    std::unique_ptr<juce::Component> collapsedContentOwned, expandedContentOwned;
    juce::Component* collapsedContent = nullptr;
    juce::Component* expandedContent = nullptr;
    bool hovered = false;
    juce::Point<int> collapsedContentOffset, expandedContentOffset;
    juce::Rectangle<int> collapsedBounds, expandedBounds;
    // Held as a plain int, as setEdge takes it, so the numbers of the Edge enum are part of the
    // interface.
    int edge = bottomEdge;
    int collapsedArrowPlacement = 0;
    int expandedArrowPlacement = 0;
    juce::String expandTooltip, collapseTooltip;
    bool expanded = false;
    int speed = 500;
    float arrowHeightFactor = 0.015f;
    float arrowWidthFactor = 0.01875f;
    float verticalMarginFactor = 0.018f;
    float horizontalMarginFactor = 0.018f;
    bool highlighted = false;
    // A reference is bound once, in the constructor, and owns nothing: the animator has to outlive
    // the container.
    juce::ComponentAnimator& animator;
    std::unique_ptr<juce::DrawableButton> toggleButton;
};
} // namespace zuvo
