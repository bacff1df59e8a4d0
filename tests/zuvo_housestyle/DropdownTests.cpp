// The parameter dropdown bound to a parameter tree: both directions, the pop-up's result handling
// and what reaches listeners, callbacks and the analytics module.
#include "HouseStyleTestSupport.h"

#include <NullAudioProcessor.h>
#include <TestSupport.h>

#include <thread>

namespace
{
// Ids are kept in arrival order, so a test can check how many notifications came as well as which
// was last.
struct RecordingListener : zuvo::Dropdown::Listener
{
    std::vector<int> ids;
    void dropdownSelectionChanged (int id, zuvo::Dropdown*) override { ids.push_back (id); }
};

// Item ids run from 1 while the parameter's choice indices run from 0, so item id = index + 1
// throughout: index 2 is id 3, text "c". A test that never calls attachToParameter exercises the
// dropdown on its own, with the tree idle.
class DropdownTest : public zuvo::test::HouseStyleTest
{
protected:
    DropdownTest()
    {
        // The text is derived from the id: id 3 gives 'a' + 2, which is "c". That matches the
        // choice names of the parameter, and all four actions raise one shared counter.
        for (int id = 1; id <= 4; ++id)
            dropdown.addItem (std::make_unique<zuvo::Dropdown::Item> (id, juce::String::charToString ((juce::juce_wchar) ('a' + id - 1)),
                                                                      true, [this] { ++actions; }));

        dropdown.onChange = [this] (int id) { changes.push_back (id); };
        dropdown.onParameterValueChanged = [this] (int value) { parameterValues.push_back (value); };
        dropdown.addListener (&listener);
    }

    // The listener is declared after the dropdown and so destroyed before it. Without this removal
    // the dropdown would hold a dangling pointer during its own destruction.
    ~DropdownTest() override { dropdown.removeListener (&listener); }

    // The parameter stores a normalised value. With four choices, index 2 is held as 2/3, and the
    // rounding absorbs any float error when it is converted back.
    int parameterIndex() const { return juce::roundToInt (choice->convertFrom0to1 (choice->getValue())); }
    void setParameterIndex (int index) { choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index)); }

    // Declaration order matters: the tree refers to the processor, choice points into the tree,
    // and the dropdown may be attached to the tree. Destruction in reverse order lets each user go
    // before what it uses.
    arvo::test::NullAudioProcessor holder;
    juce::AudioProcessorValueTreeState tree {
        holder, nullptr, "state",
        { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "a", "b", "c", "d" }, 0) }
    };
    juce::RangedAudioParameter* choice = tree.getParameter ("mode");
    zuvo::Dropdown dropdown;
    RecordingListener listener;
    std::vector<int> changes, parameterValues;
    int actions = 0;
};

TEST_F (DropdownTest, BindingTakesTheParameterValue)
{
    // Set before attaching, so the selection checked below can come only from the binding and not
    // from a later change notification.
    setParameterIndex (2);
    dropdown.attachToParameter ("mode", tree);

    EXPECT_EQ (dropdown.getSelectedId(), 3);
    EXPECT_EQ (dropdown.getText(), "c");
    EXPECT_EQ (parameterValues, std::vector<int> { 2 });
    // Only the last notification is pinned. How many are sent while binding is left open.
    ASSERT_FALSE (listener.ids.empty());
    EXPECT_EQ (listener.ids.back(), 3);
}

TEST_F (DropdownTest, ParameterChangesSelectOnTheMessageThread)
{
    dropdown.attachToParameter ("mode", tree);
    setParameterIndex (1);
    // Checked without pumping messages: a change made on the message thread must have selected its
    // item by the time the setter returns.
    EXPECT_EQ (dropdown.getSelectedId(), 2);
    EXPECT_EQ (dropdown.getText(), "b");

    std::thread other ([this] { setParameterIndex (3); });
    other.join();
    // Joining proves only that the parameter was set. The selection follows on the message thread,
    // so messages have to be pumped before it can be seen.
    ASSERT_TRUE (arvo::test::pumpUntil ([this] { return dropdown.getSelectedId() == 4; }, 2000));
    EXPECT_EQ (dropdown.getText(), "d");
    EXPECT_EQ (changes.back(), 4);

    // A value equal to the selection selects nothing again.
    const auto told = listener.ids.size();
    // This takes a plain index, not a normalised value: 3.0 is id 4, which is already selected. In
    // the next call 0.0 would mean id 1, so only the foreign parameter name keeps it from
    // selecting.
    dropdown.parameterChangedAsync ("mode", 3.0f);
    dropdown.parameterChangedAsync ("other", 0.0f);
    EXPECT_EQ (listener.ids.size(), told);
}

TEST_F (DropdownTest, ChoosingAnItemSetsTheParameter)
{
    dropdown.attachToParameter ("mode", tree);
    bool closed = false;
    dropdown.onPopupClosed = [&closed] { closed = true; };

    // The popup result is an item id, so 3 has to arrive at the parameter as index 2.
    dropdown.handlePopupResult (3);
    EXPECT_TRUE (closed);
    EXPECT_EQ (parameterIndex(), 2);
    EXPECT_EQ (dropdown.getSelectedId(), 3);
    EXPECT_EQ (actions, 1);

    // The selected item again, a dismissal and an unknown id change nothing.
    for (int result : { 3, 0, 9 })
        dropdown.handlePopupResult (result);

    EXPECT_EQ (actions, 1);
    EXPECT_EQ (parameterIndex(), 2);
    EXPECT_EQ (dropdown.getSelectedId(), 3);
}

TEST_F (DropdownTest, ItemsThatDoNotSelectOnlyRunTheirAction)
{
    int ran = 0;
    // The false marks the item as one that does not select. It has its own counter because the
    // fixture's counts only the four regular items.
    dropdown.addItem (std::make_unique<zuvo::Dropdown::Item> (7, "action", false, [&ran] { ++ran; }));
    dropdown.handlePopupResult (7);
    EXPECT_EQ (ran, 1);
    // No parameter is attached in this test, so the 1 is the dropdown's own selection, which id 7
    // must not replace.
    EXPECT_EQ (dropdown.getSelectedId(), 1);
}

TEST_F (DropdownTest, SelectingIdsTellsListenersAndCallbacks)
{
    dropdown.setSelectedId (2);
    EXPECT_EQ (dropdown.getText(), "b");

    // Id 0 reaches the listener but not onChange, and the old text stays. An id with no item, such
    // as 42 below, does replace the text.
    dropdown.setSelectedId (0);
    EXPECT_EQ (dropdown.getText(), "b");
    EXPECT_EQ (changes, std::vector<int> { 2 });
    EXPECT_EQ (listener.ids, (std::vector<int> { 2, 0 }));

    dropdown.setSelectedId (42);
    EXPECT_EQ (dropdown.getText(), "<unknown>");
}

TEST_F (DropdownTest, PopupOpensOnlyWithItemsAndWithoutCtrlAlt)
{
    zuvo::KorvaneLookAndFeel lf;
    zuvo::test::TestWindow window (300, 200, 100, 100);
    window.setLookAndFeel (&lf);
    window.addAndMakeVisible (dropdown);
    dropdown.setBounds (10, 10, 200, 30);

    dropdown.mouseDown (zuvo::test::mouseEvent (dropdown, { 5.0f, 5.0f },
                                                juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                                                                    | juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE (dropdown.isPopupOpen());

    bool shown = false;
    dropdown.onPopupShown = [&shown] { shown = true; };
    dropdown.mouseDown (zuvo::test::mouseEvent (dropdown, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE (dropdown.isPopupOpen());
    EXPECT_TRUE (shown);
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing does not close the popup at once, so the test waits for it here, while the window
    // and look-and-feel still exist.
    ASSERT_TRUE (arvo::test::pumpUntil ([this] { return ! dropdown.isPopupOpen(); }, 2000));

    zuvo::Dropdown separatorsOnly;
    separatorsOnly.addSeparator();
    separatorsOnly.addSeparator();
    separatorsOnly.showPopup();
    EXPECT_FALSE (separatorsOnly.isPopupOpen());

    // The dropdown belongs to the fixture and outlives this local window, so it is taken out
    // before the window is destroyed.
    window.removeChildComponent (&dropdown);
    window.setLookAndFeel (nullptr);
}

TEST_F (DropdownTest, TrackerLogsSelectionsUnderTheDropdownName)
{
    struct Destination : juce::AnalyticsDestination
    {
        // A pointer to the test's own vector, because the analytics object owns the destination
        // and deletes it before the events are checked.
        std::vector<AnalyticsEvent>* events;
        explicit Destination (std::vector<AnalyticsEvent>& e) : events (&e) {}
        void logEvent (const AnalyticsEvent& event) override { events->push_back (event); }
    };

    std::vector<juce::AnalyticsDestination::AnalyticsEvent> events;
    juce::Analytics::getInstance()->addDestination (new Destination (events));

    dropdown.setName ("modeDropdown");
    {
        zuvo::DropdownTracker tracker (dropdown);
        dropdown.setSelectedId (3);
    }
    dropdown.setSelectedId (2); // the tracker is gone

    // Deleting the instance also deletes the destination, which must happen while the vector it
    // points to is alive. It also keeps later tests from logging into it.
    juce::Analytics::deleteInstance();

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].name, "modeDropdown");
    EXPECT_EQ (events[0].eventType, 24);
    EXPECT_EQ (events[0].parameters["DropdownValue"], "3");
}
} // namespace
