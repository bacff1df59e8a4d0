#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "../textures/TextureImage.h"

namespace zuvo
{
class OpenGL2D;
class Gradient;

/** The base of every view the OpenGL renderer draws.

    A component carries the pieces of its shaders, its vertex layout, its vertex and index
    buffers and a registry of uniforms with their setters; the renderer builds the GL objects from
    these once a context exists and draws the component into its own viewport every frame.
    Geometry is in clip space of the component's own rectangle (-1 .. 1, y up). Whenever the
    renderer does not draw it (OpenGL switched off, not initialised yet, the shaders failed to
    build) the component paints itself through juce::Graphics from paint().

    Threads: shader texts, layout, registry and flags are set on the message thread; init,
    renderComponent, the uniform setters and the release run on the OpenGL thread while the
    renderer holds its component-list lock. A component leaves every renderer's list, under that
    lock, when it is taken out of the renderer's tree and when it is destroyed; classes whose
    drawing reaches their own members call leaveRenderers() first in their destructor, so that no
    frame is inside them while those members die.

    What the drawing thread asks of the component's place on screen (whether it and its ancestors
    are visible, its alpha and theirs) it reads from copies the message thread keeps: JUCE's
    component state belongs to the message thread. The copies follow the component's and its
    ancestors' visibility, its place in the tree and the alphas of this and of every OpenGL
    ancestor; an ancestor that is no OpenGL component tells nobody when its alpha changes, so its
    alpha is taken up with the next of those changes. */
class OpenGL2DComponent : public juce::Component
{
public:
    using Uniform = juce::OpenGLShaderProgram::Uniform;

    struct UniformEntry
    {
        juce::String name;
        std::function<void (Uniform*)> setter;
        std::unique_ptr<Uniform> uniform;
        bool changed = true;
        bool updateEveryFrame = false;

        void set (float a, float b) const;
        void set (float r, float g, float b, float a) const;
        void set (juce::Colour colour) const;
    };

    struct AttributeEntry
    {
        juce::String name;
        juce::int32 size = 0;
        juce::int32 location = -1;
        juce::int64 offset = 0;
    };

    explicit OpenGL2DComponent (juce::uint32 drawMode);
    ~OpenGL2DComponent() override;

    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void alphaChanged() override;

    virtual void setAlphaBlending (bool shouldBlend);
    virtual void setAlphaBlendValues (const std::vector<std::vector<float>>& columns);
    virtual void paintUsingDirect2D (juce::Graphics&) {}
    virtual void renderGraphics (const juce::Rectangle<int>& viewport);
    virtual void paintGraphics (juce::Graphics&) {}
    virtual void paintGraphicsScaled (juce::Graphics& g, float scale);
    virtual void updateFrame() {}
    virtual void afterDrawing() {}
    virtual void drawElements();
    virtual void initialiseOpenGL (juce::OpenGLContext&) {}
    virtual void releaseOpenGL (juce::OpenGLContext&) {}
    virtual void openGLEnabledChanged (bool) {}
    virtual void renderingScaleChanged (float) {}

    // Layout and registry (message thread, before initialisation).
    void addAttribute (const juce::String& name, int size);
    void addUniform (const juce::String& name, std::function<void (Uniform*)> setter, bool updateEveryFrame = false);
    UniformEntry* findUniform (const juce::String& name);
    void markUniformChanged (const juce::String& name);
    Uniform* getUniform (const juce::String& name);

    void allocateVertices (size_t n);
    void setBufferUsage (GLenum usage);

    void setOpenGLActive (bool active);
    void setUseOpenGL (bool use);
    void setDrawnInFirstFrame (bool drawn);

    /** Any thread: visible with an alpha above zero, and every ancestor visible. */
    bool isShowingWithAlpha() const noexcept { return showingWithAlpha.load(); }
    /** Any thread: the component's own visibility as the message thread last set it. */
    bool isVisibleOnAnyThread() const noexcept { return visible.load(); }
    bool isReadyForOpenGL() const;
    bool isDrawnWithOpenGL() const;
    bool isOpenGLActive() const noexcept { return openGLActive.load(); }
    bool getUseOpenGL() const noexcept { return useOpenGL.load(); }
    bool isDrawnInFirstFrame() const noexcept { return drawnInFirstFrame.load(); }
    bool hasShader() const noexcept { return shaderLinked.load(); }
    bool isInitialised() const noexcept { return context.load() != nullptr; }
    float getRenderingScale() const;

    /** The complete shader texts for the GLSL version of the current context. */
    juce::String createVertexShaderSource (const juce::String& versionLine) const;
    juce::String createFragmentShaderSource (const juce::String& versionLine) const;

    // Renderer only, OpenGL thread.
    void init (juce::OpenGLContext& glContext);
    void renderComponent (const juce::Rectangle<int>& viewport, const juce::Rectangle<int>& clip);
    void releaseOpenGLResources();

    /** Any thread: the product of the alphas of this component and its ancestors. */
    float getComponentAlpha() const noexcept { return componentAlpha.load(); }

    const std::vector<float>& getVertices() const noexcept { return vertices; }
    const std::vector<juce::uint32>& getIndices() const noexcept { return indices; }
    GLenum getBufferUsage() const noexcept { return bufferUsage; }
    juce::uint32 getDrawMode() const noexcept { return drawMode; }

protected:
    /** Takes this component out of every renderer's list (waiting for a frame in progress). */
    void leaveRenderers();

    template <typename Member>
    void callOnOpenGLChildren (Member member, bool value)
    {
        for (auto* child : getChildren())
            if (auto* glChild = dynamic_cast<OpenGL2DComponent*> (child))
                (glChild->*member) (value);
    }

    juce::String fragmentHeader;
    juce::String fragmentInitialization { "vec4 outputColour;\n" };
    juce::String fragmentCode;
    juce::String geometryShader;
    juce::String vertexHeader;
    juce::String vertexInitialization;
    juce::String vertexCode;
    std::vector<juce::uint32> indices;
    std::vector<float> vertices;
    std::atomic<OpenGL2D*> renderer { nullptr };
    std::atomic<juce::OpenGLContext*> context { nullptr };
    TextureImage alphaBlendImage { 1, 1, juce::Colours::transparentBlack };
    bool alphaBlending = false;
    bool rendersGraphics = false;
    std::vector<UniformEntry> uniforms;
    std::vector<AttributeEntry> attributes;
    juce::uint32 drawMode;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    juce::int32 stride = 0;
    GLenum bufferUsage = juce::gl::GL_DYNAMIC_DRAW;
    std::atomic<bool> openGLActive { true };
    std::atomic<bool> useOpenGL { true };
    std::atomic<bool> drawnInFirstFrame { false };
    std::atomic<bool> isRendering { false };
    std::unique_ptr<juce::OpenGLShaderProgram> shader;

private:
    // A gradient writes its blending code and uniforms into the component it colours.
    friend class Gradient;

    /** Message thread: renews the copies of this component's and its OpenGL descendants'
        visibility and alpha. */
    void mirrorShowingState();
    void mirrorOwnShowingState();

    class AncestorWatcher;

    std::atomic<bool> shaderLinked { false };
    std::atomic<bool> visible { false };
    std::atomic<bool> showingWithAlpha { false };
    std::atomic<float> componentAlpha { 1.0f };
    std::unique_ptr<AncestorWatcher> ancestorWatcher;

    JUCE_DECLARE_NON_COPYABLE (OpenGL2DComponent)
};

/** An OpenGL component that only groups OpenGL children: its single index and vertex make the
    renderer run its hooks, and no draw call is made. */
class OpenGL2DParent : public OpenGL2DComponent
{
public:
    OpenGL2DParent();
    ~OpenGL2DParent() override;

    /** The single index draws nothing: no draw call is made for it. */
    void drawElements() override {}
};
} // namespace zuvo
