// The colour steps of the target and reference-track buttons: hovering brightens, the resting
// state darkens, each channel truncated as JUCE does.
#include "editor/LookAndFeel_ArvoQuintel.h"
#include "editor/targets/TargetViewHelpers.h"

#include <gtest/gtest.h>

TEST (TargetViewHelpers, BrightenedAndDarkenedColoursTruncateTheWholeResult)
{
    // The dustbin's colour is the product look's light grey.
    const auto dustbin = LookAndFeel_ArvoQuintel().findColour (LookAndFeel_ArvoQuintel::lightGreyColourId).getARGB();

    struct Case
    {
        juce::uint32 colour, brightened, darkened;
    };
    const Case cases[] = {
        { dustbin, 0xffd6d6d6, 0xff8d8d8d },
        { 0xffffffff, 0xffffffff, 0xffb6b6b6 },
        { 0xff000000, 0xff484848, 0xff000000 },
        { 0x80102030, 0x80545f6b, 0x800b1622 }, // alpha kept, channels apart
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.colour).toStdString());
        EXPECT_EQ (TargetViewHelpers::brightened (juce::Colour (c.colour)).getARGB(), c.brightened);
        EXPECT_EQ (TargetViewHelpers::darkened (juce::Colour (c.colour)).getARGB(), c.darkened);
    }
}
