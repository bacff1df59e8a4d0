// Behaviour of the widgets apart from menus: switches, the toggle combo box, path buttons,
// containers, the resizer, hover listening and the view bases.
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using zuvo::test::MouseDriver;
using zuvo::test::TestWindow;

// In a switch 100 wide, the thumb is 10 wide and keeps a gap of 10 from the end it rests at. Off
// is therefore x = 10, and on is x = 100 - 10 - 10 = 80.
TEST (ToggleSwitch, ThumbSitsAtTheEndOfItsStateAndSlidesOnlyOnAChange)
{
    zuvo::ToggleSwitch toggle ("switch");
    toggle.setSize (100, 20);
    EXPECT_EQ (toggle.getThumb().getBounds(), juce::Rectangle<int> (10, 0, 10, 20));

    // Hover and press changes are state changes of the button, not of the toggle: nothing moves.
    toggle.setState (juce::Button::buttonOver);
    toggle.setState (juce::Button::buttonDown);
    // The animator takes a non-const pointer while getThumb() hands out a const reference, hence
    // the cast. Nothing is modified through it.
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (const_cast<juce::Component*> (&toggle.getThumb())));

    toggle.setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (const_cast<juce::Component*> (&toggle.getThumb())));
    // The animator moves components from a timer, so the thumb arrives only while messages are
    // being dispatched. The wait is limited to 2000 ms.
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return toggle.getThumb().getX() == 80; }, 2000));

    toggle.setInverted (true);
    // The toggle is still on, but inverting swaps the ends, so the on state now rests at x = 10.
    // The position is read without waiting, so this move must not be animated.
    EXPECT_EQ (toggle.getThumb().getX(), 10);
}

TEST (ToggleComboBox, HalvesStepThroughEnabledItemsWithWrapping)
{
    // One click on a combo box: which items are enabled, the id selected before, the half that is
    // clicked and the id expected afterwards. Ids start at 1, because JUCE uses 0 for no
    // selection.
    struct Case
    {
        std::vector<bool> enabled;
        int start;
        bool rightHalf;
        int expected;
    };

    // The right half goes to the next enabled item and the left half to the previous one. From 3,
    // right wraps to 1. With item 2 disabled, right from 1 skips to 3. With no item enabled, the
    // selection stays where it is, even though that item is disabled too.
    const Case cases[] = {
        { { true, true, true }, 3, true, 1 },
        { { true, true, true }, 1, false, 3 },
        { { true, true, true }, 2, true, 3 },
        { { true, false, true }, 1, true, 3 },
        { { true, false, true }, 3, false, 1 },
        { { false, false, false }, 2, true, 2 },
        { { false, false, false }, 2, false, 2 },
    };

    // The mouse driver sends events through a native peer, so the combo boxes need a parent that
    // is really on the desktop. All cases share this window.
    TestWindow window (200, 40);
    MouseDriver mouse (window);

    for (const auto& c : cases)
    {
        zuvo::ToggleComboBox combo;
        combo.setBounds (0, 0, 200, 40);
        window.addAndMakeVisible (combo);

        for (size_t i = 0; i < c.enabled.size(); ++i)
            combo.addItem ("item " + juce::String ((int) i + 1), (int) i + 1);
        for (size_t i = 0; i < c.enabled.size(); ++i)
            combo.setItemEnabled ((int) i + 1, c.enabled[i]);

        combo.setSelectedId (c.start, juce::dontSendNotification);
        // The box is 200 wide and split at 100, so x = 150 hits the right half and x = 50 the
        // left.
        mouse.click ({ c.rightHalf ? 150.0f : 50.0f, 20.0f });
        EXPECT_EQ (combo.getSelectedId(), c.expected) << c.start << (c.rightHalf ? " right" : " left");
        // A plain JUCE combo box opens its list on a click, whereas here the click must only step.
        EXPECT_FALSE (combo.isPopupActive());

        // The wheel changes nothing.
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, { 50.0f, 20.0f },
                                            juce::Time::currentTimeMillis(), { 0.0f, 1.0f, false, false, false });
        EXPECT_EQ (combo.getSelectedId(), c.expected);
        window.removeChildComponent (&combo);
    }
}

TEST (PathButton, PlacementAndStateColours)
{
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

    // The checks below pin down what the colours mean: red is off, blue is on, yellow is on with
    // the mouse over, and grey is disabled.
    zuvo::PathButton stretched ("s", square, juce::Colours::red, juce::Colours::green, juce::Colours::blue,
                                juce::Colours::yellow, juce::Colours::grey, zuvo::PathButton::stretched);
    stretched.setSize (40, 10);
    auto image = zuvo::test::render (stretched);
    // The square is only 10 wide, so red at x = 35 shows that it was stretched across the whole
    // width of 40.
    EXPECT_EQ (image.getPixelAt (35, 5), juce::Colours::red);

    zuvo::PathButton topLeft ("t", square, juce::Colours::red, juce::Colours::green, juce::Colours::blue,
                              juce::Colours::yellow, juce::Colours::grey, zuvo::PathButton::topLeft);
    topLeft.setSize (40, 10);
    image = zuvo::test::render (topLeft);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::red);
    // The image starts out transparent, so zero alpha at x = 20 means that the square kept its own
    // width and nothing was drawn beside it.
    EXPECT_EQ (image.getPixelAt (20, 5).getAlpha(), 0);

    // Off colours changed while on show only once the button is off again.
    topLeft.setToggleState (true, juce::sendNotification);
    topLeft.setOffColour (juce::Colours::white);
    EXPECT_EQ (zuvo::test::render (topLeft).getPixelAt (5, 5), juce::Colours::blue);
    topLeft.setToggleState (false, juce::sendNotification);
    EXPECT_EQ (zuvo::test::render (topLeft).getPixelAt (5, 5), juce::Colours::white);
    topLeft.setEnabled (false);
    EXPECT_EQ (zuvo::test::render (topLeft).getPixelAt (5, 5), juce::Colours::grey);

    // A copy takes name, colours and placement, not the path.
    zuvo::PathButton copy (stretched);
    // Given the same size as its source, so that the transparent pixel below results from the
    // missing path and not from empty bounds.
    copy.setSize (40, 10);
    EXPECT_TRUE (copy.getPath().isEmpty());
    EXPECT_EQ (copy.getOnOverColour(), juce::Colours::yellow);
    EXPECT_EQ (zuvo::test::render (copy).getPixelAt (20, 5).getAlpha(), 0);
}

TEST (DualPathButton, ShowsTheOnFaceWhileToggledAndFitsBothFaces)
{
    // Both faces are 1 by 2. Fitted into 40 by 20, they scale by 10 to 10 by 20, and the
    // justification then puts the off face at x = 0 and the on face at x = 40 - 10 = 30.
    juce::Path left, right;
    left.addRectangle (0.0f, 0.0f, 1.0f, 2.0f);
    right.addRectangle (0.0f, 0.0f, 1.0f, 2.0f);
    zuvo::DualPathButton button ("pause", left, right);
    button.setJustifications (juce::Justification::left, juce::Justification::right);
    button.setSize (40, 20);

    EXPECT_EQ (button.getPath().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 20.0f));
    // The face has to change even though no notification is sent, since the path is read straight
    // afterwards.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getPath().getBounds(), juce::Rectangle<float> (30.0f, 0.0f, 10.0f, 20.0f));

    // Margins are fractions of the size; fitting again maps onto the same area.
    button.setBorder ({ 0.25f, 0.0f, 0.25f, 0.0f });
    // A repeated fit must start from the same source shape and not shrink the path further. A
    // quarter off the top and bottom of 20 leaves a height of 10 from y = 5, so the path is 5 wide
    // and, aligned right, starts at x = 35.
    button.resized();
    EXPECT_EQ (button.getPath().getBounds(), juce::Rectangle<float> (35.0f, 5.0f, 5.0f, 10.0f));

    // A face that does not parse leaves an empty path, and nothing breaks on resize.
    const char notSvg[] = "not an image";
    zuvo::DualPathButton broken ("broken", notSvg, sizeof (notSvg), notSvg, sizeof (notSvg));
    broken.setSize (20, 20);
    EXPECT_TRUE (broken.getPath().isEmpty());

    // An equilateral triangle with side 10 is 10 * sqrt(3) / 2 = 8.660254 high.
    const auto triangle = zuvo::createRoundedTrianglePath (10.0f, 0.0f, 0.0f);
    EXPECT_NEAR (triangle.getBounds().getHeight(), 8.660254f, 1.0e-4f);
    // Half a turn puts the apex at the bottom. The probes at x = 1 lie near the left edge, where
    // only the wide end reaches: at y = 7.5 the upright triangle spans about 0.67 to 9.33, but at
    // y = 1 only about 4.42 to 5.58.
    const auto turned = zuvo::createRoundedTrianglePath (10.0f, juce::MathConstants<float>::pi, 0.0f);
    EXPECT_TRUE (triangle.contains (1.0f, 7.5f)); // apex up: wide at the bottom
    EXPECT_FALSE (triangle.contains (1.0f, 1.0f));
    EXPECT_FALSE (turned.contains (1.0f, 7.5f));
    EXPECT_TRUE (turned.contains (1.0f, 1.0f));
}

TEST (ExpandArrowButton, OnFacePointsAtTheRotationAndOffFaceTheOtherWay)
{
    zuvo::LookAndFeel lookAndFeel;
    zuvo::ExpandArrowButton arrow ("arrow", 0x1000001, 0.0f, 0.2f);
    arrow.setLookAndFeel (&lookAndFeel);
    // Both probe points lie at x = 20, well left of the centre, so only the wide end of the arrow
    // covers them. Which of the two is covered tells the direction it points in.
    arrow.setSize (100, 100);

    // Off: apex down, so wide at the top. On: apex up.
    EXPECT_TRUE (arrow.getPath().contains (20.0f, 20.0f));
    EXPECT_FALSE (arrow.getPath().contains (20.0f, 80.0f));
    arrow.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (arrow.getPath().contains (20.0f, 20.0f));
    EXPECT_TRUE (arrow.getPath().contains (20.0f, 80.0f));
    arrow.setLookAndFeel (nullptr);
}

TEST (MenuOutline, OpenSideIsLeftOut)
{
    const juce::Rectangle<int> bounds (0, 0, 100, 40);

    // Sides are numbered 0 left, 1 top, 2 right and 3 bottom, and each of them is left open once.
    for (int openSide = 0; openSide <= 3; ++openSide)
    {
        zuvo::MenuOutline outline (openSide, bounds, 2.0f, 0.0f);
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.strokePath (outline.path, juce::PathStrokeType (2.0f));

        // The pixel in the middle of each edge, in the order of the side numbers, so that the
        // index can be compared with openSide. Being far from the corners, it is not touched by
        // the strokes of neighbouring sides.
        const juce::Point<int> middles[] = { { 0, 20 }, { 50, 0 }, { 99, 20 }, { 50, 39 } };
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ (image.getPixelAt (middles[side].x, middles[side].y).getAlpha() > 0, side != openSide)
                << "open " << openSide << " side " << side;
    }
}

TEST (OutlineComponent, FollowsItsTargetUntilTheTargetIsDeleted)
{
    zuvo::LookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    // Held by a unique_ptr so that the test can delete the target while the outline and the parent
    // live on. Adding it to the parent by reference does not pass on ownership.
    auto target = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*target);
    target->setBounds (10, 20, 100, 50);

    zuvo::OutlineComponent outline (*target, { 0.1f, 0.1f, 0.1f, 0.1f });
    EXPECT_EQ (outline.getParentComponent(), &parent);
    // The margins are fractions of the target's size. For 100 by 50 that is 10 on the left and
    // right and 5 above and below, so (10, 20, 100, 50) grows to (0, 15, 120, 60).
    EXPECT_EQ (outline.getBounds(), juce::Rectangle<int> (0, 15, 120, 60));
    // JUCE draws children in index order, so one index lower places the outline directly behind
    // its target.
    EXPECT_EQ (parent.getIndexOfChildComponent (&outline) + 1, parent.getIndexOfChildComponent (target.get()));
    // Both start as true, so a false below must have been written by the call.
    bool clicks = true, childClicks = true;
    outline.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    target->setTopLeftPosition (30, 20);
    EXPECT_EQ (outline.getX(), 20);

    // The outline must notice the deletion, report no target, and keep the bounds it had after the
    // last move.
    target.reset();
    EXPECT_EQ (outline.getTarget(), nullptr);
    EXPECT_EQ (outline.getBounds(), juce::Rectangle<int> (20, 15, 120, 60));
    parent.removeChildComponent (&outline);
    parent.setLookAndFeel (nullptr);
}

TEST (ExpandableContainer, SwitchesStateAndWithoutAnEdgeHidesTheInactiveContent)
{
    zuvo::ExpandableContainer container;
    int toggles = 0;
    container.onToggle = [&] { ++toggles; };
    // The tooltip names what a click would do next, so the collapsed container shows "expand" and
    // the expanded one "collapse".
    container.setExpandTooltip ("expand");
    container.setCollapseTooltip ("collapse");
    EXPECT_EQ (container.getToggleButton().getTooltip(), "expand");

    // The collapsed bounds come first and the expanded ones second, both in the parent's
    // coordinates.
    container.setStateBounds ({ 0, 80, 100, 20 }, { 0, 0, 100, 100 });
    container.setContent (std::make_unique<juce::Component>(), std::make_unique<juce::Component>());
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 80, 100, 20));
    EXPECT_EQ (container.getCollapsedContent()->getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    // While collapsed, the expanded content already has its full size but sits at y = 100, below
    // the 20 visible pixels of the container.
    EXPECT_EQ (container.getExpandedContent()->getBounds(), juce::Rectangle<int> (0, 100, 100, 100));

    // Without an edge the inactive content is hidden through its visibility instead of being
    // parked out of view.
    container.setEdge (zuvo::ExpandableContainer::none);
    EXPECT_FALSE (container.getExpandedContent()->isVisible());

    container.expand();
    container.expand(); // already expanded: nothing
    EXPECT_TRUE (container.isExpanded());
    EXPECT_EQ (toggles, 1);
    // The content is shown as soon as the state changes, whereas the bounds reach their target
    // only after the animation awaited below.
    EXPECT_TRUE (container.getExpandedContent()->isVisible());
    EXPECT_EQ (container.getToggleButton().getTooltip(), "collapse");
    EXPECT_TRUE (arvo::test::pumpUntil ([&] { return container.getBounds() == juce::Rectangle<int> (0, 0, 100, 100); }, 2000));
    // The animator belongs to the desktop and is shared by all tests. Passing true moves
    // components to their final positions, and no animation runs on into the next test.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
}

TEST (ScrollableTextArea, BodyIsAsTallAsItsTextAndScrolls)
{
    juce::AttributedString text;
    text.append (juce::String::repeatedString ("word ", 200), juce::Font (14.0f), juce::Colours::white);
    zuvo::ScrollableTextArea area (text);
    // Set before the size, so that the layout made by setSize already takes the margins into
    // account. The top and bottom ones add the 8 to the height checked below.
    area.getBody().margins = { 4, 4, 4, 4 };
    area.setSize (200, 100);

    auto& body = area.getBody();
    EXPECT_EQ (body.getWidth(), area.getMaximumVisibleWidth());
    // Rounded up, because component heights are whole pixels and rounding down could cut off the
    // last line.
    EXPECT_EQ (body.getHeight(), (int) std::ceil (body.layout.getHeight()) + 8);
    EXPECT_GT (body.getHeight(), 100);
    EXPECT_TRUE (area.canScrollVertically());
}

// A text replaced at the same size is laid out at once (the layout is what paint draws), and the
// body follows the scroll bar the new text brings in or makes unneeded.
TEST (ScrollableTextArea, ANewTextIsLaidOutAtOnceAndFitsTheScrollBarItBringsOrTakes)
{
    const auto styled = [] (const juce::String& words)
    {
        juce::AttributedString text;
        text.append (words, juce::Font (14.0f), juce::Colours::white);
        text.setWordWrap (juce::AttributedString::byWord);
        return text;
    };
    // Counts the glyphs over all lines and runs of a layout, which shows whether the layout itself
    // holds the new text. The expected counts leave out spaces: "two words" gives 8, and 200 times
    // "word " gives 800.
    const auto glyphCount = [] (const juce::TextLayout& layout)
    {
        int count = 0;
        for (const auto& line : layout)
            for (const auto* run : line.runs)
                count += run->glyphs.size();
        return count;
    };

    zuvo::ScrollableTextArea area (styled ("short"));
    area.setSize (200, 100);
    // The reference is used across both setText calls below, so the area has to keep the same body
    // and only change its contents.
    auto& body = area.getBody();
    ASSERT_EQ (glyphCount (body.layout), 5);
    // Measured while the short text needs no scroll bar, as the reference for the narrowing and
    // the later return to full width.
    const auto fullWidth = area.getMaximumVisibleWidth();
    EXPECT_EQ (body.getWidth(), fullWidth);

    area.setText (styled (juce::String::repeatedString ("word ", 200)));
    EXPECT_EQ (glyphCount (body.layout), 800);
    EXPECT_EQ (body.getText().getText(), juce::String::repeatedString ("word ", 200));
    EXPECT_TRUE (area.canScrollVertically());
    EXPECT_LT (area.getMaximumVisibleWidth(), fullWidth) << "the scroll bar narrows the view";
    EXPECT_EQ (body.getWidth(), area.getMaximumVisibleWidth());
    EXPECT_LE (body.layout.getWidth(), (float) body.getWidth()) << "wrapped to the narrower width";
    EXPECT_EQ (body.getHeight(), (int) std::ceil (body.layout.getHeight()));

    // The way back: the text fits again, so the scroll bar goes and the body must widen to the
    // full width instead of keeping the narrower one.
    area.setText (styled ("two words"));
    EXPECT_EQ (glyphCount (body.layout), 8);
    EXPECT_FALSE (area.canScrollVertically());
    EXPECT_EQ (body.getWidth(), fullWidth);
    EXPECT_EQ (body.getHeight(), (int) std::ceil (body.layout.getHeight()));
}

TEST (ResizerComponent, LimitsAndTheCtrlAltEscape)
{
    const struct
    {
        // Each pair is the minimum followed by the maximum. A maximum below its minimum is raised
        // to it, so 500 and 400 give 500 and 500, and a negative minimum becomes 0.
        std::pair<float, float> width, height;
        int minW, maxW, minH, maxH;
    } cases[] = {
        { { 700.0f, 1050.0f }, { 700.0f, 1050.0f }, 700, 1050, 700, 1050 },
        { { 500.0f, 400.0f }, { 300.0f, 200.0f }, 500, 500, 300, 300 },
        { { -5.0f, 10.0f }, { 0.0f, 10.0f }, 0, 10, 0, 10 },
    };

    juce::Component editor;
    for (const auto& c : cases)
    {
        zuvo::ResizerComponent resizer (&editor, c.width, c.height);
        auto& constrainer = resizer.getConstrainer();
        EXPECT_EQ (constrainer.getMinimumWidth(), c.minW);
        EXPECT_EQ (constrainer.getMaximumWidth(), c.maxW);
        EXPECT_EQ (constrainer.getMinimumHeight(), c.minH);
        EXPECT_EQ (constrainer.getMaximumHeight(), c.maxH);
    }

    TestWindow window (700, 700);
    zuvo::ResizerComponent resizer (&window, { 700.0f, 1050.0f }, { 700.0f, 1050.0f });
    EXPECT_DOUBLE_EQ (resizer.getConstrainer().getFixedAspectRatio(), 1.0);
    // Covers 680 to 700 in both directions, so the clicks at (690, 690) land in its middle.
    resizer.setBounds (680, 680, 20, 20);
    window.addAndMakeVisible (resizer);
    MouseDriver mouse (window);
    mouse.click ({ 690, 690 });
    EXPECT_EQ (resizer.getConstrainer().getMaximumWidth(), 1050);

    // The mouse driver passes only button flags, and JUCE adds the keyboard modifiers from this
    // global. It has to be cleared after the click, or Ctrl and Alt would seem held in later
    // events and tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    mouse.click ({ 690, 690 });
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ (resizer.getConstrainer().getMaximumWidth(), 10000);
    EXPECT_EQ (resizer.getConstrainer().getMaximumHeight(), 10000);
    // Only the maximums are lifted by the Ctrl+Alt click, while the lower limit stays in force.
    EXPECT_EQ (resizer.getConstrainer().getMinimumWidth(), 700);
}

// Stores every report in order instead of just the last state, so a repeated or unwanted report
// shows up as an extra entry.
struct HoverLog : public zuvo::MouseHoverListener
{
    using MouseHoverListener::MouseHoverListener;
    void mouseHoverChanged (bool isHovering) override { changes.push_back (isHovering); }
    std::vector<bool> changes;
};

TEST (MouseHoverListener, ReportsEnteringAndLeavingOnceAcrossChildren)
{
    TestWindow window (300, 100);
    juce::Component watched, first, second;
    window.addAndMakeVisible (watched);
    watched.setBounds (0, 0, 200, 100);
    watched.addAndMakeVisible (first);
    watched.addAndMakeVisible (second);
    // The two children cover the watched component completely, so inside it the pointer is always
    // over a child. The strip from x = 200 to 300 is outside.
    first.setBounds (0, 0, 100, 100);
    second.setBounds (100, 0, 100, 100);

    HoverLog log (watched);
    MouseDriver mouse (window);
    // Starts outside, so that the next move is a real entry. The step from x = 50 to 150 crosses
    // from one child to the other and must add nothing to the log.
    mouse.move ({ 250, 50 });
    mouse.move ({ 50, 50 });
    mouse.move ({ 150, 50 });
    mouse.move ({ 250, 50 });
    EXPECT_EQ (log.changes, (std::vector<bool> { true, false }));

    // A drag that starts inside and ends outside reports leaving at the release.
    log.changes.clear();
    mouse.move ({ 50, 50 });
    mouse.press ({ 50, 50 });
    mouse.press ({ 250, 50 }); // dragged out with the button held
    mouse.release ({ 250, 50 });
    // Only the first and last reports are checked, so the test does not fix what is reported in
    // between during the drag.
    EXPECT_EQ (log.changes.front(), true);
    EXPECT_EQ (log.changes.back(), false);

    log.detach();
    log.changes.clear();
    // The pointer was left outside at x = 250, so this move would report an entry if the listener
    // were still attached.
    mouse.move ({ 50, 50 });
    EXPECT_TRUE (log.changes.empty());
}

// Adds nothing but the inherited constructors, so the test sees the behaviour of the base class
// alone.
struct ChildView : public zuvo::ViewComponentOfType<juce::Label>
{
    using ViewComponentOfType::ViewComponentOfType;
};

TEST (ViewComponentOfType, PinsTheLookAndFeelInForceWhereItWasBuilt)
{
    movra::MemoryViewEndpoint endpoint { "MainView-test" };
    auto owned = std::make_unique<zuvo::LookAndFeel>();
    // Taken before the move below empties the unique_ptr. The editor owns the object from then on,
    // and this pointer is kept for comparison.
    auto* editorLookAndFeel = owned.get();
    zuvo::TopLevelViewComponent editor (endpoint, std::move (owned));
    editor.setSize (700, 700);

    ChildView underEditor (editor, "Editor::label");
    EXPECT_EQ (&underEditor.getLookAndFeel(), editorLookAndFeel);
    EXPECT_EQ (underEditor.getComponentID(), "Editor::label");
    EXPECT_EQ (underEditor.lookUpById (0x1000000), editorLookAndFeel->lookUpById (0x1000000));

    // Built under a parent without a look-and-feel: the default one is pinned and stays when the
    // view is later put under the editor.
    movra::MemoryViewEndpoint otherEndpoint { "MainView-other" };
    struct PlainTop : public movra::TopLevelViewComponent { using TopLevelViewComponent::TopLevelViewComponent; };
    PlainTop plain (otherEndpoint);
    ChildView underPlain (plain, "Plain::label");
    editor.addAndMakeVisible (underPlain);
    // JUCE normally looks up the parents for a look-and-feel, so an unpinned view would answer
    // with the editor's one here.
    EXPECT_EQ (&underPlain.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    editor.removeChildComponent (&underPlain);

    // A second creation for a filled member keeps the first child.
    std::unique_ptr<juce::TextButton> member;
    auto& first = zuvo::createAndAssign (member, "first");
    // The call returns the existing child and ignores the new name, so references handed out
    // earlier stay valid.
    auto& second = zuvo::createAndAssign (member, "second");
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (member->getName(), "first");
}
} // namespace
