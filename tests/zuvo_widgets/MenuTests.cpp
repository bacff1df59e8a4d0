// Menus driven by mouse events sent through a real window: opening, selecting and hiding, presses
// outside, delayed sub-menus and where menus are placed.
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using zuvo::test::MouseDriver;
using zuvo::test::TestWindow;

/** An item with a child control over its right half, as product rows have buttons. */
struct ItemWithButton : public zuvo::ContextMenu::Item
{
    ItemWithButton (zuvo::ContextMenu& menu, const juce::String& text) : Item (menu, text) { addAndMakeVisible (button); }
    void resized() override { button.setBounds (getLocalBounds().removeFromRight (getWidth() / 2)); }
    juce::TextButton button;
};

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        panel.setBounds (0, 0, 400, 400);
        window.addAndMakeVisible (panel);
        dropdown = std::make_unique<zuvo::DropdownMenu> (panel, std::make_unique<zuvo::ContextMenu>());
        dropdown->setBounds (20, 20, 100, 20);
        panel.addAndMakeVisible (*dropdown);
        dropdown->addItem ("A").onClick = [this] { clicks.add ("A"); };
        dropdown->addItem (std::make_unique<ItemWithButton> (*dropdown->getMenu(), "B")).onClick = [this] { clicks.add ("B"); };
        dropdown->addItem ("C").onClick = [this] { clicks.add ("C"); };
    }

    void TearDown() override
    {
        dropdown.reset();
        window.setLookAndFeel (nullptr);
    }

    zuvo::ContextMenu& menu() { return *dropdown->getMenu(); }

    zuvo::LookAndFeel lookAndFeel;
    TestWindow window { 400, 400 };
    juce::Component panel;
    std::unique_ptr<zuvo::DropdownMenu> dropdown;
    MouseDriver mouse { window };
    juce::StringArray clicks;
};

TEST_F (MenuTest, AClickOpensTheMenuBelowAndAReleaseOnAnItemSelectsAndHides)
{
    EXPECT_EQ (menu().getSelectedItemText(), "A"); // index 0 until a release says otherwise

    mouse.click ({ 70, 30 });
    ASSERT_TRUE (menu().isVisible());
    EXPECT_EQ (menu().getBounds(), juce::Rectangle<int> (20, 40, 100, 60));
    EXPECT_EQ (menu().getItems()[2]->getBounds(), juce::Rectangle<int> (0, 40, 100, 20));

    mouse.click ({ 30, 90 }); // row C
    EXPECT_EQ (clicks, juce::StringArray ("C"));
    EXPECT_EQ (menu().getSelectedIndex(), 2);
    EXPECT_EQ (menu().getSelectedItemText(), "C");
    EXPECT_FALSE (menu().isVisible());

    // The dropdown's own press closes an open menu on release, not on press.
    mouse.click ({ 70, 30 });
    ASSERT_TRUE (menu().isVisible());
    mouse.press ({ 70, 30 });
    EXPECT_TRUE (menu().isVisible());
    mouse.release ({ 70, 30 });
    EXPECT_FALSE (menu().isVisible());
    EXPECT_EQ (menu().getSelectedIndex(), 2);

    menu().clearItems();
    EXPECT_EQ (menu().getSelectedItemText(), "<unknown>");
    mouse.click ({ 70, 30 });
    EXPECT_EQ (menu().getHeight(), 0);
}

TEST_F (MenuTest, AReleaseOnAControlInsideAnItemNeitherSelectsNorHides)
{
    mouse.click ({ 70, 30 });
    mouse.click ({ 100, 70 }); // the button over the right half of row B
    EXPECT_TRUE (menu().isVisible());
    EXPECT_EQ (menu().getSelectedIndex(), 0);

    mouse.click ({ 30, 70 }); // row B itself
    EXPECT_EQ (clicks, juce::StringArray ("B"));
    EXPECT_EQ (menu().getSelectedIndex(), 1);
    EXPECT_FALSE (menu().isVisible());
}

TEST_F (MenuTest, APressOutsideClosesAtOnceAlsoInAnotherWindow)
{
    mouse.click ({ 70, 30 });
    ASSERT_TRUE (menu().isVisible());
    mouse.press ({ 300, 300 });
    EXPECT_FALSE (menu().isVisible());
    mouse.release ({ 300, 300 });
    EXPECT_FALSE (menu().isVisible());
    EXPECT_TRUE (clicks.isEmpty());

    mouse.click ({ 70, 30 });
    ASSERT_TRUE (menu().isVisible());
    TestWindow other (100, 100, 500, 0);
    MouseDriver (other).click ({ 50, 50 });
    EXPECT_FALSE (menu().isVisible());

    // A dropdown destroyed while open leaves nothing behind that later presses could reach.
    mouse.click ({ 70, 30 });
    ASSERT_TRUE (menu().isVisible());
    dropdown.reset();
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    mouse.click ({ 300, 300 });
    MouseDriver (other).click ({ 50, 50 });
}

TEST_F (MenuTest, HoveringTheClosedDropdownOutlinesIt)
{
    menu().setColour (zuvo::ContextMenu::outlineColourId, juce::Colour (0xffff0000));
    mouse.move ({ 70, 30 });
    EXPECT_EQ (zuvo::test::render (*dropdown).getPixelAt (50, 0).getARGB(), 0xffff0000u);
    mouse.move ({ 300, 300 });
    EXPECT_EQ (zuvo::test::render (*dropdown).getPixelAt (50, 0).getAlpha(), 0);
}

TEST_F (MenuTest, MenuIsClampedInsideItsParent)
{
    struct Case
    {
        int parentY, parentHeight, dropdownY;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        { 0, 400, 20, { 20, 40, 100, 60 } },    // room enough
        { 0, 400, 350, { 20, 370, 100, 10 } },  // shortened to end one dropdown height above the bottom
        { 0, 400, 385, { 20, 380, 100, 0 } },   // the dropdown itself is below that limit
        { 100, 300, 250, { 20, 270, 100, 10 } } // a parent away from the origin clamps in its own space
    };

    for (const auto& c : cases)
    {
        panel.setBounds (0, c.parentY, 400, c.parentHeight);
        dropdown->setTopLeftPosition (20, c.dropdownY);
        menu().show();
        EXPECT_EQ (menu().getBounds(), c.expected) << c.parentY << " " << c.dropdownY;
        EXPECT_LE (menu().getBottom(), c.parentHeight - dropdown->getHeight());
        EXPECT_EQ (menu().getItems()[2]->getBounds(), juce::Rectangle<int> (0, 40, 100, 20)); // full rows, scrolled
        menu().hide();
    }
}

class SubMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        window.addAndMakeVisible (menu);
        for (auto text : { "Folder", "One", "Two" })
            menu.addItem (std::make_unique<zuvo::ContextMenu::Item> (menu, text));

        menu.setBounds (100, 50, 100, 60);
        menu.setContentBounds ({ 0, 0, 100, 60 });
        menu.setColour (zuvo::ContextMenu::outlineColourId, juce::Colours::red);
        auto& sub = folder().createAndAssignSubMenu (std::make_unique<zuvo::ContextMenu> (&menu));
        for (auto text : { "Inner 1", "Inner 2" })
            sub.addItem (std::make_unique<zuvo::ContextMenu::Item> (sub, text));
        menu.show();
    }

    void TearDown() override { window.setLookAndFeel (nullptr); }

    zuvo::ContextMenu::Item& folder() { return *menu.getItems()[0]; }
    zuvo::ContextMenu& sub() { return *folder().getSubMenu(); }

    zuvo::LookAndFeel lookAndFeel;
    TestWindow window { 400, 300 };
    zuvo::ContextMenu menu;
    MouseDriver mouse { window };
};

TEST_F (SubMenuTest, OpensBesideItsItemAfterTheDelayAndStaysWhileTheMouseIsInIt)
{
    EXPECT_EQ (sub().getParentComponent(), &window);
    EXPECT_EQ (sub().findColour (zuvo::ContextMenu::outlineColourId), juce::Colours::red);
    EXPECT_TRUE (menu.isPartOfMenu (&sub()));

    mouse.move ({ 150, 60 }); // over "Folder"
    folder().toggleSubMenuAfterDelay (true, 125);
    EXPECT_FALSE (sub().isVisible());
    ASSERT_TRUE (arvo::test::pumpUntil ([this] { return sub().isVisible(); }, 2000));
    EXPECT_EQ (sub().getBounds(), juce::Rectangle<int> (199, 50, 100, 40));

    // A delayed hide finds the mouse in the sub-menu and leaves it open.
    mouse.move ({ 250, 60 });
    folder().toggleSubMenuAfterDelay (false, 125);
    arvo::test::pumpMessages (300);
    EXPECT_TRUE (sub().isVisible());

    mouse.move ({ 150, 100 }); // over "Two"
    folder().toggleSubMenuAfterDelay (false, 125);
    ASSERT_TRUE (arvo::test::pumpUntil ([this] { return ! sub().isVisible(); }, 2000));

    // Hiding the menu closes its open sub-menus too.
    mouse.move ({ 150, 60 });
    folder().toggleSubMenu (true);
    ASSERT_TRUE (sub().isVisible());
    mouse.click ({ 150, 100 });
    EXPECT_EQ (menu.getSelectedIndex(), 2);
    EXPECT_FALSE (menu.isVisible());
    EXPECT_FALSE (sub().isVisible());
}

TEST_F (SubMenuTest, ASubMenuIsShortenedAtTheBottomAndADeletedItemDropsItsDelayedToggle)
{
    const std::pair<int, juce::Rectangle<int>> cases[] = {
        { 200, { 199, 200, 100, 40 } }, // room enough: bottom 240 is above 300 - 20
        { 250, { 199, 250, 100, 30 } }, // shortened to end at 280
        { 290, { 199, 280, 100, 0 } },  // no room at all
    };

    for (const auto& [menuY, expected] : cases)
    {
        menu.setTopLeftPosition (100, menuY);
        mouse.move ({ 150, (float) menuY + 5 });
        folder().toggleSubMenu (true);
        EXPECT_EQ (sub().getBounds(), expected) << menuY;
        sub().hide();
    }

    // Not over the item: nothing opens.
    mouse.move ({ 350, 10 });
    folder().toggleSubMenu (true);
    EXPECT_FALSE (sub().isVisible());

    menu.setTopLeftPosition (100, 50);
    mouse.move ({ 150, 60 });
    folder().toggleSubMenuAfterDelay (true, 50);
    menu.removeItem (&folder());
    arvo::test::pumpMessages (200);
    EXPECT_EQ (menu.getNumRows(), 2);
}
} // namespace

namespace
{
struct CountingMenu : public zuvo::ContextMenu
{
    void menuAboutToShow() override { ++shows; }
    void menuAboutToHide() override { ++hides; }
    int shows = 0, hides = 0;
};

TEST (ContextMenu, HooksRunOnlyOnRealChangesAndNarrowMenusKeepAScrollBar)
{
    juce::Component container;
    container.setSize (200, 200);
    CountingMenu menu;
    container.addChildComponent (menu);
    std::vector<bool> visibility;
    menu.onVisibilityChanged = [&] (bool visible) { visibility.push_back (visible); };

    menu.hide();
    menu.show();
    menu.show();
    menu.toggle();
    menu.hide();
    EXPECT_EQ (menu.shows, 1);
    EXPECT_EQ (menu.hides, 1);
    EXPECT_EQ (visibility, (std::vector<bool> { true, false }));

    // Eight rows in a menu two rows high scroll; at 0.025 of 10 pixels the thickness rounds to 0
    // and the look-and-feel's default width is used instead.
    for (int i = 0; i < 8; ++i)
        menu.addItem (std::make_unique<zuvo::ContextMenu::Item> (menu, juce::String (i)));
    menu.setBounds (0, 0, 10, 40);
    menu.setContentBounds ({ 0, 0, 10, 160 });
    menu.updateViewport();
    EXPECT_TRUE (menu.needsVerticalScrollBar());
    EXPECT_EQ (menu.getItems()[7]->getBounds(), juce::Rectangle<int> (0, 140, 10, 20));
    EXPECT_EQ (menu.getViewport().getScrollBarThickness(), menu.getLookAndFeel().getDefaultScrollbarWidth());
    menu.setBounds (0, 0, 200, 40);
    EXPECT_EQ (menu.getViewport().getScrollBarThickness(), 5);
}
} // namespace
