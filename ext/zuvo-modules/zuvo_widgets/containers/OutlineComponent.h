#pragma once

namespace zuvo
{
/** Draws an outline around another component (its target): sits directly behind the target in the
    same parent, larger by margins given as fractions of the target's size, follows the target and
    lets every click through. */
class OutlineComponent : public juce::Component,
                         public juce::ComponentListener
{
public:
    enum ColourIds { outlineColourId = 0x2003001 };

    enum Edges { top = 1, right = 2, bottom = 4, left = 8, all = 15 };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawOutline (juce::Graphics&, float lineThickness, OutlineComponent&) = 0;
    };

    OutlineComponent();
    OutlineComponent (float lineThickness, juce::BorderSize<float> margins);
    OutlineComponent (juce::Component& target, float lineThickness, juce::BorderSize<float> margins);
    OutlineComponent (juce::Component& target, juce::BorderSize<float> margins);
    ~OutlineComponent() override;

    void setTarget (juce::Component& target);
    juce::Component* getTarget() const noexcept { return target; }

    void setEdges (int newEdges) { edges = newEdges; repaint(); }
    bool hasEdge (int bits) const noexcept { return (edges & bits) != 0; }
    float getLineThickness() const noexcept { return lineThickness; }

    void paint (juce::Graphics&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

private:
    void attach();
    void updateBounds();

    juce::Component* target = nullptr;
    float lineThickness = 1.0f;
    int edges = all;
    juce::BorderSize<float> margins;
};
} // namespace zuvo
