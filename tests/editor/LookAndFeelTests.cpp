/*
 * Checks the editor's colour scheme: ids resolve to fixed ARGB values for a component that gets
 * its look from its parent, and a button's text colour shifts while it is pressed. Both tests lend
 * a local look to components and take it back before the look is destroyed.
 */
#include <editor/LookAndFeel_ArvoQuintel.h>

#include <gtest/gtest.h>

TEST (ProductLookAndFeel, ViewsFindTheSchemeThroughTheirParents)
{
    LookAndFeel_ArvoQuintel lookAndFeel;
    juce::Component editor, child;
    editor.setLookAndFeel (&lookAndFeel);
    editor.addChildComponent (child);

    const std::pair<int, juce::uint32> cases[] = {
        { 0x3000024, 0xff101010 }, { 0x1001310, 0xff00c79c }, { 0x3000011, 0xff00c79c }, { 0x3000023, 0xf2151515 },
        { 0x3000029, 0xff1e1e1e }, { 0x1000284, 0xffffffff }, { 0x7381001, 0xf21b1b1b }, { 0x2006002, 0xf2151515 },
        { 0x2008005, 0xff666666 }, { 0x2008006, 0xffffffff }, { 0x1001b00, 0xe6333333 }, { 0x2007007, 0xff666666 },
        { 0x1000100, 0x00000000 }, { 0x1000101, 0xff333333 },
    };
    // The child has neither its own look nor its own colours, so findColour climbs to the editor's
    // look.
    for (const auto& [id, argb] : cases)
        EXPECT_EQ (child.findColour (id).getARGB(), argb) << std::hex << id;

    editor.setLookAndFeel (nullptr);
}

TEST (ProductLookAndFeel, PressedButtonTextMovesTowardWhiteWhenOnAndBlackWhenOff)
{
    LookAndFeel_ArvoQuintel lookAndFeel;
    juce::TextButton button;
    button.setLookAndFeel (&lookAndFeel);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (lookAndFeel.getButtonTextColour (button, false, true).getARGB(), 0xffffffffu);
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00c79c));
    // About three eighths of the way to white: red goes from 0 to 95 (0x5f), green from 199 to 220
    // (0xdc), blue from 156 to 193 (0xc1).
    EXPECT_EQ (lookAndFeel.getButtonTextColour (button, false, true).getARGB(), 0xff5fdcc1u);

    button.setToggleState (false, juce::dontSendNotification);
    // The same share toward black: 255 falls to 159 (0x9f).
    EXPECT_EQ (lookAndFeel.getButtonTextColour (button, false, true).getARGB(), 0xff9f9f9fu);
    EXPECT_EQ (lookAndFeel.getButtonTextColour (button, false, false).getARGB(), 0xffffffffu) << "not pressed: the base's colour";

    button.setEnabled (false);
    // The qualified call bypasses the override to get the base's answer.
    EXPECT_EQ (lookAndFeel.getButtonTextColour (button, false, true), lookAndFeel.zuvo::LookAndFeel::getButtonTextColour (button, false, true));
    button.setLookAndFeel (nullptr);
}
