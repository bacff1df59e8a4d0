/*
 * Tests popups, the two-button dialog base, link filtering and the notification dialogs that a hub
 * shows in a host component. Input is simulated by calling mouse and key handlers directly or by
 * triggering buttons, whose clicks arrive through the message loop, so tests run that loop briefly
 * before looking at results. The notification tests share the hub and preferences instances, which
 * the fixture sets up before and tidies after each test.
 */
#include <gtest/gtest.h>

#include <zuvo_widgets/zuvo_widgets.h>

#include "../zuvo_utilities/TemporaryHome.h"

namespace
{
// Builds a single-click event by hand, with the position relative to the given component, so
// mouseDown can be called without a real pointer.
juce::MouseEvent clickAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

/** Records how a popup closed: callbacks and broadcast messages in order. */
struct PopupRecorder : public juce::ActionListener
{
    // The callbacks capture this, so the recorder has to stay alive and in place while the popup
    // can still close. The tests declare it after the popup and close nothing once it is gone.
    explicit PopupRecorder (zuvo::Popup& popup)
    {
        popup.onAccept = [this] { events.push_back ("accept"); };
        popup.onCancel = [this] { events.push_back ("cancel"); };
        popup.onExtra = [this] { events.push_back ("extra"); };
        popup.onClose = [this] { events.push_back ("close"); };
        popup.addActionListener (this);
    }

    void actionListenerCallback (const juce::String& message) override { events.push_back (message.toStdString()); }

    std::vector<std::string> events;
};

// The key press to send, whether the popup must report it as handled, and the events that must
// follow.
struct KeyCase
{
    int key;
    juce::ModifierKeys mods;
    bool consumed;
    std::vector<std::string> events;
};

TEST (Popup, ReturnAndEscapeCloseOnlyWithoutModifiers)
{
    // With a modifier, Return and Escape are still consumed but close nothing, while an ordinary
    // letter is left for others to handle. The closing message is the popup's name plus "Closed",
    // and it comes after both callbacks.
    const KeyCase cases[] = {
        { juce::KeyPress::returnKey, {}, true, { "accept", "close", "questionClosed" } },
        { juce::KeyPress::escapeKey, {}, true, { "cancel", "close", "questionClosed" } },
        { juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, true, {} },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, true, {} },
        { juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, true, {} },
        { 'a', {}, false, {} },
    };

    for (const auto& c : cases)
    {
        // A new parent, popup and recorder per row keep a closed popup or old events from leaking
        // into the next case.
        juce::Component parent;
        parent.setSize (400, 300);
        zuvo::Popup popup ("question");
        parent.addAndMakeVisible (popup);
        PopupRecorder recorder (popup);
        popup.show();

        EXPECT_EQ (popup.keyPressed (juce::KeyPress (c.key, c.mods, 0)), c.consumed) << c.key;
        // Messages are delivered asynchronously by JUCE's broadcaster.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (recorder.events, c.events) << c.key << " mods " << c.mods.getRawFlags();
        // No events means that the popup stayed open, so visibility must match an empty list.
        EXPECT_EQ (popup.isVisible(), c.events.empty());
    }
}

TEST (Popup, AClickOutsideTheBoxCancelsAndInsideDoesNothing)
{
    juce::Component parent;
    parent.setSize (1000, 1000);
    zuvo::Popup popup ("box");
    parent.addAndMakeVisible (popup);
    popup.show();
    // Leaves the result at accepted, so that the cancelled seen at the end must come from the
    // outside click and not from an earlier state.
    popup.accept();
    ASSERT_EQ (popup.getResult(), zuvo::Popup::accepted);
    popup.show();

    // The box is (300, 322, 400, 353): its left and top edges are inside, right and bottom outside.
    ASSERT_EQ (popup.getBoxBounds(), juce::Rectangle<float> (300.0f, 322.0f, 400.0f, 353.0f));
    // The right edge is 300 + 400 = 700 and the bottom 322 + 353 = 675, which makes (699, 674) the
    // last whole pixel inside.
    for (auto inside : { juce::Point<float> (300, 322), juce::Point<float> (500, 500), juce::Point<float> (699, 674) })
    {
        popup.mouseDown (clickAt (popup, inside));
        EXPECT_TRUE (popup.isVisible()) << inside.toString();
    }

    // x = 700 lies exactly on the right edge, which already counts as outside.
    popup.mouseDown (clickAt (popup, { 700, 500 }));
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (popup.getResult(), zuvo::Popup::cancelled);
}

TEST (Popup, CoversItsParentWhereverTheParentSits)
{
    juce::Component grandParent, parent;
    grandParent.setSize (800, 600);
    parent.setBounds (120, 80, 400, 300);
    grandParent.addAndMakeVisible (parent);
    zuvo::Popup popup ("placed");
    // Added without being made visible; show() has to size it as well as reveal it.
    parent.addChildComponent (popup);

    popup.show();
    // Bounds are relative to the parent, so the origin is (0, 0) although the parent sits at (120,
    // 80).
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
}

TEST (Popup, ButtonsAndTheTextFieldCloseWithTheirResult)
{
    juce::Component parent;
    parent.setSize (400, 300);
    zuvo::Popup popup ("name");
    parent.addAndMakeVisible (popup);
    PopupRecorder recorder (popup);
    popup.setTextEditorVisible (true);
    popup.setExtraButtonVisible (true);
    popup.show();

    popup.getExtraButton().triggerClick();
    // triggerClick only posts the click; without running the loop the result would still be the
    // old one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (popup.getResult(), zuvo::Popup::extraSelected);

    popup.show();
    popup.setEditorText ("preset 1");
    popup.textEditorReturnKeyPressed (popup.getTextEditor());
    // The result is checked before the loop runs: closing by the text field takes effect at once,
    // and only the broadcast message is late.
    EXPECT_EQ (popup.getResult(), zuvo::Popup::accepted);
    EXPECT_EQ (popup.getEditorText(), "preset 1");
    // Delivers the pending nameClosed now. Left in the queue, it would arrive after the next
    // round's cancel and close and break the expected order.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    popup.show();
    popup.textEditorEscapeKeyPressed (popup.getTextEditor());
    EXPECT_EQ (popup.getResult(), zuvo::Popup::cancelled);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Three rounds with three entries each: the callback for the result, then close, then the
    // broadcast.
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "extra", "close", "nameClosed", "accept", "close", "nameClosed",
                                                            "cancel", "close", "nameClosed" }));
}

//==============================================================================
TEST (DialogBase, ClicksAreIgnoredWhenOutsideClicksDoNotClose)
{
    juce::Component parent;
    parent.setSize (1000, 1000);
    zuvo::DialogBase dialog ("dialog", 2);
    parent.addAndMakeVisible (dialog);
    dialog.show();

    dialog.setCloseOnOutsideClick (false);
    // (5, 5) is far from the centred box, so this click would close the dialog if outside clicks
    // counted.
    dialog.mouseDown (clickAt (dialog, { 5, 5 }));
    EXPECT_TRUE (dialog.isVisible());

    dialog.setCloseOnOutsideClick (true);
    dialog.mouseDown (clickAt (dialog, { 500, 500 })); // inside the centred box
    EXPECT_TRUE (dialog.isVisible());
    dialog.mouseDown (clickAt (dialog, { 5, 5 }));
    EXPECT_FALSE (dialog.isVisible());
}

/** A two-line dialog with a 30-pixel font, shown over a 1000 x 1000 parent. */
class ShownDialog : public ::testing::Test
{
protected:
    ShownDialog()
    {
        parent.setSize (1000, 1000);
        // The font is set before the dialog is shown, so the tests measure a layout made with 30
        // pixels.
        dialog.setDialogFont (juce::Font (30.0f));
        parent.addAndMakeVisible (dialog);
        dialog.show();
    }

    // The parent is declared first and therefore destroyed last, so it outlives the dialog it
    // contains.
    juce::Component parent;
    zuvo::DialogBase dialog { "dialog", 2 };
};

TEST_F (ShownDialog, LayoutCentresTheBoxAndTheButtons)
{

    const auto box = dialog.getBoxBounds();
    EXPECT_NEAR (box.getCentreX(), 500.0f, 1e-3f);
    EXPECT_NEAR (box.getCentreY(), 500.0f, 1e-3f);
    EXPECT_NEAR (box.getWidth(), 482.2f, 1e-2f);

    EXPECT_EQ (dialog.getCancelButton().getBounds().getCentre(), juce::Point<int> (436, 593));
    EXPECT_EQ (dialog.getAcceptButton().getBounds().getCentre(), juce::Point<int> (567, 593));
    EXPECT_EQ (dialog.getAcceptButton().getWidth(), 116);
    // The button receives the dialog's font height as a component property, through which drawing
    // code can read it.
    EXPECT_EQ ((double) dialog.getAcceptButton().getProperties()["fontHeight"], 30.0);

    dialog.getAcceptButton().setVisible (false);
    // Called by hand to lay the dialog out again after hiding a button. The remaining one moves to
    // the middle, x = 500, at an unchanged height of 593.
    dialog.resized();
    EXPECT_EQ (dialog.getCancelButton().getBounds().getCentre(), juce::Point<int> (500, 593));
}

TEST_F (ShownDialog, MessagesLongerThanTheLinesShrinkTheFont)
{

    // Two lines match the line count the dialog was built with, so the font keeps its full height.
    dialog.setMessage ("one\ntwo");
    EXPECT_FLOAT_EQ (dialog.getMessageLabel().getFont().getHeight(), 30.0f);
    dialog.setMessage ("one\ntwo\nthree");
    // Three lines in the room of two: 30 x 2 / 3 = 20.
    EXPECT_FLOAT_EQ (dialog.getMessageLabel().getFont().getHeight(), 20.0f);
}

//==============================================================================
struct LinkCase
{
    const char* address;
    const char* opened; // empty: refused
};

TEST (LinkOpener, OpensOnlyWebAddressesOfTheProductsHostsWithEscapedQueries)
{
    // The host must match as a whole: korvane.com.evil.example merely begins with the name and
    // evilkorvane.com merely ends with it. A user part before the host is refused even when the
    // host is right, and so are a space and a missing "//". Plain http and a port pass here, and
    // an accepted address comes back unchanged, including the escaped %26.
    const LinkCase cases[] = {
        { "https://korvane.com/arvoquintel", "https://korvane.com/arvoquintel" },
        { "https://www.korvane.com/update.php?version=1.0.4&id=a%26b", "https://www.korvane.com/update.php?version=1.0.4&id=a%26b" },
        { "HTTP://update.korvane.com:8080/x", "HTTP://update.korvane.com:8080/x" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "JavaScript://korvane.com/%0Aalert(1)", "" },
        { "https://korvane.com.evil.example/", "" },
        { "https://evilkorvane.com/", "" },
        { "https://user@korvane.com/", "" },
        { "https://korvane.com@evil.example/", "" },
        { "https://korvane.com/a b", "" },
        { "https:korvane.com", "" },
        { "ftp://korvane.com/", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        // A fresh string per row, so that an error text from an earlier address cannot pass for
        // this one's.
        juce::String error;
        const auto url = zuvo::LinkOpener::makeSafeUrl (c.address, error);
        EXPECT_EQ (url.toString (true), juce::String (c.opened)) << c.address;
        // Exactly one of the two is filled: the URL when the address is accepted, the error when
        // it is refused.
        EXPECT_EQ (error.isEmpty(), juce::String (c.opened).isNotEmpty()) << c.address;
    }
}

//==============================================================================
/** A host window with the hub's dialogs, preferences in a temporary home and a browser stand-in. */
class NotificationDialogTest : public ::testing::Test
{
protected:
    static constexpr const char* typeId = "widget-test-notification";

    void SetUp() override
    {
        // Must come before the preferences are initialised, because it redirects HOME and the
        // preference files would otherwise belong to the real user.
        arvo::test::TemporaryHome::get();
        preferences = zuvo::PreferencesManager::getInstance();
        preferences->initialise ("arvoquintel-widget-tests");

        hub = zuvo::NotificationHub::getInstance();
        // The error type is registered too, so a failed launch also appears as a dialog in the
        // host, where shownDialog() can find it.
        for (const auto* id : { typeId, zuvo::NotificationHub::errorTypeId })
            hub->registerDialogFactory (id, [] (const zuvo::Notification& n, juce::Component& host)
                                        { return std::make_unique<zuvo::ModalNotificationDialog> (host, n); });

        // Captures this, so it reads launcherSucceeds at the time of each click and a test can
        // change the outcome later. TearDown has to remove it before the fixture is gone.
        zuvo::LinkOpener::setLauncher ([this] (const juce::URL& url)
        {
            launched.add (url.toString (true));
            return launcherSucceeds;
        });

        host.setSize (600, 400);
        // The hub keeps the host's address, and from here on its dialogs become children of the
        // host.
        hub->registerHost (&host);
    }

    void TearDown() override
    {
        // Dialogs left open by a failed test are closed while the host is still registered; then
        // the hub must forget the host, which is destroyed with the fixture.
        hub->dismissAll (false);
        hub->unregisterHost (&host);
        zuvo::LinkOpener::setLauncher ({});
    }

    // Searches the host's children and returns the first notification dialog, or null when none is
    // shown. The pointer is borrowed and goes stale once that dialog closes, so tests ask again
    // after each press.
    zuvo::ModalNotificationDialog* shownDialog()
    {
        for (auto* child : host.getChildren())
            if (auto* dialog = dynamic_cast<zuvo::ModalNotificationDialog*> (child))
                return dialog;
        return nullptr;
    }

    // Each button is given as action, text and address. In these tests action 0 just closes, 1
    // opens the address, and 2 and 3 store "true" and "false" under the preference key.
    void enqueue (std::vector<zuvo::Notification::Button> buttons, const std::string& title = "Question")
    {
        zuvo::Notification n;
        n.title = title;
        n.typeId = typeId;
        n.preferenceKey = "widgetTestAnswer";
        n.buttons = std::move (buttons);
        hub->enqueueFor (std::move (n), nullptr);
    }

    void press (int buttonIndex)
    {
        auto* dialog = shownDialog();
        // In a helper this assertion returns from press() and not from the calling test, which
        // goes on after the recorded failure.
        ASSERT_NE (dialog, nullptr);
        dialog->getButtons()[buttonIndex]->triggerClick();
        // triggerClick posts the click; run it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    juce::Component host;
    zuvo::NotificationHub* hub = nullptr;
    zuvo::PreferencesManager* preferences = nullptr;
    juce::StringArray launched;
    bool launcherSucceeds = true;
};

TEST_F (NotificationDialogTest, PreferenceButtonsWriteTheirAnswerAndShowTheNextNotification)
{
    for (const auto& [action, expected] : { std::pair { 2, "true" }, std::pair { 3, "false" } })
    {
        enqueue ({ { 2, "Yes", "" }, { 3, "No", "" } });
        // Queued behind the first notification: the title checked below is still "Question" until
        // that one is answered.
        enqueue ({ { 0, "Okay", "" } }, "Next");
        ASSERT_NE (shownDialog(), nullptr);
        EXPECT_EQ (shownDialog()->getTitleLabel().getText(), "Question");
        EXPECT_EQ (shownDialog()->getButtons().size(), 2);

        // Maps the action to the button's position: "Yes" with action 2 is at index 0, "No" with
        // action 3 at index 1.
        press (action == 2 ? 0 : 1);
        // The second pass expects "false" where the first stored "true", so an answer that was not
        // written would be noticed.
        EXPECT_EQ (preferences->getValue ("widgetTestAnswer"), expected);
        ASSERT_NE (shownDialog(), nullptr);
        EXPECT_EQ (shownDialog()->getTitleLabel().getText(), "Next");

        // Closes "Next" as well, leaving the queue empty for the second pass.
        press (0);
        EXPECT_EQ (shownDialog(), nullptr);
    }
}

TEST_F (NotificationDialogTest, LinksOutsideTheProductsWebAddressesAreRefusedAndReported)
{
    for (const auto* address : { "file:///etc/passwd", "javascript:alert(document.cookie)" })
    {
        enqueue ({ { 1, "Open", address } });
        press (0);

        EXPECT_TRUE (launched.isEmpty()) << address;
        // The error must have replaced the question: the refused click closes one dialog and
        // queues another.
        auto* error = shownDialog();
        ASSERT_NE (error, nullptr) << address;
        EXPECT_EQ (error->getTitleLabel().getText(), "Error");
        EXPECT_EQ (error->getNotification().typeId, zuvo::NotificationHub::errorTypeId);
        // Compares the beginning alone, since the reason that follows the address may vary.
        EXPECT_TRUE (juce::String (error->getNotification().message).startsWith (juce::String ("Could not launch ") + address));
        // Dismisses the error so the next address starts with an empty host.
        press (0);
    }
}

TEST_F (NotificationDialogTest, AnAllowedLinkOpensAndAFailedLaunchIsReported)
{
    enqueue ({ { 1, "Download", "https://update.korvane.com/update.php?v=1.0.4" } });
    press (0);
    // The address arrives with its query intact, and the null check below shows that success
    // leaves no dialog behind.
    EXPECT_EQ (launched, juce::StringArray ("https://update.korvane.com/update.php?v=1.0.4"));
    EXPECT_EQ (shownDialog(), nullptr);

    // From now on the recording launcher reports failure, although the address itself is allowed.
    launcherSucceeds = false;
    enqueue ({ { 1, "Download", "https://korvane.com/" } });
    press (0);
    ASSERT_NE (shownDialog(), nullptr);
    EXPECT_EQ (juce::String (shownDialog()->getNotification().message), "Could not launch https://korvane.com/ in default browser.");
}

TEST_F (NotificationDialogTest, TheDialogCoversItsParentAfterEveryResize)
{
    enqueue ({ { 0, "Okay", "" } });
    auto* dialog = shownDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds(), host.getLocalBounds());

    host.setBounds (50, 60, 900, 700);
    // The dialog follows the host's new size but stays at (0, 0), because the host's own position
    // of (50, 60) does not count inside it.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
    const auto box = dialog->getBoxBounds();
    // The box takes half the width and two fifths of the height, centred: 900 x 0.5 = 450 and (900
    // - 450) / 2 = 225; 700 x 0.4 = 280 and (700 - 280) / 2 = 210.
    EXPECT_NEAR (box.getX(), 225.0f, 1e-3f);
    EXPECT_NEAR (box.getY(), 210.0f, 1e-3f);
    EXPECT_NEAR (box.getWidth(), 450.0f, 1e-3f);
    EXPECT_NEAR (box.getHeight(), 280.0f, 1e-3f);
}
} // namespace
