// Tooltip categories, the tooltip window's choice of text and its layout cache.
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct TrackRow : public juce::Component, public zuvo::TooltipClient {};
struct TrackButton : public juce::TextButton, public zuvo::TooltipClient {};

TEST (Tooltip, CategoriesComposeFromEachOther)
{
    TrackRow row;
    EXPECT_EQ (row.getTooltip (1), "");

    row.setTooltip (16, zuvo::Tooltip::staticTooltip ("Track A"));
    row.setTooltip (1, zuvo::Tooltip::appendToTooltipFromCategory (16, " - click to select"));
    row.setTooltip (2, zuvo::Tooltip::tooltipFromCategory (16));
    EXPECT_EQ (row.getTooltip(), "Track A - click to select");
    EXPECT_EQ (row.getTooltip (2), "Track A");

    // Providers are asked each time, so a replaced or removed category shows at once.
    row.setTooltip (16, zuvo::Tooltip::staticTooltip ("Track B"));
    EXPECT_EQ (row.getTooltip(), "Track B - click to select");
    row.removeTooltipCategory (16);
    EXPECT_EQ (row.getTooltip(), " - click to select");
    EXPECT_EQ (row.getTooltip (2), "");
}

TEST (Tooltip, WindowShowsOnlyItsCategory)
{
    juce::Component editor;
    editor.setSize (400, 300);
    zuvo::TooltipWindow window (&editor);
    EXPECT_EQ (window.category, 1);

    TrackRow row;
    row.setTooltip (1, zuvo::Tooltip::staticTooltip ("row tip"));
    juce::TextButton plain;
    plain.setTooltip ("plain tip");
    TrackButton button;
    button.juce::TextButton::setTooltip ("settable tip");
    juce::Component noClient;

    EXPECT_EQ (window.getCategoryTip (row), "row tip");
    EXPECT_EQ (window.getCategoryTip (plain), "plain tip");
    EXPECT_EQ (window.getCategoryTip (button), ""); // category texts win over the settable text
    EXPECT_EQ (window.getCategoryTip (noClient), "");

    // The editor hides every tip by showing a category that nothing fills.
    window.category = 3;
    EXPECT_EQ (window.getCategoryTip (row), "");
    EXPECT_EQ (window.getCategoryTip (plain), "");
    row.setTooltip (3, zuvo::Tooltip::staticTooltip ("three"));
    EXPECT_EQ (window.getCategoryTip (row), "three");
}

TEST (Tooltip, WindowIsOpaqueOnlyForAnOpaqueBackground)
{
    zuvo::TooltipWindow window (nullptr);
    window.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff202020));
    EXPECT_TRUE (window.isOpaque());
    window.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xfe202020));
    EXPECT_FALSE (window.isOpaque());
}

TEST (Tooltip, LayoutsAreCachedPerTextAndRedoneForANewParentSize)
{
    zuvo::LookAndFeel lookAndFeel;
    juce::Component editor;
    editor.setLookAndFeel (&lookAndFeel);
    editor.setSize (700, 700);
    zuvo::TooltipWindow window (&editor);

    const juce::String longText = "A tooltip text long enough to wrap on more than one line when the width is small";
    const auto& first = lookAndFeel.getTooltipLayout (longText);
    EXPECT_EQ (&lookAndFeel.getTooltipLayout (longText), &first);
    EXPECT_LE (first.getWidth(), 200.0f); // the limit before any parent size is known

    // Resizing the parent clears the cache and wraps at 42 % of the new width.
    editor.setSize (1000, 700);
    const auto& wide = lookAndFeel.getTooltipLayout (longText);
    EXPECT_GT (wide.getWidth(), 200.0f);
    EXPECT_LE (wide.getWidth(), 420.0f);

    // Placement: right of the point in the left half, left of it in the right half, inside the area.
    const juce::Rectangle<int> area (0, 0, 1000, 700);
    const auto left = lookAndFeel.getTooltipBounds ("tip", { 100, 100 }, area);
    const auto right = lookAndFeel.getTooltipBounds ("tip", { 900, 100 }, area);
    EXPECT_GT (left.getX(), 100);
    EXPECT_LT (right.getRight(), 900);
    EXPECT_TRUE (area.contains (lookAndFeel.getTooltipBounds (longText, { 995, 695 }, area)));
    editor.removeChildComponent (&window);
    editor.setLookAndFeel (nullptr);
}

TEST (Tooltip, LocalizableTextFallsBackToEnglish)
{
    zuvo::LocalizableTooltip tip ({ { "en", "Reset" }, { "de", "Zuruecksetzen" }, { "de", "ignored" } });
    EXPECT_EQ (tip.getText ("de"), "Zuruecksetzen");
    EXPECT_EQ (tip.getText ("fr"), "Reset");

    zuvo::LocalizableTooltip::setCurrentLanguage ("de");
    EXPECT_EQ (tip.getText ("en"), "Zuruecksetzen");
    zuvo::LocalizableTooltip::clearCurrentLanguage();

    zuvo::LocalizableTooltip germanOnly ({ { "de", "Nur" } });
    EXPECT_EQ (germanOnly.getText ("fr"), "");
    EXPECT_EQ (zuvo::LocalizableTooltip().getText ("en"), "empty");
}
} // namespace
