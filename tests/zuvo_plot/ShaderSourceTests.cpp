// The shader texts every OpenGL component is built from, for legacy and modern GLSL, and the
// small GLSL generators of the plots.
#include <gtest/gtest.h>

#include <zuvo_plot/zuvo_plot.h>

using namespace zuvo;

namespace
{
// Smallest fragment text the builders can work with: it declares and sets outputColour, which the
// last line of the generated main reads. The vertex fields stay at their defaults, so tests that
// need them fill them in on their own copy. The exact-text tests below repeat these two strings,
// so a change here must be made there too.
gl::ShaderTexts plainTexts()
{
    gl::ShaderTexts texts;
    texts.fragmentInitialization = "vec4 outputColour;\n";
    texts.fragmentCode = "    outputColour = vec4 (x, y, 0.0, 1.0);\n";
    return texts;
}
} // namespace

TEST (ShaderSources, LegacyVertexText)
{
    auto texts = plainTexts();
    texts.vertexHeader = "// header\n";
    texts.vertexInitialization = "uniform float shift;\n";
    texts.vertexCode = "    outputPosition.x += shift;\n";

    // The whole text is compared, spaces and blank lines included. posNorm is worked out from
    // position before the custom code runs, so a shift moves the drawn shape but not its
    // normalised coordinates. Clip x of -1 gives 0, 0 gives 0.5 and 1 gives 1.
    EXPECT_EQ (gl::buildVertexShaderSource (texts, "#version 120\n", 1.2),
               "#version 120\n"
               "// header\n"
               "// user custom initialization start\n"
               "uniform float shift;\n"
               "// user custom initialization end\n"
               "\n"
               "varying vec2 posNorm;\n"
               "attribute vec2 position;\n"
               "\n"
               "void main()\n"
               "{\n"
               "    posNorm.x = (position.x + 1.0) * 0.5;\n"
               "    posNorm.y = (position.y + 1.0) * 0.5;\n"
               "    vec2 outputPosition = position;\n"
               "    // user custom shader code start\n"
               "    outputPosition.x += shift;\n"
               "    // user custom shader code end\n"
               "\n"
               "    gl_Position = vec4(outputPosition, 0.0, 1.0);\n"
               "}");
}

TEST (ShaderSources, ModernVertexTextRewritesTheLegacyKeywords)
{
    const auto text = gl::buildVertexShaderSource (plainTexts(), "#version 450\n", 4.5);
    // An empty vertexHeader adds no line of its own: the custom initialization follows the version
    // line directly.
    EXPECT_TRUE (text.startsWith ("#version 450\n// user custom initialization start\n"));
    EXPECT_TRUE (text.contains ("out vec2 posNorm;\nin vec2 position;\n"));
    EXPECT_FALSE (text.contains ("attribute"));
    EXPECT_FALSE (text.contains ("varying"));
}

TEST (ShaderSources, LegacyFragmentTextWithoutAlphaBlending)
{
    // Without alpha blending no sampler is declared and blendAlpha is the constant 1.0, so the
    // final product depends on the component's alpha alone. The custom code can use x and y
    // because main declares them before it.
    EXPECT_EQ (gl::buildFragmentShaderSource (plainTexts(), "#version 120\n", 1.2),
               "#version 120\n"
               "// user custom initialization start\n"
               "vec4 outputColour;\n"
               "// user custom initialization end\n"
               "\n"
               "varying vec2 posNorm;\n"
               "uniform float componentAlpha;\n"
               "void main()\n"
               "{\n"
               "    float y = posNorm.y;\n"
               "    float x = posNorm.x;\n"
               "    float blendAlpha = 1.0;\n"
               "\n"
               "    // user custom shader code start\n"
               "    outputColour = vec4 (x, y, 0.0, 1.0);\n"
               "    // user custom shader code end\n"
               "\n"
               "    gl_FragColor = vec4(outputColour.rgb, outputColour.a * blendAlpha * componentAlpha);\n"
               "}");
}

TEST (ShaderSources, ModernFragmentTextWithAlphaBlending)
{
    auto texts = plainTexts();
    texts.alphaBlending = true;

    // Turning alphaBlending on adds the sampler and reads blendAlpha from it at posNorm. The
    // declaration of fragColor has to come after the version line, since GLSL wants #version ahead
    // of other code. The two spaces in "out  vec4" belong to the expected text.
    EXPECT_EQ (gl::buildFragmentShaderSource (texts, "#version 450\n", 4.5),
               "#version 450\n"
               "out  vec4 fragColor;\n"
               "// user custom initialization start\n"
               "vec4 outputColour;\n"
               "// user custom initialization end\n"
               "\n"
               "in vec2 posNorm;\n"
               "uniform float componentAlpha;\n"
               "uniform sampler2D alphaBlendUni;\n"
               "\n"
               "void main()\n"
               "{\n"
               "    float y = posNorm.y;\n"
               "    float x = posNorm.x;\n"
               "    float blendAlpha = texture (alphaBlendUni, posNorm).a;\n"
               "\n"
               "    // user custom shader code start\n"
               "    outputColour = vec4 (x, y, 0.0, 1.0);\n"
               "    // user custom shader code end\n"
               "\n"
               "    fragColor = vec4(outputColour.rgb, outputColour.a * blendAlpha * componentAlpha);\n"
               "}");
}

TEST (ShaderSources, RewritesReachComponentTextAndStopAtLegacyVersions)
{
    // The keywords are replaced as plain text, not as whole words, so varyingWidth turns into
    // inWidth. Names in a component's shader code that contain varying are therefore renamed with
    // it. Version 1.2 leaves the text as it is, while 1.3 already gets the rewrite and the
    // fragColor declaration in front.
    const juce::String text = "float varyingWidth = texture2D (tex, p).a; gl_FragColor = vec4 (1.0);";
    EXPECT_EQ (gl::translateFragmentShader (text, 1.2), text);
    EXPECT_EQ (gl::translateFragmentShader (text, 1.3),
               "out  vec4 fragColor;\nfloat inWidth = texture (tex, p).a; fragColor = vec4 (1.0);");
    EXPECT_EQ (gl::translateVertexShader ("attribute float varyingSize;", 1.2), "attribute float varyingSize;");
    // In a vertex shader varying becomes out, where the fragment shader gets in; attribute becomes
    // in.
    EXPECT_EQ (gl::translateVertexShader ("attribute float varyingSize;", 3.3), "in float outSize;");

    // 4.6 has no exact binary form, so multiplying it by 100 can land just under 460. The line
    // must still say 460, not 459.
    EXPECT_EQ (gl::makeVersionLine (4.6), "#version 460\n");
    EXPECT_EQ (gl::makeVersionLine (1.2), "#version 120\n");
}

TEST (ShaderSources, GradientColourCode)
{
    juce::ColourGradient two (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 1.0f, false);
    // The first string holds the declarations, the second the statements for main. Mixing starts
    // from colour_0 and moves towards the next stop: at y = 0.5 smoothstep (0, 1, y) is 0.5, an
    // even mix of red and blue.
    const auto code = createGradientColourCode (two, "y");
    ASSERT_EQ (code.size(), 2);
    EXPECT_EQ (code[0], "vec4 inputColour;\nuniform vec4 colour_0;\nuniform vec4 colour_1;\n");
    EXPECT_EQ (code[1], "    inputColour = colour_0;\n    inputColour = mix (inputColour, colour_1, smoothstep (0.0000, 1.0000, y));\n");

    // The new stop is sorted in by position, so green becomes colour_1 and blue moves up to
    // colour_2. At a coordinate of 0.25 the first mix has fully reached green and the second still
    // has weight 0, which is why the mixes can simply be chained.
    two.addColour (0.25, juce::Colours::green);
    const auto three = createGradientColourCode (two, "x * 2.0");
    EXPECT_TRUE (three[1].contains ("smoothstep (0.0000, 0.2500, x * 2.0)"));
    EXPECT_TRUE (three[1].contains ("mix (inputColour, colour_2, smoothstep (0.2500, 1.0000, x * 2.0))"));

    // A single stop needs no mixing, and its position 0.5 does not appear in the code.
    juce::ColourGradient one;
    one.addColour (0.5, juce::Colours::white);
    EXPECT_EQ (createGradientColourCode (one, "y")[0], "vec4 inputColour;\nuniform vec4 colour_0;\n");
    EXPECT_EQ (createGradientColourCode (one, "y")[1], "    inputColour = colour_0;\n");

    // With no stops inputColour is still declared, but nothing is assigned to it.
    const auto none = createGradientColourCode (juce::ColourGradient(), "y");
    EXPECT_EQ (none[0], "vec4 inputColour;\n");
    EXPECT_EQ (none[1], "");
}

TEST (ShaderSources, LiteralsIgnoreTheLocale)
{
    const auto* previous = std::setlocale (LC_NUMERIC, nullptr);
    // The string is copied before the next setlocale call, which may overwrite the storage the
    // returned pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale (LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma, where the machine has it

    // The input is ARGB, the output red, green, blue, alpha. 0x80 is 128, and 128 / 255 rounds to
    // 0.5020.
    EXPECT_EQ (colourToGLSL (juce::Colour (0xffff8000)), "vec4(1.0000,0.5020,0.0000,1.0000)");
    EXPECT_EQ (colourToGLSL (juce::Colour (0x00000000)), "vec4(0.0000,0.0000,0.0000,0.0000)");

    struct ConstantCase { float value; const char* text; };
    // Six significant digits are kept: a third becomes 0.333333, and ten million switches to
    // exponent form while 100000 does not.
    const ConstantCase cases[] = { { 0.5f, "0.5" }, { 1.0f / 3.0f, "0.333333" }, { 100000.0f, "100000" }, { 1.0e7f, "1e+07" }, { -2.0f, "-2" } };
    for (const auto& c : cases)
        EXPECT_EQ (createFloatConstant ("k", c.value), juce::String ("const float k = ") + c.text + ";\n");

    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above use EXPECT, which lets a failing test still get here.
    std::setlocale (LC_NUMERIC, saved.c_str());
}
