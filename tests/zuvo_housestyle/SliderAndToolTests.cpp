// The discrete-value slider and the live layout tools.
#include "HouseStyleTestSupport.h"

#include <TestSupport.h>

namespace
{
using zuvo::test::mouseEvent;

// The slider has no parent or window. The tests that set a value send the notification
// synchronously, so the buttons are up to date on the next line.
class DiscreteValueSliderTest : public zuvo::test::HouseStyleTest
{
protected:
    zuvo::DiscreteValueSlider slider;
};

TEST_F (DiscreteValueSliderTest, NearestOptionIsSelected)
{
    slider.setRange (-2.0, 2.0);
    slider.setFirstOption ("off", 0.0f);
    slider.setSecondOption ("on", 1.0f);

    // The nearer option wins: 0.2 lies 0.2 from "off" and 0.8 from "on". At 0.5 both are equally
    // near and the second option takes the tie. The values -1 and 2 lie outside the options but
    // inside the range, and still go to the nearer end.
    const std::pair<double, const char*> cases[] = { { 0.6, "on" }, { 0.5, "on" }, { 0.2, "off" }, { -1.0, "off" }, { 2.0, "on" } };

    for (auto& [value, text] : cases)
    {
        slider.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (slider.getSelectedText(), text) << value;
        EXPECT_NE (slider.getFirstButton().getToggleState(), slider.getSecondButton().getToggleState());
    }

    // After the last case the slider itself stands at 2.0, but the selected value is that of the
    // option, 1.0.
    EXPECT_FLOAT_EQ (slider.getSelectedValue(), 1.0f);
    EXPECT_FLOAT_EQ (slider.getUnselectedValue(), 0.0f);
    EXPECT_EQ (slider.getUnselectedText(), "off");
}

TEST_F (DiscreteValueSliderTest, UnsetOptionsSelectTheSecond)
{
    EXPECT_EQ (slider.getSelectedText(), "<not set>");
    // With no options set the first button starts on, and it takes a value change to move the
    // selection to the second.
    EXPECT_TRUE (slider.getFirstButton().getToggleState());
    slider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_TRUE (slider.getSecondButton().getToggleState());
    EXPECT_FLOAT_EQ (slider.getSelectedValue(), -1.0f);
}

TEST_F (DiscreteValueSliderTest, ClickingAButtonSetsItsValueAsynchronously)
{
    slider.setRange (0.0, 1.0);
    slider.setFirstOption ("off", 0.0f);
    slider.setSecondOption ("on", 1.0f);
    // Starting on the second option makes the click a real change; from 0.0 the wait below would
    // succeed at once.
    slider.setValue (1.0, juce::sendNotificationSync);

    slider.getFirstButton().triggerClick();
    // triggerClick only posts a message, so the value changes when the queue is pumped and not on
    // return.
    ASSERT_TRUE (arvo::test::pumpUntil ([this] { return slider.getValue() == 0.0; }, 2000));
    EXPECT_TRUE (slider.getFirstButton().getToggleState());
}

TEST_F (DiscreteValueSliderTest, LayoutOverlapsTheButtonsByOnePixel)
{
    slider.setSize (100, 41);
    // Half of 41 is cut to 20 for both buttons. The second starts at 19, not 20, so the two share
    // row 19 and their touching edges fall on one line.
    EXPECT_EQ (slider.getFirstButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_EQ (slider.getSecondButton().getBounds(), juce::Rectangle<int> (0, 19, 100, 20));
    EXPECT_TRUE (slider.getFirstButton().isConnectedOnBottom());

    // Orientation 0 puts the buttons side by side and lays them out again with no resize: each is
    // 50 wide and the second starts at 49.
    slider.setOrientation (0);
    EXPECT_EQ (slider.getFirstButton().getBounds(), juce::Rectangle<int> (0, 0, 50, 41));
    EXPECT_EQ (slider.getSecondButton().getBounds(), juce::Rectangle<int> (49, 0, 50, 41));
    EXPECT_TRUE (slider.getSecondButton().isConnectedOnLeft());
    // The joined edges must move with the orientation, so the join from the stacked layout has to
    // be cleared.
    EXPECT_FALSE (slider.getSecondButton().isConnectedOnTop());
}

class LiveConstrainerTest : public ::testing::Test
{
protected:
    LiveConstrainerTest()
    {
        // The parent gets its size first, since the shares and the upper size limits are measured
        // against it.
        parent.setSize (600, 300);
        parent.addAndMakeVisible (target);
        target.setBounds (10, 20, 300, 150);
    }

    juce::Component parent, target;
};

TEST_F (LiveConstrainerTest, BoundsTextInPixelsAndShares)
{
    zuvo::LiveConstrainer frame (target);
    // The frame is placed beside the target in the same parent, not inside the target, so both use
    // the same coordinates.
    EXPECT_EQ (frame.getParentComponent(), &parent);
    EXPECT_EQ (frame.getBoundsText (false), "Rectangle<int>(10, 20, 300, 150);");
    // Each figure is divided by the matching side of the 600 by 300 parent: 10 / 600 = 0.017, 20 /
    // 300 = 0.067, 300 / 600 and 150 / 300 = 0.5.
    EXPECT_EQ (frame.getBoundsText (true), "Rectangle<float>(0.017f, 0.067f, 0.500f, 0.500f);");

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);
    // With Ctrl held, the right click copies the share form. This replaces whatever the system
    // clipboard held.
    frame.mouseUp (mouseEvent (frame, { 5.0f, 5.0f }, right));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "Rectangle<float>(0.017f, 0.067f, 0.500f, 0.500f);");

    EXPECT_TRUE (frame.getInfo().getText().startsWith ("X: 10 (0.017)\nY: 20 (0.067)\nW: 300 (0.500)"));
}

TEST_F (LiveConstrainerTest, TargetFollowsWithinLimits)
{
    zuvo::LiveConstrainer frame (target);
    // The frame is what gets moved; the target has to take over its bounds.
    frame.setBounds (40, 50, 100, 60);
    EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (40, 50, 100, 60));
    EXPECT_EQ (frame.getResizer().getBounds(), juce::Rectangle<int> (0, 0, 100, 60));

    auto& limits = frame.getSizeLimits();
    EXPECT_EQ (limits.getMinimumWidth(), 10);
    EXPECT_EQ (limits.getMinimumHeight(), 10);
    EXPECT_EQ (limits.getMaximumWidth(), 600);
    EXPECT_EQ (limits.getMaximumHeight(), 300);

    // Double-click restores the size from the shares; with Alt the position too.
    frame.mouseDoubleClick (mouseEvent (frame, { 5.0f, 5.0f }, {}, 2));
    // The shares date from construction and are not updated by the move above: 0.5 × 600 = 300 and
    // 0.5 × 300 = 150. Position (40, 50) stays until Alt also restores 10 and 20.
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (40, 50, 300, 150));
    frame.mouseDoubleClick (mouseEvent (frame, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier), 2));
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (10, 20, 300, 150));
}

TEST_F (LiveConstrainerTest, ShiftDragMovesOnlyVertically)
{
    zuvo::LiveConstrainer frame (target);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    frame.mouseDown (mouseEvent (frame, { 5.0f, 5.0f }, left));
    // The pointer moves by (20, 30) and Shift drops the 20, so (10, 20) becomes (10, 50). The
    // helper gives a drag event its own position as the press point, so the distance can come only
    // from the mouseDown before it.
    frame.mouseDrag (mouseEvent (frame, { 25.0f, 35.0f }, left.withFlags (juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (target.getPosition(), juce::Point<int> (10, 50));

    // A fresh press starts the next drag from where the frame now stands. Alt drops the vertical
    // part, so only 20 is added to x.
    frame.mouseDown (mouseEvent (frame, { 5.0f, 5.0f }, left));
    frame.mouseDrag (mouseEvent (frame, { 25.0f, 35.0f }, left.withFlags (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (target.getPosition(), juce::Point<int> (30, 50));
}

TEST_F (LiveConstrainerTest, OutlineDrawnUntilCtrlClick)
{
    zuvo::LiveConstrainer frame (target);
    frame.setOutlineColour (juce::Colour (0xff00ffff));
    EXPECT_EQ (zuvo::test::argb (zuvo::test::render (frame), 1, 70), 0xff00ffffu);
    // The outline sits one pixel in from the edge, so the outermost column stays clear.
    EXPECT_EQ (zuvo::test::argb (zuvo::test::render (frame), 0, 70), 0u);

    frame.mouseDown (mouseEvent (frame, { 5.0f, 5.0f },
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (frame.isOutlineVisible());
    EXPECT_EQ (zuvo::test::argb (zuvo::test::render (frame), 1, 70), 0u);
}

TEST_F (LiveConstrainerTest, GroupAddsAndRemovesFramesWithTheChord)
{
    zuvo::LiveGroupConstrainer group;
    const auto chord = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier
                                           | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    // A plain click comes first, to show that a frame needs the whole chord and not just a press
    // on the target.
    group.mouseDown (mouseEvent (target, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (group.findConstrainer (target), nullptr);

    group.mouseDown (mouseEvent (target, { 5.0f, 5.0f }, chord));
    auto* frame = group.findConstrainer (target);
    ASSERT_NE (frame, nullptr);
    EXPECT_TRUE (target.isEnabled());

    // The chord on the frame itself removes it. Removal is waited for because the frame is still
    // the subject of the event being handled; afterwards the pointer must not be used.
    group.mouseDown (mouseEvent (*frame, { 5.0f, 5.0f }, chord));
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return group.findConstrainer (target) == nullptr; }, 2000));
}

TEST (DraftOverlayTest, ControlsAppearOnceAnImageIsLoaded)
{
    zuvo::DraftOverlay overlay;
    overlay.setSize (100, 50);
    EXPECT_TRUE (overlay.getLoadFileButton()->isVisible());
    EXPECT_FALSE (overlay.getToggleButton()->isVisible());
    EXPECT_FALSE (overlay.getAlphaSlider()->isVisible());

    // The temporary name is only a path until the directory is made. Loading a folder stands for a
    // file that is no image, and the controls have to stay hidden.
    const auto folder = juce::File::createTempFile ("draft");
    ASSERT_TRUE (folder.createDirectory());
    overlay.loadImage (folder);
    EXPECT_FALSE (overlay.getToggleButton()->isVisible());

    juce::Image drawing (juce::Image::ARGB, 10, 10, true);
    drawing.clear (drawing.getBounds(), juce::Colour (0xffff0000));
    const auto file = folder.getChildFile ("drawing.png");
    {
        // The inner block closes the stream, so the picture is completely written before it is
        // loaded.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (drawing, out));
    }

    overlay.loadImage (file);
    EXPECT_TRUE (overlay.getToggleButton()->isVisible());
    EXPECT_TRUE (overlay.getAlphaSlider()->isVisible());

    // With the controls hidden, the render shows the picture alone. Pixel (50, 40) lies outside a
    // 10 by 10 image at its own size, even a centred one, so the picture must have been scaled up.
    overlay.getLoadFileButton()->setVisible (false);
    overlay.getToggleButton()->setVisible (false);
    overlay.getAlphaSlider()->setVisible (false);
    EXPECT_EQ (zuvo::test::argb (zuvo::test::render (overlay), 50, 40), 0xffff0000u);

    // No notification is sent, so the opacity has to be read from the slider while painting: 0.5 ×
    // 255 is about 128.
    overlay.getAlphaSlider()->setValue (0.5, juce::dontSendNotification);
    EXPECT_NEAR (zuvo::test::render (overlay).getPixelAt (50, 40).getAlpha(), 128, 2);

    overlay.getToggleButton()->setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (zuvo::test::render (overlay).getPixelAt (50, 40).isTransparent());
    // Switching the overlay off only stops the drawing; the loaded image is kept.
    EXPECT_TRUE (overlay.getOverlayImage().isValid());

    folder.deleteRecursively();
}
} // namespace
