/*
 * Walks the guided tour by its own buttons and checks the visible slide, the navigation buttons,
 * the stored "tour taken" preference, the layout, the links and the hover outline. The fixture
 * places a hidden tutorial in a plain parent component that supplies the product look-and-feel.
 * Clicks are posted to the message loop, so messages are pumped before a result is read. The
 * navigation test is one continuous walk in which each step starts where the previous one ended,
 * so the order of its rows matters.
 */
#include "SettingsTestSupport.h"

namespace
{
using namespace settingstest;

class TutorialTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it opens the empty preferences file and installs the launcher that
        // records links, before the tutorial exists.
        PreferencesFixture::SetUp();
        tutorial = std::make_unique<Common::Tutorial> (EditorPages::makeTutorialConfig());
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (700, 700);
        parent.addChildComponent (*tutorial);
        tutorial->setBounds (parent.getLocalBounds());
    }

    void TearDown() override
    {
        // The tutorial goes before its parent, and the parent lets go of the look-and-feel before
        // that is destroyed, as JUCE expects no component to be using it by then. The base class
        // cleans up last.
        tutorial.reset();
        parent.setLookAndFeel (nullptr);
        PreferencesFixture::TearDown();
    }

    /** What the user sees: the slide, and which of previous, next and close are shown. */
    struct View
    {
        bool shown;
        int slide;
        bool previous, next, close;

        // Two hidden views are equal whatever their other fields say, because the user sees none
        // of them. The slide and button values in the table's hidden rows therefore have no
        // effect.
        bool operator== (const View& other) const
        {
            return shown == other.shown && (! shown || (slide == other.slide && previous == other.previous && next == other.next
                                                        && close == other.close));
        }
    };

    View view() const
    {
        auto& t = *tutorial;
        // Being visible is not enough: a tutorial without a current slide counts as not shown.
        return { t.isVisible() && t.getCurrentSlide() != nullptr, t.getCurrentIndex(), t.getPreviousButton().isVisible(),
                 t.getNextButton().isVisible(), t.getCloseButton().isVisible() };
    }

    LookAndFeel_ArvoQuintel lookAndFeel;
    juce::Component parent;
    std::unique_ptr<Common::Tutorial> tutorial;
};

TEST_F (TutorialTest, NavigationTable)
{
    enum Action { restart, takeTour, next, previous, close, letsGo };
    struct Step
    {
        Action action;
        bool shown;
        int slide;
        bool previousArrow, nextArrow, cross;
    };

    // Restart is called directly, as the settings page has no button here; the other actions click
    // the real buttons, whose effect arrives with the messages pumped at the end.
    auto act = [this] (Action a)
    {
        switch (a)
        {
            case restart:  tutorial->restart(); break;
            case takeTour: tutorial->getStartButton().triggerClick(); break;
            case next:     tutorial->getNextButton().triggerClick(); break;
            case previous: tutorial->getPreviousButton().triggerClick(); break;
            case close:    tutorial->getCloseButton().triggerClick(); break;
            case letsGo:   tutorial->getEndButton().triggerClick(); break;
        }
        arvo::test::pumpMessages (5);
    };

    // The welcome slide has two looks. After a restart it shows no navigation, but when reached
    // with the previous arrow it shows next and the cross, which is why the last row can close the
    // tour from slide 0.
    const Step steps[] = {
        { restart, true, 0, false, false, false },  // welcome: only its two buttons
        { takeTour, true, 1, true, true, true },
        { previous, true, 0, false, true, true },   // back on the welcome slide: no previous arrow
        { next, true, 1, true, true, true },
        { next, true, 2, true, true, true },
        { next, true, 3, true, true, true },
        { next, true, 4, true, true, true },
        { next, true, 5, true, true, true },
        { next, true, 6, true, true, true },
        { next, true, 7, true, true, true },
        { next, true, 8, true, true, true },
        { next, true, 9, false, false, false },     // last slide: only "let's go!" and "learn more..."
        { letsGo, false, 9, false, false, false },
        { restart, true, 0, false, false, false },  // restart from the settings page
        { takeTour, true, 1, true, true, true },
        { restart, true, 0, false, false, false },  // restart while the tour is open
        { takeTour, true, 1, true, true, true },
        { previous, true, 0, false, true, true },
        { close, false, 0, false, false, false },   // the cross on the welcome slide
    };

    // The table counts on indices 0 to 9, so with another number of slides its rows would be
    // meaningless.
    ASSERT_EQ (tutorial->getNumSlides(), 10);
    EXPECT_FALSE (tutorial->isVisible());

    int index = 0;
    for (const auto& s : steps)
    {
        if (s.action == restart)
        {
            // Resets the stored answer before each restart. Otherwise the "true" found after the
            // second ending could be left over from the first.
            preferences->setValue ("guidedTourTaken", "false");
            deliver();
        }

        act (s.action);
        const View expected { s.shown, s.slide, s.previousArrow, s.nextArrow, s.cross };
        EXPECT_TRUE (view() == expected) << "step " << index;

        // Both ways out of the tour, the closing button and the cross, must mark it as taken.
        if (s.action == letsGo || s.action == close)
        {
            deliver();
            EXPECT_EQ (preferences->getValue ("guidedTourTaken"), "true") << "step " << index;
        }
        ++index;
    }
}

TEST_F (TutorialTest, WelcomeAndClosingButtonsSitOnTheirSlidesCentred)
{
    EXPECT_EQ (tutorial->getStartButton().getParentComponent(), tutorial->getFirstSlide());
    EXPECT_EQ (tutorial->getInfoButton().getParentComponent(), tutorial->getFirstSlide());
    EXPECT_EQ (tutorial->getEndButton().getParentComponent(), tutorial->getLastSlide());
    EXPECT_EQ (tutorial->getEndInfoButton().getParentComponent(), tutorial->getLastSlide());
    EXPECT_EQ (tutorial->getStartButton().getButtonText(), "take the tour");
    EXPECT_EQ (tutorial->getEndButton().getButtonText(), "let's go!");

    // Two sizes show that the layout scales. At 1050 a button is 0.2 * 1050 = 210 wide and 0.045 *
    // 1050 = 47.25, rounded to 47, high, and the start button's top lies at 0.7 * 1050 = 735.
    for (int size : { 700, 1050 })
    {
        tutorial->setSize (size, size);
        const auto w = juce::roundToInt (0.2 * size);
        const auto h = juce::roundToInt (0.045 * size);
        // The second value is the button's top edge as a fraction of the tutorial's height.
        const std::pair<juce::TextButton*, double> buttons[] = { { &tutorial->getStartButton(), 0.7 },
                                                                 { &tutorial->getInfoButton(), 0.775 },
                                                                 { &tutorial->getEndButton(), 0.725 },
                                                                 { &tutorial->getEndInfoButton(), 0.8 } };
        for (const auto& [button, top] : buttons)
        {
            EXPECT_EQ (button->getWidth(), w) << size;
            EXPECT_EQ (button->getHeight(), h) << size;
            // One pixel of tolerance, because halving and rounding can shift the centre.
            EXPECT_NEAR (button->getBounds().getCentreX(), size / 2, 1) << size;
            EXPECT_NEAR (button->getY(), top * size, 1.0) << size;
        }

        EXPECT_EQ (tutorial->getPreviousButton().getX(), 0);
        EXPECT_EQ (tutorial->getNextButton().getRight(), size);
        EXPECT_NEAR (tutorial->getNextButton().getBounds().getCentreY(), size / 2, 1);
    }
}

TEST_F (TutorialTest, LearnMoreOpensTheProductPageThroughTheLinkRule)
{
    tutorial->getInfoButton().triggerClick();
    tutorial->getEndInfoButton().triggerClick();
    arvo::test::pumpMessages (10);
    ASSERT_EQ (launched.size(), 2);
    for (const auto& link : launched)
        EXPECT_EQ (link, "https://korvane.com/redirect.php?product_id=20&q=learnMore");

    // Another host, or our own over plain http, is refused, with nothing reported.
    launched.clear();
    // The first address has the right scheme but a foreign host, the second the right host but
    // plain http, so each of the two conditions is shown to refuse on its own.
    for (const auto* address : { "https://example.org/x", "http://korvane.com/redirect.php", "file:///etc/passwd" })
    {
        // No slides are needed, as the link is opened by a direct call and not through a button.
        Common::Tutorial::Config config { "guidedTourTaken", address, {} };
        Common::Tutorial elsewhere (config);
        elsewhere.openLearnMoreLink();
    }
    EXPECT_TRUE (launched.isEmpty());
}

TEST_F (TutorialTest, HoveringANavigationButtonOutlinesItInTheAccentColour)
{
    auto& next = tutorial->getNextButton();
    const auto now = juce::Time::getCurrentTime();
    // The event names the next button as its component, which is how the tutorial can tell which
    // button to outline when its own handlers are called directly.
    const juce::MouseEvent over (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &next, &next, now, {}, now, 1, false);

    // The images start out transparent, so pixels the button does not paint have alpha 0 and
    // cannot be taken for the accent colour.
    juce::Image before (juce::Image::ARGB, 35, 35, true), after (juce::Image::ARGB, 35, 35, true);
    next.setSize (35, 35);
    {
        juce::Graphics g (before);
        next.paintEntireComponent (g, true);
    }
    tutorial->mouseEnter (over);
    {
        juce::Graphics g (after);
        next.paintEntireComponent (g, true);
    }
    const auto accent = tutorial->findColour (LookAndFeel_ArvoQuintel::accentColourId);
    auto pixelsOf = [] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Allows a difference of 3 per channel for rounding and asks for nearly full
                // opacity, so faint blended edge pixels don't count as outline.
                const bool near = std::abs (p.getRed() - colour.getRed()) <= 3 && std::abs (p.getGreen() - colour.getGreen()) <= 3
                                  && std::abs (p.getBlue() - colour.getBlue()) <= 3 && p.getAlpha() > 200;
                n += near ? 1 : 0;
            }
        return n;
    };
    // The button must be free of the accent colour at first, or finding it later would say nothing
    // about hovering.
    EXPECT_EQ (pixelsOf (before, accent), 0);
    EXPECT_GT (pixelsOf (after, accent), 0);

    // Leaving it brings the white outline back; other components' events are ignored.
    tutorial->mouseExit (over);
    juce::Image left (juce::Image::ARGB, 35, 35, true);
    {
        juce::Graphics g (left);
        next.paintEntireComponent (g, true);
    }
    EXPECT_EQ (pixelsOf (left, accent), 0);
}

TEST_F (TutorialTest, FewSlidesDoNotBreakTheTour)
{
    juce::Image picture (juce::Image::RGB, 4, 4, true);
    // The slides are given a pointer into this stream, so it is declared outside the loop and
    // outlives each tutorial made from it.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);

    // With no slides there is nothing to show, with one the first slide is also the last, and with
    // two the welcome slide is followed directly by the closing one.
    for (int count : { 0, 1, 2 })
    {
        Common::Tutorial::Config config;
        // A key of its own keeps these runs away from the real tour's preference.
        config.preferenceKey = "tutorialEdgeTest";
        for (int i = 0; i < count; ++i)
            config.slides.push_back ({ png.getData(), (int) png.getDataSize() });

        Common::Tutorial tutorial (config);
        tutorial.setSize (100, 100);
        tutorial.restart();
        EXPECT_EQ (tutorial.isVisible(), count > 0);
        // The steps from here on have no expected slide. They only have to run without trouble for
        // each count, also when the tutorial is hidden because it has no slides.
        tutorial.start();
        tutorial.getNextButton().triggerClick();
        tutorial.getPreviousButton().triggerClick();
        arvo::test::pumpMessages (5);
        // Ending must leave the tutorial hidden from whichever slide the clicks have reached.
        tutorial.finishTour();
        EXPECT_FALSE (tutorial.isVisible());
    }
}
} // namespace
