/*
 * Attaches an OpenGL context to one target component and draws the OpenGL2DComponents below it
 * frame by frame. The constructor sets up and attaches the context and starts a watchdog; the
 * context's creation runs the driver check, and renderOpenGL then sets up new components, runs the
 * owner's hooks and draws each component through a viewport and a clip area. The message thread
 * edits the component list while the OpenGL thread walks it, so both take the list's lock. A
 * failed check and a watchdog timeout both end in failCheck, which switches OpenGL off.
 */
namespace zuvo
{
using namespace juce::gl;

namespace
{
    // Every live renderer, so that a component leaving the tree can leave their lists. Message
    // thread; this lock is only ever taken before a list lock, never after one.
    struct RendererRegistry
    {
        juce::CriticalSection lock;
        std::vector<OpenGL2D*> renderers;
    };

    RendererRegistry& registry()
    {
        static RendererRegistry instance;
        return instance;
    }
} // namespace

namespace gl::detail
{
    OrderedChildren::OrderedChildren (juce::Component& t)
        : target (t)
    {
        // The list starts out empty: children the target already has are only picked up by the
        // next rebuild.
        target.addComponentListener (this);
    }

    OrderedChildren::~OrderedChildren()
    {
        target.removeComponentListener (this);
    }

    void OrderedChildren::componentChildrenChanged (juce::Component& component)
    {
        // Only the target's own children trigger a rebuild; a component added deeper down enters
        // the list at the next rebuild.
        if (&component == &target)
            rebuild();
    }

    void OrderedChildren::rebuild()
    {
        // Held from the clear to the end of the walk, so a frame sees the old list or the new one,
        // not a half-filled one.
        const juce::ScopedLock sl (lock);
        components.clear();
        collect (target);
    }

    void OrderedChildren::collect (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* glChild = dynamic_cast<OpenGL2DComponent*> (child))
                components.push_back (glChild);
            // The walk goes through plain components as well, and a child enters before its own
            // descendants: a target holding A (with A1 inside) and then B gives A, A1, B.
            collect (*child);
        }
    }

    void OrderedChildren::remove (OpenGL2DComponent* component)
    {
        const juce::ScopedLock sl (lock);
        components.erase (std::remove (components.begin(), components.end(), component), components.end());
    }

    void OrderedChildren::clear()
    {
        const juce::ScopedLock sl (lock);
        components.clear();
    }

    bool OrderedChildren::contains (const OpenGL2DComponent* component) const
    {
        const juce::ScopedLock sl (lock);
        return std::find (components.begin(), components.end(), component) != components.end();
    }

    std::vector<OpenGL2DComponent*> OrderedChildren::getComponents() const
    {
        const juce::ScopedLock sl (lock);
        return components;
    }
} // namespace gl::detail

//==============================================================================
OpenGL2D::OpenGL2D (juce::Component& targetComponent, float minimum)
    : minimumVersion (minimum), children (targetComponent), target (targetComponent)
{
    {
        auto& r = registry();
        const juce::ScopedLock sl (r.lock);
        r.renderers.push_back (this);
    }

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const int level = display != nullptr ? multisamplingLevelForScale (display->scale) : 1;

    juce::OpenGLPixelFormat format (8, 8, 16, 0);
    format.multisamplingLevel = level;
    // JUCE takes the renderer, version, multisampling and pixel format when the native context is
    // made, so they all have to be set before attachTo.
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    context.setMultisamplingEnabled (true);
    context.setPixelFormat (format);
    context.attachTo (target);
    context.setContinuousRepainting (false);
    watchdog.watch();
}

OpenGL2D::~OpenGL2D()
{
    masterReference.clear();
    watchdog.stopTimer();
    OpenGL2D::stopRendering();

    {
        auto& r = registry();
        const juce::ScopedLock sl (r.lock);
        r.renderers.erase (std::remove (r.renderers.begin(), r.renderers.end(), this), r.renderers.end());
    }

    textureUnits.setReserved (false);
    textureUnits.clear();
}

void OpenGL2D::stopRendering()
{
    watchdog.stopTimer();
    context.setContinuousRepainting (false);
    // The components give their GL objects back on the OpenGL thread while this waits.
    context.detach();
    // Emptied only after the detach: openGLContextClosing walks this list to release the GL
    // objects, and an empty list would leave them unreleased.
    children.clear();
}

void OpenGL2D::removeFromAllRenderers (OpenGL2DComponent* component, bool onlyIfOutside)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    for (auto* renderer : r.renderers)
    {
        if (onlyIfOutside && renderer->target.isParentOf (component))
            continue;

        // Both calls take the list lock and so wait for a frame's component loop; once past them,
        // that loop can no longer reach the component.
        if (renderer->children.contains (component))
            renderer->children.remove (component);
    }
}

int OpenGL2D::multisamplingLevelForScale (double scale)
{
    // The cast drops the fraction and the division rounds down: scale 1.5 gives 8 / 1 = 8, scale 2
    // gives 4, scale 3 gives 2, and 0.5 is lifted to 1 and gives 8.
    return 8 / std::max (1, (int) scale);
}

float OpenGL2D::parseVersion (const juce::String& versionText)
{
    // Three characters hold one digit, the dot and one digit: "3.3.0 Core" is read as 3.3. Text
    // that does not start with a number gives 0, which fails against any positive minimum.
    return versionText.substring (0, 3).getFloatValue();
}

juce::String OpenGL2D::getVersionString() const
{
    const juce::ScopedLock sl (versionLock);
    return versionString;
}

juce::String OpenGL2D::getRendererString() const
{
    const juce::ScopedLock sl (versionLock);
    return rendererString;
}

bool OpenGL2D::isSoftwareRasteriser (const juce::String& rendererText)
{
    for (const auto* name : { "llvmpipe", "softpipe", "swrast" })
        if (rendererText.containsIgnoreCase (name))
            return true;
    return false;
}

juce::String OpenGL2D::checkGLFunctions()
{
// juce::gl holds each GL function as a pointer filled in at load time. The first one that is null
// ends the check with its name, so later ones go unreported.
#define ZUVO_CHECK_GL_FUNCTION(name) \
    if (juce::gl::name == nullptr)   \
        return "Error loading juce::gl::" #name " at runtime";

    ZUVO_CHECK_GL_FUNCTION (glGetString)
    ZUVO_CHECK_GL_FUNCTION (glGetIntegerv)
    ZUVO_CHECK_GL_FUNCTION (glGetUniformLocation)
    ZUVO_CHECK_GL_FUNCTION (glGetAttribLocation)
    ZUVO_CHECK_GL_FUNCTION (glVertexAttribPointer)
    ZUVO_CHECK_GL_FUNCTION (glEnableVertexAttribArray)
    ZUVO_CHECK_GL_FUNCTION (glDisableVertexAttribArray)
    ZUVO_CHECK_GL_FUNCTION (glGenBuffers)
    ZUVO_CHECK_GL_FUNCTION (glDeleteBuffers)
    ZUVO_CHECK_GL_FUNCTION (glBindBuffer)
    ZUVO_CHECK_GL_FUNCTION (glBufferData)
    ZUVO_CHECK_GL_FUNCTION (glGenTextures)
    ZUVO_CHECK_GL_FUNCTION (glDeleteTextures)
    ZUVO_CHECK_GL_FUNCTION (glBindTexture)
    ZUVO_CHECK_GL_FUNCTION (glActiveTexture)
    ZUVO_CHECK_GL_FUNCTION (glTexImage2D)
    ZUVO_CHECK_GL_FUNCTION (glTexSubImage2D)
    ZUVO_CHECK_GL_FUNCTION (glPixelStorei)
    ZUVO_CHECK_GL_FUNCTION (glTexParameteri)
    ZUVO_CHECK_GL_FUNCTION (glEnable)
    ZUVO_CHECK_GL_FUNCTION (glDisable)
    ZUVO_CHECK_GL_FUNCTION (glViewport)
    ZUVO_CHECK_GL_FUNCTION (glBlendFunc)
    ZUVO_CHECK_GL_FUNCTION (glDrawElements)

#undef ZUVO_CHECK_GL_FUNCTION
    return {};
}

void OpenGL2D::newOpenGLContextCreated()
{
    // Counted before the check, so the watchdog sees that a context came even when the driver then
    // fails it.
    ++contextsCreated;
    const auto error = checkGLFunctions();

    // A driver without glGetString reports no version at all, which is below any minimum.
    const auto* text = juce::gl::glGetString != nullptr ? glGetString (GL_VERSION) : nullptr;
    const auto found = text != nullptr ? juce::String::fromUTF8 (reinterpret_cast<const char*> (text)) : juce::String();
    const auto* name = juce::gl::glGetString != nullptr ? glGetString (GL_RENDERER) : nullptr;

    {
        const juce::ScopedLock sl (versionLock);
        versionString = found;
        rendererString = name != nullptr ? juce::String::fromUTF8 (reinterpret_cast<const char*> (name)) : juce::String();
    }

    // A minimum of 3.2 against "3.1.0" compares 3.2 > 3.1 and fails. The return leaves texture
    // units and components untouched, and renderOpenGL then only clears the surface.
    if (minimumVersion > parseVersion (found) || error.isNotEmpty())
    {
        failCheck (found);
        return;
    }

    GLint units = TextureUnitTable::minimumUnits;
    glGetIntegerv (GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    textureUnits.reset (units);

    updateSwapInterval (context);
    initialiseNewComponents();
    glDisable (GL_STENCIL_TEST);
    glDisable (GL_DITHER);
    glDisable (GL_DEPTH_TEST);
}

void OpenGL2D::failCheck (const juce::String& versionFound)
{
    showOpenGLError (versionFound);
    // Set before the switch, so frames drawn until the context is detached only clear the surface.
    openGLSupported = false;

    // Switching detaches the context, which must never happen on its own thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        setOpenGLEnabled (false);
    else
        AsyncInvoker::callAsync (this, [this] { setOpenGLEnabled (false); });
}

void OpenGL2D::ContextWatchdog::watch()
{
    // Remembering the count, not just testing for zero, lets the watch work again when the context
    // is attached a second time.
    contextsAtStart = owner.contextsCreated.load();
    showingMs = 0;
    startTimer (100);
}

void OpenGL2D::ContextWatchdog::timerCallback()
{
    if (! owner.openGLEnabled.load() || owner.contextsCreated.load() != contextsAtStart)
    {
        stopTimer();
        return;
    }

    // Only time spent on screen counts: a hidden target gets no context by design.
    if (owner.target.isShowing())
        showingMs += getTimerInterval();

    if (showingMs >= owner.contextTimeoutMs)
    {
        stopTimer();
        owner.failCheck ({});
    }
}

// Runs at context creation and in every supported frame, so a component added or first shown later
// gets its shader and buffers just before it is drawn. Hidden ones are left until they show.
void OpenGL2D::initialiseNewComponents()
{
    children.forEach ([this] (OpenGL2DComponent& component)
    {
        if (! component.isInitialised() && component.isShowingWithAlpha())
            component.init (context);
    });
}

void OpenGL2D::renderOpenGL()
{
    // A context that failed the check only waits for the message thread to detach it.
    if (! openGLSupported.load())
    {
        juce::OpenGLHelpers::clear (backgroundColour);
        return;
    }

    const double scale = context.getRenderingScale();
    // The stored scale starts at 1.0, so a first frame at scale 1 calls nobody, while one at scale
    // 2 tells every listed component.
    if (scale != renderingScale.load() || std::isnan (renderingScale.load()))
    {
        renderingScale = scale;
        children.forEach ([scale] (OpenGL2DComponent& component) { component.renderingScaleChanged ((float) scale); });
    }

    initialiseNewComponents();
    // Colour only: nothing here tests depth or stencil, and a CPU rasteriser writes every
    // cleared buffer in full.
    glClearColor (backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(), backgroundColour.getFloatBlue(),
                  backgroundColour.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT);

    // Nothing thrown here may reach JUCE's render thread: a frame that fails is skipped.
    try
    {
        renderFrame();
    }
    catch (...)
    {
    }

    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_BLEND);

    const bool firstFrame = ! firstFrameDrawn.load();
    const bool enabled = openGLEnabled.load();

    children.forEach ([&] (OpenGL2DComponent& component)
    {
        if (! (enabled && component.isDrawnWithOpenGL() && component.isShowingWithAlpha()))
            return;

        if (firstFrame && ! component.isDrawnInFirstFrame())
            return;

        // Caught per component, so one that throws does not keep the rest of the frame from being
        // drawn. renderComponent has put the viewport and scissor test back by then.
        try
        {
            component.renderComponent (computeViewport (target, component, scale), computeClipArea (target, component, scale));
        }
        catch (...)
        {
        }
    });

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);

    readBackIfRequested();
    frameRendered();
    firstFrameDrawn = true;
}

void OpenGL2D::requestFrameReadBack()
{
    const std::lock_guard<std::mutex> lock (readBackMutex);
    readBack = {};
    readBackRequested = true;
}

bool OpenGL2D::takeFrameReadBack (juce::Image& frame)
{
    const std::lock_guard<std::mutex> lock (readBackMutex);
    if (readBackRequested || ! readBack.isValid())
        return false;
    frame = std::move (readBack);
    readBack = {};
    return true;
}

void OpenGL2D::readBackIfRequested()
{
    if (! readBackRequested.load())
        return;

    const std::lock_guard<std::mutex> lock (readBackMutex);
    if (! readBackRequested.load())
        return;

    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    // The request stays set, so a later frame with a real size serves it.
    if (width <= 0 || height <= 0)
        return;

    std::vector<juce::uint8> rgba ((size_t) width * (size_t) height * 4);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // GL rows start at the bottom.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The rows are flipped here: with height 3 and width 4, pixel x = 1, y = 0 is read
            // from row 2, at byte (2 * 4 + 1) * 4 = 36.
            const auto* p = &rgba[((size_t) (height - 1 - y) * (size_t) width + (size_t) x) * 4];
            image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }

    readBack = image;
    readBackRequested = false;
}

void OpenGL2D::openGLContextClosing()
{
    children.forEach ([this] (OpenGL2DComponent& component)
    {
        // JUCE calls this with the context still current. releaseOpenGL goes first because
        // releaseOpenGLResources ends by forgetting the context.
        component.releaseOpenGL (context);
        component.releaseOpenGLResources();
    });
    firstFrameDrawn = false;
}

void OpenGL2D::setOpenGLEnabled (bool on)
{
    switchOpenGL (on);
}

void OpenGL2D::switchOpenGL (bool on)
{
    if (on)
    {
        if (! context.isAttached())
        {
            context.setRenderer (this);
            context.setComponentPaintingEnabled (true);
            context.attachTo (target);
            watchdog.watch();
        }
    }
    else
    {
        // The detach comes first: it waits for the components to give their GL objects back, and
        // JUCE wants the renderer changed only while nothing is attached.
        context.detach();
        context.setRenderer (nullptr);
        context.setComponentPaintingEnabled (false);
    }

    // Set before the components are told, so isReadyForOpenGL already goes by the new value inside
    // their callbacks.
    openGLEnabled = on;

    children.forEach ([on] (OpenGL2DComponent& component)
    {
        component.setOpenGLActive (on);
        component.openGLEnabledChanged (on);
    });

    // The components now paint themselves, or stop painting over the GL image.
    target.repaint();
}

void OpenGL2D::finishFrame()
{
    frameRendered();
    children.forEach ([] (OpenGL2DComponent& component) { component.afterDrawing(); });
}

juce::Rectangle<int> OpenGL2D::computeViewport (juce::Component& targetComponent, juce::Component& component, double scale)
{
    auto area = targetComponent.getLocalArea (&component, component.getLocalBounds());

    if (auto* parent = component.getParentComponent())
    {
        const auto parentArea = targetComponent.getLocalArea (parent, parent->getLocalBounds());
        // A component hanging out of its parent is drawn moved into it, not cut.
        const int width = std::min (area.getWidth(), parentArea.getWidth());
        const int height = std::min (area.getHeight(), parentArea.getHeight());
        // With a parent from 0 to 100 and a component 40 wide at x = 80, the upper limit is 100 -
        // 40 = 60, so it moves to 60. One 150 wide is narrowed to 100 and starts at the parent's
        // left edge.
        const int x = juce::jlimit (parentArea.getX(), parentArea.getX() + std::max (0, parentArea.getWidth() - area.getWidth()), area.getX());
        const int y = juce::jlimit (parentArea.getY(), parentArea.getY() + std::max (0, parentArea.getHeight() - area.getHeight()), area.getY());
        area = { x, y, width, height };
    }

    return gl::toGLRectangle (area, targetComponent.getHeight(), scale);
}

juce::Rectangle<int> OpenGL2D::computeClipArea (juce::Component& targetComponent, juce::Component& component, double scale)
{
    auto area = targetComponent.getLocalArea (&component, component.getLocalBounds());

    // Each ancestor cuts the area further, so nothing is drawn where one of them would hide it.
    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        area = area.getIntersection (targetComponent.getLocalArea (ancestor, ancestor->getLocalBounds()));

    area = area.getIntersection (targetComponent.getLocalBounds());

    if (area.isEmpty())
        return {};

    return gl::toGLRectangle (area, targetComponent.getHeight(), scale);
}
} // namespace zuvo
