// Texture image pixels: rows addressed from the top land upside down in memory (as OpenGL reads
// them), shifts wrap around, tables resize the image, and texture units are handed out once.
#include <gtest/gtest.h>

#include <zuvo_plot/zuvo_plot.h>

using zuvo::TextureImage;

namespace
{
const juce::Colour red (0xffff0000), green (0xff00ff00), blue (0xff0000ff);

// Reads the image directly, past the flip that getPixel applies. Row y of an image of height h is
// found at memory row h - 1 - y.
juce::uint32 memoryPixel (const TextureImage& texture, int x, int memoryRow)
{
    return texture.getImage().getPixelAt (x, memoryRow).getARGB();
}

/** Column colours of row 0, left to right. */
std::vector<juce::uint32> firstRow (const TextureImage& texture)
{
    std::vector<juce::uint32> row;
    for (int x = 0; x < texture.getWidth(); ++x)
        row.push_back (texture.getPixel (x, 0));
    return row;
}

// Colours of column 0 from the top down. It goes through getPixel, so the expected orders can be
// written as seen on screen.
std::vector<juce::uint32> firstColumn (const TextureImage& texture)
{
    std::vector<juce::uint32> column;
    for (int y = 0; y < texture.getHeight(); ++y)
        column.push_back (texture.getPixel (0, y));
    return column;
}
} // namespace

TEST (TextureImage, RowsAreFlippedInMemory)
{
    // A new image counts as changed and as resized before any pixel is set.
    TextureImage texture (4, 3, juce::Colours::transparentBlack);
    EXPECT_TRUE (texture.isDirty());
    EXPECT_TRUE (texture.wasResized());

    texture.setPixel (0, 0, red);
    EXPECT_EQ (memoryPixel (texture, 0, 2), red.getARGB()) << "the top row is the last row in memory";
    EXPECT_EQ (memoryPixel (texture, 0, 0), 0u);
    EXPECT_EQ (texture.getPixel (0, 0), red.getARGB());

    // Outside the image: writes are ignored, reads give 0.
    texture.setPixel (4, 0, blue);
    // y = 3 is one past the last row, and flipping it would give memory row 3 - 1 - 3 = -1.
    texture.setPixel (0, 3, blue);
    texture.setPixel (-1, -1, blue);
    EXPECT_EQ (texture.getPixel (4, 0), 0u);
    EXPECT_EQ (texture.getPixel (0, -1), 0u);

    // A value sets the alpha and leaves the colour black, so 1.0 reads back as 0xff000000.
    texture.setValue (1, 1, 1.0f);
    EXPECT_EQ (texture.getPixel (1, 1), 0xff000000u);

    texture.fill (green);
    EXPECT_EQ (texture.getPixel (3, 2), green.getARGB());
}

TEST (TextureImage, ShiftsWrapAround)
{
    TextureImage columns (3, 1, juce::Colours::black);
    columns.setPixel (0, 0, red);
    columns.setPixel (1, 0, green);
    columns.setPixel (2, 0, blue);

    columns.shiftColumnsLeft();
    EXPECT_EQ (firstRow (columns), (std::vector<juce::uint32> { green.getARGB(), blue.getARGB(), red.getARGB() }));
    // The first shift to the right undoes the shift to the left and restores red, green, blue. The
    // second brings the last column, blue, round to the front.
    columns.shiftColumnsRight();
    columns.shiftColumnsRight();
    EXPECT_EQ (firstRow (columns), (std::vector<juce::uint32> { blue.getARGB(), red.getARGB(), green.getARGB() }));

    TextureImage rows (1, 3, juce::Colours::black);
    rows.setPixel (0, 0, red);
    rows.setPixel (0, 1, green);
    rows.setPixel (0, 2, blue);

    // Up is meant in top-down rows: y = 1 moves to y = 0 and the old top row goes to the bottom,
    // although the rows lie the other way round in memory.
    rows.shiftRowsUp();
    EXPECT_EQ (firstColumn (rows), (std::vector<juce::uint32> { green.getARGB(), blue.getARGB(), red.getARGB() }));
    rows.shiftRowsDown();
    rows.shiftRowsDown();
    EXPECT_EQ (firstColumn (rows), (std::vector<juce::uint32> { blue.getARGB(), red.getARGB(), green.getARGB() }));

    // Semi-transparent pixels move unchanged.
    TextureImage soft (2, 1, juce::Colours::transparentBlack);
    soft.setValue (0, 0, 0.3f);
    // The stored pixel is read back and compared, so the rounding of 0.3 to eight bits has no
    // effect on the check.
    const auto before = soft.getPixel (0, 0);
    soft.swapColumns (0, 1);
    EXPECT_EQ (soft.getPixel (1, 0), before);
    EXPECT_EQ (soft.getPixel (0, 0), 0u);
}

TEST (TextureImage, AlphaTablesResizeTheImage)
{
    TextureImage texture (1, 1, juce::Colours::transparentBlack);
    // The outer vector holds the columns and the inner ones their rows from the top, so
    // table[2][0] is the top pixel of the third column.
    auto table = TextureImage::makeAlphaTable (3, 2, 0.0f);
    ASSERT_EQ (table.size(), 3u);
    ASSERT_EQ (table[0].size(), 2u);
    table[2][0] = 1.0f;

    texture.setValues (table);
    EXPECT_EQ (texture.getWidth(), 3);
    EXPECT_EQ (texture.getHeight(), 2);
    EXPECT_TRUE (texture.wasResized());
    // The shift by 24 keeps just the alpha byte.
    EXPECT_EQ (texture.getPixel (2, 0) >> 24, 0xffu);
    EXPECT_EQ (texture.getPixel (0, 0) >> 24, 0u);

    // Columns longer than the first are read only as far as the first.
    std::vector<std::vector<float>> ragged { { 0.5f }, { 1.0f, 1.0f } };
    // The first column sets the height. It has one value here, so the image becomes 2 by 1 and the
    // second value of the other column is dropped.
    texture.setValues (ragged);
    EXPECT_EQ (texture.getHeight(), 1);
    EXPECT_EQ (texture.getPixel (1, 0) >> 24, 0xffu);

    // Resizing clears the pixels: (1, 0) was opaque before and reads 0 afterwards.
    texture.setSize (5, 4);
    EXPECT_EQ (texture.getWidth(), 5);
    EXPECT_EQ (texture.getPixel (1, 0), 0u);
}

TEST (TextureUnitTable, HandsOutEachUnitOnce)
{
    zuvo::TextureUnitTable table;
    // Asking for 32 still gives 42. Units 0 and 1 are reserved, which leaves the 40 units from 2
    // to 41 for the loop below.
    table.reset (32);
    EXPECT_EQ (table.size(), 42) << "never fewer than 42 units";
    EXPECT_TRUE (table.isTaken (0));
    EXPECT_TRUE (table.isTaken (1));

    std::vector<int> units;
    for (int i = 0; i < 40; ++i)
        units.push_back (table.take());
    EXPECT_EQ (units.front(), 2);
    EXPECT_EQ (units.back(), 41);
    EXPECT_EQ (table.take(), -1) << "the 41st texture finds no unit";

    // Unit 7 is the one free unit at this point, so it has to be the next one handed out.
    table.free (7);
    EXPECT_EQ (table.take(), 7);

    // A reset forgets the units taken before, and counting starts again at 2.
    table.reset (96);
    EXPECT_EQ (table.size(), 96);
    EXPECT_EQ (table.take(), 2);

    // Lifting the reservation frees 0 and 1. The next unit is 0 and not 3, because the search
    // takes the lowest free unit.
    table.setReserved (false);
    EXPECT_EQ (table.take(), 0);
}
