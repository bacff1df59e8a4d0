/*
 * Drives the text-box slider, the click-toggle slider and the numerical label by calling their
 * mouse callbacks directly and by typing into the editor they open, with no desktop window
 * involved. Text entry runs in a fixed order: the value box opens its editor, text goes in, a key
 * press is handed over, and the message loop runs so that the key takes effect. Only then are the
 * value, the shown text and the counted callbacks compared. The slider fixture holds one slider
 * with its counters, and a test that needs a clean start builds a new one.
 */
#include <gtest/gtest.h>

#include <zuvo_widgets/zuvo_widgets.h>

namespace
{
/** JUCE's text editor posts Return and Escape to itself; this delivers them. */
void pressKey (juce::TextEditor& editor, int key)
{
    editor.keyPressed (juce::KeyPress (key));
    // The posted command runs only when messages are dispatched, so a check made without this
    // would see the editor still open. The command may close and delete the editor, so callers
    // must not use their reference afterwards.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position = { 5.0f, 5.0f })
{
    const auto now = juce::Time::getCurrentTime();
    // One position serves as both the current and the press position, and the event counts as a
    // single click that was not dragged.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

/** A text-box slider over 0 .. 10 in steps of 0.25 at 2, counting value notifications and gestures. */
struct SliderFixture
{
    SliderFixture()
    {
        slider.setRange (0.0, 10.0, 0.25);
        slider.setValue (2.0, juce::dontSendNotification);
        slider.setSize (80, 20);
        slider.setEditableOnSingleClick();
        // The counters are hooked up last, so nothing done during the setup above is counted and
        // each test starts from zero.
        slider.onValueChange = [this] { ++notifications; };
        slider.onDragStart = [this] { ++dragStarts; };
        slider.onDragEnd = [this] { ++dragEnds; };
    }

    juce::TextEditor& openEditor()
    {
        slider.getValueBox().showEditor();
        auto* editor = slider.getValueBox().getCurrentTextEditor();
        // An ASSERT macro returns without a value, which a function returning a reference cannot
        // do, so this is an EXPECT.
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    /** Types the text (through the editor's input filter) and presses Return. */
    void type (const juce::String& text)
    {
        auto& editor = openEditor();
        // Selecting everything makes the insertion replace the formatted value already shown
        // instead of adding to it.
        editor.selectAll();
        // Unlike setText, insertTextAtCaret passes the text through the input filter, which the
        // cases with letters, commas or too many characters depend on.
        editor.insertTextAtCaret (text);
        pressKey (editor, juce::KeyPress::returnKey);
    }

    zuvo::TextBoxSlider slider { "gain" };
    int notifications = 0;
    int dragStarts = 0;
    int dragEnds = 0;
};

struct EditCase
{
    const char* typed;
    double value;
    // Also stands for the gesture: a notified case expects one drag start and one drag end, any
    // other case none.
    bool notified;
    const char* shown;
};

TEST (TextBoxSlider, TypedValuesApplyAsOneGesture)
{
    const EditCase cases[] = {
        { "1,5", 1.5, true, "1.500" },           // a decimal comma reads as a point
        { "7.3", 7.25, true, "7.250" },          // snapped to the interval
        { "2", 2.0, false, "2.000" },            // the current value: only reformatted
        { "2.1", 2.0, false, "2.000" },          // snaps to the current value
        { "+4", 4.0, true, "4.000" },
        { "99", 10.0, true, "10.000" },          // limited to the range
        { "-3", 0.0, true, "0.000" },
        { "abc", 0.0, true, "0.000" },           // letters cannot be typed: nothing reads as 0
        { "1234567890123", 10.0, true, "10.000" } // cut to 12 characters, then limited
    };

    for (const auto& c : cases)
    {
        // A new fixture puts every case back at 2 with zeroed counters. For example, 7.3 lies 29.2
        // steps of 0.25 above 0, which rounds to 29 steps, or 7.25.
        SliderFixture f;
        f.type (c.typed);
        EXPECT_DOUBLE_EQ (f.slider.getValue(), c.value) << c.typed;
        EXPECT_EQ (f.notifications, c.notified ? 1 : 0) << c.typed;
        EXPECT_EQ (f.dragStarts, c.notified ? 1 : 0) << c.typed;
        // Compared with the starts rather than a fixed number, so a gesture left open fails in
        // every case.
        EXPECT_EQ (f.dragEnds, f.dragStarts) << c.typed;
        EXPECT_EQ (f.slider.getValueBox().getText(), c.shown) << c.typed;
        EXPECT_EQ (f.slider.getValueBox().getCurrentTextEditor(), nullptr) << c.typed;
    }
}

TEST (TextBoxSlider, AFixedRestrictionKeepsCommasOutForGood)
{
    SliderFixture f;
    // The comma is filtered out, so "1,5" arrives as "15". Had allowDecimalComma still applied,
    // the result would be 1.5, which keeps the two outcomes apart.
    f.slider.setInputRestriction ("0123456789.");
    f.slider.allowDecimalComma(); // no longer touches a fixed restriction
    f.type ("1,5");
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 10.0); // "15", limited
}

TEST (TextBoxSlider, EscapeClosesTheEditorAndKeepsTheValue)
{
    SliderFixture f;
    int escapes = 0, hidden = 0;
    f.slider.onEscapeKey = [&] (juce::TextEditor&) { ++escapes; };
    f.slider.onEditorHidden = [&] (juce::TextEditor&) { ++hidden; };

    auto& editor = f.openEditor();
    // Set without a change message. The 9 lies within the range, so it would become the value if
    // Escape applied the text.
    editor.setText ("9", false);
    pressKey (editor, juce::KeyPress::escapeKey);

    EXPECT_EQ (escapes, 1);
    EXPECT_EQ (hidden, 1);
    EXPECT_EQ (f.notifications, 0);
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 2.0);
    EXPECT_EQ (f.slider.getValueBox().getCurrentTextEditor(), nullptr);
}

TEST (TextBoxSlider, AltClickReturnsToTheDoubleClickValueOnlyWithinTheRange)
{
    SliderFixture f;
    const auto altClick = mouseEvent (f.slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));

    // 50 lies outside 0 .. 10, and the click must leave the value alone rather than limit it to
    // 10.
    f.slider.setDoubleClickReturnValue (true, 50.0);
    f.slider.mouseDown (altClick);
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 2.0);

    f.slider.setDoubleClickReturnValue (true, 5.0);
    f.slider.mouseDown (mouseEvent (f.slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier
                                                                  | juce::ModifierKeys::ctrlModifier)));
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 2.0); // Control and Alt together are ignored

    f.slider.mouseDown (altClick);
    EXPECT_DOUBLE_EQ (f.slider.getValue(), 5.0);
    // The counters cover all three clicks, so a count of one also shows that the two refused
    // clicks opened no gesture.
    EXPECT_EQ (f.dragStarts, 1);
    EXPECT_EQ (f.dragEnds, 1);
}

TEST (TextBoxSlider, ASingleClickOpensTheEditorUnlessAltOrRightIsHeld)
{
    SliderFixture f;
    f.slider.mouseUp (mouseEvent (f.slider, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (f.slider.getValueBox().getCurrentTextEditor(), nullptr);
    f.slider.mouseUp (mouseEvent (f.slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    EXPECT_EQ (f.slider.getValueBox().getCurrentTextEditor(), nullptr);
    f.slider.mouseUp (mouseEvent (f.slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    ASSERT_NE (f.slider.getValueBox().getCurrentTextEditor(), nullptr);
    // Passing true discards the editor's contents, so closing it applies nothing.
    f.slider.getValueBox().hideEditor (true);
}

TEST (TextBoxSlider, NamesItselfAndItsValueBoxAfterTheGivenName)
{
    zuvo::TextBoxSlider slider ("mode");
    EXPECT_EQ (slider.getName(), "mode_TextBoxSlider");
    EXPECT_EQ (slider.getValueBox().getName(), "mode_TextBoxSlider_ValueBox");
    // Assigning the function does not redraw the text by itself. The value stays at 0 through the
    // range change below, so "v0.0" can come only from the refresh.
    slider.textFromValue = [] (double v) { return "v" + juce::String (v, 1); };
    slider.setRange (0.0, 4.0, 0.5); // a range change refreshes the text too
    EXPECT_EQ (slider.getValueBox().getText(), "v0.0");
}

//==============================================================================
TEST (ClickToggleSlider, ClicksCycleThroughTheRangeAndWrap)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);

    struct Case
    {
        juce::ModifierKeys mods;
        std::vector<double> values;
    };
    // Each list holds the values after successive clicks from 0 with step 1. Left goes up and
    // wraps from 2 to 0, right goes down and wraps from 0 to 2, and middle does nothing.
    const Case cases[] = {
        { left, { 1, 2, 0, 1 } },
        { right, { 2, 1, 0, 2 } },
        { middle, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        zuvo::ClickToggleSlider slider ("mode", 1.0);
        slider.setRange (0.0, 2.0, 1.0);
        slider.setValue (0.0, juce::dontSendNotification);
        std::vector<double> seen;
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            slider.mouseUp (mouseEvent (slider, c.mods));
            seen.push_back (slider.getValue());
        }
        EXPECT_EQ (seen, c.values) << c.mods.getRawFlags();
    }
}

TEST (ClickToggleSlider, DragsDoNothingAndANegativeStepUsesTheInterval)
{
    // The step of -1 gives way to the interval of 0.25, so a left click goes from 0 up to 0.25.
    zuvo::ClickToggleSlider slider ("mode", -1.0);
    slider.setRange (0.0, 1.0, 0.25);
    slider.setValue (0.0, juce::dontSendNotification);

    slider.mouseDown (mouseEvent (slider, juce::ModifierKeys::leftButtonModifier));
    slider.mouseDrag (mouseEvent (slider, juce::ModifierKeys::leftButtonModifier, { 5.0f, -200.0f }));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);

    slider.mouseUp (mouseEvent (slider, juce::ModifierKeys::leftButtonModifier));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);

    // With left clicks ignored the value stays at 0.25 instead of stepping on to 0.5.
    slider.setIgnoreLeftClicks (true);
    slider.mouseUp (mouseEvent (slider, juce::ModifierKeys::leftButtonModifier));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);
}

TEST (NumericalLabel, EditsKeepNumbersOnlyAndReadCommasAsPoints)
{
    zuvo::NumericalLabel label ("offset", "0");
    label.setEditable (true);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    // The filter drops the x, leaving "-3,25", and the comma ends up as a point. The result is
    // read from the label, since Return closes the editor.
    editor->insertTextAtCaret ("-3,2x5");
    pressKey (*editor, juce::KeyPress::returnKey);
    EXPECT_EQ (label.getText(), "-3.25");
}
} // namespace
