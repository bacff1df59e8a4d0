/*
 * Tests two helpers of the widget library: one gives a DrawableButton a recoloured icon per state,
 * the other opens links through a replaceable launcher. Button images are rendered to a small
 * canvas and judged by their middle pixel. The link test swaps in a launcher that records
 * addresses, so no browser starts.
 */
#include <gtest/gtest.h>

#include <zuvo_widgets/zuvo_widgets.h>

namespace
{
// Draws the image stretched over a transparent 10 x 10 canvas and returns a pixel near its middle,
// well away from blended edges.
juce::Colour centreColourOf (juce::Drawable* image)
{
    juce::Image canvas (juce::Image::ARGB, 10, 10, true);
    {
        // The inner scope ends the graphics context before the pixel is read, so the drawing is
        // complete by then.
        juce::Graphics g (canvas);
        image->drawWithin (g, canvas.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    return canvas.getPixelAt (5, 5);
}

TEST (ColouredButtonImages, EachStateGetsItsColourInPlaceOfBlack)
{
    juce::DrawablePath icon;
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    icon.setPath (square);
    icon.setFill (juce::Colours::black);

    // The colours differ in their last digit alone, so two swapped states fail the comparison.
    // Full opacity lets the pixel come back unblended.
    const zuvo::ButtonStateColours colours { juce::Colour (0xff000001), juce::Colour (0xff000002), juce::Colour (0xff000003),
                                             juce::Colour (0xff000004), juce::Colour (0xff000005), juce::Colour (0xff000006),
                                             juce::Colour (0xff000007), juce::Colour (0xff000008) };
    juce::DrawableButton button ("button", juce::DrawableButton::ImageFitted);
    zuvo::setColouredButtonImages (button, icon, colours);

    // The button reports the on-images while toggled on.
    EXPECT_EQ (centreColourOf (button.getNormalImage()), colours.normal);
    EXPECT_EQ (centreColourOf (button.getOverImage()), colours.over);
    EXPECT_EQ (centreColourOf (button.getDownImage()), colours.down);
    // A disabled button shows its disabled image as its one drawable child.
    auto shown = [&button] { return dynamic_cast<juce::Drawable*> (button.getChildComponent (0)); };
    button.setEnabled (false);
    EXPECT_EQ (centreColourOf (shown()), colours.disabled);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centreColourOf (shown()), colours.disabledOn);
    button.setEnabled (true);
    EXPECT_EQ (centreColourOf (button.getNormalImage()), colours.normalOn);
    EXPECT_EQ (centreColourOf (button.getOverImage()), colours.overOn);
    EXPECT_EQ (centreColourOf (button.getDownImage()), colours.downOn);

    // The caller's drawable is left as it was.
    EXPECT_EQ (icon.getFill().colour, juce::Colours::black);
}

TEST (LinkOpener, OpenSecureRefusesPlainHttpEvenOnOurOwnHosts)
{
    juce::StringArray launched;
    zuvo::LinkOpener::setLauncher ([&launched] (const juce::URL& url) { launched.add (url.toString (true)); return true; });

    juce::String error;
    EXPECT_FALSE (zuvo::LinkOpener::openSecure ("http://korvane.com/x", error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_FALSE (zuvo::LinkOpener::openSecure ("https://example.org/x", error));
    EXPECT_TRUE (zuvo::LinkOpener::openSecure (" HTTPS://korvane.com/x", error));
    // One entry shows that the two refused calls never reached the launcher. The accepted address
    // lost its leading space but kept its upper-case scheme.
    EXPECT_EQ (launched, juce::StringArray ({ "HTTPS://korvane.com/x" }));

    // The launcher stays installed beyond this test and refers to a local list, so it must be
    // removed before that list is gone.
    zuvo::LinkOpener::setLauncher ({});
}
} // namespace
