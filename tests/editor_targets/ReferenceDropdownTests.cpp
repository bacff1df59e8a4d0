/*
 * Checks how the reference dropdown turns a parameter's value texts into a menu, and how menu,
 * title and parameter stay in step. Tests write texts into the parameter's conversion table,
 * connect the editor, and then compare a plain text form of the menu with what they expect. The
 * texts decide the structure: a prefix before a bar makes a group, and "n/a" ends the list.
 */
#include "FakeProcessor.h"
#include "editor/targets/ReferenceDropdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace targetviews;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
const auto& factorySpec = Parameters::target_selected_factory_reference;

class ReferenceMenu : public ::testing::Test
{
protected:
    ~ReferenceMenu() override { dropdown.reset(); }

    /** Gives the parameter's first values these texts; the rest keep theirs. */
    void nameValues (const std::vector<std::string>& texts)
    {
        // Only the table segments of the conversion take texts, so other segments are skipped.
        // Index 0 names minValue, not zero. Tests call this before connect(), so that the new
        // names are in place when the view gets its link.
        auto conversion = processor.parameterLink.getConversionModel<int> (factorySpec.id);
        for (auto* segment : conversion.searchOrder)
            if (auto* table = dynamic_cast<movra::LUTParameterValueConversion<int>*> (segment))
                for (size_t i = 0; i < texts.size(); ++i)
                    table->setText (factorySpec.minValue + (int) i, texts[i]);
    }

    /** Each menu entry as "H text" (headline), "- " (separator) or "value text". */
    std::vector<std::string> entries()
    {
        std::vector<std::string> lines;
        for (const auto& item : dropdown->getMenu()->getItems())
        {
            // An item without text still gives its value and a trailing space, which the grouping
            // test below expects for the bare "Streaming" entry.
            if (auto* selectable = dynamic_cast<ReferenceDropdown::Item*> (item.get()))
                lines.push_back (std::to_string (selectable->value) + " " + item->getText().toStdString());
            else if (dynamic_cast<ReferenceDropdown::HeadlineItem*> (item.get()) != nullptr)
                lines.push_back ("H " + item->getText().toStdString());
            else
                lines.push_back ("- ");
        }
        return lines;
    }

    // A failed ASSERT leaves only this helper; the calling test would go on unconnected.
    void connect() { ASSERT_TRUE (editor.connectToProcessor (processor, {})); }

    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<ReferenceDropdown> dropdown = std::make_unique<ReferenceDropdown> (
        editor, "TargetContainer::PrimaryReferenceDropdown", ReferenceDropdown::Config { factorySpec, "Spectral Reference Item", 16 });
};
} // namespace

TEST_F (ReferenceMenu, FactoryNamesFormAFlatListInValueOrder)
{
    const std::vector<std::string> names { "Universal", "Acoustic", "Classical", "Country", "Electronic", "Funk", "Hip Hop", "Jazz",
                                           "Latin", "Metal", "Podcast", "Pop", "R&B", "Rock", "Speech High", "Speech Low" };
    nameValues (names);
    connect();

    std::vector<std::string> expected;
    for (size_t i = 0; i < names.size(); ++i)
        expected.push_back (std::to_string (factorySpec.minValue + (int) i) + " " + names[i]);
    EXPECT_THAT (entries(), ElementsAreArray (expected));
    // The number listed is one past the last listed value, counted from zero, so it includes
    // values below minValue: 16 names give minValue + 16.
    EXPECT_EQ (dropdown->getNumListed(), factorySpec.minValue + 16);
}

TEST_F (ReferenceMenu, StreamingAndBroadcastNamesAreGroupedAndNaEndsTheList)
{
    // Groups gather values that are not adjacent: offset 3, a bare "Streaming", joins offset 0
    // under that headline with no text of its own. "C" has no prefix and stays with Broadcast, the
    // group before it. "n/a" at offset 4 ends the list, so "D" is never shown.
    nameValues ({ "Streaming | A", "Broadcast | B", "C", "Streaming", "n/a", "D" });
    // Set before connecting, so the title has to come from the value found at connection: offset
    // 1, shown as "B" without its prefix.
    processor.setInt (factorySpec.id, factorySpec.minValue + 1);
    connect();

    const auto v = [] (int offset, const char* text) { return std::to_string (factorySpec.minValue + offset) + " " + text; };
    EXPECT_THAT (entries(), ElementsAre ("H Streaming", v (0, "A"), v (3, ""), "- ", "H Broadcast", v (1, "B"), v (2, "C")));
    EXPECT_EQ (dropdown->getNumListed(), factorySpec.minValue + 4);
    EXPECT_EQ (dropdown->getTitle(), "B");
    EXPECT_EQ (dropdown->getMenu()->getItems()[0]->getComponentID(), "::Item_Streaming");
}

TEST_F (ReferenceMenu, ChoosingAnItemWritesTheParameterAndTheTitleFollows)
{
    nameValues ({ "One", "Two", "Three" });
    int beyond = 0;
    dropdown->onValueBeyondItems = [&beyond] { ++beyond; };
    connect();

    auto* item = dynamic_cast<ReferenceDropdown::Item*> (dropdown->getMenu()->getItems()[2].get());
    ASSERT_NE (item, nullptr);
    // Calls the click handler directly. The choice must reach the processor and come back as the
    // title, without counting as a value beyond the items.
    item->onClick();
    EXPECT_EQ (processor.getInt (factorySpec.id), factorySpec.minValue + 2);
    EXPECT_EQ (dropdown->getTitle(), "Three");
    EXPECT_EQ (beyond, 0);

    // Offset 5 lies past the three named values. The change comes from the processor's side, and
    // the callback has to fire exactly once for it.
    processor.setInt (factorySpec.id, factorySpec.minValue + 5);
    EXPECT_EQ (beyond, 1);
}

TEST_F (ReferenceMenu, DisabledDropdownTakesNoClicksAndUnconnectedShowsNa)
{
    dropdown->updateText();
    EXPECT_EQ (dropdown->getTitle(), "n/a");

    dropdown->setEnabled (false);
    EXPECT_FALSE (dropdown->isShownEnabled());
    // Both start as true, so that false can only come from the call below.
    bool self = true, children = true;
    dropdown->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
