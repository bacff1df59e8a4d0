// The guided tour's slides are pictures of the editor with one part outlined. The slide tool
// keeps a table of which component each slide explains and where it drew the outline and the
// text; this checks that table against the editor as it is laid out now, so a layout change that
// leaves the tour pointing at the wrong place fails here until the slides are rendered again.
#include "PluginProcessor.h"
#include "TourLayout.h"
#include "editor/settings/EditorPages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::Rectangle<int> rectangleFrom (const juce::var& value)
{
    return { (int) value["x"], (int) value["y"], (int) value["width"], (int) value["height"] };
}

class TutorialSlides : public ::testing::Test
{
protected:
    TutorialSlides()
    {
        editor.reset (processor.createEditorIfNeeded());
        view().setSize (PluginEditor::defaultSize, PluginEditor::defaultSize);
    }

    ~TutorialSlides() override
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    PluginEditor& view() { return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*editor).getEditor()); }

    PluginProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const juce::File folder { juce::File (ARVO_TUTORIAL_TABLE).getParentDirectory() };
    const juce::var table { juce::JSON::parse (juce::File (ARVO_TUTORIAL_TABLE)) };
};
} // namespace

TEST_F (TutorialSlides, TableDescribesTheEmbeddedSlidesInTheTourOrderAtTheEditorsBaseSize)
{
    ASSERT_TRUE (table.isObject()) << ARVO_TUTORIAL_TABLE;
    EXPECT_EQ ((int) table["editorWidth"], PluginEditor::defaultSize);
    EXPECT_EQ ((int) table["editorHeight"], PluginEditor::defaultSize);

    const auto* rows = table["slides"].getArray();
    ASSERT_NE (rows, nullptr);
    const auto embedded = EditorPages::makeTutorialConfig().slides;
    ASSERT_EQ ((std::size_t) rows->size(), embedded.size());

    for (std::size_t i = 0; i < embedded.size(); ++i)
    {
        const auto fileName = (*rows)[(int) i]["file"].toString();
        juce::MemoryBlock committed;
        ASSERT_TRUE (folder.getChildFile (fileName).loadFileAsData (committed)) << fileName;
        EXPECT_TRUE (committed.getSize() == (std::size_t) embedded[i].size
                     && std::memcmp (committed.getData(), embedded[i].data, committed.getSize()) == 0)
            << "slide " << i << " of the tour is not " << fileName;
    }
}

TEST_F (TutorialSlides, EachSlideOutlinesItsComponentWhereTheEditorLaysItOutAndItsTextCoversNothingItExplains)
{
    const auto* rows = table["slides"].getArray();
    ASSERT_NE (rows, nullptr);
    ASSERT_GE (rows->size(), 2);
    auto& tour = view().getTutorial();
    const juce::Rectangle<int> slideArea (PluginEditor::defaultSize, PluginEditor::defaultSize);

    for (int i = 0; i < rows->size(); ++i)
    {
        const auto& row = (*rows)[i];
        const auto fileName = row["file"].toString();
        SCOPED_TRACE (fileName.toStdString());

        // The explained part and what the slide shows with it, each where the editor has it.
        juce::RectangleList<int> shown;
        auto expectAtItsPlace = [&] (const juce::var& entry)
        {
            const auto id = entry["component"].toString();
            auto* component = arvo::tour::findById (view(), id);
            ASSERT_NE (component, nullptr) << "no component " << id << " in the editor";
            const auto highlight = rectangleFrom (entry["highlight"]);
            EXPECT_EQ (arvo::tour::boundsInEditor (view(), *component).toString(), highlight.toString())
                << id << " is no longer where the slide outlines it";
            EXPECT_FALSE (highlight.isEmpty()) << id;
            shown.add (highlight);
        };
        expectAtItsPlace (row);
        if (const auto* also = row["alsoShown"].getArray())
            for (const auto& entry : *also)
                expectAtItsPlace (entry);

        // The text stays on the slide and off everything it explains and the tour's own controls.
        const auto text = rectangleFrom (row["text"]);
        EXPECT_TRUE (slideArea.contains (text)) << text.toString();
        for (const auto& area : shown)
            EXPECT_FALSE (text.intersects (area)) << "the text covers " << area.toString();
        for (const auto& control : arvo::tour::tourControls (tour, i == 0, i == rows->size() - 1))
            EXPECT_FALSE (text.intersects (control)) << "the tour draws a control at " << control.toString();
    }
}
