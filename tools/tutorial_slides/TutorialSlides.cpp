// Renders the guided tour's ten slides from the product's own editor: the editor is opened at its
// base size on its software path, a generated programme of pink noise and a 1 kHz tone plays
// through the processor so that the spectrum, the meters and the readouts show real measurements,
// and each slide is a picture of it with everything dimmed but the part the slide explains, an
// outline around that part and a short text placed where it covers neither that part nor the
// tour's own buttons, arrows and cross.
//
// The part each slide explains is found by its component id in the editor's real layout, and the
// tool writes the ids and rectangles it used into slides.json beside the images, so a test can
// tell when a layout change leaves the tour pointing at the wrong place.
//
//   arvo_tutorial_slides <output folder>     writes the ten PNG files and slides.json
//   arvo_tutorial_slides --list              prints the editor's component ids and bounds
//
// No display is needed: the editor is drawn by the software renderer and never put on screen.
#include "editor/LookAndFeel_ArvoQuintel.h"
#include "PluginProcessor.h"
#include "RealtimeProgramme.h"
#include "TourLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace
{
constexpr int slideSize = PluginEditor::defaultSize;

struct Slide
{
    const char* fileName;
    const char* componentId;
    const char* title;
    const char* text;
    // Put the editor into the state the slide talks about while it is photographed.
    const char* toggleButtonId = nullptr;
    // What that state brings up, shown as brightly as the explained part and left uncovered.
    std::vector<const char*> alsoShown {};
};

// The order and file names are those the editor embeds; the text is the product speaking.
const Slide slides[] = {
    { "00_first-slide.png", "PluginEditor::productLogo", "Welcome to arvo:quintel",
      "arvo:quintel measures your mix and shows how its tonal balance compares with the music "
      "it belongs with. Take the tour to get to know the editor in a minute." },
    { "01_intro.png", "ReadoutContainer", "Lows, mids and highs at a glance",
      "arvo:quintel splits your programme into three regions. Here you read the level of each "
      "and, beside it, how many dB it lies above or below the target." },
    { "02_targets.png", "TargetContainer::PrimaryReferenceDropdown", "Targets",
      "Pick the target that fits your material: sixteen genres and uses, from Universal to "
      "Speech. Everything the editor shows is compared with the target chosen here." },
    { "03_target-zones.png", "CenterContainer::referenceZonePlot", "The target zone",
      "The light corridor is where a balanced mix of the chosen target lies. With \"A\" on it "
      "follows your level; drag the handle with the target's name to place it by hand." },
    { "04_Spectral-Display.png", "CenterContainer::spectrumFillPlot", "The spectral display",
      "The filled curve is your spectrum right now, the line on top its long-term average. "
      "Where the line leaves the zone, those frequencies stand out or are missing." },
    { "05_Stereo-Info-Section.png", "BottomContainer", "Stereo information",
      "Width and correlation of the whole programme and of its lows, mids and highs. A "
      "correlation near +1 is safe in mono; below 0, parts of the mix cancel out." },
    { "06_Quintel-Check.png", "CenterContainer::quintelCheckButton", "Quintel Check",
      "Switch it on for a verdict on the lows, mids and highs: a check mark where a region "
      "sits well against the target, a warning where it needs work.",
      "CenterContainer::quintelCheckButton",
      { "lowLevelQualityCheckLabel", "midLevelQualityCheckLabel", "highLevelQualityCheckLabel" } },
    { "07_reference-tracks.png", "TargetContainer::ReferenceTrackSelector", "Reference tracks",
      "Compare with music you know: add up to eight audio files with the plus button or drop "
      "them on the editor, and their combined spectrum becomes your target." },
    { "08_mono-check.png", "CenterContainer::monoCheckButton", "Mono Check",
      "Switch it on to see what a mono speaker makes of your mix: the yellow line stays at the "
      "top where nothing is lost and dips where frequencies cancel, with a verdict on width and correlation.",
      "CenterContainer::monoCheckButton", { "CenterContainer::monoCheckPlot" } },
    { "09_outro.png", "SettingsButton", "You are ready",
      "Play your mix and watch it settle against the target. The settings page, behind the "
      "gear, brings this tour back whenever you want it." },
};

/** The tool's preferences live in a home of their own, deleted at the end: the user's own files
    stay untouched, the first-start tour and the consent question (which would cover the editor)
    count as answered, and the editor draws through its software path, which is what a snapshot
    can capture. JUCE finds the preferences folder through HOME. */
class PrivateHome
{
public:
    PrivateHome()
    {
        home.createDirectory();
        const auto file = home.getChildFile (".config/com.korvane.arvoquintel/com.korvane.arvoquintel.plist");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dict>\n"
                              "  <key>guidedTourTaken</key>\n  <string>true</string>\n"
                              "  <key>AnalyticsConsentGiven</key>\n  <string>false</string>\n"
                              "  <key>UseOpenGL</key>\n  <string>false</string>\n"
                              "  <key>ShowTooltips</key>\n  <string>false</string>\n</dict>\n");
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateHome()
    {
        if (userHome.isNotEmpty())
            ::setenv ("HOME", userHome.toRawUTF8(), 1);
        home.deleteRecursively (false);
    }

private:
    juce::String userHome { juce::SystemStats::getEnvironmentVariable ("HOME", {}) };
    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("arvo-slides-home", {}, false) };
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void listComponents (juce::Component& editor, juce::Component& component, int depth)
{
    for (auto* child : component.getChildren())
    {
        const auto bounds = editor.getLocalArea (child, child->getLocalBounds());
        std::cout << juce::String::repeatedString ("  ", depth) << "[" << child->getComponentID() << "] \"" << child->getName()
                  << "\" " << bounds.toString() << (child->isVisible() ? "" : " (hidden)") << "\n";
        listComponents (editor, *child, depth + 1);
    }
}

struct TextLayout
{
    juce::Rectangle<int> card;
    juce::TextLayout title, body;
};

constexpr int cardWidths[] = { 400, 520 };
constexpr int cardPadding = 18;
constexpr int outlineGap = 4;   // the outline runs this far outside the explained part
constexpr int clearance = 14;   // free space kept around the outline and the tour's controls

juce::AttributedString styled (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    juce::AttributedString string;
    string.append (text, font, colour);
    string.setWordWrap (juce::AttributedString::byWord);
    return string;
}

/** The card goes as close to the explained part as it can without covering it or any of the
    tour's controls, narrow where it fits and wider where only a flat place is free; on the
    welcome and closing slides it sits in the middle, above the tour's text buttons. */
TextLayout placeText (const Slide& slide, juce::Rectangle<int> explained, const juce::RectangleList<int>& alsoShown,
                      const juce::RectangleList<int>& controls, bool centredCard, juce::LookAndFeel& lookAndFeel)
{
    auto* editorLookAndFeel = dynamic_cast<LookAndFeel_ArvoQuintel*> (&lookAndFeel);
    const auto typeface = editorLookAndFeel != nullptr ? editorLookAndFeel->getTypeface() : juce::Typeface::Ptr();
    const auto face = typeface != nullptr ? juce::Font (typeface) : juce::Font();

    juce::RectangleList<int> blocked (controls);
    blocked.add (explained.expanded (outlineGap));
    for (const auto& area : alsoShown)
        blocked.add (area.expanded (outlineGap));
    const auto frame = juce::Rectangle<int> (slideSize, slideSize).reduced (12);
    const auto target = centredCard ? juce::Point<int> (slideSize / 2, slideSize / 2 - 40) : explained.getCentre();

    std::optional<TextLayout> best;
    double bestDistance = 0.0;
    for (const auto width : cardWidths)
    {
        TextLayout layout;
        const auto textWidth = (float) (width - 2 * cardPadding);
        layout.title.createLayout (styled (slide.title, face.withHeight (26.0f), lookAndFeel.findColour (LookAndFeel_ArvoMeters::accentColourId)), textWidth);
        layout.body.createLayout (styled (slide.text, face.withHeight (17.0f), juce::Colours::white), textWidth);
        const auto height = (int) std::ceil (layout.title.getHeight() + 10.0f + layout.body.getHeight()) + 2 * cardPadding;

        for (int y = frame.getY(); y + height <= frame.getBottom(); y += 2)
            for (int x = frame.getX(); x + width <= frame.getRight(); x += 2)
            {
                const juce::Rectangle<int> card (x, y, width, height);
                bool free = true;
                for (const auto& area : blocked)
                    free = free && ! card.intersects (area.expanded (clearance));
                if (! free)
                    continue;

                const auto nearest = centredCard ? card.getCentre() : card.getConstrainedPoint (target);
                // Between equally near places, keep the card horizontally centred and narrow: it
                // reads calmer.
                const auto distance = nearest.getDistanceFrom (target) + 0.05 * std::abs (card.getCentreX() - slideSize / 2)
                                    + 0.02 * width;
                if (! best.has_value() || distance < bestDistance)
                {
                    layout.card = card;
                    best = layout;
                    bestDistance = distance;
                }
            }
    }

    if (! best.has_value())
        throw std::runtime_error (std::string ("no free place for the text of ") + slide.fileName);
    return *best;
}

juce::Image composeSlide (const juce::Image& editorPicture, juce::Rectangle<int> explained, const juce::RectangleList<int>& alsoShown,
                          const juce::RectangleList<int>& controls, const TextLayout& text, juce::LookAndFeel& lookAndFeel)
{
    juce::Image image (juce::Image::RGB, slideSize, slideSize, true);
    juce::Graphics g (image);
    g.drawImageAt (editorPicture, 0, 0);

    // Dim everything but the explained part (and what it brought up), which keep the editor's
    // own brightness.
    {
        juce::RectangleList<int> dimmed (image.getBounds());
        dimmed.subtract (explained.expanded (outlineGap));
        for (const auto& area : alsoShown)
            dimmed.subtract (area.expanded (outlineGap));
        g.saveState();
        g.reduceClipRegion (dimmed);
        g.fillAll (juce::Colours::black.withAlpha (0.76f));
        g.restoreState();
    }

    const auto accent = lookAndFeel.findColour (LookAndFeel_ArvoMeters::accentColourId);
    g.setColour (accent);
    // The outlines leave the tour's arrows and cross clear, and a part at the editor's edge keeps
    // its outline on the picture.
    juce::RectangleList<int> outlined (image.getBounds());
    for (const auto& control : controls)
        outlined.subtract (control.expanded (3));
    g.saveState();
    g.reduceClipRegion (outlined);
    const auto outline = [&image] (juce::Rectangle<int> area)
    { return area.toFloat().expanded ((float) outlineGap - 1.0f).getIntersection (image.getBounds().toFloat().reduced (1.5f)); };
    g.drawRoundedRectangle (outline (explained), 4.0f, 2.0f);
    g.setColour (accent.withAlpha (0.5f));
    for (const auto& area : alsoShown)
        g.drawRoundedRectangle (outline (area), 4.0f, 1.0f);
    g.restoreState();

    const auto card = text.card.toFloat();
    g.setColour (juce::Colour (0xf0121417));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (accent.withAlpha (0.6f));
    g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);

    const auto inner = card.reduced ((float) cardPadding);
    text.title.draw (g, inner.withHeight (text.title.getHeight()));
    text.body.draw (g, inner.withTrimmedTop (text.title.getHeight() + 10.0f));
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::var rectangleToVar (juce::Rectangle<int> r)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("x", r.getX());
    object->setProperty ("y", r.getY());
    object->setProperty ("width", r.getWidth());
    object->setProperty ("height", r.getHeight());
    return juce::var (object);
}

int run (const juce::File* folder)
{
    // A stereo programme of pink noise and a 1 kHz tone, played as a session plays it, so the
    // analysis builds up its averages.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    PluginProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.prepareToPlay (sampleRate, blockSize);
    const arvo::RealtimeProgramme programme (processor, sampleRate, 2, blockSize,
                                             arvo::RealtimeProgramme::pinkNoiseAndTone (sampleRate, 0.035f, 0.06f));
    std::unique_ptr<juce::AudioProcessorEditor> wrapper (processor.createEditorIfNeeded());
    // The processor is told before the editor goes, as a host does, on every way out.
    const auto closeEditor = [&] (juce::AudioProcessorEditor* e) { processor.editorBeingDeleted (e); };
    const std::unique_ptr<juce::AudioProcessorEditor, decltype (closeEditor)> closing (wrapper.get(), closeEditor);
    auto& editor = dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*wrapper).getEditor());
    wrapper->setVisible (true);
    editor.setSize (slideSize, slideSize);

    if (folder == nullptr)
    {
        listComponents (editor, editor, 0);
        return 0;
    }

    // Long enough for the average to settle and the twice-a-second readouts to follow it.
    pump (6000);

    auto& tour = editor.getTutorial();
    tour.setBounds (editor.getLocalBounds());

    juce::Array<juce::var> table;
    int index = 0;
    for (const auto& slide : slides)
    {
        const bool first = index == 0;
        const bool last = index == (int) std::size (slides) - 1;
        auto* component = arvo::tour::findById (editor, slide.componentId);
        if (component == nullptr)
        {
            std::cerr << "no component " << slide.componentId << " in the editor\n";
            return 1;
        }

        auto* toggle = slide.toggleButtonId != nullptr ? dynamic_cast<juce::Button*> (arvo::tour::findById (editor, slide.toggleButtonId)) : nullptr;
        if (toggle != nullptr)
        {
            toggle->setToggleState (true, juce::sendNotificationSync);
            pump (1500);
        }

        // The tour and the consent question belong over the slides, never inside them.
        for (auto* cover : std::initializer_list<juce::Component*> { &tour, &editor.getAnalyticsDialog(), &editor.getSettingsPage() })
            cover->setVisible (false);
        const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        if (toggle != nullptr)
            toggle->setToggleState (false, juce::sendNotificationSync);

        const auto explained = arvo::tour::boundsInEditor (editor, *component);
        juce::RectangleList<int> alsoShown;
        juce::Array<juce::var> alsoShownRows;
        for (const auto* id : slide.alsoShown)
        {
            auto* shown = arvo::tour::findById (editor, id);
            if (shown == nullptr)
            {
                std::cerr << "no component " << id << " in the editor\n";
                return 1;
            }
            const auto bounds = arvo::tour::boundsInEditor (editor, *shown);
            alsoShown.addWithoutMerging (bounds);
            auto* row = new juce::DynamicObject();
            row->setProperty ("component", juce::String (id));
            row->setProperty ("highlight", rectangleToVar (bounds));
            alsoShownRows.add (juce::var (row));
        }
        const auto controls = arvo::tour::tourControls (tour, first, last);
        const auto text = placeText (slide, explained, alsoShown, controls, first || last, editor.getLookAndFeel());
        const auto file = folder->getChildFile (slide.fileName);
        if (! writePng (composeSlide (picture, explained, alsoShown, controls, text, editor.getLookAndFeel()), file))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";

        auto* row = new juce::DynamicObject();
        row->setProperty ("file", slide.fileName);
        row->setProperty ("component", slide.componentId);
        row->setProperty ("highlight", rectangleToVar (explained));
        row->setProperty ("alsoShown", alsoShownRows);
        row->setProperty ("text", rectangleToVar (text.card));
        row->setProperty ("title", slide.title);
        row->setProperty ("body", slide.text);
        table.add (juce::var (row));
        ++index;
    }

    auto* document = new juce::DynamicObject();
    document->setProperty ("editorWidth", slideSize);
    document->setProperty ("editorHeight", slideSize);
    document->setProperty ("slides", table);
    const auto tableFile = folder->getChildFile ("slides.json");
    if (! tableFile.replaceWithText (juce::JSON::toString (juce::var (document)) + "\n"))
    {
        std::cerr << "could not write " << tableFile.getFullPathName() << "\n";
        return 1;
    }
    std::cout << tableFile.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String argument = argc == 2 ? juce::String (argv[1]) : juce::String();
    if (argument.isEmpty() || argument == "--help" || argument == "-h")
    {
        std::cerr << "usage: arvo_tutorial_slides <output folder> | --list\n";
        return 2;
    }

    const PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argument == "--list")
        return run (nullptr);

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argument));
    if (! folder.createDirectory())
        return 1;
    return run (&folder);
}
