#pragma once

namespace zuvo
{
/** Covers its parent with a colour or a gradient and an optional picture, and keeps a list of
    components that it brings in front of itself whenever its visibility changes. */
class Overlay : public juce::Component
{
public:
    explicit Overlay (juce::Colour backgroundColour);
    ~Overlay() override;

    void addFrontComponent (juce::Component* component);
    void removeFrontComponent (juce::Component* component);

    void setDrawable (const juce::Drawable& drawableToCopy);
    void setBackgroundGradient (const juce::ColourGradient& gradient);
    void setBackgroundColour (juce::Colour colour);
    void setDrawablePlacement (juce::RectanglePlacement placement) { drawablePlacement = placement.getFlags(); repaint(); }

    juce::Drawable* getDrawable() const noexcept { return drawable.get(); }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

protected:
    juce::Colour backgroundColour;
    juce::ColourGradient backgroundGradient;
    std::unique_ptr<juce::Drawable> drawable;
    std::vector<juce::Component*> frontComponents;
    int drawablePlacement = juce::RectanglePlacement::fillDestination;

private:
    void bringFrontComponentsForward();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Overlay)
};

/** A sequence of full-size slides with "previous", "next" and "close" buttons. */
class SlideShow : public juce::Component,
                  public juce::Button::Listener
{
public:
    SlideShow();
    ~SlideShow() override;

    /** A new slide showing the picture in the data (any format juce::Drawable reads). */
    Overlay* addSlide (const void* data, size_t sizeInBytes);
    void removeSlide (juce::Component* slide);

    void showSlide (int index);
    void showNextSlide();
    void showPreviousSlide();
    void start();
    void showCurrentSlide();
    void close();
    void hideNavigation();
    void showNavigation();

    int getNumSlides() const noexcept { return slides.size(); }
    int getCurrentIndex() const noexcept { return currentIndex; }
    juce::Component* getCurrentSlide() const noexcept { return currentSlide; }
    bool isNavigationVisible() const noexcept { return navigationVisible; }
    juce::ShapeButton& getPreviousButton() noexcept { return *previousButton; }
    juce::ShapeButton& getNextButton() noexcept { return *nextButton; }
    juce::ShapeButton& getCloseButton() noexcept { return *closeButton; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

protected:
    std::unique_ptr<juce::ShapeButton> previousButton;
    std::unique_ptr<juce::ShapeButton> nextButton;
    std::unique_ptr<juce::ShapeButton> closeButton;
    juce::OwnedArray<juce::Component> slides;
    juce::Component* currentSlide = nullptr;
    int currentIndex = 0;
    bool navigationVisible = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlideShow)
};
} // namespace zuvo
