/*
 * Assembles GLSL source text from a component's pieces, and turns gradients, colours and numbers
 * into GLSL code. The two build functions paste the pieces into a fixed template in legacy syntax,
 * pass the result through the matching translate function and only then put the version line in
 * front. The two templates are linked by posNorm, which both declare, so a change to it belongs in
 * both.
 */
namespace zuvo
{
namespace gl
{
    namespace
    {
        // Above this GLSL version the legacy keywords are gone from the core profile.
        constexpr double lastLegacyVersion = 1.2;

        double currentLanguageVersion()
        {
            return juce::OpenGLShaderProgram::getLanguageVersion();
        }
    } // namespace

    juce::String translateVertexShader (const juce::String& text, double glslVersion)
    {
        if (glslVersion <= lastLegacyVersion)
            return text;

        // The replacement ignores word boundaries and also runs over the component's pieces: a
        // variable named attributeScale would become inScale.
        return text.replace ("attribute", "in").replace ("varying", "out");
    }

    juce::String translateFragmentShader (const juce::String& text, double glslVersion)
    {
        if (glslVersion <= lastLegacyVersion)
            return text;

        // The output that stands in for gl_FragColor is declared ahead of the component's header,
        // so all of the code can use it. Here varying becomes in, the receiving end of the vertex
        // shader's out.
        return "out  vec4 fragColor;\n"
               + text.replace ("varying", "in").replace ("texture2D", "texture").replace ("gl_FragColor", "fragColor");
    }

    juce::String translateVertexShader (const juce::String& text)
    {
        return translateVertexShader (text, currentLanguageVersion());
    }

    juce::String translateFragmentShader (const juce::String& text)
    {
        return translateFragmentShader (text, currentLanguageVersion());
    }

    juce::String makeVersionLine (double glslVersion)
    {
        // Rounding is needed because a product such as 4.1 * 100 can fall just below 410 in
        // binary, and truncation would then give 409.
        return "#version " + juce::String (juce::roundToInt (glslVersion * 100.0)) + "\n";
    }

    juce::String buildVertexShaderSource (const ShaderTexts& texts, const juce::String& versionLine, double glslVersion)
    {
        juce::String text;
        // posNorm maps clip coordinates to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1. It is
        // computed from position, while the component's code moves the vertex through
        // outputPosition, so a displaced vertex keeps its posNorm.
        text << texts.vertexHeader
             << "// user custom initialization start\n"
             << texts.vertexInitialization
             << "// user custom initialization end\n\n"
             << "varying vec2 posNorm;\nattribute vec2 position;\n\nvoid main()\n{\n"
                "    posNorm.x = (position.x + 1.0) * 0.5;\n"
                "    posNorm.y = (position.y + 1.0) * 0.5;\n"
                "    vec2 outputPosition = position"
             << ";\n    // user custom shader code start\n"
             << texts.vertexCode
             << "    // user custom shader code end\n\n    gl_Position = vec4(outputPosition, 0.0, 1.0);\n}";

        return versionLine + translateVertexShader (text, glslVersion);
    }

    juce::String buildFragmentShaderSource (const ShaderTexts& texts, const juce::String& versionLine, double glslVersion)
    {
        juce::String text;
        text << texts.fragmentHeader
             << "// user custom initialization start\n"
             << texts.fragmentInitialization
             << "// user custom initialization end\n\n"
             << "varying vec2 posNorm;\nuniform float componentAlpha;\n";

        if (texts.alphaBlending)
            text << "uniform sampler2D alphaBlendUni;\n\n";

        // The template uses outputColour without declaring it, so the fragment pieces must. The
        // alphas multiply: 0.8 in outputColour, 0.5 in the blend texture and a componentAlpha of
        // 0.5 give 0.2.
        text << "void main()\n{\n    float y = posNorm.y;\n    float x = posNorm.x;\n    "
             << "float blendAlpha = "
             << (texts.alphaBlending ? "texture2D (alphaBlendUni, posNorm).a;\n\n" : "1.0;\n\n")
             << "    // user custom shader code start\n"
             << texts.fragmentCode
             << "    // user custom shader code end\n\n"
                "    gl_FragColor = vec4(outputColour.rgb, outputColour.a * blendAlpha * componentAlpha);\n}";

        return versionLine + translateFragmentShader (text, glslVersion);
    }
} // namespace gl

namespace
{
    // Shader text never follows the host's locale: a decimal comma would not compile.
    juce::String fourDecimals (double value)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << std::fixed << std::setprecision (4) << value;
        return stream.str();
    }
} // namespace

juce::StringArray createGradientColourCode (const juce::ColourGradient& gradient, const juce::String& variable)
{
    juce::String declarations = "vec4 inputColour;\n";
    juce::String code;

    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        const auto name = "colour_" + juce::String (i);
        declarations << "uniform vec4 " << name << ";\n";

        if (i == 0)
            code << "    inputColour = " << name << ";\n";
        else
            code << "    inputColour = mix (inputColour, " << name << ", smoothstep ("
                 << fourDecimals (gradient.getColourPosition (i - 1)) << ", "
                 << fourDecimals (gradient.getColourPosition (i)) << ", " << variable << "));\n";
    }

    return { declarations, code };
}

juce::String colourToGLSL (juce::Colour colour)
{
    return "vec4(" + fourDecimals (colour.getRed() / 255.0) + "," + fourDecimals (colour.getGreen() / 255.0) + ","
           + fourDecimals (colour.getBlue() / 255.0) + "," + fourDecimals (colour.getAlpha() / 255.0) + ")";
}

juce::String createFloatConstant (const juce::String& name, float value)
{
    // The default notation keeps six significant digits: 0.1234567f is written as 0.123457.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return "const float " + name + " = " + juce::String (stream.str()) + ";\n";
}
} // namespace zuvo
