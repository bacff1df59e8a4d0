/*
 * Drives dragables through their mouse handlers with hand-made events and checks where they end up
 * and what they report. Three positions run through the tests: the normalised one within the
 * movement area, the anchor in pixels that it rounds to, and the component's corner, which is the
 * anchor less the anchor offset. A constrainer limits where a point may go, and a component group
 * passes one member's drag on to its listeners. Event positions are relative to the component
 * where it stands at that moment.
 */
#include <gtest/gtest.h>

#include <zuvo_dragables/zuvo_dragables.h>

namespace
{
using Mods = juce::ModifierKeys;

// position and downPosition are local to component. The one time serves as both event and press
// time; a caller passes it to control what the wheel handling compares.
juce::MouseEvent mouseEvent (juce::Component& component, Mods mods, juce::Point<float> position,
                             juce::Point<float> downPosition = {}, juce::Time time = juce::Time::getCurrentTime())
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, time, downPosition, time, 1, false);
}

/** What a dragable tells its listeners and callbacks, in order. */
struct Recorder : public zuvo::Dragable::Listener
{
    // Replaces whatever alt-click handler the dragable had; a test that wants one has to set it
    // after making the recorder.
    explicit Recorder (zuvo::Dragable& d)
    {
        d.addListener (this);
        d.onAltClick = nullptr;
    }

    void dragablePositionChanged (zuvo::Dragable*, juce::Point<float> p) override { events.push_back ("moved " + p.toString().toStdString()); }
    void dragableDragStarted (zuvo::Dragable*) override { events.push_back ("start"); }
    void dragableDragEnded (zuvo::Dragable*) override { events.push_back ("end"); }

    std::vector<std::string> events;
};

TEST (Dragable, StartsAtTheOriginAnchoredAtItsCentreAndPaintsNothing)
{
    zuvo::Dragable dragable;
    EXPECT_EQ (dragable.getNormalisedPosition(), juce::Point<float>());
    EXPECT_EQ (dragable.getAnchorMode(), zuvo::Dragable::centre);

    dragable.setSize (10, 10);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    dragable.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST (Dragable, NormalisedPositionsRoundToPixelsTiesToEven)
{
    for (const bool followsPixels : { true, false })
    {
        zuvo::Dragable dragable ({ 10, 20, 101, 51 });
        dragable.setSize (10, 10);
        dragable.setNormalisedFollowsPixels (followsPixels);
        dragable.setNormalisedPosition ({ 0.5f, 0.5f }, false);

        // 10 + 50.5 = 60.5 goes to 60 and 20 + 25.5 = 45.5 to 46, both to the even neighbour. The
        // corner lies half the size, 5, up and left of that.
        EXPECT_EQ (dragable.getAnchorPosition(), juce::Point<int> (60, 46));
        EXPECT_EQ (dragable.getPosition(), juce::Point<int> (55, 41));
        // With followsPixels the position is computed back from the rounded anchor, (60 - 10) /
        // 101 and (46 - 20) / 51; without it the given value is kept.
        const auto expected = followsPixels ? juce::Point<float> (50.0f / 101.0f, 26.0f / 51.0f) : juce::Point<float> (0.5f, 0.5f);
        EXPECT_FLOAT_EQ (dragable.getNormalisedPosition().x, expected.x);
        EXPECT_FLOAT_EQ (dragable.getNormalisedPosition().y, expected.y);
    }
}

TEST (Dragable, AnchorOffsetsRoundHalfSizesExceptTheCentre)
{
    struct Case
    {
        int mode;
        juce::Point<int> offset5x7;
    };
    // Half of 5 x 7 is 2.5 x 3.5. Rounding ties to even gives 2 and 4 on the sides, while the
    // centre cuts both down to 2 and 3. The unknown mode 42 acts as the top left corner.
    const Case cases[] = {
        { zuvo::Dragable::topLeft, { 0, 0 } },      { zuvo::Dragable::topCentre, { 2, 0 } },
        { zuvo::Dragable::topRight, { 5, 0 } },     { zuvo::Dragable::centreRight, { 5, 4 } },
        { zuvo::Dragable::bottomRight, { 5, 7 } },  { zuvo::Dragable::bottomCentre, { 2, 7 } },
        { zuvo::Dragable::bottomLeft, { 0, 7 } },   { zuvo::Dragable::centreLeft, { 0, 4 } },
        { zuvo::Dragable::centre, { 2, 3 } },       { 42, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        zuvo::Dragable dragable ({ 0, 0, 100, 100 });
        dragable.setSize (5, 7);
        dragable.setAnchorMode (c.mode, false);
        EXPECT_EQ (dragable.getAnchorOffset(), c.offset5x7) << c.mode;
    }
}

TEST (Dragable, ConstrainersMovePointsOntoTheirRegion)
{
    using C = zuvo::Dragable::MovementConstrainer;
    struct Case
    {
        const char* name;
        C constrainer;
        juce::Point<int> point;
        juce::Point<int> expected;
    };

    C snapping ({ 10, 10, 80, 80 });
    snapping.snapToOutline = true;
    C custom ({ 10, 10, 80, 80 });
    // The result lies outside the rectangle: x stays 200 and y becomes 0, so nothing is clamped
    // after the function.
    custom.customFunction = [] (juce::Point<int> p) { return juce::Point<int> (p.x, 0); };

    const Case cases[] = {
        { "inside stays", C ({ 10, 10, 80, 80 }), { 50, 40 }, { 50, 40 } },
        { "right of the rectangle", C ({ 10, 10, 80, 80 }), { 200, 40 }, { 90, 40 } },
        { "above the rectangle", C ({ 10, 10, 80, 80 }), { 30, -50 }, { 30, 10 } },
        { "snapped to the outline", snapping, { 50, 15 }, { 50, 10 } },
        { "a custom function wins", custom, { 200, 40 }, { 200, 0 } },
        { "a line", C (juce::Line<float> (0, 50, 100, 50), false, 1.0f), { 40, 90 }, { 40, 50 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.constrainer.constrain (c.point), c.expected) << c.name;

    const zuvo::Axis frequency (zuvo::Axis::Range (20.0f, 20000.0f), zuvo::Axis::logarithmic);
    const zuvo::Axis level (zuvo::Axis::Range (-60.0f, 0.0f), zuvo::Axis::linear, true);
    // The axes turn values into pixels: 200 Hz is log10 (10) / 3 of 300 = 100, and 2000 Hz is 200.
    // The level axis is flipped by its last argument, so 0 lies at the top and -30 at 50.
    const C byValues ({ 200.0f, 2000.0f }, { -30.0f, 0.0f }, { 0, 0, 300, 100 }, frequency, level);
    const auto spanned = byValues.getBounds();
    EXPECT_NEAR (spanned.getX(), 100.0f, 1e-3f);
    EXPECT_NEAR (spanned.getY(), 0.0f, 1e-3f);
    EXPECT_NEAR (spanned.getRight(), 200.0f, 1e-3f);
    EXPECT_NEAR (spanned.getBottom(), 50.0f, 1e-3f);
    EXPECT_TRUE (C ({ 10, 10, 80, 80 }) == C ({ 10, 10, 80, 80 }));
    EXPECT_TRUE (snapping != C ({ 10, 10, 80, 80 }));
}

TEST (Dragable, AMovementAreaWithNotificationKeepsTheComponentInside)
{
    juce::Component parent;
    parent.setSize (300, 300);
    zuvo::Dragable dragable ({ 0, 0, 300, 300 });
    parent.addAndMakeVisible (dragable);
    dragable.setSize (20, 10);
    dragable.setNormalisedPosition ({ 1.0f, 1.0f }, false);
    Recorder recorder (dragable);

    dragable.setMovementArea ({ 0, 0, 200, 100 }, true);
    // The whole component has to fit, not just its anchor: 200 - 20 = 180 and 100 - 10 = 90. An
    // anchor held at (200, 100) would leave part of it outside.
    EXPECT_EQ (dragable.getBounds(), juce::Rectangle<int> (180, 90, 20, 10));
    EXPECT_EQ (recorder.events.size(), 1u);
}

TEST (Dragable, DragsKeepTheGrabbedPointUnderTheMouse)
{
    juce::Component parent;
    parent.setSize (300, 300);
    zuvo::Dragable dragable ({ 0, 0, 200, 200 });
    parent.addAndMakeVisible (dragable);
    dragable.setSize (10, 10);
    dragable.setNormalisedPosition ({ 0.0f, 0.0f }, false); // anchor (0, 0), component at (-5, -5)
    Recorder recorder (dragable);
    const auto left = Mods (Mods::leftButtonModifier);

    dragable.mouseDown (mouseEvent (dragable, left, { 2, 3 }, { 2, 3 }));
    // The mouse is (52, 103) - (2, 3) = (50, 100) away from the grabbed point, and the anchor
    // moves by the same.
    dragable.mouseDrag (mouseEvent (dragable, left, { 52, 103 }, { 2, 3 }));
    EXPECT_EQ (dragable.getAnchorPosition(), juce::Point<int> (50, 100));

    // The right button freezes it.
    dragable.mouseDrag (mouseEvent (dragable, Mods (Mods::rightButtonModifier), { 90, 90 }, { 2, 3 }));
    EXPECT_EQ (dragable.getAnchorPosition(), juce::Point<int> (50, 100));

    // y equals the grabbed 3, so only x changes: 50 + 898 is past the area and is cut to 200.
    dragable.mouseDrag (mouseEvent (dragable, left, { 900, 3 }, { 2, 3 }));
    EXPECT_EQ (dragable.getAnchorPosition(), juce::Point<int> (200, 100)); // held by the area
    dragable.mouseUp (mouseEvent (dragable, left, { 2, 3 }, { 2, 3 }));

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "start", "moved 0.25, 0.5", "moved 1, 0.5", "end" }));
}

TEST (Dragable, AltClicksGoToTheirHandlerWithoutADrag)
{
    zuvo::Dragable dragable ({ 0, 0, 100, 100 });
    dragable.setSize (10, 10);
    Recorder recorder (dragable);
    int altClicks = 0;
    dragable.onAltClick = [&] (const juce::MouseEvent&) { ++altClicks; recorder.events.push_back ("alt"); };
    const auto alt = Mods (Mods::leftButtonModifier | Mods::altModifier);

    dragable.mouseDown (mouseEvent (dragable, alt, { 1, 1 }));
    dragable.mouseUp (mouseEvent (dragable, alt, { 1, 1 }));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "alt" }));

    // A drag already running is ended first.
    recorder.events.clear();
    // The press has no alt, the release does, as when the key goes down mid-drag. Listeners must
    // hear the end before the handler runs, or the drag would still be open for them.
    dragable.mouseDown (mouseEvent (dragable, Mods (Mods::leftButtonModifier), { 1, 1 }));
    dragable.mouseUp (mouseEvent (dragable, alt, { 1, 1 }));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "start", "end", "alt" }));
}

TEST (Dragable, WheelEventsAreTakenOncePerEventTime)
{
    zuvo::Dragable dragable;
    std::vector<float> deltas;
    dragable.onMouseWheel = [&] (const juce::MouseEvent&, float delta) { deltas.push_back (delta); };
    const auto time = juce::Time (1000000);
    const auto event = mouseEvent (dragable, {}, {}, {}, time);

    juce::MouseWheelDetails horizontal { 1.0f, 0.0f, false, false, false };
    dragable.mouseWheelMove (event, horizontal);
    dragable.mouseWheelMove (event, horizontal);
    // The repeated event above had the same time and was dropped; the next one is a millisecond
    // later and counts. A horizontal delta is negated, 1 becoming -1, and the reversed flag turns
    // 0.5 into -0.5.
    juce::MouseWheelDetails reversed { 0.0f, 0.5f, true, false, false };
    dragable.mouseWheelMove (mouseEvent (dragable, {}, {}, {}, time + juce::RelativeTime::milliseconds (1)), reversed);
    EXPECT_EQ (deltas, (std::vector<float> { -1.0f, -0.5f }));
}

TEST (Dragable, DisabledOrGroupedDragablesIgnoreTheirOwnMouse)
{
    juce::Component parent;
    parent.setSize (300, 300);
    zuvo::Dragable first ({ 0, 0, 200, 200 }), second ({ 0, 0, 200, 200 });
    for (auto* d : { &first, &second })
    {
        parent.addAndMakeVisible (d);
        d->setSize (10, 10);
        d->setNormalisedPosition ({ 0.0f, 0.0f }, false);
    }
    const auto left = Mods (Mods::leftButtonModifier);

    first.setEnabled (false);
    first.mouseDown (mouseEvent (first, left, { 5, 5 }, { 5, 5 }));
    first.mouseDrag (mouseEvent (first, left, { 55, 5 }, { 5, 5 }));
    EXPECT_EQ (first.getAnchorPosition(), juce::Point<int> (0, 0));
    first.setEnabled (true);

    // In a group both follow a drag on either; the members' own handlers stand aside.
    zuvo::ComponentGroup group;
    for (auto* d : { &first, &second })
    {
        // Membership switches off the member's own mouse handling; the listener registration makes
        // it follow the group, so both calls are needed.
        group.addComponent (d);
        group.addListener (d);
    }
    EXPECT_FALSE (first.isMouseInteractionEnabled());
    group.mouseDown (mouseEvent (first, left, { 5, 5 }, { 5, 5 }));
    // The offset (45, 25) - (5, 5) = (40, 20) applies to both, though the event names first alone.
    group.mouseDrag (mouseEvent (first, left, { 45, 25 }, { 5, 5 }));
    EXPECT_EQ (first.getAnchorPosition(), juce::Point<int> (40, 20));
    EXPECT_EQ (second.getAnchorPosition(), juce::Point<int> (40, 20));

    // If first still handled its own mouse, it would move here without the group, and second would
    // be left behind.
    first.mouseDrag (mouseEvent (first, left, { 95, 95 }, { 5, 5 }));
    EXPECT_EQ (first.getAnchorPosition(), juce::Point<int> (40, 20));

    group.removeComponent (&first);
    EXPECT_TRUE (first.isMouseInteractionEnabled());
    group.removeListener (&first);
    group.removeListener (&second);
}
TEST (ComponentGroup, AMemberDestroyedWithoutLeavingIsSkipped)
{
    auto group = std::make_unique<zuvo::ComponentGroup>();
    auto gone = std::make_unique<zuvo::Dragable> (juce::Rectangle<int> (0, 0, 100, 100));
    zuvo::Dragable kept ({ 0, 0, 100, 100 });
    group->addComponent (gone.get());
    group->addComponent (&kept);
    gone.reset();

    // Neither this drag nor the group's destructor below may touch the destroyed member, and the
    // destructor has to give kept its own mouse handling back.
    group->mouseDrag (mouseEvent (kept, Mods (Mods::leftButtonModifier), { 500, 50 }));
    group.reset();
    EXPECT_TRUE (kept.isMouseInteractionEnabled());
}
} // namespace
