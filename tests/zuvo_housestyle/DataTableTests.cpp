// The data table over an XML document: sorting, selection, cell writes, geometry and row drawing.
#include "HouseStyleTestSupport.h"

namespace
{
// Builds one ROW child per pair, with exactly two attributes. The caller owns the tree and passes
// the table a plain pointer, so it has to stay alive while the table works on it.
std::unique_ptr<juce::XmlElement> makeRows (std::initializer_list<std::pair<const char*, const char*>> rows)
{
    auto data = std::make_unique<juce::XmlElement> ("ROWS");

    for (auto& [name, id] : rows)
    {
        auto* row = data->createNewChildElement ("ROW");
        row->setAttribute ("Name", name);
        row->setAttribute ("ID", id);
    }

    return data;
}

// Joins name and ID, because rows with equal names could not be told apart otherwise. It reads the
// document itself, so it shows that sorting moves the XML rows and not just the display.
juce::StringArray namesInOrder (const juce::XmlElement& data)
{
    juce::StringArray names;
    for (auto* row : data.getChildIterator())
        names.add (row->getStringAttribute ("Name") + "/" + row->getStringAttribute ("ID"));
    return names;
}

// Gives each test a table with two columns. The title of the first differs from its attribute
// name, so a mix-up of the two shows. Columns are moved in because they own their custom
// component.
class DataTableTest : public zuvo::test::HouseStyleTest
{
protected:
    DataTableTest()
    {
        zuvo::DataTable::Column name;
        name.id = 1;
        name.attributeName = "Name";
        name.title = "Title shown";
        // Two halves of the width: in the 400-pixel table of the drawing test each column gets 200
        // pixels.
        name.widthProportion = 0.5f;
        table.addColumn (std::move (name));

        zuvo::DataTable::Column id;
        id.id = 2;
        id.attributeName = "ID";
        id.title = "Number";
        id.widthProportion = 0.5f;
        id.justification = juce::Justification::centred;
        table.addColumn (std::move (id));
    }

    zuvo::DataTable table;
};

TEST_F (DataTableTest, SortsNaturallyBothWaysAndByIdOnTies)
{
    auto data = makeRows ({ { "item10", "1" }, { "item2", "2" }, { "item2", "0" }, { "item1", "3" } });
    table.setData (data.get());
    // The data is already in order after setData, without a sort call. Digits compare as numbers,
    // so item2 comes before item10, and the ID decides between the two item2 rows.
    EXPECT_EQ (namesInOrder (*data), juce::StringArray ({ "item1/3", "item2/0", "item2/2", "item10/1" }));

    table.sortOrderChanged (1, false);
    // Going backwards turns the ties round as well: item2/2 now precedes item2/0.
    EXPECT_EQ (namesInOrder (*data), juce::StringArray ({ "item10/1", "item2/2", "item2/0", "item1/3" }));

    table.sortOrderChanged (0, true); // ignored
    EXPECT_EQ (namesInOrder (*data), juce::StringArray ({ "item10/1", "item2/2", "item2/0", "item1/3" }));

    table.sortOrderChanged (2, true);
    // By ID the order is 0, 1, 2, 3, whatever the names are.
    EXPECT_EQ (namesInOrder (*data), juce::StringArray ({ "item2/0", "item10/1", "item2/2", "item1/3" }));
}

TEST_F (DataTableTest, SelectionValues)
{
    auto data = makeRows ({ { "a", "1" }, { "b", "2" }, { "c", "3" } });
    table.setData (data.get());

    // Without a selection there is no value, not the first row's.
    EXPECT_EQ (table.getSelectedRowValue ("Name"), "");
    EXPECT_TRUE (table.getSelectedRowValues ("Name").isEmpty());

    struct Listener : zuvo::DataTable::Listener
    {
        int calls = 0;
        void dataTableSelectionChanged (zuvo::DataTable&) override { ++calls; }
    } listener;
    table.addListener (&listener);
    // Adding the same listener twice must not double its calls: the two selections below give 2,
    // not 4.
    table.addListener (&listener);

    table.getTableListBox().selectRow (2);
    // The last argument keeps the existing selection, so rows 2 and 0 are selected together.
    table.getTableListBox().selectRow (0, false, false);
    EXPECT_EQ (listener.calls, 2);
    EXPECT_EQ (table.getNumSelectedRows(), 2);
    // The single value comes from the lowest selected row, not from the one selected first. The
    // list below follows row order too.
    EXPECT_EQ (table.getSelectedRowValue ("Name"), "a");
    EXPECT_EQ (table.getSelectedRowValues ("Name"), juce::StringArray ({ "a", "c" }));

    // An unknown column (7), a row past the end (5) and a negative row all give an empty string.
    const std::tuple<int, int, const char*> cells[] = { { 1, 1, "b" }, { 2, 2, "3" }, { 7, 0, "" }, { 1, 5, "" }, { 1, -1, "" } };
    for (auto& [column, row, expected] : cells)
        EXPECT_EQ (table.getRowValue (column, row), expected) << column << " " << row;

    // The listener is local to this test while the table belongs to the fixture and outlives it,
    // so it must be taken off first.
    table.removeListener (&listener);
}

TEST_F (DataTableTest, ShorterDataDeselectsARowPastItsEnd)
{
    auto data = makeRows ({ { "a", "1" }, { "b", "2" }, { "c", "3" } });
    table.setData (data.get());
    table.getTableListBox().selectRow (2);

    auto shorter = makeRows ({ { "x", "1" } });
    // Row 2 is still selected when data with a single row arrives, so the selection must be
    // dropped and not moved to another row.
    table.setData (shorter.get());
    EXPECT_EQ (table.getNumSelectedRows(), 0);
    EXPECT_EQ (table.getSelectedRowValue ("Name"), "");

    // Null is a valid way to empty the table; reading a cell afterwards yields an empty string.
    table.setData (nullptr);
    EXPECT_EQ (table.getNumRows(), 0);
    EXPECT_EQ (table.getRowValue ("Name", 0), "");
}

TEST_F (DataTableTest, CellWritesAndSelectAttribute)
{
    auto data = makeRows ({ { "a", "1" }, { "b", "2" } });
    table.setData (data.get());

    // The column's own attribute is written, not one named after the header title.
    table.setCellValue (1, 1, "renamed");
    EXPECT_EQ (table.getRowValue ("Name", 1), "renamed");
    EXPECT_FALSE (data->getChildElement (1)->hasAttribute ("Title shown"));

    // There is no column 9, so nothing is written and the row keeps its two attributes, Name and
    // ID.
    table.setCellValue (9, 0, "nothing");
    EXPECT_EQ (data->getChildElement (0)->getNumAttributes(), 2);

    EXPECT_EQ (table.getRowSelectAttribute (0), 0);
    table.setRowSelectAttribute (0, 5);
    EXPECT_EQ (table.getRowSelectAttribute (0), 5);
    EXPECT_EQ (table.getColumnJustification (2), (int) juce::Justification::centred);
    // An unknown column falls back to centred left.
    EXPECT_EQ (table.getColumnJustification (9), (int) juce::Justification::centredLeft);
}

TEST_F (DataTableTest, GeometryAndRowDrawingUnderTheHouseLook)
{
    zuvo::KorvaneLookAndFeel lf;
    table.setLookAndFeel (&lf);
    auto data = makeRows ({ { "a", "1" }, { "b", "2" }, { "c", "3" } });
    table.setData (data.get());
    table.setSize (400, 400);
    table.getTableListBox().selectRow (2);

    auto image = zuvo::test::render (table);
    EXPECT_EQ (table.getTableListBox().getRowHeight(), 60);
    EXPECT_EQ (table.getTableListBox().getHeaderHeight(), 64);
    EXPECT_FLOAT_EQ (table.getFont().getHeight(), 42.0f);

    // The list's 1-pixel outline shifts everything by one: rows start at 65, below the header.
    const auto rowY = [] (int row) { return 1 + 64 + 60 * row + 5; };
    // Rows 0 and 1 show the alternating colours, and the selected row 2 the accent. The y
    // positions are 70, 130 and 190, and x 190 keeps clear of the left-aligned letter.
    EXPECT_EQ (zuvo::test::argb (image, 190, rowY (0)), 0xff2a2a2au);
    EXPECT_EQ (zuvo::test::argb (image, 190, rowY (1)), 0xff333333u);
    EXPECT_EQ (zuvo::test::argb (image, 190, rowY (2)), zuvo::KorvaneLookAndFeel::getAccentColour().getARGB());
    // One separator per column at the column's right edge, in the list's outline colour.
    EXPECT_EQ (zuvo::test::argb (image, 200, rowY (0)), 0xffaaaaaau);
    EXPECT_EQ (zuvo::test::argb (image, 201, rowY (0)), 0xff2a2a2au);
    // The look-and-feel is a local that dies before the fixture's table, so the table has to let
    // go of it here.
    table.setLookAndFeel (nullptr);
}

TEST_F (DataTableTest, CustomCellComponentsAreReused)
{
    // The column keeps one instance as a prototype, and createInstance makes the cells from it.
    // All of them share one counter through the pointer, so updates can be totalled.
    struct Cell : zuvo::DataTable::CustomComponent
    {
        int* updates;
        explicit Cell (int& u) : updates (&u) {}
        std::unique_ptr<CustomComponent> createInstance() const override { return std::make_unique<Cell> (*updates); }
        void update() override { ++*updates; }
    };

    int updates = 0;
    zuvo::DataTable::Column custom;
    custom.id = 3;
    custom.attributeName = "Custom";
    custom.customComponent = std::make_unique<Cell> (updates);
    table.setTooltip ("table tip");
    table.addColumn (std::move (custom));
    EXPECT_TRUE (table.hasCustomComponent (3));
    EXPECT_FALSE (table.hasCustomComponent (1));

    auto data = makeRows ({ { "a", "1" }, { "b", "2" } });
    table.setData (data.get());
    table.getTableListBox().selectRow (1);
    updates = 0; // the list has refreshed its own visible cells meanwhile

    // With no existing component a new one is returned, and the caller owns it. Row 1 is selected
    // in the list although the argument says false.
    std::unique_ptr<juce::Component> first (table.refreshComponentForCell (1, 3, false, nullptr));
    auto* cell = dynamic_cast<Cell*> (first.get());
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->row, 1);
    EXPECT_TRUE (cell->rowSelected); // from the list's selection, not the argument
    EXPECT_EQ (cell->table, &table);

    // Passing the existing component must return that same object, moved to row 0. If another one
    // came back, the unique_ptr would hold a stale cell.
    EXPECT_EQ (table.refreshComponentForCell (0, 3, true, first.get()), first.get());
    EXPECT_EQ (cell->row, 0);
    EXPECT_FALSE (cell->rowSelected);
    // One update for each of the two refreshes: creating and reusing both count.
    EXPECT_EQ (updates, 2);
    // Column 1 has no custom component, so null is returned and the table draws the cell itself.
    EXPECT_EQ (table.refreshComponentForCell (0, 1, false, nullptr), nullptr);
}
} // namespace
