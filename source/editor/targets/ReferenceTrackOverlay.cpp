/*
 * Turns the view controller's callbacks about offered files into a message, buttons and one text
 * row per file. Row updates arrive through rowChanged, which creates a TrackItem for a new id,
 * files that id in the list of its outcome class and lays the rows out again; a known id only has
 * its item updated. The state sets the message and the visible controls, while the attention flag,
 * raised by a warning or error row, decides whether results stay open or close at once. Ids in
 * classLists need an entry in items, because sorting and layout look them up with at().
 */
#include "ReferenceTrackOverlay.h"
#include "TargetViewHelpers.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace
{
using Codes = zuvo::ReadingCodes;
using Class = ReferenceTrackOverlay::TrackErrorClass;

/** Every other code is an error. */
constexpr zuvo::ConstantMap<int, Class, 6> errorClasses { {
    std::pair<int, Class> { Codes::success, Class::neutral },
    { Codes::cancelled, Class::neutral },
    { Codes::markedForAnalyzing, Class::neutral },
    { Codes::analyzing, Class::neutral },
    { Codes::alreadyLoaded, Class::warning },
    { Codes::maximumTracksReached, Class::warning },
} };

// Indexed by State, so the order has to follow that enum: hint 0, loading 1, results 2.
const char* const stateMessages[] { "Drop audio file(s) to load them as reference track(s)...",
                                    "Loading and analyzing reference track(s)...",
                                    "Not all files could be loaded as requested, see below for results." };
} // namespace

ReferenceTrackOverlay::TrackErrorClass ReferenceTrackOverlay::classify (int code)
{
    // contains() comes first because a code outside the map has no value for at() to return; being
    // absent is what makes a code an error.
    return errorClasses.contains (code) ? errorClasses.at (code) : TrackErrorClass::error;
}

//==============================================================================
ReferenceTrackOverlay::TrackItem::TrackItem (ReferenceTrackOverlay& overlay, int rowId)
    : zuvo::ViewComponentOfType<juce::Component> (overlay, "ReferenceTrackOverlay::TrackItem_" + juce::String (rowId)),
      owner (overlay)
{
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);
}

// flags is a bit set, so text and progress changes can arrive in one call. Name, title and status
// are refreshed together even if just one changed, which keeps the three strings from the same
// row.
void ReferenceTrackOverlay::TrackItem::update (const ReferenceTrackViewController::FileRow& row, int flags)
{
    if ((flags & (ReferenceTrackViewController::titleChanged | ReferenceTrackViewController::codeChanged)) != 0)
    {
        fileName = zuvo::FileNameText::fileNameOf (row.path);
        title = row.title;
        status = ReferenceTrackViewController::getResultText (row.code);

        switch (classify (row.code))
        {
            // Neutral covers finished and unfinished files alike, so success is singled out for
            // the accent colour. Only the id is stored; rebuildText resolves it to a colour.
            case TrackErrorClass::neutral: colourId = row.code == Codes::success ? (int) LookAndFeel_ArvoMeters::accentColourId : (int) juce::Label::textColourId; break;
            case TrackErrorClass::warning: colourId = LookAndFeel_ArvoMeters::warningColourId; break;
            case TrackErrorClass::error:   colourId = LookAndFeel_ArvoMeters::errorColourId; break;
        }
        rebuildText();
    }
    // A progress step only moves the line: the text and its layout stay as they are.
    if ((flags & ReferenceTrackViewController::progressChanged) != 0)
        progress = row.progress;

    repaint();
}

// Adds to the running count before measuring, so the count sums the calls made since rebuildText
// reset it: texts of 40 and 30 characters give 70.
float ReferenceTrackOverlay::TrackItem::widthOf (const juce::Font& f, const juce::String& text)
{
    numCharactersMeasured += text.length();
    return f.getStringWidthFloat (text);
}

// Composes "file (title): status" and shortens nothing but the title to reach the width. A width
// of zero or less means the row has no size yet, and the text is then returned without measuring.
juce::String ReferenceTrackOverlay::TrackItem::textForWidth (const juce::Font& f, float width)
{
    juce::String suffix;
    if (status.isNotEmpty())
        suffix << ": " << status;
    // A title that is missing or merely repeats the file name adds nothing, so the brackets are
    // dropped. This text is returned whole even when it is wider than the row.
    if (title.isEmpty() || title == fileName)
        return fileName + suffix;

    const auto withTitle = [&] (const juce::String& shownTitle) { return fileName + " (" + shownTitle + ")" + suffix; };

    // A file's title can be thousands of characters without a space, and laying out or even
    // measuring such a text takes seconds of the message thread. Only its start is ever looked
    // at; cutting counts characters, never bytes, so a multibyte character is never split.
    const auto measured = title.substring (0, maximumMeasuredTitleLength);
    const auto isCut = title.length() > measured.length();
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    if (! isCut)
    {
        auto whole = withTitle (title);
        if (width <= 0.0f || widthOf (f, whole) <= width)
            return whole;
    }
    else if (width <= 0.0f)
    {
        return withTitle (measured + ellipsis); // not laid out yet: its width cuts it further
    }

    // The longest start of the title that, with the ellipsis, leaves the row's text within the
    // row; the file name and the status are always shown whole.
    const auto cutTo = [&] (int n) { return withTitle (measured.substring (0, n).trimEnd() + ellipsis); };
    // Binary search between a length taken to fit and one taken not to. Zero is never measured: if
    // not even that fits, the result is a bare ellipsis in the brackets and the text is wider than
    // the row.
    auto fitting = 0;
    // An uncut title was just found too wide as a whole, so its full length is ruled out; of a
    // title cut at 1024 all 1024 characters may still fit, so the bound is 1025. With 8 characters
    // of which 5 fit, n goes 4 (fits), 6 (too long), 5 (fits) and the loop ends at 5.
    auto tooLong = isCut ? measured.length() + 1 : measured.length();
    while (tooLong - fitting > 1)
    {
        const auto n = fitting + (tooLong - fitting) / 2;
        if (widthOf (f, cutTo (n)) <= width)
            fitting = n;
        else
            tooLong = n;
    }
    return cutTo (fitting);
}

// Must run after any change of the parts, the colour id, the font or the width, since the shown
// text, its measured width and the cached layout depend on them.
void ReferenceTrackOverlay::TrackItem::rebuildText()
{
    const auto f = owner.font (zuvo::LookAndFeel::smallTextFontId);
    numCharactersMeasured = 0;
    const auto shown = textForWidth (f, (float) getWidth());
    text.clear();
    text.append (shown, f, owner.findColour (colourId));
    // Rounded up because this becomes the layout's width: 120.3 gives 121, while 120 could push
    // the last word onto a second line.
    textWidth = (int) std::ceil (widthOf (f, shown));
    layoutIsCurrent = false;
}

juce::Colour ReferenceTrackOverlay::TrackItem::getTextColour() const
{
    // Until text has been appended there is no attribute to read, and a default colour is
    // returned.
    return text.getNumAttributes() > 0 ? text.getAttribute (0).colour : juce::Colour();
}

void ReferenceTrackOverlay::TrackItem::resized()
{
    // The width decides how much of a long title fits.
    rebuildText();
}

// Font and colour come from the owner's look and feel and are baked into the attributed text, so
// both have to be fetched again.
void ReferenceTrackOverlay::TrackItem::lookAndFeelChanged()
{
    rebuildText();
    repaint();
}

int ReferenceTrackOverlay::TrackItem::getProgressLineWidth() const
{
    // The cast turns negative values into huge ones, so one comparison limits the line to 0 to 99;
    // at 100 it disappears.
    if ((unsigned) progress > 99u)
        return 0;
    const auto tw = textWidth < 1 ? 0 : textWidth;
    // The line grows along the text, not the row: a text 200 pixels wide at 45 percent gives 90
    // pixels.
    return juce::jmax (0, progress * tw / 100);
}

void ReferenceTrackOverlay::TrackItem::paint (juce::Graphics& g)
{
    const auto tw = textWidth < 1 ? 0 : textWidth;
    // Text and progress line share this left edge. It is negative for a text wider than the row,
    // which then overhangs equally on both sides.
    const auto x = (getWidth() - tw) / 2;
    if ((unsigned) progress <= 99u)
    {
        g.setColour (owner.findColour (LookAndFeel_ArvoMeters::accentColourId));
        g.fillRect (x, getHeight() - 1, getProgressLineWidth(), 1);
    }

    const auto area = juce::Rectangle<int> (x, 0, tw, getHeight());
    if (text.getText().isEmpty() || ! g.clipRegionIntersects (area))
        return;
    // Laying out is the costly step, so the result is kept until rebuildText invalidates it or the
    // width differs; repaints for progress reuse it.
    if (! layoutIsCurrent || layoutWidth != tw)
    {
        layout.createLayout (text, (float) tw);
        layoutWidth = tw;
        layoutIsCurrent = true;
        ++numLayouts;
    }
    layout.draw (g, area.toFloat());
}

//==============================================================================
ReferenceTrackOverlay::ReferenceTrackOverlay (movra::ViewLinkBase& parent, const juce::String& name,
                                              ReferenceTrackViewController& viewController, std::unique_ptr<juce::Drawable> hint)
    : zuvo::ViewComponentOfType<zuvo::Overlay> (parent, name, juce::Colour()),
      controller (viewController),
      dropHint (std::move (hint)),
      spinner (findColour (LookAndFeel_ArvoMeters::accentColourId))
{
    // An empty drawable stands in for a missing hint, so the other methods can dereference
    // dropHint without a check.
    if (dropHint == nullptr)
        dropHint = std::make_unique<juce::DrawableRectangle>();
    addChildComponent (*dropHint);
    addChildComponent (spinner);
    createAndAssignCancelButton();
    createAndAssignCloseButton();
    // Registered last, because the callbacks dereference the buttons created above.
    controller.addListener (this);
}

ReferenceTrackOverlay::~ReferenceTrackOverlay()
{
    // Unregistering comes first so that no callback arrives during teardown. The items go next,
    // while the overlay they hold as owner is still intact.
    controller.removeListener (this);
    items.clear();
}

juce::Font ReferenceTrackOverlay::font (int fontId) const
{
    return TargetViewHelpers::styleFont (*this, fontId);
}

// The colours are looked up once and stored in the button, so a later look and feel change does
// not reach them through this method.
void ReferenceTrackOverlay::styleButton (juce::TextButton& button)
{
    auto& properties = button.getProperties();
    properties.set ("button_outlineColour", findColour (LookAndFeel_ArvoMeters::separatorColourId).toString());
    properties.set ("button_backgroundOffHoverColour", findColour (LookAndFeel_ArvoMeters::lightGreyColourId).toString());
    properties.set ("button_textHoverColour", juce::Colours::black.toString());
    properties.set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::white.withAlpha ((juce::uint8) 230));
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
}

void ReferenceTrackOverlay::createAndAssignCancelButton()
{
    cancelButton = std::make_unique<juce::TextButton> ("RefTrackOverlay::cancelButton", "Cancel loading the reference tracks.");
    cancelButton->setButtonText ("Cancel");
    styleButton (*cancelButton);
    cancelButton->onClick = [this]
    {
        // Cleared before cancelling, so that warnings or errors seen so far do not hold the
        // results open; a row that turns non-neutral afterwards raises it again.
        attention = false;
        controller.cancelLoadingReferenceTracks();
    };
    addChildComponent (*cancelButton);
}

void ReferenceTrackOverlay::createAndAssignCloseButton()
{
    closeButton = std::make_unique<juce::TextButton> ("RefTrackOverlay::closeButton", "Close the file loading results overview.");
    closeButton->setButtonText ("Close");
    styleButton (*closeButton);
    // Hiding is left to rowsCleared; the button only tells the controller.
    closeButton->onClick = [this] { controller.cancelFileDrag(); };
    addChildComponent (*closeButton);
}

// Shared by the state callbacks and rowsCleared. It leaves rows and the attention flag alone, but
// entering results can call back into the controller.
void ReferenceTrackOverlay::applyStateSettings (State state)
{
    message = stateMessages[state];

    if (state == loading)
    {
        spinner.setArcLength (juce::MathConstants<float>::halfPi);
        spinner.start();
    }
    else if (state == results)
    {
        spinner.stop (false);
        spinner.setArcLength (juce::MathConstants<float>::twoPi);
    }
    else
    {
        spinner.stop (true);
    }

    // Loading that ended with every row neutral needs no look at the results: close at once.
    if (state == results && ! attention)
        controller.cancelFileDrag();

    dropHint->setVisible (state == hint);
    cancelButton->setVisible (state == loading);
    closeButton->setVisible (state == results);
    setMouseCursor (state == hint ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void ReferenceTrackOverlay::setState (State state) { applyStateSettings (state); }

// A count of zero means loading has ended, so the last track to finish is what brings up the
// results.
void ReferenceTrackOverlay::numTracksBeingLoadedChanged (int n) { setState (n != 0 ? loading : results); }

void ReferenceTrackOverlay::draggedFilesChecked (int)
{
    // The hint state's settings; the rows and the attention flag stay as they are.
    message = stateMessages[hint];
    spinner.stop (true);
    dropHint->setVisible (true);
    cancelButton->setVisible (false);
    closeButton->setVisible (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    repaint();
}

// When nothing was submitted there is no loading phase, and the results are judged straight away.
void ReferenceTrackOverlay::droppedFilesSubmitted (bool any) { setState (any ? loading : results); }

void ReferenceTrackOverlay::rowChanged (int id, int flags, const ReferenceTrackViewController::FileRow& row)
{
    const auto found = items.find (id);
    // A new row needs the full set of flags; a partial change for an unknown id creates nothing.
    if (flags == ReferenceTrackViewController::allChanged && found == items.end())
    {
        auto item = std::make_unique<TrackItem> (*this, id);
        item->update (row, flags);
        addChildComponent (*item);
        items.emplace (id, std::move (item));

        // The list is chosen from the code the row arrives with. Later updates recolour the item
        // but do not move its id to another list.
        auto& list = classLists[(size_t) classify (row.code)];
        list.push_back (id);
        // The comparator reads item texts, so the item must already be updated and in the map.
        // Natural order puts "Take 2" before "Take 10", and equal texts keep their order of
        // arrival.
        std::stable_sort (list.begin(), list.end(), [this] (int a, int b)
                          { return items.at (a)->getText().compareNatural (items.at (b)->getText()) < 0; });
        resized();
        setVisible (true);
    }
    else if (found != items.end())
    {
        found->second->update (row, flags);
    }

    // Only ever raised here, so one bad row keeps the results open even if later rows are neutral.
    if (classify (row.code) != TrackErrorClass::neutral)
        attention = true;
}

void ReferenceTrackOverlay::rowsCleared()
{
    setVisible (false);
    applyStateSettings (hint);
    // The id lists are emptied before the items, so no id is left pointing at a removed item for
    // resized to look up.
    for (auto& list : classLists)
        list.clear();
    items.clear();
    attention = false;
}

ReferenceTrackOverlay::TrackItem* ReferenceTrackOverlay::getItem (int id) const
{
    const auto found = items.find (id);
    return found == items.end() ? nullptr : found->second.get();
}

// Proportions follow the overlay's size: at 1000 by 600, s is 160, the centre is (500, 252), the
// buttons are 80 by 32 and the first row starts at (100, 336).
void ReferenceTrackOverlay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = juce::roundToInt (0.16f * (float) w);
    const juce::Point<int> centre (juce::roundToInt (0.5f * (float) w), juce::roundToInt (0.42f * (float) h));

    const auto side = juce::jmax (s, 0);
    // A zero-sized target gives no usable transform, so the hint keeps its old one until there is
    // a width.
    if (side > 0)
        dropHint->setTransformToFit (juce::Rectangle<int> (side, side).withCentre (centre).toFloat(), juce::RectanglePlacement::centred);
    spinner.setBounds (juce::Rectangle<int> (s, s).withCentre (centre));
    const auto buttonBounds = juce::Rectangle<int> (s / 2, s / 5).withCentre (centre);
    cancelButton->setBounds (buttonBounds);
    closeButton->setBounds (buttonBounds);

    const auto r = juce::roundToInt (1.33f * font (zuvo::LookAndFeel::smallTextFontId).getHeight());
    juce::Rectangle<int> rect (juce::roundToInt (0.1f * (float) w), juce::roundToInt (0.56f * (float) h), juce::roundToInt (0.8f * (float) w), r);
    // Array order is neutral, warning, error, which is also the order down the screen.
    for (const auto& list : classLists)
    {
        for (const auto id : list)
        {
            auto& item = *items.at (id);
            item.setBounds (rect);
            rect = rect.translated (0, r);
            // rect has already moved on to the next row's place, so an item shows only while one
            // more row height fits below it.
            item.setVisible (rect.getX() >= 0 && rect.getY() >= 0 && rect.getRight() <= w && rect.getBottom() <= h);
        }
        // The half-row gap is added after an empty list too, so warnings start half a row lower
        // even without neutral rows.
        rect = rect.translated (0, r / 2);
    }
}

void ReferenceTrackOverlay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (LookAndFeel_ArvoMeters::dialogBackgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (font (zuvo::LookAndFeel::headlineFontId));
    // The x given is the middle of the text and the y its baseline, not a top left corner.
    g.drawSingleLineText (message, juce::roundToInt (0.5f * (float) getWidth()), juce::roundToInt (0.28f * (float) getHeight()),
                          juce::Justification::horizontallyCentred);
}
