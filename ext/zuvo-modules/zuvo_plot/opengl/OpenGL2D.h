#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "../textures/TextureImage.h"

namespace zuvo
{
class OpenGL2DComponent;

namespace gl::detail
{
    /** The renderer's list of every OpenGL component below the target, in the order JUCE paints
        them (parents before children, siblings back to front). Rebuilt when the target's own
        children change; guarded by a recursive lock that the OpenGL thread holds for each frame's
        component loop. */
    class OrderedChildren : public juce::ComponentListener
    {
    public:
        explicit OrderedChildren (juce::Component& target);
        ~OrderedChildren() override;

        void componentChildrenChanged (juce::Component& component) override;

        /** Message thread: rebuilds the list from the target's tree. */
        void rebuild();
        /** Message thread: takes one component out (waits for a frame in progress). */
        void remove (OpenGL2DComponent* component);
        void clear();
        bool contains (const OpenGL2DComponent* component) const;

        /** Calls fn for every component, in paint order, under the lock. */
        template <typename Fn>
        void forEach (Fn&& fn) const
        {
            const juce::ScopedLock sl (lock);
            for (auto* component : components)
                fn (*component);
        }

        std::vector<OpenGL2DComponent*> getComponents() const;
        juce::CriticalSection& getLock() const noexcept { return lock; }
        juce::Component& getTarget() const noexcept { return target; }

    private:
        void collect (juce::Component& parent);

        juce::Component& target;
        mutable juce::CriticalSection lock;
        std::vector<OpenGL2DComponent*> components;
    };
} // namespace gl::detail

/** Turns one top-level component into an OpenGL surface.

    Owns the OpenGL context attached to the target (the owner itself, which derives from both
    juce::Component and this class), keeps the list of OpenGL components below it, checks at
    context creation that the driver is new enough (else it tells the owner and switches OpenGL
    off for good), and each frame clears the surface, calls the owner's renderFrame and draws each
    component into its own viewport and scissor box. JUCE then paints the ordinary components
    over the result.

    Teardown: the owner calls stopRendering() first in its destructor, before any component or
    controller that a frame reaches is destroyed. */
class OpenGL2D : public juce::OpenGLRenderer
{
public:
    OpenGL2D (juce::Component& target, float minimumVersion);
    ~OpenGL2D() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    /** Tells the user OpenGL cannot be used (any thread: it runs where the check ran). */
    virtual void showOpenGLError (const juce::String& versionFound) {}
    virtual void updateSwapInterval (juce::OpenGLContext&) {}
    /** Message thread. */
    virtual void setOpenGLEnabled (bool on);
    /** Pulls new display data into the components; OpenGL thread while OpenGL is on. */
    virtual void renderFrame() {}
    virtual void frameRendered() {}

    /** Message thread: continuous repainting off, context detached (every component releases its
        GL objects), list emptied. Safe to call more than once; afterwards no frame runs. */
    virtual void stopRendering();

    void triggerRepaint() { context.triggerRepaint(); }
    void setBackgroundColour (const juce::Colour& colour) { backgroundColour = colour; }
    void finishFrame();

    /** Empty when every GL entry point the renderer calls is present, else which one is missing. */
    static juce::String checkGLFunctions();

    /** Reads the leading "major.minor" of a GL_VERSION text (empty text: 0). */
    static float parseVersion (const juce::String& versionText);

    /** Multisampling level for a display scale: 8 / floor (scale), scales below 1 counting as 1. */
    static int multisamplingLevelForScale (double scale);

    static juce::Rectangle<int> computeViewport (juce::Component& target, juce::Component& component, double scale);
    static juce::Rectangle<int> computeClipArea (juce::Component& target, juce::Component& component, double scale);

    bool isOpenGLSupported() const noexcept { return openGLSupported.load(); }
    bool isOpenGLEnabled() const noexcept { return openGLEnabled.load(); }
    juce::String getVersionString() const;
    /** The driver's GL_RENDERER text of the last context created (empty before). */
    juce::String getRendererString() const;

    /** True for the names Mesa's CPU rasterisers give themselves (llvmpipe, softpipe, swrast):
        every pixel is drawn by the processor, so OpenGL costs more than juce::Graphics does. */
    static bool isSoftwareRasteriser (const juce::String& rendererText);
    double getRenderingScale() const noexcept { return renderingScale.load(); }
    juce::OpenGLContext& getContext() noexcept { return context; }
    TextureUnitTable& getTextureUnits() noexcept { return textureUnits; }
    gl::detail::OrderedChildren& getRegisteredComponents() noexcept { return children; }
    bool isFirstFrameDrawn() const noexcept { return firstFrameDrawn.load(); }

    /** How long the target may be showing with OpenGL on but no context before the renderer
        gives up on OpenGL as if the driver had failed the check (message thread). */
    void setContextTimeout (int milliseconds) noexcept { contextTimeoutMs = milliseconds; }
    int getNumContextsCreated() const noexcept { return contextsCreated.load(); }

    /** Any thread: asks for the pixels of the next frame the renderer draws, as they are before
        JUCE paints the ordinary components over them (for picture comparisons). */
    void requestFrameReadBack();
    /** The pixels asked for, upright, once a frame has delivered them; false while none came. */
    bool takeFrameReadBack (juce::Image& frame);

    /** Message thread: takes a component out of every live renderer's list; with onlyIfOutside,
        only out of the lists of renderers whose target no longer contains it. */
    static void removeFromAllRenderers (OpenGL2DComponent* component, bool onlyIfOutside = false);

protected:
    void initialiseNewComponents();
    /** The switch itself, without what derived classes add around it. */
    void switchOpenGL (bool on);

    std::atomic<bool> openGLSupported { true };
    std::atomic<bool> openGLEnabled { true };
    juce::String versionString { "<invalid>" };
    juce::String rendererString;
    float minimumVersion;
    juce::OpenGLContext context;
    juce::Colour backgroundColour { 0xff000000 };
    std::atomic<bool> firstFrameDrawn { false };
    gl::detail::OrderedChildren children;
    TextureUnitTable textureUnits;
    std::atomic<double> renderingScale { 1.0 };

private:
    /** Watches for a context that never comes: a display without usable OpenGL creates none,
        and then no check ever runs. */
    class ContextWatchdog : public juce::Timer
    {
    public:
        explicit ContextWatchdog (OpenGL2D& o) : owner (o) {}
        ~ContextWatchdog() override { stopTimer(); }
        void watch();
        void timerCallback() override;

    private:
        OpenGL2D& owner;
        int contextsAtStart = 0;
        int showingMs = 0;
    };

    void failCheck (const juce::String& versionFound);
    void readBackIfRequested();

    juce::Component& target;
    mutable juce::CriticalSection versionLock;
    std::atomic<int> contextsCreated { 0 };
    int contextTimeoutMs = 8000;
    ContextWatchdog watchdog { *this };
    // The render thread looks at the flag every frame; the lock is taken only once it is set.
    std::mutex readBackMutex;
    std::atomic<bool> readBackRequested { false };
    juce::Image readBack;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OpenGL2D)
    JUCE_DECLARE_NON_COPYABLE (OpenGL2D)
};
} // namespace zuvo
