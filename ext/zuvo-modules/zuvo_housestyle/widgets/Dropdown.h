#pragma once

namespace zuvo
{
/** A combo-box-like selector over a juce::PopupMenu of custom item components. It shows the
    selected item's text in a label (or a caller's component instead) and can be bound to a
    discrete parameter of a juce::AudioProcessorValueTreeState, where item id n stands for the
    parameter value n - 1. Message thread, except that setSelectedId may be called elsewhere. */
class Dropdown : public juce::Component,
                 public AsyncParameterListener,
                 public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2001001,
        arrowColourId      = 0x2001002,
        outlineColourId    = 0x2001003,
        textColourId       = 0x2001004
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dropdownSelectionChanged (int selectedId, Dropdown* dropdown) = 0;
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawDropdown (juce::Graphics&, int width, int height, Dropdown&) = 0;
    };

    /** One entry of the pop-up list: a label with the entry's text, an optional action run when it
        is chosen, and whether choosing it selects it. */
    class Item : public juce::PopupMenu::CustomComponent
    {
    public:
        Item (int id, const juce::String& text, bool selectsWhenChosen = true, std::function<void()> action = {});

        int getItemId() const noexcept { return itemId; }
        juce::String getText() const { return label.getText(); }
        bool selectsWhenChosen() const noexcept { return selects; }
        const std::function<void()>& getAction() const noexcept { return action; }

        void getIdealSize (int& idealWidth, int& idealHeight) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        int itemId;
        bool selects;
        std::function<void()> action;
        juce::Label label;
    };

    explicit Dropdown (juce::Component* displayComponent = nullptr);
    ~Dropdown() override;

    std::function<void (int)> onParameterValueChanged;
    std::function<void (int)> onChange;
    std::function<void()> onPopupClosed;
    std::function<void()> onPopupShown;
    /** When set, the look-and-feel calls it to set the fill of the box body. */
    std::function<void (juce::Graphics&)> backgroundFill;

    void attachToParameter (const juce::String& parameterID, juce::AudioProcessorValueTreeState& parameters);

    void addItem (std::unique_ptr<Item> item);
    void addSeparator();
    void clear();

    /** Any thread. Listeners are always told, whatever the notification type. */
    void setSelectedId (int id, juce::NotificationType = juce::sendNotificationAsync);
    int getSelectedId() const noexcept { return selectedId; }

    void setText (const juce::String& text);
    juce::String getText() const { return label.getText(); }
    void setUnknownText (const juce::String& text) { unknownText = text; }

    /** Sets the bound parameter to the value index, as one host gesture. */
    void setParameterIndex (int index);

    void showPopup();
    bool isPopupOpen() const noexcept { return popupOpen; }

    /** The pop-up's answer: 0 when dismissed, else the chosen id. Called by the menu's callback;
        owners that drive the menu themselves can feed a result here. */
    void handlePopupResult (int result);

    void addListener (Listener*);
    void removeListener (Listener*);

    juce::Label& getLabel() noexcept { return label; }
    juce::PopupMenu& getPopupMenu() noexcept { return *popupMenu; }

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    void parameterChangedAsync (const juce::String& parameterID, float newValue) override;

private:
    juce::RangedAudioParameter* getBoundParameter() const;
    void setParameterToIndex (int index);

    juce::Component* displayComponent = nullptr;
    std::unique_ptr<juce::PopupMenu> popupMenu;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    ThreadAwareListenerList<Listener> listeners;
    juce::String parameterID;
    int parameterValue = 0;
    bool popupOpen = false;
    int selectedId = 1;
    juce::String unknownText { "<unknown>" };
    juce::Label label { "ddLabel", "(no choice)" };
    std::map<int, Item*> items;

    JUCE_DECLARE_NON_COPYABLE (Dropdown)
};

/** Reports a dropdown's selections to the analytics module. */
using DropdownTracker = BasicDropdownTracker<Dropdown>;
} // namespace zuvo
