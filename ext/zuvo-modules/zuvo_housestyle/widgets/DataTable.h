/*
 * Declares a table over an XML document together with the pieces a user plugs into it: column
 * descriptions, optional cell components, a listener and the drawing interface a look-and-feel
 * implements. Columns are described by value and moved into the table, while the document and the
 * listeners stay with the caller. Sizes are stored as proportions and turned into pixels when the
 * table is laid out or painted.
 */
#pragma once

namespace zuvo
{
/** Shows an XML document as a sortable, selectable table: each child element is a row, each column
    one attribute of the rows. Row height, header height and cell font follow the table's height;
    rows and cells are drawn by the look-and-feel. Message thread. */
class DataTable : public juce::Component,
                  public juce::TableListBoxModel,
                  public juce::SettableTooltipClient
{
public:
    // Each id needs its own value, because colours are stored by number and two entries sharing
    // one would overwrite each other.
    enum ColourIds
    {
        selectedRowColourId      = 0x2004001,
        oddRowColourId           = 0x2004002,
        evenRowColourId          = 0x2004003,
        textColourId             = 0x2004004,
        selectedTextColourId     = 0x2004005,
        headerBackgroundColourId = 0x2004006,
        headerHighlightColourId  = 0x2004007,
        headerTextColourId       = 0x2004008,
        sortArrowColourId        = 0x2004009,
        headerLineColourId       = 0x200400a
    };

    /** A component a column shows in each of its cells; the column holds a prototype. */
    class CustomComponent : public juce::Component,
                            public juce::SettableTooltipClient
    {
    public:
        // Called on the prototype whenever a cell needs a new component; must return a valid
        // object, which the list then owns.
        virtual std::unique_ptr<CustomComponent> createInstance() const = 0;
        // Runs on every refresh of the cell, for new and reused components alike, after the fields
        // below are filled. Anything shown should be read afresh here.
        virtual void update() = 0;

        // Filled in by refreshComponentForCell for components in cells; the table does not set
        // them on the prototype. The row can change during a component's life, the column does
        // not.
        DataTable* table = nullptr;
        int row = 0;
        int columnId = 0;
        bool rowSelected = false;
    };

    // Can be moved but not copied, because it owns its prototype; addColumn therefore takes it by
    // value.
    struct Column
    {
        // Must be unique and not 0, which the header uses for "no column". The column with id 1 is
        // the default sort key.
        int id = 1;
        // Names the XML attribute that is read, sorted by and written; the title is display text
        // only.
        juce::String attributeName;
        juce::String title;
        int propertyFlags = juce::TableHeaderComponent::defaultFlags;
        // Share of the table's width. The shares are not normalised, so they should add up to
        // about 1: ten columns of 0.1 fill the table.
        float widthProportion = 0.1f;
        int minimumWidth = 30;
        // -1 means no upper limit.
        int maximumWidth = -1;
        int justification = juce::Justification::centredLeft;
        std::unique_ptr<CustomComponent> customComponent;
    };

    // Adds a tooltip to the standard header; DataTable::setTooltip looks for this type to pass its
    // text on.
    class CustomTableHeaderComponent : public juce::TableHeaderComponent,
                                       public juce::SettableTooltipClient
    {
    };

    // To be implemented by the look-and-feel in use, which the table finds by dynamic_cast when it
    // paints.
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawDataTableRowBackground (juce::Graphics&, int rowNumber, bool rowIsSelected, int lineWidth, DataTable&) = 0;
        virtual void drawDataTableCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected, DataTable&) = 0;
    };

    // Told synchronously from the list's selection callback; it may remove itself during the call.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dataTableSelectionChanged (DataTable&) = 0;
    };

    DataTable();
    ~DataTable() override;

    /** The document is not owned and must outlive its use here. */
    void setData (juce::XmlElement* data);
    // Attribute edits through this pointer need a repaint, and added or removed children need a
    // new setData call.
    juce::XmlElement* getData() const noexcept { return data; }
    void addColumn (Column column);

    juce::String getRowValue (int columnId, int row) const;
    juce::String getRowValue (const juce::String& attributeName, int row) const;
    /** Empty when no row is selected. */
    juce::String getSelectedRowValue (const juce::String& attributeName) const;
    juce::StringArray getSelectedRowValues (const juce::String& attributeName) const;
    int getNumSelectedRows() const;

    juce::String getColumnName (int columnId) const;
    int getColumnJustification (int columnId) const;
    bool hasCustomComponent (int columnId) const;
    CustomComponent* getCustomComponent (int columnId) const;

    int getRowSelectAttribute (int row) const;
    void setRowSelectAttribute (int row, int value);
    /** Writes the text into the column's own attribute of that row. */
    void setCellValue (int columnId, int row, const juce::String& text);

    // Takes effect at the next cell paint, whereas the two proportions below wait for the next
    // resized.
    void setFontScale (float scale) { fontScale = scale; }
    void setRowHeightProportion (float proportion) { rowHeightProportion = proportion; }
    void setHeaderHeightProportion (float proportion) { headerHeightProportion = proportion; }
    void setTypefaceName (const juce::String& name) { font.setTypefaceName (name); }
    const juce::Font& getFont() const noexcept { return font; }

    void setColumnVisible (int columnId, bool visible);
    void resetSortOrder();
    void setScrollBarThickness (int thickness);
    void setTableColour (int colourId, juce::Colour);
    void setScrollBarColour (int colourId, juce::Colour);

    void addListener (Listener*);
    void removeListener (Listener*);

    juce::TableListBox& getTableListBox() noexcept { return table; }
    int getNumRows() override { return numRows; }

    void setTooltip (const juce::String&) override;
    void resized() override;

    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected, juce::Component* existing) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    const Column* findColumn (int columnId) const;
    // Reorders the child elements of the document and refreshes the list; does nothing without
    // data.
    void sort();

    juce::Array<Listener*> listeners;
    juce::TableListBox table;
    std::vector<Column> columns;
    juce::XmlElement* data = nullptr;
    // Counted once in setData, as the list asks for it often and counting walks all children.
    int numRows = 0;
    // Matches the sort state the constructor gives the header; sortOrderChanged updates both
    // fields together.
    int sortColumnId = 1;
    bool sortForwards = true;
    // The height is only a start value: paintCell asks the house look-and-feel for a font that
    // fits the row.
    juce::Font font { "korvane", 14.0f, juce::Font::plain };
    float fontScale = 0.7f;
    float rowHeightProportion = 0.15f;
    float headerHeightProportion = 0.16f;

    JUCE_DECLARE_NON_COPYABLE (DataTable)
};
} // namespace zuvo
