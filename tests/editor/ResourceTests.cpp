/*
 * Checks the files embedded in the binary against a table kept here: the list's order, the
 * original file names, and that the bytes decode as an SVG drawing or a 700 x 700 image. Lookup
 * takes the identifier derived from a file name, not the file name itself, and an unknown name
 * gives null and a size of 0.
 */
#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
struct Resource
{
    const char* name;
    const char* fileName;
    bool svg;
};

// Must stay in the order of BinaryData's list, since the test compares by index. Identifiers
// differ from file names: 00_first-slide.png loses its hyphen, its dot becomes an underscore, and
// another underscore goes before the leading digit.
const Resource resources[] = {
    { "product_logo_svg", "product_logo.svg", true },
    { "analysis_start_svg", "analysis_start.svg", true },
    { "analysis_stop_svg", "analysis_stop.svg", true },
    { "analysis_redo_svg", "analysis_redo.svg", true },
    { "analysis_auto_reset_on_svg", "analysis_auto_reset_on.svg", true },
    { "analysis_auto_reset_off_svg", "analysis_auto_reset_off.svg", true },
    { "target_svg", "target.svg", true },
    { "mistkuebel_svg", "mistkuebel.svg", true },
    { "settings_svg", "settings.svg", true },
    { "korvane_logo_svg", "korvane_logo.svg", true },
    { "check_good_svg", "check_good.svg", true },
    { "check_warning_svg", "check_warning.svg", true },
    { "drag_overlay_svg", "drag_overlay.svg", true },
    { "_00_firstslide_png", "00_first-slide.png", false },
    { "_01_intro_png", "01_intro.png", false },
    { "_02_targets_png", "02_targets.png", false },
    { "_03_targetzones_png", "03_target-zones.png", false },
    { "_04_SpectralDisplay_png", "04_Spectral-Display.png", false },
    { "_05_StereoInfoSection_png", "05_Stereo-Info-Section.png", false },
    { "_06_QuintelCheck_png", "06_Quintel-Check.png", false },
    { "_07_referencetracks_png", "07_reference-tracks.png", false },
    { "_08_monocheck_png", "08_mono-check.png", false },
    { "_09_outro_png", "09_outro.png", false },
};
} // namespace

TEST (EmbeddedResources, EveryResourceIsFoundByNameAndDecodes)
{
    // Stops the test on a mismatch, because the loop runs to BinaryData's count and would read
    // past the end of this table if that were larger.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& expected = resources[i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], expected.name) << "table order";
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (expected.name), expected.fileName);

        int size = 0;
        const auto* data = BinaryData::getNamedResource (expected.name, size);
        ASSERT_NE (data, nullptr) << expected.name;
        ASSERT_GT (size, 0);

        if (expected.svg)
        {
            EXPECT_TRUE (juce::String::fromUTF8 (data, size).startsWith ("<svg")) << expected.name;
            const auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
            ASSERT_NE (drawable, nullptr) << expected.name;
            // An SVG can parse and still draw nothing; empty bounds reveal that.
            EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << expected.name;
        }
        else
        {
            // Data that cannot be decoded gives a null image with width and height 0, so the size
            // checks cover that failure too.
            const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            EXPECT_EQ (image.getWidth(), 700) << expected.name;
            EXPECT_EQ (image.getHeight(), 700) << expected.name;
        }
    }
}

TEST (EmbeddedResources, UnknownNamesGiveNothing)
{
    for (const char* name : { "settings.svg", "", "settings_svg_", "Settings_svg" })
    {
        // Starts non-zero so that a lookup that leaves size untouched is caught.
        int size = 42;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 42;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    // The std::string makes this compare characters, not pointers.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("_03_targetzones_png"), std::string ("03_target-zones.png"));
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("03_target-zones.png"), nullptr);
}
