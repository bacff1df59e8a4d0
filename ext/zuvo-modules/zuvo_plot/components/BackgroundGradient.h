#pragma once

#include "../gradients/Gradient.h"
#include "../opengl/OpenGL2DComponent.h"

namespace zuvo
{
/** A component that only fills its rectangle with a gradient (static geometry, one quad). Owners
    change its colours through the gradient's operations on the message thread. */
class BackgroundGradient : public OpenGL2DComponent
{
public:
    explicit BackgroundGradient (const juce::ColourGradient& colourGradient);
    ~BackgroundGradient() override;

    void resized() override;
    void paintUsingDirect2D (juce::Graphics& g) override;

    Gradient gradient;

private:
    juce::ColourGradient softwareGradient;
};
} // namespace zuvo
