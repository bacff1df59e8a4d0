#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

namespace zuvo::test
{
/** Paints the component with its children into a fresh ARGB image. */
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Mouse events sent through a window's peer, as the windowing system would: they reach the
    components, their mouse listeners and the desktop's global listeners. The display's pointer is
    moved along, so suites using this run serially. Events are spaced far enough apart that two
    clicks never count as a double click. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& window) : peer (*window.getPeer()) {}

    void move (juce::Point<float> position)    { send (position, {}); }
    void press (juce::Point<float> position)   { send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); }
    void release (juce::Point<float> position) { send (position, {}); }
    void click (juce::Point<float> position)   { move (position); press (position); release (position); }

private:
    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        // JUCE asks the display where the pointer really is (isMouseOver), so move it there too.
        juce::Desktop::setMousePosition (peer.localToGlobal (position).roundToInt());
        time += 600;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A window of its own on the desktop, away from the pointer's resting place. */
class TestWindow : public juce::Component
{
public:
    TestWindow (int width, int height, int x = 0, int y = 0)
    {
        setBounds (x, y, width, height);
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~TestWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace zuvo::test
