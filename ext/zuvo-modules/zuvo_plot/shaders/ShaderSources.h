#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace zuvo
{
namespace gl
{
    /** The pieces a component contributes to its two shaders. */
    struct ShaderTexts
    {
        juce::String vertexHeader, vertexInitialization, vertexCode;
        juce::String fragmentHeader, fragmentInitialization, fragmentCode;
        bool alphaBlending = false;
    };

    /** The complete vertex shader for a GLSL version (such as 1.2 or 4.5): the fixed template
        around the component's pieces, written in legacy GLSL and rewritten above 1.2, with the
        version line in front. */
    juce::String buildVertexShaderSource (const ShaderTexts& texts, const juce::String& versionLine, double glslVersion);

    /** The complete fragment shader, likewise. */
    juce::String buildFragmentShaderSource (const ShaderTexts& texts, const juce::String& versionLine, double glslVersion);

    /** The version rewrites (plain text replacements over all of the text). Nothing changes at or
        below GLSL 1.2. */
    juce::String translateVertexShader (const juce::String& text, double glslVersion);
    juce::String translateFragmentShader (const juce::String& text, double glslVersion);

    /** The same for the GLSL version of the OpenGL context current on the calling thread. */
    juce::String translateVertexShader (const juce::String& text);
    juce::String translateFragmentShader (const juce::String& text);

    /** "#version N\n" with N the GLSL version times 100, rounded. */
    juce::String makeVersionLine (double glslVersion);
} // namespace gl

/** The blending code of a gradient over a GLSL float expression: the declarations (inputColour
    and one colour_i uniform per stop) and the code that mixes the stops with smoothstep. */
juce::StringArray createGradientColourCode (const juce::ColourGradient& gradient, const juce::String& variable);

/** A vec4 literal of the colour, each channel with four decimals. */
juce::String colourToGLSL (juce::Colour colour);

/** "const float name = value;\n", the value in the default stream notation of a float. */
juce::String createFloatConstant (const juce::String& name, float value);
} // namespace zuvo
