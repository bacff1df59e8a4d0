/*
 * Expands a built-in list of named colour maps into gnuplot palette texts and keeps them in one
 * lookup map. Each array entry goes through toGnuplotPalette, which writes a comment header, the
 * line styles and the palette definition, and buildPaletteTable files the text under the entry's
 * key. This happens once, while static objects are initialised; after that the map is const.
 * Adding a colour map takes one new array entry and no other change here.
 */
namespace zuvo
{
namespace
{
    // Has to stay an aggregate. Brace-initialising the array gives the storage behind each colours
    // list the lifetime of the static palettes array. With a constructor taking the list, that
    // storage would last only for the initialisation and colours would dangle.
    struct PaletteColours
    {
        // Becomes the map key, so it must be unique: emplace keeps the first of two entries with
        // the same key and drops the later one. Lookups are case-sensitive, so "Blues" does not
        // find "blues".
        const char* key;
        // Free text that ends the first comment line of the result; nothing is looked up by it.
        const char* family;
        // Also plain text, for the "for use with ... data" line. No code here branches on it, so a
        // "qualitative" or "lines" entry gets the same output form as a "sequential" one.
        const char* use;
        // Six hex digits per colour without the '#', which toGnuplotPalette puts in front. The
        // order sets both the line style numbers and the palette positions. Lengths may differ:
        // "ylrd" has 4 colours, "plasma" 11.
        std::initializer_list<const char*> colours;
    };

    // The colour maps, in table order: the ColorBrewer schemes in their eight-class form, the
    // matplotlib perceptual maps sampled evenly, MATLAB's jet and parula with its line colours,
    // Moreland's cool-warm map, and a few small sequential scales.
    const PaletteColours palettes[] = {
        { "accent", "ColorBrewer Accent", "qualitative", { "7FC97F", "BEAED4", "FDC086", "FFFF99", "386CB0", "F0027F", "BF5B17", "666666" } },
        { "blues", "ColorBrewer Blues", "sequential", { "F7FBFF", "DEEBF7", "C6DBEF", "9ECAE1", "6BAED6", "4292C6", "2171B5", "084594" } },
        { "brbg", "ColorBrewer BrBG", "diverging", { "8C510A", "BF812D", "DFC27D", "F6E8C3", "C7EAE5", "80CDC1", "35978F", "01665E" } },
        { "bugn", "ColorBrewer BuGn", "sequential", { "F7FCFD", "E5F5F9", "CCECE6", "99D8C9", "66C2A4", "41AE76", "238B45", "005824" } },
        { "bupu", "ColorBrewer BuPu", "sequential", { "F7FCFD", "E0ECF4", "BFD3E6", "9EBCDA", "8C96C6", "8C6BB1", "88419D", "6E016B" } },
        { "chromajs", "a light yellow to dark red scale", "sequential", { "FFFFE0", "FFDFB8", "FFBC94", "FF9777", "F4725E", "E04D48", "C52B33", "A3101F", "7D0011" } },
        { "dark2", "ColorBrewer Dark2", "qualitative", { "1B9E77", "D95F02", "7570B3", "E7298A", "66A61E", "E6AB02", "A6761D", "666666" } },
        { "gnbu", "ColorBrewer GnBu", "sequential", { "F7FCF0", "E0F3DB", "CCEBC5", "A8DDB5", "7BCCC4", "4EB3D3", "2B8CBE", "08589E" } },
        { "gnpu", "a green to purple scale", "sequential", { "F7FCF0", "D5EFCF", "9ED8C8", "6FB9C9", "6C8EC0", "7A61A8", "7A338C", "5B0A61" } },
        { "greens", "ColorBrewer Greens", "sequential", { "F7FCF5", "E5F5E0", "C7E9C0", "A1D99B", "74C476", "41AB5D", "238B45", "005A32" } },
        { "greys", "ColorBrewer Greys", "sequential", { "FFFFFF", "F0F0F0", "D9D9D9", "BDBDBD", "969696", "737373", "525252", "252525" } },
        { "inferno", "matplotlib inferno", "sequential", { "000004", "1B0C41", "4A0C6B", "781C6D", "A52C60", "CF4446", "ED6925", "FB9B06", "F7D13D", "FCFFA4" } },
        { "jet", "MATLAB jet", "sequential", { "000090", "000FFF", "0090FF", "0FFFEE", "90FF70", "FFEE00", "FF7000", "EE0000", "7F0000" } },
        { "magma", "matplotlib magma", "sequential", { "000004", "180F3E", "451077", "721F81", "9F2F7F", "CD4071", "F1605D", "FD9567", "FEC98D", "FCFDBF" } },
        { "matlab", "MATLAB parula with MATLAB's line colours", "lines", { "0072BD", "D95319", "EDB120", "7E2F8E", "77AC30", "4DBEEE", "A2142F" } },
        { "moreland", "Moreland's cool to warm diverging map", "diverging", { "3B4CC0", "6282EA", "8DB0FE", "B8D0F9", "DDDDDD", "F5C4AD", "F49A7B", "DE604D", "B40426" } },
        { "oranges", "ColorBrewer Oranges", "sequential", { "FFF5EB", "FEE6CE", "FDD0A2", "FDAE6B", "FD8D3C", "F16913", "D94801", "8C2D04" } },
        { "orrd", "ColorBrewer OrRd", "sequential", { "FFF7EC", "FEE8C8", "FDD49E", "FDBB84", "FC8D59", "EF6548", "D7301F", "990000" } },
        { "paired", "ColorBrewer Paired", "qualitative", { "A6CEE3", "1F78B4", "B2DF8A", "33A02C", "FB9A99", "E31A1C", "FDBF6F", "FF7F00" } },
        { "parula", "a map like MATLAB parula", "sequential", { "352A87", "0363E1", "1485D4", "06A7C6", "38B99E", "92BF73", "D9BA56", "FCCE2E", "F9FB0E" } },
        { "pastel1", "ColorBrewer Pastel1", "qualitative", { "FBB4AE", "B3CDE3", "CCEBC5", "DECBE4", "FED9A6", "FFFFCC", "E5D8BD", "FDDAEC" } },
        { "pastel2", "ColorBrewer Pastel2", "qualitative", { "B3E2CD", "FDCDAC", "CBD5E8", "F4CAE4", "E6F5C9", "FFF2AE", "F1E2CC", "CCCCCC" } },
        { "piyg", "ColorBrewer PiYG", "diverging", { "C51B7D", "DE77AE", "F1B6DA", "FDE0EF", "E6F5D0", "B8E186", "7FBC41", "4D9221" } },
        { "plasma", "matplotlib plasma", "sequential", { "0D0887", "41049D", "6A00A8", "8F0DA4", "B12A90", "CC4778", "E16462", "F2844B", "FCA636", "FCCE25", "F0F921" } },
        { "prgn", "ColorBrewer PRGn", "diverging", { "762A83", "9970AB", "C2A5CF", "E7D4E8", "D9F0D3", "A6DBA0", "5AAE61", "1B7837" } },
        { "pubu", "ColorBrewer PuBu", "sequential", { "FFF7FB", "ECE7F2", "D0D1E6", "A6BDDB", "74A9CF", "3690C0", "0570B0", "034E7B" } },
        { "pubugn", "ColorBrewer PuBuGn", "sequential", { "FFF7FB", "ECE2F0", "D0D1E6", "A6BDDB", "67A9CF", "3690C0", "02818A", "016450" } },
        { "puor", "ColorBrewer PuOr", "diverging", { "B35806", "E08214", "FDB863", "FEE0B6", "D8DAEB", "B2ABD2", "8073AC", "542788" } },
        { "purd", "ColorBrewer PuRd", "sequential", { "F7F4F9", "E7E1EF", "D4B9DA", "C994C7", "DF65B0", "E7298A", "CE1256", "91003F" } },
        { "purples", "ColorBrewer Purples", "sequential", { "FCFBFD", "EFEDF5", "DADAEB", "BCBDDC", "9E9AC8", "807DBA", "6A51A3", "4A1486" } },
        { "rdbu", "ColorBrewer RdBu", "diverging", { "B2182B", "D6604D", "F4A582", "FDDBC7", "D1E5F0", "92C5DE", "4393C3", "2166AC" } },
        { "rdgy", "ColorBrewer RdGy", "diverging", { "B2182B", "D6604D", "F4A582", "FDDBC7", "E0E0E0", "BABABA", "878787", "4D4D4D" } },
        { "rdpu", "ColorBrewer RdPu", "sequential", { "FFF7F3", "FDE0DD", "FCC5C0", "FA9FB5", "F768A1", "DD3497", "AE017E", "7A0177" } },
        { "rdylbu", "ColorBrewer RdYlBu", "diverging", { "D73027", "F46D43", "FDAE61", "FEE090", "E0F3F8", "ABD9E9", "74ADD1", "4575B4" } },
        { "rdylgn", "ColorBrewer RdYlGn", "diverging", { "D73027", "F46D43", "FDAE61", "FEE08B", "D9EF8B", "A6D96A", "66BD63", "1A9850" } },
        { "reds", "ColorBrewer Reds", "sequential", { "FFF5F0", "FEE0D2", "FCBBA1", "FC9272", "FB6A4A", "EF3B2C", "CB181D", "99000D" } },
        { "sand", "a sand-coloured scale", "sequential", { "FFF8E7", "F6E7C8", "EBD5A8", "DDC08A", "CBA86F", "B58F59", "9C7646", "7F5D36" } },
        { "set1", "ColorBrewer Set1", "qualitative", { "E41A1C", "377EB8", "4DAF4A", "984EA3", "FF7F00", "FFFF33", "A65628", "F781BF" } },
        { "set2", "ColorBrewer Set2", "qualitative", { "66C2A5", "FC8D62", "8DA0CB", "E78AC3", "A6D854", "FFD92F", "E5C494", "B3B3B3" } },
        { "set3", "ColorBrewer Set3", "qualitative", { "8DD3C7", "FFFFB3", "BEBADA", "FB8072", "80B1D3", "FDB462", "B3DE69", "FCCDE5" } },
        { "spectral", "ColorBrewer Spectral", "diverging", { "D53E4F", "F46D43", "FDAE61", "FEE08B", "E6F598", "ABDDA4", "66C2A5", "3288BD" } },
        { "viridis", "matplotlib viridis", "sequential", { "440154", "46327E", "365C8D", "277F8E", "1FA187", "4AC16D", "A0DA39", "FDE725" } },
        { "whylrd", "white, yellow, orange, red, dark red", "sequential", { "FFFFFF", "FFEE00", "FF7000", "EE0000", "7F0000" } },
        { "ylgn", "ColorBrewer YlGn", "sequential", { "FFFFE5", "F7FCB9", "D9F0A3", "ADDD8E", "78C679", "41AB5D", "238443", "005A32" } },
        { "ylgnbu", "ColorBrewer YlGnBu", "sequential", { "FFFFD9", "EDF8B1", "C7E9B4", "7FCDBB", "41B6C4", "1D91C0", "225EA8", "0C2C84" } },
        { "ylorbr", "ColorBrewer YlOrBr", "sequential", { "FFFFE5", "FFF7BC", "FEE391", "FEC44F", "FE9929", "EC7014", "CC4C02", "8C2D04" } },
        { "ylorrd", "ColorBrewer YlOrRd", "sequential", { "FFFFCC", "FFEDA0", "FED976", "FEB24C", "FD8D3C", "FC4E2A", "E31A1C", "B10026" } },
        { "ylrd", "yellow, orange, red, dark red", "sequential", { "FFEE00", "FF7000", "EE0000", "7F0000" } },
    };

    /** A gnuplot palette file for the colours: line styles 1 .. n, then the same colours as a
        defined palette indexed from 0. */
    std::string toGnuplotPalette (const PaletteColours& palette)
    {
        // The count is taken from the list, so it cannot drift from the lines that follow: "ylrd"
        // gives "# provides 4 colors". gnuplot skips lines starting with '#'.
        std::string text = std::string ("# line styles for ") + palette.family + "\n# for use with " + palette.use
                           + " data\n# provides " + std::to_string (palette.colours.size()) + " colors\n\n# line styles\n";

        // Line styles are numbered from 1. For "ylrd" the loop writes style 1 with '#FFEE00' up to
        // style 4 with '#7F0000'.
        int index = 1;
        for (const auto* colour : palette.colours)
            text += "set style line " + std::to_string (index++) + " lt 1 lc rgb '#" + colour + "'\n";

        // The parenthesis stays open here; the loop adds the entries and the line after it closes
        // the command.
        text += "\n# palette\nset palette defined (";
        // Palette positions count from 0. gnuplot rescales them to its whole colour range, so
        // consecutive integers space the colours evenly: four colours at 0 .. 3 land at 0, 1/3,
        // 2/3 and 1.
        index = 0;
        for (const auto* colour : palette.colours)
        {
            // The separator is written before the entry, so no comma trails the last one. From the
            // second entry on it is a comma, a backslash and a line break; without the backslash
            // gnuplot would end the command at that break.
            text += std::string (index == 0 ? " " : ",\\\n                      ") + std::to_string (index) + " '#" + colour + "'";
            ++index;
        }
        text += " )\n";
        return text;
    }

    std::map<std::string, std::string> buildPaletteTable()
    {
        // A std::map is sorted by key, so iterating over the result is alphabetical whatever the
        // order of the array.
        std::map<std::string, std::string> table;
        for (const auto& palette : palettes)
            table.emplace (palette.key, toGnuplotPalette (palette));
        return table;
    }
} // namespace

// Has to stay below palettes: the objects of one source file are initialised from top to bottom,
// so the array is ready when the builder reads it. Across source files the order is not fixed, so
// the initialiser of a static object elsewhere must not rely on this map. The header's extern
// declaration must come first, since a namespace-scope const otherwise has internal linkage.
const std::map<std::string, std::string> paletteTable = buildPaletteTable();
} // namespace zuvo
