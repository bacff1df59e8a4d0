/*
 * Keeps a TableListBox in step with an XML element whose children are the rows. Table row n is
 * child n of the element, so sorting reorders the caller's document itself. New data and header
 * clicks both end in sort, which refreshes the list; the list then calls back here for row count,
 * painting, cell components and selection changes. Column ids lead through findColumn to the
 * attribute, the justification and the prototype component. The row count is taken in setData, so
 * a document that gains or loses children has to be passed in again.
 */
namespace zuvo
{
DataTable::DataTable()
    : table ({}, this)
{
    // The header goes in before the sort column is set, because the sort state lives in the header
    // and would be lost with the one replaced.
    table.setHeader (std::make_unique<CustomTableHeaderComponent>());
    addAndMakeVisible (table);
    table.getViewport()->setScrollBarsShown (true, false, false, false);
    table.getHeader().setSortColumnId (1, true);
    table.setMultipleSelectionEnabled (true);
    table.setOutlineThickness (1);
    // A real size before the first addColumn, which derives pixel widths from getWidth: with the
    // default proportion of 0.1 a column starts at 10 pixels instead of 0.
    setSize (100, 100);
}

DataTable::~DataTable()
{
    // The columns are destroyed before the list, as they are declared after it, so the list must
    // stop calling this model first.
    table.setModel (nullptr);
}

void DataTable::setData (juce::XmlElement* newData)
{
    data = newData;
    numRows = data != nullptr ? data->getNumChildElements() : 0;
    sort();

    // The selection is held as row numbers. If row 4 was selected and the new document has 3 rows,
    // that number no longer names a row and the selection is dropped.
    const auto selected = table.getSelectedRow();

    if (selected >= 0 && selected >= numRows)
        table.deselectAllRows();
}

void DataTable::addColumn (Column column)
{
    // This width only serves until the next resized, which computes it again from the same
    // proportion. The header call has to come before the column is moved from below.
    table.getHeader().addColumn (column.title, column.id, juce::roundToInt ((float) getWidth() * column.widthProportion),
                                 column.minimumWidth, column.maximumWidth, column.propertyFlags);

    // A prototype without a tooltip of its own takes the one the table has at this moment; a later
    // setTooltip does not reach it.
    if (column.customComponent != nullptr && column.customComponent->getTooltip().isEmpty())
        column.customComponent->setTooltip (getTooltip());

    columns.push_back (std::move (column));
}

// The first column with the id wins. The pointer goes into the vector, so it must not be kept
// across addColumn, which may reallocate.
const DataTable::Column* DataTable::findColumn (int columnId) const
{
    for (auto& column : columns)
        if (column.id == columnId)
            return &column;

    return nullptr;
}

juce::String DataTable::getRowValue (int columnId, int row) const
{
    return getRowValue (getColumnName (columnId), row);
}

juce::String DataTable::getRowValue (const juce::String& attributeName, int row) const
{
    // Only null data and negative rows need a check here; past the last row getChildElement
    // returns null, which ends in the empty string below.
    if (data == nullptr || row < 0)
        return {};

    if (auto* element = data->getChildElement (row))
        return element->getStringAttribute (attributeName);

    return {};
}

juce::String DataTable::getSelectedRowValue (const juce::String& attributeName) const
{
    // Without a selection there is no row to answer for: never fall back to the first row.
    const auto row = table.getSelectedRow();
    return row >= 0 ? getRowValue (attributeName, row) : juce::String();
}

// Gives one entry per selected row in ascending row order. A row without the attribute adds an
// empty string, so lists fetched for two attributes under the same selection match index by index.
juce::StringArray DataTable::getSelectedRowValues (const juce::String& attributeName) const
{
    juce::StringArray values;

    if (data == nullptr)
        return values;

    const auto selection = table.getSelectedRows();

    for (int i = 0; i < selection.size(); ++i)
        values.add (getRowValue (attributeName, selection[i]));

    return values;
}

int DataTable::getNumSelectedRows() const { return table.getNumSelectedRows(); }

juce::String DataTable::getColumnName (int columnId) const
{
    auto* column = findColumn (columnId);
    return column != nullptr ? column->attributeName : juce::String();
}

int DataTable::getColumnJustification (int columnId) const
{
    auto* column = findColumn (columnId);
    return column != nullptr ? column->justification : (int) juce::Justification::centredLeft;
}

bool DataTable::hasCustomComponent (int columnId) const { return getCustomComponent (columnId) != nullptr; }

DataTable::CustomComponent* DataTable::getCustomComponent (int columnId) const
{
    auto* column = findColumn (columnId);
    return column != nullptr ? column->customComponent.get() : nullptr;
}

// Reads a flag stored in the document under "Select", separate from the list's own selection. No
// data, a row past the end and a missing attribute all give 0.
int DataTable::getRowSelectAttribute (int row) const
{
    if (data == nullptr)
        return 0;

    auto* element = data->getChildElement (row);
    return element != nullptr ? element->getIntAttribute ("Select") : 0;
}

// Changes the document only; neither the list's selection nor the display is refreshed.
void DataTable::setRowSelectAttribute (int row, int value)
{
    if (data == nullptr)
        return;

    if (auto* element = data->getChildElement (row))
        element->setAttribute ("Select", value);
}

void DataTable::setCellValue (int columnId, int row, const juce::String& text)
{
    if (data == nullptr)
        return;

    // The column's own attribute: the header title is display text and may differ from it.
    const auto attribute = getColumnName (columnId);

    // An unknown column, or one without an attribute name, has nowhere to store the text. After a
    // write, the caller has to refresh or re-sort if the change should show.
    if (attribute.isEmpty())
        return;

    if (auto* element = data->getChildElement (row))
        element->setAttribute (attribute, text);
}

void DataTable::setColumnVisible (int columnId, bool visible) { table.getHeader().setColumnVisible (columnId, visible); }
void DataTable::resetSortOrder() { table.getHeader().setSortColumnId (1, true); }

void DataTable::setScrollBarThickness (int thickness)
{
    // Zero or a negative thickness selects the look-and-feel's default width.
    table.getViewport()->setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());
}

void DataTable::setTableColour (int colourId, juce::Colour colour) { table.setColour (colourId, colour); }

void DataTable::setScrollBarColour (int colourId, juce::Colour colour)
{
    table.getHorizontalScrollBar().setColour (colourId, colour);
    table.getVerticalScrollBar().setColour (colourId, colour);
}

// Listeners are held as plain pointers and called once per change even if added twice; each must
// be removed before it is deleted.
void DataTable::addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
void DataTable::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void DataTable::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    table.setTooltip (text);

    // The header is a component of its own under the mouse, so it needs the text as well.
    if (auto* header = dynamic_cast<CustomTableHeaderComponent*> (&table.getHeader()))
        header->setTooltip (text);
}

void DataTable::resized()
{
    const auto w = getWidth();
    const auto h = (float) getHeight();

    table.getHeader().setBounds (0, 0, w, juce::roundToInt (h * headerHeightProportion));
    // At a height of 300 the default proportions give a 48 pixel header and 45 pixel rows.
    table.setHeaderHeight (juce::roundToInt (h * headerHeightProportion));

    for (auto& column : columns)
        table.getHeader().setColumnWidth (column.id, juce::roundToInt ((float) w * column.widthProportion));

    table.setBounds (getLocalBounds());
    // At least 1 pixel, since a very small table would otherwise round its row height to 0.
    table.setRowHeight (juce::jmax (1, juce::roundToInt (h * rowHeightProportion)));
    table.updateContent();
}

namespace
{
    struct RowComparator
    {
        juce::String attribute;
        int direction;

        int compareElements (const juce::XmlElement* a, const juce::XmlElement* b) const
        {
            // Natural order compares digit runs as numbers, so "item2" comes before "item10".
            auto result = a->getStringAttribute (attribute).compareNatural (b->getStringAttribute (attribute));

            // Rows with equal values are ordered by their "ID" attribute, which keeps their order
            // definite whatever the sort algorithm does.
            if (result == 0)
                result = a->getStringAttribute ("ID").compareNatural (b->getStringAttribute ("ID"));

            // A direction of -1 turns the whole result round, including the "ID" tie-break.
            return result * direction;
        }
    };
} // namespace

void DataTable::sort()
{
    if (data == nullptr)
        return;

    RowComparator byFirst { getColumnName (1), 1 };
    data->sortChildElements (byFirst);

    RowComparator bySortColumn { getColumnName (sortColumnId), sortForwards ? 1 : -1 };
    data->sortChildElements (bySortColumn);

    table.updateContent();
    table.repaint();
}

void DataTable::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Id 0 means the header has no sort column, as while no columns exist; the last order is then
    // kept.
    if (newSortColumnId == 0)
        return;

    sortColumnId = newSortColumnId;
    sortForwards = isForwards;
    sort();
}

void DataTable::selectedRowsChanged (int)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        // A listener may remove itself or others during the call, so the index is clamped to the
        // shrunken list. With three listeners, if the call at index 2 removes two, the next index
        // 1 becomes 0 and the remaining one is still told.
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->dataTableSelectionChanged (*this);
    }
}

void DataTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    // A look-and-feel that does not implement LookAndFeelMethods leaves rows and cells undrawn.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawDataTableRowBackground (g, rowNumber, rowIsSelected, 1, *this);
}

void DataTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());

    if (methods == nullptr || data == nullptr)
        return;

    // The font must be ready before the draw call, which gets this table and can read it through
    // getFont. Rows of 45 pixels with the default scale of 0.7 ask for a height of 31.5.
    if (auto* house = dynamic_cast<KorvaneLookAndFeel*> (&getLookAndFeel()))
        font = house->createFont (font.getTypefaceName(), (float) table.getRowHeight() * fontScale, juce::Font::plain);

    methods->drawDataTableCell (g, rowNumber, columnId, width, height, rowIsSelected, *this);
}

// Called by the list for each visible cell, with the component it showed there before or null.
// Whatever is returned belongs to the list.
juce::Component* DataTable::refreshComponentForCell (int rowNumber, int columnId, bool, juce::Component* existing)
{
    auto* prototype = getCustomComponent (columnId);

    if (prototype == nullptr)
    {
        // The list owns what it was given; a component no longer wanted is ours to delete.
        delete existing;
        return nullptr;
    }

    auto* component = dynamic_cast<CustomComponent*> (existing);

    // Either there was no component yet, where delete does nothing, or it is of a foreign type and
    // is replaced. createInstance must not return null, as the result is used at once.
    if (component == nullptr)
    {
        delete existing;
        component = prototype->createInstance().release();
        component->table = this;
        component->columnId = columnId;
    }

    // List rows are recycled while scrolling, so a reused component may now stand for another row.
    // Row and selection are set before update, which can rely on them.
    component->row = rowNumber;
    component->rowSelected = table.isRowSelected (rowNumber);
    component->update();
    return component;
}
} // namespace zuvo
