#pragma once

#include "OpenGL2D.h"
#include "OpenGL2DComponent.h"

namespace zuvo
{
/** The renderer with a software path: while OpenGL is off (by choice, or because the driver
    failed the check) the context is detached, every OpenGL component paints itself through
    juce::Graphics, and a 16 ms message-thread timer takes over the two duties of the OpenGL
    frame: the owner's renderFrame, then each component's updateFrame.

    The name is the Windows one, where JUCE's juce::Graphics draws through Direct2D; on other
    platforms the same calls reach JUCE's software renderer.

    renderFrame therefore runs on the OpenGL thread in one mode and on the message thread in the
    other; the owner's implementation must be safe on both. */
template <int rate>
class OpenGLWithDirect2DFallback : public OpenGL2D
{
public:
    static constexpr int timerPeriodMs = 1000 / rate;

    class Direct2DTimer : public juce::Timer
    {
    public:
        explicit Direct2DTimer (OpenGLWithDirect2DFallback& o) : owner (o) {}
        ~Direct2DTimer() override { stopTimer(); }

        void timerCallback() override
        {
            owner.renderFrame();
            owner.children.forEach ([] (OpenGL2DComponent& component) { component.updateFrame(); });
        }

    private:
        OpenGLWithDirect2DFallback& owner;
    };

    OpenGLWithDirect2DFallback (juce::Component& target, float minimumVersion)
        : OpenGL2D (target, minimumVersion)
    {
    }

    ~OpenGLWithDirect2DFallback() override
    {
        timer.stopTimer();
    }

    void setOpenGLEnabled (bool on) override
    {
        // Stopped first, so renderFrame never runs from both sources once the switch returned.
        timer.stopTimer();
        switchOpenGL (on);

        if (! on)
            timer.startTimer (timerPeriodMs);
    }

    void stopRendering() override
    {
        timer.stopTimer();
        OpenGL2D::stopRendering();
    }

    bool isSoftwareTimerRunning() const noexcept { return timer.isTimerRunning(); }

private:
    Direct2DTimer timer { *this };
};
} // namespace zuvo
