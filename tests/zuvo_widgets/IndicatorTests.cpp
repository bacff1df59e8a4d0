/*
 * Checks the indicator widgets by calling their setters, mouse handlers and timer callbacks
 * directly and then reading getters or painted pixels. mouseEvent builds the input for the
 * handlers and paintOf draws a widget without a window. Steps within a test build on the state
 * left by earlier ones, so their order matters. The slide show's close click is different: it
 * arrives through the message loop, which the test has to run.
 */
#include <gtest/gtest.h>

#include <zuvo_widgets/zuvo_widgets.h>

namespace
{
// The component is both target and originator, so both positions are in its own coordinates and
// their difference is the drag distance a handler sees.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position,
                             juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, 1, false);
}

// The image starts out cleared, so a pixel the component leaves alone reads as transparent. The
// component needs a size beforehand, since the image takes its dimensions.
juce::Image paintOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

//==============================================================================
struct ClipCase
{
    const char* name;
    std::vector<float> levels; // NaN stands for a click on the bar
    bool clipped;
};

TEST (MeterBar, HotLevelsLatchTheClipIndicatorUntilClicked)
{
    // NaN does not equal itself, so the loop below detects the click with isnan and not with ==.
    // The infinite level in the silence case is not NaN and reaches setLevel.
    const float click = std::numeric_limits<float>::quiet_NaN();
    // The threshold is strict: -0.9 latches and -1.0 does not. In the repeated -0.9 case the level
    // is the same before and after the click, so a shortcut for unchanged levels must not skip the
    // clip check.
    const ClipCase cases[] = {
        { "a first hot level", { -0.5f }, true },
        { "after a quiet level", { -20.0f, -0.5f }, true },
        { "stays lit at lower levels", { -0.5f, -30.0f, -60.0f }, true },
        { "exactly -1 dB is not hot", { -1.0f }, false },
        { "a click clears it", { -0.5f, -20.0f, click }, false },
        { "hot again in the same pixel row after a click", { -0.9f, click, -0.9f }, true },
        { "above 0 dB", { 3.0f }, true },
        { "silence", { -std::numeric_limits<float>::infinity() }, false },
    };

    for (const auto& c : cases)
    {
        // A latched indicator would carry over into the next case, hence a new bar.
        zuvo::MeterBar bar (1, juce::Colours::black, juce::Colours::green, juce::Colours::yellow, juce::Colours::red, 0.0f, 0.9f);
        bar.setSize (10, 100);
        for (const auto level : c.levels)
        {
            if (std::isnan (level))
                bar.mouseDown (mouseEvent (bar, juce::ModifierKeys::leftButtonModifier, {}, {}));
            else
                bar.setLevel (0, level, 60, true);
        }
        EXPECT_EQ (bar.isClipped (0), c.clipped) << c.name;
    }
}

TEST (MeterBar, LevelsFillTheBarBelowTheClipAreaAndRepeatsDoNotRepaint)
{
    // The fractions scale with the size: 0.05 of 100 gives a gap of 5, three bars share 100 - 2 *
    // 5 for 30 each, and the part above 0.9 leaves 10 for the clip area.
    zuvo::MeterBar bar (3, juce::Colours::black, juce::Colours::green, juce::Colours::yellow, juce::Colours::red, 0.05f, 0.9f);
    bar.setSize (100, 100);
    EXPECT_EQ (bar.getGap(), 5);
    EXPECT_EQ (bar.getBarWidth(), 30);
    EXPECT_EQ (bar.getClipHeight(), 10);

    bar.setLevel (0, -60.0f, 60, false);
    bar.setLevel (1, 0.0f, 60, false);
    bar.setLevel (2, -30.0f, 60, false);
    // The empty part is the distance below 0 dB over the range: 60 / 60 = 1 and 30 / 60 = 0.5. At
    // 0 dB it would be 0 but is held at 0.1.
    EXPECT_FLOAT_EQ (bar.getEmptyProportion (0), 1.0f);
    EXPECT_NEAR (bar.getEmptyProportion (1), 0.1f, 1e-6f); // never into the clip indicator's area
    EXPECT_FLOAT_EQ (bar.getEmptyProportion (2), 0.5f);
    EXPECT_TRUE (bar.isRepaintPending());

    bar.setLevel (2, -30.0f, 60, true); // one repaint for all channels
    EXPECT_FALSE (bar.isRepaintPending());
    bar.setLevel (2, -30.0f, 60, false);
    EXPECT_FALSE (bar.isRepaintPending());

    // Bar 2 is lit from half its height, in the gradient's low colour near the bottom.
    const auto image = paintOf (bar);
    // Bar 2 starts at 2 * (30 + 5) = 70, so x = 85 is its middle. Row 45 lies just above the lit
    // edge at 50.
    EXPECT_EQ (image.getPixelAt (85, 95), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (85, 45), juce::Colours::black);
}

TEST (MeterLevel, LabelsFollowTheStepAndTheTopValue)
{
    // Ten labels, 6 apart, give the range 10 * 6 = 60. The last label is 0 - 9 * 6 = -54, one step
    // short of the range's end.
    zuvo::MeterLevel meter (2, 10, 6, juce::Colours::black, juce::Colours::green, juce::Colours::yellow, juce::Colours::red,
                            juce::Font (10.0f), 0.05f, 0.1f, 0.05f, 0.1f);
    EXPECT_EQ (meter.getRange(), 60);
    EXPECT_EQ (meter.getLabels().front(), "0");
    EXPECT_EQ (meter.getLabels().back(), "-54");

    meter.setTopLabelValue (6);
    EXPECT_EQ (meter.getLabels().front(), "6");
    EXPECT_EQ (meter.getLabels().back(), "-48");
    EXPECT_EQ (meter.getRange(), 60);

    // -0.5 counts as hot although the labels now reach 6, and the latch is kept per channel.
    meter.setLevel (1, -0.5f, true);
    EXPECT_TRUE (meter.getBar().isClipped (1));
    EXPECT_FALSE (meter.getBar().isClipped (0));
}

TEST (MeterLevelSmall, BarsRoundTowardsMinusInfinity)
{
    zuvo::MeterLevelSmall meter;
    meter.setSize (40, 20);
    meter.setValue (0.2f);
    // Equal magnitudes give 2 and -3, so the height is floored; truncating towards zero would give
    // the same size both ways.
    EXPECT_EQ (meter.getBarHeight(), 2);
    meter.setValue (-0.2f);
    EXPECT_EQ (meter.getBarHeight(), -3);
}

TEST (MeterLevelDragImage, DraggingToTheBottomSetsMinusTheRange)
{
    juce::Component parent;
    parent.setSize (40, 200);
    zuvo::MeterLevelDragImage handle (60.0f, juce::Colours::orange, 1);
    parent.addAndMakeVisible (handle);
    // A handle 20 high in a parent of 200 has 180 pixels of travel. The drag to 500 stops there
    // and means the full -60; -30 is half of it, so y becomes 90.
    handle.setBounds (0, 0, 20, 20);

    handle.mouseDown (mouseEvent (handle, juce::ModifierKeys::leftButtonModifier, { 5, 5 }, { 5, 5 }));
    handle.mouseDrag (mouseEvent (handle, juce::ModifierKeys::leftButtonModifier, { 5, 500 }, { 5, 5 }));
    EXPECT_EQ (handle.getY(), 180);
    EXPECT_FLOAT_EQ ((float) handle.getValueObject().getValue(), -60.0f);

    handle.setValue (-30.0f);
    EXPECT_EQ (handle.getY(), 90);
}

//==============================================================================
TEST (ProgressSpinner, RestartContinuesFromTheFrozenAngle)
{
    zuvo::ProgressSpinner spinner (juce::Colours::white);
    spinner.setSize (20, 20);
    paintOf (spinner);
    EXPECT_FLOAT_EQ (spinner.getAngle(), 0.0f);

    spinner.start();
    // The message loop does not run here, so the real timer cannot add ticks to these. Five of
    // them are 5 / 25 * 2 pi = 0.4 pi.
    for (int i = 0; i < 5; ++i)
        spinner.timerCallback();
    paintOf (spinner);
    const auto frozen = spinner.getAngle();
    EXPECT_NEAR (frozen, 0.4f * juce::MathConstants<float>::pi, 1e-5f); // 25 ticks a turn

    spinner.stop (false);
    EXPECT_TRUE (spinner.isVisible());
    paintOf (spinner);
    EXPECT_FLOAT_EQ (spinner.getAngle(), frozen);

    // Restarting must not jump back to zero; the next tick moves on from the frozen angle by 2 pi
    // / 25 = 0.08 pi.
    spinner.start();
    paintOf (spinner);
    EXPECT_FLOAT_EQ (spinner.getAngle(), frozen);
    spinner.timerCallback();
    paintOf (spinner);
    EXPECT_NEAR (spinner.getAngle(), frozen + 0.08f * juce::MathConstants<float>::pi, 1e-5f);

    spinner.stop (true);
    EXPECT_FALSE (spinner.isVisible());
}

TEST (RecordButton, TogglesBlinksAndIgnoresControlAltClicks)
{
    zuvo::RecordButton button ("record");
    button.setAnimationTimes (400, 400, 400);
    EXPECT_EQ (button.getBlinkInterval(), 700);
    button.setAnimationTimes (100, 200, 300);
    EXPECT_EQ (button.getBlinkInterval(), 300);

    button.setToggleState (true, juce::dontSendNotification);
    // The toggle was set without notification, so the listener callback is called by hand to bring
    // icons and blinking in line.
    button.buttonStateChanged (&button);
    EXPECT_TRUE (button.isBlinking());
    EXPECT_TRUE (button.getActiveIcon().isVisible());
    EXPECT_FALSE (button.getIdleIcon().isVisible());
    button.timerCallback();
    EXPECT_TRUE (button.getBlinkPhase());

    button.setToggleState (false, juce::dontSendNotification);
    button.buttonStateChanged (&button);
    EXPECT_FALSE (button.isBlinking());
    EXPECT_FALSE (button.getBlinkPhase());
    EXPECT_TRUE (button.getIdleIcon().isVisible());
    EXPECT_FALSE (button.getBlinkIcon().isVisible());

    const auto controlAlt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                                                | juce::ModifierKeys::altModifier);
    button.mouseUp (mouseEvent (button, controlAlt, { 5, 5 }, { 5, 5 }));
    EXPECT_FALSE (button.getToggleState());
}

TEST (LearningProgressBar, FillsExponentiallyAndSkipsChangesBelowAPixel)
{
    // Half progress fills far less than half: (10^0.5 - 1) / 9 is about 0.24, hence 24 of 100
    // pixels.
    EXPECT_EQ (zuvo::LearningProgressBar::filledWidth (0.5f, 100), 24);
    EXPECT_EQ (zuvo::LearningProgressBar::filledWidth (1.0f, 100), 100);

    zuvo::LearningProgressBar bar (juce::Colours::red);
    bar.setSize (100, 4);
    // The rejected value is not stored, so getProgress keeps reporting the last accepted one.
    bar.setProgress (0.005f);
    EXPECT_FLOAT_EQ (bar.getProgress(), 0.0f);
    bar.setProgress (2.0f);
    EXPECT_FLOAT_EQ (bar.getProgress(), 1.0f);
}

//==============================================================================
const char* const slideSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#ff0000"/></svg>)";

TEST (SlideShow, NavigationFollowsTheShownSlide)
{
    zuvo::SlideShow show;
    show.setSize (1000, 500);
    show.setVisible (true);
    show.close();
    EXPECT_TRUE (show.isVisible()); // no slides: nothing to close

    show.addSlide (slideSvg, std::strlen (slideSvg));
    show.start();
    EXPECT_FALSE (show.getPreviousButton().isVisible());
    EXPECT_FALSE (show.getNextButton().isVisible());
    EXPECT_TRUE (show.getCloseButton().isVisible());

    show.addSlide (slideSvg, std::strlen (slideSvg));
    show.addSlide (slideSvg, std::strlen (slideSvg));
    show.showSlide (1);
    EXPECT_TRUE (show.getPreviousButton().isVisible());
    EXPECT_TRUE (show.getNextButton().isVisible());

    show.showSlide (2);
    EXPECT_FALSE (show.getNextButton().isVisible());
    // The hidden next button does not limit the method: from the last slide it wraps to 0, and
    // going back from 0 wraps to 2.
    show.showNextSlide();
    EXPECT_EQ (show.getCurrentIndex(), 0);
    show.showPreviousSlide();
    EXPECT_EQ (show.getCurrentIndex(), 2);

    show.hideNavigation();
    EXPECT_FALSE (show.getPreviousButton().isVisible());
    EXPECT_FALSE (show.getCloseButton().isVisible());

    // Index 3 is one past the end: the old slide is taken out and none replaces it.
    show.showSlide (3);
    EXPECT_EQ (show.getCurrentSlide(), nullptr);
    EXPECT_EQ (show.getNumChildComponents(), 3); // the three buttons only

    show.showSlide (0);
    // triggerClick posts a message, so the click takes effect only once the loop runs.
    show.getCloseButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (show.isVisible());
}

TEST (Overlay, AnAllTransparentGradientFallsBackToThePlainColour)
{
    zuvo::Overlay overlay (juce::Colours::blue);
    overlay.setSize (10, 10);
    // The two stops differ in colour but both have alpha 0, which is what makes the fallback
    // apply.
    overlay.setBackgroundGradient (juce::ColourGradient (juce::Colours::transparentBlack, 0, 0, juce::Colours::transparentWhite, 0, 10, false));
    EXPECT_EQ (paintOf (overlay).getPixelAt (5, 5), juce::Colours::blue);

    overlay.setBackgroundGradient (juce::ColourGradient (juce::Colours::red, 0, 0, juce::Colours::red, 0, 10, false));
    EXPECT_EQ (paintOf (overlay).getPixelAt (5, 5), juce::Colours::red);
}

TEST (Overlay, BringsItsFrontComponentsForwardWhenShown)
{
    juce::Component parent;
    juce::Component badge, other;
    zuvo::Overlay overlay (juce::Colours::black);
    parent.addAndMakeVisible (badge);
    parent.addChildComponent (overlay);
    parent.addAndMakeVisible (other);
    overlay.addFrontComponent (&badge);

    // The order badge, overlay, other becomes other, overlay, badge: the overlay has to rise above
    // its siblings and its front component above the overlay.
    overlay.setVisible (true);
    EXPECT_EQ (parent.getIndexOfChildComponent (&badge), 2);
    EXPECT_EQ (parent.getIndexOfChildComponent (&overlay), 1);
}
} // namespace
