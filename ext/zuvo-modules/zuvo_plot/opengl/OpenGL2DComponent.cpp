/*
 * Lets a component draw itself either with a shader on the OpenGL thread or through juce::Graphics
 * on the message thread. The renderer calls init once a context exists, renderComponent in the
 * frames and releaseOpenGLResources when the context closes; isDrawnWithOpenGL decides which side
 * draws, and paint asks the same question. Attributes and uniforms are registered by name
 * beforehand, and init ties them to the linked program. Visibility and alpha are worked out from
 * the ancestor chain when something in it changes, and stored for later reads.
 */
namespace zuvo
{
using namespace juce::gl;

namespace
{
    // Alphas at or below this count as invisible.
    constexpr float smallestVisibleAlpha = 1.1920929e-7f;
} // namespace

void OpenGL2DComponent::UniformEntry::set (float a, float b) const
{
    // The uniform is there only between init and releaseOpenGLResources; outside that span a set
    // does nothing.
    if (uniform != nullptr)
        uniform->set (a, b);
}

void OpenGL2DComponent::UniformEntry::set (float r, float g, float b, float a) const
{
    if (uniform != nullptr)
        uniform->set (r, g, b, a);
}

void OpenGL2DComponent::UniformEntry::set (juce::Colour colour) const
{
    set (colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f, colour.getAlpha() / 255.0f);
}

//==============================================================================
/** Tells its component when the component's or any ancestor's visibility changes and when the
    component moves in the tree, following the ancestor chain as it changes. (JUCE's movement
    watcher asks whether the component is showing at every change, which asks the window system;
    nothing here needs that.) */
class OpenGL2DComponent::AncestorWatcher : private juce::ComponentListener
{
public:
    explicit AncestorWatcher (OpenGL2DComponent& c) : owner (c)
    {
        owner.addComponentListener (this);
        listenToAncestors();
    }

    ~AncestorWatcher() override
    {
        stopListeningToAncestors();
        owner.removeComponentListener (this);
    }

private:
    // One event from any level of the chain refreshes only the owner; each OpenGL component below
    // has a watcher of its own.
    void componentVisibilityChanged (juce::Component&) override { owner.mirrorOwnShowingState(); }

    void componentParentHierarchyChanged (juce::Component& component) override
    {
        // JUCE passes a change down to every descendant, so the owner hears of each one itself.
        if (&component != &owner)
            return;
        // The old chain is left through the stored array, because the parent pointers already lead
        // along the new one.
        stopListeningToAncestors();
        listenToAncestors();
        owner.mirrorOwnShowingState();
    }

    // A deleted ancestor must leave the array, or stopListeningToAncestors would later call into a
    // dead component.
    void componentBeingDeleted (juce::Component& component) override { ancestors.removeFirstMatchingValue (&component); }

    void listenToAncestors()
    {
        for (auto* parent = owner.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        {
            parent->addComponentListener (this);
            ancestors.add (parent);
        }
    }

    void stopListeningToAncestors()
    {
        for (auto* ancestor : ancestors)
            ancestor->removeComponentListener (this);
        ancestors.clear();
    }

    OpenGL2DComponent& owner;
    juce::Array<juce::Component*> ancestors;
};

//==============================================================================
OpenGL2DComponent::OpenGL2DComponent (juce::uint32 mode)
    : drawMode (mode)
{
    addAttribute ("position", 2);
    addUniform ("componentAlpha", [this] (Uniform* u) { u->set (getComponentAlpha()); }, true);
    ancestorWatcher = std::make_unique<AncestorWatcher> (*this);
    mirrorOwnShowingState();
}

OpenGL2DComponent::~OpenGL2DComponent()
{
    ancestorWatcher.reset();
    // Waits for a running component loop, so the OpenGL thread is no longer using the shader and
    // image when they are let go next.
    leaveRenderers();
    shader.reset();
    alphaBlendImage.release();
}

void OpenGL2DComponent::leaveRenderers()
{
    OpenGL2D::removeFromAllRenderers (this);
}

void OpenGL2DComponent::parentHierarchyChanged()
{
    // Out of a renderer's tree: leave its list now rather than when the target's children change.
    OpenGL2D::removeFromAllRenderers (this, true);
}

void OpenGL2DComponent::alphaChanged()
{
    juce::Component::alphaChanged();
    // The alpha drawn is the product along the chain, so every OpenGL descendant follows.
    mirrorShowingState();
}

void OpenGL2DComponent::mirrorOwnShowingState()
{
    float alpha = 1.0f;
    bool ancestorsVisible = true;
    // The walk includes the component itself: alpha 0.5 inside a parent at 0.5 stores 0.25, and
    // one invisible ancestor is enough to make the chain count as hidden.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
    {
        alpha *= c->getAlpha();
        ancestorsVisible = ancestorsVisible && c->isVisible();
    }

    visible = isVisible();
    componentAlpha = alpha;
    showingWithAlpha = ancestorsVisible && getAlpha() > smallestVisibleAlpha;
}

void OpenGL2DComponent::mirrorShowingState()
{
    mirrorOwnShowingState();

    std::function<void (juce::Component&)> descend = [&descend] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* glChild = dynamic_cast<OpenGL2DComponent*> (child))
                glChild->mirrorOwnShowingState();
            descend (*child);
        }
    };
    descend (*this);
}

void OpenGL2DComponent::setVisible (bool shouldBeVisible)
{
    // Off the message thread the component's own flags are not to be read.
    const bool current = juce::MessageManager::existsAndIsCurrentThread() ? isVisible() : isVisibleOnAnyThread();
    if (shouldBeVisible == current)
        return;

    // From another thread the call waits for the message thread, through a weak reference that
    // drops it when the component is gone by then.
    AsyncInvoker::callAsync (static_cast<juce::Component*> (this),
                             [this, shouldBeVisible] { juce::Component::setVisible (shouldBeVisible); });
}

void OpenGL2DComponent::paint (juce::Graphics& g)
{
    // While OpenGL draws this component, painting here too would cover the GL image, since JUCE
    // paints on top of it.
    if (isDrawnWithOpenGL())
        return;

    paintGraphics (g);
    paintUsingDirect2D (g);
}

void OpenGL2DComponent::setAlphaBlending (bool shouldBlend)
{
    alphaBlending = shouldBlend;
    callOnOpenGLChildren (&OpenGL2DComponent::setAlphaBlending, shouldBlend);
}

void OpenGL2DComponent::setAlphaBlendValues (const std::vector<std::vector<float>>& columns)
{
    alphaBlendImage.setValues (columns);
}

void OpenGL2DComponent::paintGraphicsScaled (juce::Graphics& g, float scale)
{
    // Lets paintGraphics work in component units: at scale 2, a component 200 wide fills the 400
    // pixels of the GL surface.
    g.addTransform (juce::AffineTransform::scale (scale, scale));
    paintGraphics (g);
}

void OpenGL2DComponent::renderGraphics (const juce::Rectangle<int>& viewport)
{
    auto* glContext = context.load();
    if (glContext == nullptr)
        return;

    const float scale = getRenderingScale();
    auto lowLevel = juce::createOpenGLGraphicsContext (*glContext, juce::roundToInt ((float) getWidth() * scale),
                                                       juce::roundToInt ((float) getHeight() * scale));
    glViewport (viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());

    if (lowLevel != nullptr)
    {
        juce::Graphics g (*lowLevel);
        paintGraphicsScaled (g, scale);
    }

    // Destroying JUCE's context flushes what it still has queued, so that must happen before the
    // blending is set back.
    lowLevel.reset();
    // JUCE's graphics context leaves its own blending behind.
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_BLEND);
}

void OpenGL2DComponent::drawElements()
{
    // With an index buffer bound, nullptr means offset 0 into it, so renderComponent binds and
    // fills that buffer first.
    glDrawElements (drawMode, (GLsizei) indices.size(), GL_UNSIGNED_INT, nullptr);
}

void OpenGL2DComponent::addAttribute (const juce::String& name, int size)
{
    // Call order is layout order: init gives out offsets in the order of this list. Location -1
    // means not found yet.
    attributes.push_back ({ name, size, -1, 0 });
}

void OpenGL2DComponent::addUniform (const juce::String& name, std::function<void (Uniform*)> setter, bool updateEveryFrame)
{
    UniformEntry entry;
    entry.name = name;
    entry.setter = std::move (setter);
    entry.updateEveryFrame = updateEveryFrame;
    uniforms.push_back (std::move (entry));
}

OpenGL2DComponent::UniformEntry* OpenGL2DComponent::findUniform (const juce::String& name)
{
    for (auto& entry : uniforms)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void OpenGL2DComponent::markUniformChanged (const juce::String& name)
{
    if (auto* entry = findUniform (name))
        entry->changed = true;
}

OpenGL2DComponent::Uniform* OpenGL2DComponent::getUniform (const juce::String& name)
{
    auto* entry = findUniform (name);
    return entry != nullptr ? entry->uniform.get() : nullptr;
}

void OpenGL2DComponent::allocateVertices (size_t n)
{
    if (drawMode == GL_TRIANGLE_STRIP)
    {
        // Two vertices of two floats per point, plus one spare pair: n = 3 gives 16 floats and 8
        // indices, which simply count up.
        vertices.assign (4 * n + 4, 0.0f);
        indices.resize (2 * n + 2);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = (juce::uint32) i;
        return;
    }

    vertices.assign (8 * n, 0.0f);

    if (drawMode == GL_TRIANGLES)
    {
        // Two triangles share the corners 2 and 0: the first rectangle gives 0 1 2 3 2 0, the
        // second 4 5 6 7 6 4. Other draw modes keep the indices they have.
        indices.clear();
        indices.reserve (6 * n);
        for (juce::uint32 j = 0; j < (juce::uint32) n; ++j)
            for (auto corner : { 0u, 1u, 2u, 3u, 2u, 0u })
                indices.push_back (4 * j + corner);
    }
}

void OpenGL2DComponent::setBufferUsage (GLenum usage)
{
    bufferUsage = usage;
    // Only direct OpenGL children are followed; a plain component in between ends the descent.
    for (auto* child : getChildren())
        if (auto* glChild = dynamic_cast<OpenGL2DComponent*> (child))
            glChild->setBufferUsage (usage);
}

void OpenGL2DComponent::setOpenGLActive (bool active)
{
    // The renderer's switch, set from switchOpenGL; useOpenGL below is the separate choice per
    // component, and both must be on for OpenGL drawing.
    openGLActive = active;
    callOnOpenGLChildren (&OpenGL2DComponent::setOpenGLActive, active);
}

void OpenGL2DComponent::setUseOpenGL (bool use)
{
    useOpenGL = use;
    callOnOpenGLChildren (&OpenGL2DComponent::setUseOpenGL, use);
}

void OpenGL2DComponent::setDrawnInFirstFrame (bool drawn)
{
    drawnInFirstFrame = drawn;
    callOnOpenGLChildren (&OpenGL2DComponent::setDrawnInFirstFrame, drawn);
}

bool OpenGL2DComponent::isReadyForOpenGL() const
{
    auto* owner = renderer.load();
    // renderer and context are set by init, and the program must have linked; missing one of
    // these, the component paints itself.
    return owner != nullptr && owner->isOpenGLEnabled() && shaderLinked.load() && context.load() != nullptr;
}

bool OpenGL2DComponent::isDrawnWithOpenGL() const
{
    return openGLActive.load() && useOpenGL.load() && isReadyForOpenGL();
}

float OpenGL2DComponent::getRenderingScale() const
{
    auto* owner = renderer.load();
    return owner != nullptr ? (float) owner->getRenderingScale() : 1.0f;
}

juce::String OpenGL2DComponent::createVertexShaderSource (const juce::String& versionLine) const
{
    // The texts are matched to fields by position, so this order has to stay in step with
    // ShaderTexts, here and in createFragmentShaderSource.
    gl::ShaderTexts texts { vertexHeader, vertexInitialization, vertexCode, fragmentHeader, fragmentInitialization, fragmentCode, alphaBlending };
    return gl::buildVertexShaderSource (texts, versionLine, juce::OpenGLShaderProgram::getLanguageVersion());
}

juce::String OpenGL2DComponent::createFragmentShaderSource (const juce::String& versionLine) const
{
    gl::ShaderTexts texts { vertexHeader, vertexInitialization, vertexCode, fragmentHeader, fragmentInitialization, fragmentCode, alphaBlending };
    return gl::buildFragmentShaderSource (texts, versionLine, juce::OpenGLShaderProgram::getLanguageVersion());
}

void OpenGL2DComponent::init (juce::OpenGLContext& glContext)
{
    context = &glContext;

    OpenGL2D* found = nullptr;
    // Takes the nearest ancestor that is also an OpenGL2D. With none, renderer is null and
    // isReadyForOpenGL keeps returning false.
    for (auto* parent = getParentComponent(); parent != nullptr && found == nullptr; parent = parent->getParentComponent())
        found = dynamic_cast<OpenGL2D*> (parent);
    renderer = found;

    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);

    const auto versionLine = gl::makeVersionLine (juce::OpenGLShaderProgram::getLanguageVersion());
    auto program = std::make_unique<juce::OpenGLShaderProgram> (glContext);

    // Has to come before the loop below that binds uniforms. The lookup keeps a second init, after
    // a new context, from adding it twice.
    if (alphaBlending && findUniform ("alphaBlendUni") == nullptr)
        addUniform ("alphaBlendUni", [this] (Uniform* u) { u->set ((GLint) std::max (0, alphaBlendImage.getUnit())); }, true);

    if (geometryShader.isNotEmpty())
        program->addShader (geometryShader, GL_GEOMETRY_SHADER);

    const bool linked = program->addShader (createVertexShaderSource (versionLine), GL_VERTEX_SHADER)
                        && program->addShader (createFragmentShaderSource (versionLine), GL_FRAGMENT_SHADER)
                        && program->link();

    if (linked)
    {
        shader = std::move (program);
        shader->use();

        juce::int64 floats = 0;
        for (auto& attribute : attributes)
        {
            // Offsets are in bytes at 4 per float: position with 2 floats and then an attribute
            // with 4 get offsets 0 and 8 and a stride of 24. Attributes the shader does not use
            // still take up their room.
            attribute.offset = floats * 4;
            attribute.location = glGetAttribLocation (shader->getProgramID(), attribute.name.toRawUTF8());
            floats += attribute.size;
        }
        stride = (juce::int32) (floats * 4);

        for (auto& entry : uniforms)
        {
            entry.uniform = std::make_unique<Uniform> (*shader, entry.name.toRawUTF8());
            // A new program starts without values, so each setter has to run in its first frame.
            entry.changed = true;
        }
        // Set once attributes and uniforms are ready, because paint may leave the drawing to
        // OpenGL from here on.
        shaderLinked = true;
    }
    // A program that did not link is dropped (JUCE deletes its GL name); the component keeps the
    // program it had, if any, and otherwise paints itself through juce::Graphics.

    if (alphaBlending)
    {
        TextureUnitTable* table = found != nullptr ? &found->getTextureUnits() : nullptr;
        alphaBlendImage.create (table, GL_REPEAT, GL_NEAREST);
    }

    initialiseOpenGL (glContext);
}

void OpenGL2DComponent::renderComponent (const juce::Rectangle<int>& viewport, const juce::Rectangle<int>& clip)
{
    isRendering = true;
    GLint savedViewport[4] {};
    glGetIntegerv (GL_VIEWPORT, savedViewport);

    // Both ways out go through this, so a component that throws leaves no scissor box or viewport
    // to the next one.
    const auto restore = [&]
    {
        glDisable (GL_SCISSOR_TEST);
        glViewport (savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        isRendering = false;
    };

    try
    {
        glViewport (viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
        glEnable (GL_SCISSOR_TEST);
        glScissor (clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight());

        if (rendersGraphics)
            renderGraphics (viewport);

        if (! indices.empty() && ! vertices.empty() && shader != nullptr)
        {
            shader->use();
            // Runs before uniforms and buffers are sent, so what it changes shows in this same
            // frame.
            updateFrame();

            for (auto& entry : uniforms)
            {
                if (entry.setter && entry.uniform != nullptr && (entry.changed || entry.updateEveryFrame))
                {
                    // Cleared before the call, so a change marked while the setter runs is kept
                    // for the next frame.
                    entry.changed = false;
                    entry.setter (entry.uniform.get());
                }
            }

            if (alphaBlending)
                alphaBlendImage.bind();

            // The vertex buffer must be bound before glVertexAttribPointer, which ties each
            // attribute to the buffer bound at that moment.
            glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
            glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (vertices.size() * sizeof (float)), vertices.data(), bufferUsage);
            glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (indices.size() * sizeof (juce::uint32)), indices.data(), bufferUsage);

            for (const auto& attribute : attributes)
            {
                if (attribute.location < 0)
                    continue;
                glVertexAttribPointer ((GLuint) attribute.location, attribute.size, GL_FLOAT, GL_FALSE, stride,
                                       reinterpret_cast<const void*> ((intptr_t) attribute.offset));
                glEnableVertexAttribArray ((GLuint) attribute.location);
            }

            drawElements();

            // Switched off again, so the next component, with another layout, does not read
            // through these arrays.
            for (const auto& attribute : attributes)
                if (attribute.location >= 0)
                    glDisableVertexAttribArray ((GLuint) attribute.location);

            afterDrawing();

            if (alphaBlending)
            {
                glBindTexture (GL_TEXTURE_2D, 0);
                glActiveTexture (GL_TEXTURE0);
            }
        }
    }
    catch (...)
    {
        restore();
        throw;
    }

    restore();
}

void OpenGL2DComponent::releaseOpenGLResources()
{
    // Deleting GL names needs a current context; a second call finds context null and skips the
    // deletes.
    if (juce::OpenGLContext::getCurrentContext() != nullptr && context.load() != nullptr)
    {
        if (vertexBuffer != 0)
            glDeleteBuffers (1, &vertexBuffer);
        if (indexBuffer != 0)
            glDeleteBuffers (1, &indexBuffer);
        vertexBuffer = indexBuffer = 0;

        if (alphaBlending)
            alphaBlendImage.release();
    }

    shaderLinked = false;
    shader.reset();
    // Uniform locations belong to the old program. Names and setters stay, so the next init can
    // tie them to a new one.
    for (auto& entry : uniforms)
        entry.uniform.reset();
    context = nullptr;
}

//==============================================================================
OpenGL2DParent::OpenGL2DParent()
    : OpenGL2DComponent (GL_TRIANGLES)
{
    // One index and one float get past the check for empty arrays in renderComponent, so
    // updateFrame and afterDrawing can run, while a single index forms no triangle.
    indices = { 0 };
    vertices = { 0.0f };
    setAlphaBlending (false);
}

OpenGL2DParent::~OpenGL2DParent() = default;
} // namespace zuvo
