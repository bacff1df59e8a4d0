#pragma once

#include <vector>

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>
#include <zuvo_utilities/zuvo_utilities.h>
#include <zuvo_widgets/zuvo_widgets.h>

namespace Common
{
/** The guided tour: full-size picture slides with arrows and a cross, a welcome slide with "take
    the tour" and "learn more...", and a closing slide with "let's go!" and "learn more...".
    Finishing or closing the tour stores "true" under the configured preference key; the editor
    restarts the tour while that preference is not "true". Message thread only. */
class Tutorial : public zuvo::SlideShow
{
public:
    struct SlideImage
    {
        const void* data = nullptr;
        int size = 0;
    };

    struct Config
    {
        juce::String preferenceKey;
        juce::String learnMoreLink;
        std::vector<SlideImage> slides;
    };

    explicit Tutorial (const Config& config);
    ~Tutorial() override;

    /** Back to the welcome slide, without navigation, and shown. */
    void restart();
    /** "take the tour": the slide after the current one, with navigation. */
    void start();
    /** Opens the learn-more address in the browser (through the library's link rule). */
    void openLearnMoreLink();
    /** Stores the tour as taken and hides the tutorial. */
    void finishTour();

    void buttonClicked (juce::Button*) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    juce::TextButton& getStartButton() noexcept { return *startButton; }
    juce::TextButton& getInfoButton() noexcept { return *infoButton; }
    juce::TextButton& getEndButton() noexcept { return *endButton; }
    juce::TextButton& getEndInfoButton() noexcept { return *endInfoButton; }
    juce::Component* getFirstSlide() const noexcept { return firstSlide; }
    juce::Component* getLastSlide() const noexcept { return lastSlide; }

protected:
    virtual void createSlides();

private:
    void styleButton (juce::TextButton& button);
    juce::TextButton& createButton (std::unique_ptr<juce::TextButton>& button, const juce::String& text,
                                    juce::Component* slide, std::function<void()> onClick);
    bool isNavigationButton (const juce::Component* component) const;

    zuvo::Overlay* firstSlide = nullptr;
    zuvo::Overlay* lastSlide = nullptr;
    juce::uint64 lastSlideIndex = 0;
    std::unique_ptr<juce::TextButton> startButton;
    std::unique_ptr<juce::TextButton> infoButton;
    std::unique_ptr<juce::TextButton> endInfoButton;
    std::unique_ptr<juce::TextButton> endButton;
    Config config;

    JUCE_DECLARE_NON_COPYABLE (Tutorial)
};
} // namespace Common
