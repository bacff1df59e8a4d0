#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zuvo
{
class OpenGL2DComponent;

/** A colour gradient that colours an OpenGL component's area by position.

    Points are normalised component coordinates with y up (0 bottom, 1 top). applyTo writes the
    blending code into the owner's fragment shader and registers its uniforms; from then on the
    stops only change uniform values, so their number may change freely up to maxColours. The
    same gradient turned into a juce::ColourGradient in pixels paints the software path.

    Changes are made on the message thread and only flag the owner's uniforms, which the renderer
    uploads on the OpenGL thread; a short lock keeps the uploads from reading stops that are being
    added or removed. A copy keeps pointing at the same owner. */
class Gradient
{
public:
    Gradient();
    Gradient (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2, juce::Point<float> point2,
              bool isRadial, bool smooth = true, size_t maxColours = 32);
    Gradient (juce::Colour colour1, float x1, float y1, juce::Colour colour2, float x2, float y2,
              bool isRadial, bool smooth = true, size_t maxColours = 32);
    Gradient (const juce::ColourGradient& gradient, bool smooth = true, size_t maxColours = 32);
    Gradient (juce::ColourGradient&& gradient, bool smooth = true, size_t maxColours = 32);

    /** First colour at (0, y1), second at (0, y2). */
    static Gradient vertical (juce::Colour colour1, float y1, juce::Colour colour2, float y2, bool smooth = true, size_t maxColours = 32);
    /** First colour at (x1, 0), second at (x2, 0). */
    static Gradient horizontal (juce::Colour colour1, float x1, juce::Colour colour2, float x2, bool smooth = true, size_t maxColours = 32);

    Gradient (const Gradient& other);
    Gradient& operator= (const Gradient& other);

    Gradient& operator= (const juce::ColourGradient& newGradient);
    Gradient& operator= (juce::ColourGradient&& newGradient);

    /** Once per component, before the renderer initialises it (message thread). */
    void applyTo (OpenGL2DComponent& component);
    void createShaderCode (OpenGL2DComponent& component) const;
    void createUniformsFor (OpenGL2DComponent& component);

    void setPointsUniform (juce::OpenGLShaderProgram::Uniform* uniform) const;
    void setColoursUniform (juce::OpenGLShaderProgram::Uniform* uniform) const;
    void markUniformsChanged();

    void setColour (int index, juce::Colour colour);
    void multiplyOpacity (float factor);
    void addColour (double position, juce::Colour colour);
    void removeColour (int index);
    void clearColours();

    /** The gradient in a component's pixels (y down) for juce::Graphics. */
    juce::ColourGradient toColourGradient (const juce::Component& component) const;

    /** The stops' points, 2 floats each, and colours, 4 floats each in 0 .. 1, in stop order. */
    std::vector<float> getStopPoints() const;
    std::vector<float> getStopColours() const;

    int getNumColours() const { return colourGradient.getNumColours(); }
    bool isSmooth() const noexcept { return smooth; }
    size_t getMaxColours() const noexcept { return maxColours; }
    OpenGL2DComponent* getOwner() const noexcept { return owner; }
    const juce::ColourGradient& getColourGradient() const noexcept { return colourGradient; }

private:
    void markColoursChanged();
    template <typename Fn>
    void change (Fn&& fn)
    {
        const juce::SpinLock::ScopedLockType sl (stopsLock);
        fn (colourGradient);
    }

    bool smooth = true;
    size_t maxColours = 32;
    OpenGL2DComponent* owner = nullptr;
    juce::ColourGradient colourGradient;
    mutable juce::SpinLock stopsLock;
};
} // namespace zuvo
