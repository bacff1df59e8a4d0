#pragma once

namespace zuvo
{
/** A developer tool: a frame over one component of a running editor that can be dragged and
    resized with the mouse; the component follows it, a small window prints its bounds, and a
    right-click copies the bounds to the clipboard as source text. Message thread. */
class LiveConstrainer : public juce::Component
{
public:
    /** Prints the bounds in pixels and as shares of the target's parent. */
    class InfoComponent : public juce::Component
    {
    public:
        static constexpr int infoWidth = 120;
        static constexpr int infoHeight = 75;

        explicit InfoComponent (juce::Component& target);
        void setBoundsToPrint (juce::Rectangle<int> r) { printed = r; }
        juce::String getText() const;
        void paint (juce::Graphics&) override;

    private:
        juce::Rectangle<int> printed;
        juce::Component& target;
    };

    /** A resizing border that is active but not drawn. */
    class Resizer : public juce::ResizableBorderComponent
    {
    public:
        using juce::ResizableBorderComponent::ResizableBorderComponent;
        void paint (juce::Graphics&) override {}
    };

    explicit LiveConstrainer (juce::Component& target);
    ~LiveConstrainer() override;

    void setOutlineColour (juce::Colour);
    juce::Component* getTarget() const noexcept { return target; }
    bool isOutlineVisible() const noexcept { return outlineVisible; }
    InfoComponent& getInfo() noexcept { return *info; }
    Resizer& getResizer() noexcept { return *resizer; }
    const juce::ComponentBoundsConstrainer& getSizeLimits() const noexcept { return sizeLimits; }

    /** The text a right-click copies: pixels, or shares of the parent's size. */
    juce::String getBoundsText (bool asProportions) const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;

private:
    juce::Rectangle<int> getReferenceArea() const;
    bool isResizing() const;
    void update();
    void showInfo (bool show);

    std::unique_ptr<InfoComponent> info;
    std::unique_ptr<Resizer> resizer;
    juce::Component* target = nullptr;
    juce::ComponentBoundsConstrainer sizeLimits;
    bool outlineVisible = true;
    juce::Colour outlineColour { 0xffff00ff };
    juce::Point<int> mouseDownPosition;
    juce::Rectangle<float> relativeBounds;
};

/** Watches every mouse event of the application: a Shift+Ctrl+Alt click on a component puts a
    live constrainer on it, the same click on a constrainer removes it. Message thread. */
class LiveGroupConstrainer : public juce::MouseListener
{
public:
    class Highlighter : public juce::Component
    {
    public:
        Highlighter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    LiveGroupConstrainer();
    ~LiveGroupConstrainer() override;

    void addConstrainer (juce::Component&);
    void removeConstrainer (juce::Component&);
    LiveConstrainer* findConstrainer (juce::Component& target) const;
    Highlighter& getHighlighter() noexcept { return *highlighter; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    static bool isChord (const juce::ModifierKeys& mods) { return mods.isShiftDown() && mods.isCtrlDown() && mods.isAltDown(); }

    juce::OwnedArray<LiveConstrainer> constrainers;
    std::unique_ptr<Highlighter> highlighter;
};

/** Lays a design image over the editor, with adjustable opacity, to compare the running layout
    with a drawing. */
class DraftOverlay : public juce::Component
{
public:
    DraftOverlay();

    /** Loads the image (as the file dialog does); a folder, an empty path or a missing file changes
        nothing. */
    void loadImage (const juce::File&);
    const juce::Image& getOverlayImage() const noexcept { return overlayImage; }

    juce::TextButton* getLoadFileButton() const noexcept { return loadFileButton.get(); }
    juce::TextButton* getToggleButton() const noexcept { return toggleButton.get(); }
    juce::Slider* getAlphaSlider() const noexcept { return alphaSlider.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::TextButton* createAndAssignLoadFileButton();
    juce::TextButton* createAndAssignToggleButton();
    juce::Slider* createAndAssignAlphaSlider();

    std::unique_ptr<juce::TextButton> loadFileButton, toggleButton;
    std::unique_ptr<juce::Slider> alphaSlider;
    juce::Image overlayImage;
    std::unique_ptr<juce::FileChooser> fileChooser;
};
} // namespace zuvo
