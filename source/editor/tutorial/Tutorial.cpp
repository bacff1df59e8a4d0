/*
 * Builds the slides from the configured images, hangs four text buttons on the first and last of
 * them, and steers the inherited slide show from button clicks. The slides belong to the slide
 * show and the text buttons to this class, so the two are tied only by parentage. Moves between
 * slides go through showSlide with an index wrapped by the slide count, and each change of
 * navigationVisible is followed by showCurrentSlide. An empty slide list is allowed: the buttons
 * then exist without a parent and the moves do nothing.
 */
#include "Tutorial.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace Common
{
namespace
{
constexpr float outlineWidth = 2.0f;
} // namespace

Tutorial::Tutorial (const Config& configuration)
    : config (configuration)
{
    // The slides must come first, because the buttons below are added to firstSlide and lastSlide.
    createSlides();

    createButton (startButton, "take the tour", firstSlide, [this] { start(); });
    createButton (infoButton, "learn more...", firstSlide, [this] { openLearnMoreLink(); });
    createButton (endButton, "let's go!", lastSlide, [this] { finishTour(); });
    createButton (endInfoButton, "learn more...", lastSlide, [this] { openLearnMoreLink(); });

    // The resting look, which mouseExit brings back after a hover.
    for (auto* button : { closeButton.get(), nextButton.get(), previousButton.get() })
        button->setOutline (juce::Colours::white, outlineWidth);
}

Tutorial::~Tutorial()
{
    // The text buttons are children of slides the slide show owns: take them out first.
    for (auto* button : { startButton.get(), infoButton.get(), endInfoButton.get(), endButton.get() })
        if (button != nullptr)
            if (auto* parent = button->getParentComponent())
                parent->removeChildComponent (button);

    startButton.reset();
    infoButton.reset();
    endInfoButton.reset();
    endButton.reset();
}

void Tutorial::createSlides()
{
    const auto& slides = config.slides;
    if (slides.empty())
        return;

    // Computed only after the check for an empty list, since 0 - 1 would wrap to a huge unsigned
    // index.
    lastSlideIndex = (juce::uint64) slides.size() - 1;
    firstSlide = addSlide (slides.front().data, (size_t) slides.front().size);

    // Covers the slides between the two ends: with four slides it adds 1 and 2, with two or fewer
    // it adds none.
    for (std::size_t i = 1; i < lastSlideIndex; ++i)
        addSlide (slides[i].data, (size_t) slides[i].size);

    // With a single slide it is both the welcome and the closing slide.
    lastSlide = lastSlideIndex == 0 ? firstSlide : addSlide (slides.back().data, (size_t) slides.back().size);
}

juce::TextButton& Tutorial::createButton (std::unique_ptr<juce::TextButton>& button, const juce::String& text,
                                          juce::Component* slide, std::function<void()> onClick)
{
    auto& created = zuvo::createAndAssign (button, text);
    created.setButtonText (text);
    styleButton (created);
    created.onClick = std::move (onClick);
    // Without slides the button stays parentless but still exists, so resized and the getters can
    // use it.
    if (slide != nullptr)
        slide->addAndMakeVisible (created);
    return created;
}

void Tutorial::styleButton (juce::TextButton& button)
{
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    zuvo::LookAndFeel::setColourProperty (button, "button_outlineColour", juce::Colours::white);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}

void Tutorial::restart()
{
    navigationVisible = false;
    showCurrentSlide();

    // With no slides there is nothing to show, and the visibility is left alone.
    if (getNumSlides() > 0)
    {
        setVisible (true);
        showSlide (0);
    }
}

void Tutorial::start()
{
    if (getNumSlides() == 0)
        return;

    // From slide 0 of 4 this goes to 1; with a single slide (0 + 1) % 1 stays at 0. The check
    // above prevents a remainder by zero.
    showSlide ((currentIndex + 1) % getNumSlides());
    navigationVisible = true;
    showCurrentSlide();
}

void Tutorial::openLearnMoreLink()
{
    juce::String ignored;
    zuvo::LinkOpener::openSecure (config.learnMoreLink, ignored);
}

void Tutorial::finishTour()
{
    // Stored before the slide check, so the tour counts as taken even when there is no slide to
    // hide.
    if (auto* preferences = zuvo::PreferencesManager::getInstance())
        preferences->setValue (config.preferenceKey, "true", 0);

    if (getNumSlides() > 0 && getCurrentSlide() != nullptr)
        setVisible (false);
}

void Tutorial::buttonClicked (juce::Button* button)
{
    const auto count = getNumSlides();
    if (count == 0)
        return;

    // Adding count before taking 1 away keeps the sum from going below zero: from slide 0 of 5, (0
    // + 5 - 1) % 5 gives 4.
    if (button == previousButton.get())
        showSlide ((currentIndex + count - 1) % count);
    else if (button == nextButton.get())
        showSlide ((currentIndex + 1) % count);
    else if (button == closeButton.get())
        finishTour();

    // Navigation goes off on the last slide, which has its own closing buttons, and on for the
    // others: with five slides, index 4 hides it and index 3 shows it.
    navigationVisible = (juce::uint64) currentIndex != lastSlideIndex;
    showCurrentSlide();
}

bool Tutorial::isNavigationButton (const juce::Component* component) const
{
    // The null check keeps a null component from matching a button pointer that is itself null.
    return component != nullptr
           && (component == previousButton.get() || component == nextButton.get() || component == closeButton.get());
}

void Tutorial::mouseEnter (const juce::MouseEvent& event)
{
    // The cast relies on this check: events from other components must not reach it.
    if (isNavigationButton (event.eventComponent))
        static_cast<juce::ShapeButton*> (event.eventComponent)->setOutline (findColour (LookAndFeel_ArvoMeters::accentColourId), outlineWidth);
}

void Tutorial::mouseExit (const juce::MouseEvent& event)
{
    if (isNavigationButton (event.eventComponent))
        static_cast<juce::ShapeButton*> (event.eventComponent)->setOutline (juce::Colours::white, outlineWidth);
}

void Tutorial::resized()
{
    // The base lays out first, so that the positions set below have the last word.
    zuvo::SlideShow::resized();

    const auto W = getWidth();
    const auto H = getHeight();

    // Fractions of the parent's size: a top of 0.475 with a height of 0.05 centres the arrow on
    // the middle line.
    previousButton->setBoundsRelative (0.0f, 0.475f, 0.05f, 0.05f);
    nextButton->setBoundsRelative (0.95f, 0.475f, 0.05f, 0.05f);
    closeButton->setBoundsRelative (0.95f, 0.05f, 0.015f, 0.03f);

    const auto w = juce::roundToInt (0.2 * W);
    const auto h = juce::roundToInt (0.045 * H);
    // At 1000 by 600 this is 200 by 27 pixels at x 400, y 420.
    startButton->setBounds (W / 2 - w / 2, juce::roundToInt (0.7 * H), w, h);
    infoButton->setBounds (W / 2 - w / 2, juce::roundToInt (0.775 * H), w, h);

    // The closing buttons sit on the last slide, which has the tutorial's size.
    auto relative = [W, H] (juce::Component& c, double x, double y, double width, double height)
    {
        c.setBounds (juce::roundToInt (x * W), juce::roundToInt (y * H), juce::roundToInt (width * W), juce::roundToInt (height * H));
    };
    // The x of 0 is only provisional; the centring loop below sets the final one.
    relative (*endButton, 0.0, 0.725, 0.2, 0.045);
    relative (*endInfoButton, 0.0, 0.8, 0.2, 0.045);

    const auto centreX = juce::roundToInt (0.5 * W);
    // Adding half the height cancels what setCentrePosition subtracts, so only x changes: a height
    // of 27 adds 13 and takes 13 away.
    for (auto* button : { startButton.get(), infoButton.get(), endInfoButton.get(), endButton.get() })
        button->setCentrePosition (centreX, button->getY() + button->getHeight() / 2);
}
} // namespace Common
