// The control trackers log through JUCE's analytics; a recording destination stands in for the
// relay.
#include "AnalyticsTestSupport.h"
#include "DecimalCommaLocale.h"

namespace
{
using namespace arvo::test;

/** The shape the dropdown tracker needs of a dropdown. */
struct FakeDropdown : juce::Component
{
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void dropdownSelectionChanged (int selectedId, FakeDropdown* dropdown) = 0;
    };

    // Adding the same listener twice keeps one entry, so a selection is not reported to it twice.
    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }
    void select (int id)
    {
        for (auto* l : listeners)
            l->dropdownSelectionChanged (id, this);
    }

    juce::Array<Listener*> listeners;
};

class Trackers : public AnalyticsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the recorder is added; JUCE's analytics object
        // takes ownership of it, hence the bare new.
        AnalyticsTest::SetUp();
        juce::Analytics::getInstance()->addDestination (new RecordingDestination (events));
    }

    std::vector<AnalyticsEvent> events;
};
} // namespace

TEST_F (Trackers, SliderLogsFinishedDragsAndOptionallyEveryChange)
{
    juce::Slider gain, other;
    gain.setName ("gain");
    // The range must reach past 1234567, or the slider would clamp the large value used further
    // down.
    gain.setRange (0.0, 2000000.0);

    {
        zuvo::SliderTracker tracker (gain, false);
        // The synchronous notification reaches listeners before setValue returns, so an empty list
        // here means the change was ignored, not that it is still pending.
        gain.setValue (0.5, juce::sendNotificationSync);
        EXPECT_TRUE (events.empty());

        // A drag reported for another slider must not be logged under this one's name.
        tracker.sliderDragEnded (&other);
        EXPECT_TRUE (events.empty());

        tracker.sliderDragEnded (&gain);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].name, "gain");
        EXPECT_EQ (events[0].eventType, 23);
        EXPECT_EQ (events[0].parameters["SliderValue"], "0.5");
    }

    gain.setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (events.size(), 1u) << "a destroyed tracker no longer listens";

    zuvo::SliderTracker everyChange (gain, true);
    gain.setValue (1234567.0, juce::sendNotificationSync);
    ASSERT_EQ (events.size(), 2u);
    // The text keeps six significant digits, so 1234567 is rounded and switches to exponent form.
    EXPECT_EQ (events[1].parameters["SliderValue"], "1.23457e+06");

    // A host's decimal comma does not reach the logged text.
    const DecimalCommaLocale comma;
    ASSERT_TRUE (comma.failure.isEmpty()) << comma.failure;
    gain.setValue (2.5, juce::sendNotificationSync);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[2].parameters["SliderValue"], "2.5");
}

TEST_F (Trackers, DropdownLogsTheSelectedId)
{
    FakeDropdown presets, other;
    presets.setName ("presets");

    zuvo::BasicDropdownTracker<FakeDropdown> tracker (presets);
    // An id of 0 is logged like any other selection, not treated as nothing chosen.
    presets.select (0);
    // Comes from a dropdown the tracker was not made for, so one event remains.
    tracker.dropdownSelectionChanged (5, &other);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].name, "presets");
    EXPECT_EQ (events[0].eventType, 24);
    EXPECT_EQ (events[0].parameters["DropdownValue"], "0");
}
