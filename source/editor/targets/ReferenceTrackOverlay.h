#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

#include "ReferenceTrackViewController.h"

/** A layer over the whole editor that reports what happens to files offered as reference tracks:
    a message, a drop hint while files are dragged, one row per file coloured by outcome with a
    progress line while it is analysed, a spinner and Cancel while files load, and Close when the
    results need the user's attention. It shows with the first row and hides when the rows are
    cleared; it only listens to the view controller. Message thread only. */
class ReferenceTrackOverlay : public zuvo::ViewComponentOfType<zuvo::Overlay>,
                              public ReferenceTrackViewController::Listener
{
public:
    enum class TrackErrorClass { neutral = 0, warning = 1, error = 2 };
    enum State { hint = 0, loading = 1, results = 2 };

    static TrackErrorClass classify (int code);

    class TrackItem : public zuvo::ViewComponentOfType<juce::Component>
    {
    public:
        TrackItem (ReferenceTrackOverlay& overlay, int rowId);

        void update (const ReferenceTrackViewController::FileRow& row, int flags);
        void resized() override;
        void paint (juce::Graphics&) override;
        void lookAndFeelChanged() override;

        /** The text as shown: the title cut, with an ellipsis, to what the row's width holds. */
        juce::String getText() const { return text.getText(); }
        juce::Colour getTextColour() const;
        int getProgress() const noexcept { return progress; }
        /** The width of the progress line as painted. */
        int getProgressLineWidth() const;
        /** How many times the text has been laid out for painting. */
        int getNumLayouts() const noexcept { return numLayouts; }
        /** How many characters the last cut of the text measured: what a long title costs. */
        int getNumCharactersMeasured() const noexcept { return numCharactersMeasured; }
        int textWidth = 0;

        /** A title is never measured beyond this many characters: far more than the widest row
            shows, and few enough that cutting one to the row's width takes no noticeable time. */
        static constexpr int maximumMeasuredTitleLength = 1024;

    private:
        /** Sets the text from the row's parts, the font and the width, and measures it. */
        void rebuildText();
        juce::String textForWidth (const juce::Font& font, float width);
        float widthOf (const juce::Font& font, const juce::String& text);

        ReferenceTrackOverlay& owner;
        juce::String fileName, title, status;
        int colourId = juce::Label::textColourId;
        juce::AttributedString text;
        /** Built on the first paint after the text or its width changed, never per progress step. */
        juce::TextLayout layout;
        int layoutWidth = -1;
        bool layoutIsCurrent = false;
        int numLayouts = 0;
        int numCharactersMeasured = 0;
        int progress = 0;
    };

    ReferenceTrackOverlay (movra::ViewLinkBase& parent, const juce::String& name, ReferenceTrackViewController& controller,
                           std::unique_ptr<juce::Drawable> dropHint);
    ~ReferenceTrackOverlay() override;

    void setState (State state);

    void numTracksBeingLoadedChanged (int n) override;
    void rowChanged (int id, int flags, const ReferenceTrackViewController::FileRow& row) override;
    void draggedFilesChecked (int) override;
    void droppedFilesSubmitted (bool any) override;
    void rowsCleared() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    const juce::String& getMessage() const noexcept { return message; }
    bool needsAttention() const noexcept { return attention; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }
    zuvo::ProgressSpinner& getSpinner() noexcept { return spinner; }
    juce::Drawable& getDropHint() noexcept { return *dropHint; }
    TrackItem* getItem (int id) const;
    /** The row ids of each class, in display order. */
    const std::array<std::vector<int>, 3>& getClassLists() const noexcept { return classLists; }

    juce::Font font (int fontId) const;

private:
    void createAndAssignCancelButton();
    void createAndAssignCloseButton();
    void styleButton (juce::TextButton& button);
    void applyStateSettings (State state);

    ReferenceTrackViewController& controller;
    std::unique_ptr<juce::Drawable> dropHint;
    zuvo::ProgressSpinner spinner;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::TextButton> closeButton;
    juce::String message;
    bool attention = false;
    std::map<int, std::unique_ptr<TrackItem>> items;
    std::array<std::vector<int>, 3> classLists;
};
