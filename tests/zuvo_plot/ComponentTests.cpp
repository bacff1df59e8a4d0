// What the OpenGL components and the renderer's geometry work out without a GL context:
// vertex layouts, clip-space quads, viewports and scissor boxes, visibility, alpha and version
// texts.
#include <gtest/gtest.h>

#include <zuvo_plot/zuvo_plot.h>

#include <thread>

using namespace zuvo;
using namespace juce::gl;

namespace
{
// Opens up the uniform registry so that tests can look at entries by index, and defaults to
// separate triangles.
struct Probe : OpenGL2DComponent
{
    explicit Probe (juce::uint32 mode = GL_TRIANGLES) : OpenGL2DComponent (mode) {}
    using OpenGL2DComponent::uniforms;
};
} // namespace

TEST (OpenGL2DComponent, AllocatedVertexLayouts)
{
    // A vertex takes two floats. A strip has 2 * (n + 1) vertices, so n = 3 gives 8 vertices and
    // 16 floats, and even n = 0 keeps one pair. Separate triangles use four vertices and six
    // indices per item: 0, 1, 2 and 3, 2, 0, then the same pattern raised by 4 for each further
    // item.
    struct Case { juce::uint32 mode; size_t n; size_t floats; std::vector<juce::uint32> indices; };
    const Case cases[] = {
        { GL_TRIANGLES, 0, 0, {} },
        { GL_TRIANGLE_STRIP, 0, 4, { 0, 1 } },
        { GL_TRIANGLE_STRIP, 3, 16, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { GL_TRIANGLES, 3, 24, { 0, 1, 2, 3, 2, 0, 4, 5, 6, 7, 6, 4, 8, 9, 10, 11, 10, 8 } },
    };

    for (const auto& c : cases)
    {
        Probe probe (c.mode);
        probe.allocateVertices (c.n);
        EXPECT_EQ (probe.getVertices().size(), c.floats) << c.mode << " " << c.n;
        EXPECT_EQ (probe.getIndices(), c.indices) << c.mode << " " << c.n;
    }
}

TEST (OpenGL2DComponent, RegistryAndFlagsReachTheSubtree)
{
    // The tree is parent, child, plain, grandChild, with an ordinary JUCE component above the last
    // one.
    Probe parent, child, grandChild;
    juce::Component plain;
    parent.addAndMakeVisible (child);
    child.addAndMakeVisible (plain);
    plain.addAndMakeVisible (grandChild);
    // The constructor has already registered one uniform, so the two added below sit at indices 1
    // and 2.
    ASSERT_EQ (parent.uniforms.size(), 1u);
    EXPECT_EQ (parent.uniforms[0].name, "componentAlpha");

    // Lookups find the first of two entries with one name.
    parent.addUniform ("tint", [] (auto*) {});
    parent.addUniform ("tint", [] (auto*) {});
    // Entries start out marked as changed, so the flag is cleared first to make the later marking
    // visible. The second entry of that name keeps its initial flag.
    parent.findUniform ("tint")->changed = false;
    EXPECT_FALSE (parent.uniforms[1].changed);
    EXPECT_TRUE (parent.uniforms[2].changed);
    parent.markUniformChanged ("tint");
    EXPECT_TRUE (parent.uniforms[1].changed);
    EXPECT_EQ (parent.findUniform ("missing"), nullptr);
    EXPECT_EQ (parent.getUniform ("tint"), nullptr) << "no uniform object before initialisation";

    // Flags follow the OpenGL children, direct ones and those behind an OpenGL child.
    parent.setUseOpenGL (false);
    parent.setBufferUsage (GL_STATIC_DRAW);
    EXPECT_FALSE (child.getUseOpenGL());
    EXPECT_EQ (child.getBufferUsage(), (GLenum) GL_STATIC_DRAW);
    EXPECT_TRUE (grandChild.getUseOpenGL()) << "a plain component in between ends the walk";

    parent.setDrawnInFirstFrame (true);
    EXPECT_TRUE (child.isDrawnInFirstFrame());
}

TEST (OpenGL2DComponent, VisibilityAndAlpha)
{
    juce::Component outer;
    Probe inner;
    outer.setVisible (true);
    outer.addAndMakeVisible (inner);
    EXPECT_TRUE (inner.isShowingWithAlpha());

    outer.setAlpha (0.5f);
    inner.setAlpha (0.5f);
    // JUCE keeps alpha in 8 bits, so 0.5 is stored as 128 / 255 = 0.50196, and the product of both
    // is 0.252 instead of 0.25.
    EXPECT_NEAR (inner.getComponentAlpha(), 0.252f, 0.002f);
    EXPECT_TRUE (inner.isShowingWithAlpha()) << "the ancestors' alpha is not checked";

    inner.setAlpha (0.0f);
    EXPECT_FALSE (inner.isShowingWithAlpha());
    // Back to opaque, so that the checks below depend on visibility alone.
    inner.setAlpha (1.0f);

    outer.setVisible (false);
    EXPECT_FALSE (inner.isShowingWithAlpha()) << "a hidden ancestor hides the component";

    // The drawing thread reads copies; they follow the ancestors and moves in the tree.
    juce::Component window, hiddenBox;
    window.setVisible (true);
    // addChildComponent leaves visibility as it is, so outer is still hidden inside the visible
    // window.
    window.addChildComponent (outer);
    EXPECT_FALSE (inner.isShowingWithAlpha());
    outer.setVisible (true);
    EXPECT_TRUE (inner.isShowingWithAlpha()) << "the ancestor shown again";
    window.setVisible (false);
    EXPECT_FALSE (inner.isShowingWithAlpha()) << "a grandparent hidden";
    window.setVisible (true);
    window.addChildComponent (hiddenBox);
    // Takes inner away from outer and puts it under hiddenBox. The stored state has to follow the
    // new ancestors even though inner's own visible flag does not change.
    hiddenBox.addChildComponent (inner);
    EXPECT_FALSE (inner.isShowingWithAlpha()) << "moved into a hidden box";
    hiddenBox.setVisible (true);
    EXPECT_TRUE (inner.isShowingWithAlpha());
    EXPECT_TRUE (inner.isVisibleOnAnyThread());
    // Joined at once, so the tree stays unchanged while the other thread reads the copies.
    std::thread ([&] { EXPECT_TRUE (inner.isShowingWithAlpha()); }).join();

    // Without a renderer the component paints itself.
    EXPECT_FALSE (inner.isDrawnWithOpenGL());
    EXPECT_EQ (inner.getRenderingScale(), 1.0f);
}

TEST (OpenGL2DComponent, SetVisibleFromAnotherThreadWaitsForTheMessageThread)
{
    auto probe = std::make_unique<Probe>();
    std::thread ([&] { probe->setVisible (true); }).join();
    // The request is only queued: the message loop has not run since, so the component is still
    // hidden.
    EXPECT_FALSE (probe->isVisible());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (probe->isVisible());

    // A component gone before the call arrives drops it.
    std::thread ([&] { probe->setVisible (false); }).join();
    // Deletes the component while the hide request is still queued. The loop below then delivers
    // it, and the test passes if that does not touch the deleted object, so there is no value to
    // compare.
    probe.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST (GeometryHelpers, ClipSpaceConversions)
{
    // Normalised coordinates have y pointing down and clip space has it pointing up: x becomes 2x
    // - 1 and y becomes 1 - 2y. The left edge 0.25 gives -0.5, the right edge 0.75 gives 0.5, the
    // top 0.5 gives 0 and the bottom 0.75 gives -0.5. Corners run top left, top right, bottom
    // right, bottom left.
    const auto quad = gl::toClipQuad ({ 0.25f, 0.5f, 0.5f, 0.25f });
    EXPECT_EQ (quad, (std::array<float, 8> { -0.5f, 0.0f, 0.5f, 0.0f, 0.5f, -0.5f, -0.5f, -0.5f }));

    // Each corner takes six floats: x, y, red, green, blue, alpha. Index 5 is thus the first
    // corner's alpha, and 12 and 13 are the position of the third corner, bottom right. Red stays
    // 1 at half alpha, so the colour is not premultiplied.
    const auto coloured = gl::toColouredClipQuad ({ 0.0f, 0.0f, 1.0f, 1.0f }, juce::Colour (0x80ff0000));
    EXPECT_EQ (coloured[0], -1.0f);
    EXPECT_EQ (coloured[1], 1.0f);
    EXPECT_EQ (coloured[2], 1.0f);
    EXPECT_NEAR (coloured[5], 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ (coloured[12], 1.0f);
    EXPECT_EQ (coloured[13], -1.0f);

    EXPECT_EQ (gl::fullScreenQuad(), (std::array<float, 8> { -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f }));
    EXPECT_EQ (gl::clipToNormalised ({ 0.0f, 0.5f }), juce::Point<float> (0.5f, 0.25f));

    juce::Component sized;
    sized.setSize (200, 100);
    // The lower left corner in clip space is the bottom of the component, which is y = 100 in
    // pixels.
    EXPECT_EQ (gl::clipToPixels ({ -1.0f, -1.0f }, sized), juce::Point<float> (0.0f, 100.0f));

    // The flip comes from the unscaled height: 100 - (20 + 40) = 40, doubled to 80 by the scale,
    // as are x, width and height.
    EXPECT_EQ (gl::toGLRectangle (juce::Rectangle<int> (10, 20, 30, 40), 100, 2.0), juce::Rectangle<int> (20, 80, 60, 80));
    EXPECT_EQ (gl::divideRectangle ({ 10.0f, 20.0f, 30.0f, 40.0f }, { 100.0f, 200.0f }), juce::Rectangle<float> (0.1f, 0.1f, 0.3f, 0.2f));
}

TEST (OpenGL2D, ViewportsAndScissorBoxes)
{
    juce::Component target, panel;
    Probe inside, overhanging, outside;
    target.setBounds (0, 0, 400, 300);
    panel.setBounds (100, 50, 200, 100);
    target.addAndMakeVisible (panel);
    panel.addAndMakeVisible (inside);
    panel.addAndMakeVisible (overhanging);
    panel.addAndMakeVisible (outside);
    inside.setBounds (10, 10, 50, 40);
    overhanging.setBounds (170, 0, 50, 40); // 20 px beyond the panel's right edge
    outside.setBounds (250, 0, 20, 20);

    // GL rectangles count from the bottom of the target: y = 300 - (top + height).
    EXPECT_EQ (OpenGL2D::computeViewport (target, inside, 1.0), juce::Rectangle<int> (110, 200, 50, 40));
    EXPECT_EQ (OpenGL2D::computeViewport (target, inside, 2.0), juce::Rectangle<int> (220, 400, 100, 80));
    EXPECT_EQ (OpenGL2D::computeClipArea (target, inside, 1.0), juce::Rectangle<int> (110, 200, 50, 40));

    EXPECT_EQ (OpenGL2D::computeViewport (target, overhanging, 1.0), juce::Rectangle<int> (250, 210, 50, 40))
        << "moved 20 px left, full width";
    // The clip box keeps the true left edge, 100 + 170 = 270, and stops at the panel's right edge,
    // 300, so 30 px remain. The viewport above keeps all 50 px and moves instead.
    EXPECT_EQ (OpenGL2D::computeClipArea (target, overhanging, 1.0), juce::Rectangle<int> (270, 210, 30, 40));

    // The component starts at x 250 in a panel 200 wide, so nothing is left and the result is an
    // empty rectangle at the origin.
    EXPECT_EQ (OpenGL2D::computeClipArea (target, outside, 1.0), juce::Rectangle<int>());
}

TEST (OpenGL2D, VersionTextsAndMultisampling)
{
    // The figures agree with reading the first three characters only, which is why 10.1 comes out
    // as 10.0 and an empty text as 0.
    struct VersionCase { const char* text; float version; };
    const VersionCase versions[] = { { "4.6.0 NVIDIA 531.41", 4.6f }, { "3.1.0 Mesa", 3.1f }, { "3.2.0", 3.2f },
                                     { "10.1", 10.0f }, { "", 0.0f }, { "4.5 (Core Profile) Mesa 22.3.6", 4.5f } };
    for (const auto& v : versions)
        EXPECT_FLOAT_EQ (OpenGL2D::parseVersion (v.text), v.version) << v.text;

    EXPECT_GT (3.2f, OpenGL2D::parseVersion ("3.1.0")) << "3.1 stays below the minimum";

    struct RendererCase { const char* text; bool cpu; };
    const RendererCase renderers[] = { { "llvmpipe (LLVM 15.0.6, 256 bits)", true }, { "softpipe", true },
                                       { "Software Rasterizer (swrast)", true }, { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
                                       { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false }, { "AMD Radeon RX 580 (radeonsi, polaris10)", false },
                                       { "", false } };
    for (const auto& r : renderers)
        EXPECT_EQ (OpenGL2D::isSoftwareRasteriser (r.text), r.cpu) << r.text;
    // The minimum itself has to pass, so 3.2 must parse to exactly the float 3.2f.
    EXPECT_FALSE (3.2f > OpenGL2D::parseVersion ("3.2.0"));

    // The levels equal 8 divided by the whole part of the scale in integer arithmetic, with scales
    // below 1 counted as 1: 1.99 gives 8, 4.99 gives 8 / 4 = 2, and 9 gives 0.
    struct ScaleCase { double scale; int level; };
    const ScaleCase scales[] = { { 0.5, 8 }, { 1.0, 8 }, { 1.99, 8 }, { 2.0, 4 }, { 3.0, 2 }, { 4.99, 2 }, { 5.0, 1 }, { 9.0, 0 } };
    for (const auto& s : scales)
        EXPECT_EQ (OpenGL2D::multisamplingLevelForScale (s.scale), s.level) << s.scale;
}

TEST (OrderedChildren, ListsOpenGLComponentsInPaintOrder)
{
    juce::Component target, plain, another;
    Probe a, b, d, e, late;
    // Created while target has no children, and the list is refreshed when the target's own
    // children change.
    zuvo::gl::detail::OrderedChildren children (target);
    EXPECT_TRUE (children.getComponents().empty()) << "nothing is listed before the target's children change";

    a.addChildComponent (b);
    plain.addChildComponent (d);
    target.addChildComponent (a);
    target.addChildComponent (plain);
    target.addChildComponent (e);
    EXPECT_EQ (children.getComponents(), (std::vector<OpenGL2DComponent*> { &a, &b, &d, &e }))
        << "parents before their children, siblings back to front, through plain components";

    // Deeper additions wait for the next change of the target's own children.
    b.addChildComponent (late);
    EXPECT_FALSE (children.contains (&late));
    // A plain component is not listed itself, but adding it to the target makes the list pick up
    // late.
    target.addChildComponent (another);
    EXPECT_EQ (children.getComponents(), (std::vector<OpenGL2DComponent*> { &a, &b, &late, &d, &e }));
    // Empties the target while children and the components are still alive; as locals they are
    // destroyed in reverse order, with children going first.
    target.removeAllChildren();
}
