/*
 * Shows the reference track slots as a row of numbered toggle buttons followed by a plus button
 * that loads more files. Clicks go to the view controller, and its listener callbacks set toggle
 * state, colour, tooltip and enablement without sending notifications back. A button's index is
 * its track's index, and a button is enabled while that index is below the track count. The count
 * has to arrive before a track's name, because a disabled button drops its name tooltip.
 */
#include "ReferenceTrackSelector.h"

#include "TargetViewHelpers.h"
#include "../LookAndFeel_ArvoQuintel.h"

namespace
{
// These colours are looked up by a text key instead of a colour id, so they are stored as strings
// among the component's properties; setting a key again overwrites it.
void setStyleColour (juce::Component& component, const char* key, juce::Colour colour)
{
    component.getProperties().set (key, colour.toString());
}

// Asks the look and feel directly, bypassing colours set on the component or its parents. The
// answer can change once the component gets a parent with another look and feel.
juce::Colour lookAndFeelColour (juce::Component& component, int id)
{
    return component.getLookAndFeel().findColour (id);
}

// Keeps the track's name under its own category, so it can be replaced or removed without touching
// the fixed texts, which refer to it by this number.
constexpr int trackNameCategory = 16;
} // namespace

//==============================================================================
template <int N>
ReferenceTrackSelector<N>::TrackButton::TrackButton (unsigned trackIndex)
    : juce::TextButton (juce::String (trackIndex + 1)), index (trackIndex)
{
    setName ("ReferenceTrackSelector::TrackButton_" + juce::String (trackIndex + 1));
    setClickingTogglesState (true);
    // Starts switched on without a notification, so building the button does not count as a click.
    setToggleState (true, juce::dontSendNotification);
    getProperties().set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
    setTooltip (3, zuvo::Tooltip::tooltipFromCategory (trackNameCategory));
}

// Stores the colour, then lets enablementChanged derive the button colours, so the two may be
// called in either order. The disabled text is transparent, which hides the number of an empty
// slot.
template <int N>
void ReferenceTrackSelector<N>::TrackButton::setTrackColour (juce::Colour colour)
{
    trackColour = colour;
    setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setStyleColour (*this, "button_textDisabledColour", juce::Colours::transparentBlack);
    enablementChanged();
}

template <int N>
void ReferenceTrackSelector<N>::TrackButton::enablementChanged()
{
    // An enabled button shows the full track colour when on and a darkened one when off. A
    // disabled one is reduced to an outline.
    if (isEnabled())
    {
        setColour (juce::TextButton::buttonColourId, TargetViewHelpers::darkened (trackColour));
        setColour (juce::TextButton::buttonOnColourId, trackColour);
        setStyleColour (*this, "button_outlineColour", juce::Colours::transparentBlack);
        setTooltip (1, zuvo::Tooltip::appendToTooltipFromCategory (
                           trackNameCategory,
                           juce::String ("\n\n") + "Click the number to activate or deactivate the reference track. "
                               + "Active tracks are shown in the spectrum display and are used to compute the combined reference track target."));
    }
    else
    {
        setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        setStyleColour (*this, "button_outlineColour", lookAndFeelColour (*this, LookAndFeel_ArvoMeters::separatorColourId));
        setTooltip (1, zuvo::Tooltip::staticTooltip ("Click the + button on the right to add another reference track."));
        // Removes the name of a track that is gone. Enabling the button again does not restore it;
        // referenceTrackInfoChanged has to supply it anew.
        removeTooltipCategory (trackNameCategory);
    }
    repaint();
}

// Passes on the modifier keys, which a plain onClick would not deliver and which the selector
// needs to recognise an Alt click.
template <int N>
void ReferenceTrackSelector<N>::TrackButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (onClickWithModifiers)
        onClickWithModifiers (modifiers);
}

//==============================================================================
template <int N>
ReferenceTrackSelector<N>::PlusButton::PlusButton() : juce::TextButton ("+")
{
    setName ("ReferenceTrackSelector::PlusButton");
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    getProperties().set ("button_fontId", zuvo::LookAndFeel::smallTextFontId);
}

template <int N>
void ReferenceTrackSelector<N>::PlusButton::enablementChanged()
{
    const bool enabled = isEnabled();
    setColour (juce::TextButton::textColourOffId, enabled ? juce::Colours::white : lookAndFeelColour (*this, LookAndFeel_ArvoMeters::separatorColourId));
    setTooltip (enabled ? "Add another reference track."
                        : "You cannot load another reference track. All reference track slots are filled.");
}

// The outline turns white only while an enabled button is hovered or pressed.
template <int N>
void ReferenceTrackSelector<N>::PlusButton::buttonStateChanged()
{
    const bool lit = isEnabled() && getState() != juce::Button::buttonNormal;
    setStyleColour (*this, "button_outlineColour", lit ? juce::Colours::white : lookAndFeelColour (*this, LookAndFeel_ArvoMeters::separatorColourId));
}

// The separator colour depends on the look and feel inherited from the parents, so both colour
// updates are repeated when the parents change.
template <int N>
void ReferenceTrackSelector<N>::PlusButton::parentHierarchyChanged()
{
    enablementChanged();
    buttonStateChanged();
}

//==============================================================================
template <int N>
ReferenceTrackSelector<N>::ReferenceTrackSelector (movra::ViewLinkBase& parent, const juce::String& name,
                                                   ReferenceTrackViewController& viewController)
    : zuvo::ViewComponentOfType<juce::Component> (parent, name), controller (viewController)
{
    // A reader only to learn which files its format manager opens.
    const auto patterns = zuvo::AsyncAudioFileReader().getWildcardForAllFormats();
    // Kept as a member because the asynchronous dialog needs its chooser alive after the click has
    // returned.
    fileChooser = std::make_unique<juce::FileChooser> ("Load Reference Tracks", juce::File(), patterns);
    chooseFiles = [this] (std::function<void (const juce::StringArray&)> done)
    {
        constexpr int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::canSelectMultipleItems;
        // done is captured by copy since it runs after this call has ended. A cancelled dialog has
        // no results, so done then receives an empty list.
        fileChooser->launchAsync (flags, [done] (const juce::FileChooser& chooser)
                                  {
                                      juce::StringArray paths;
                                      for (const auto& file : chooser.getResults())
                                          paths.add (file.getFullPathName());
                                      done (paths);
                                  });
    };

    for (unsigned i = 0; i < (unsigned) N; ++i)
        addAndMakeVisible (createAndAssignTrackButton (i));
    addAndMakeVisible (createAndAssignPlusButton());

    // The buttons exist by now, which the listener callbacks rely on when they dereference them.
    controller.addListener (this);
}

template <int N>
ReferenceTrackSelector<N>::~ReferenceTrackSelector()
{
    controller.removeListener (this);
}

template <int N>
typename ReferenceTrackSelector<N>::TrackButton& ReferenceTrackSelector<N>::createAndAssignTrackButton (unsigned index)
{
    auto& button = trackButtons[index];
    // A second call for the same index returns the existing button with its handler unchanged.
    if (button != nullptr)
        return *button;

    button = std::make_unique<TrackButton> (index);
    button->onClickWithModifiers = [this, index] (const juce::ModifierKeys& modifiers)
    {
        auto& clicked = *trackButtons[index];
        if (modifiers.isAltDown())
        {
            // An Alt click leaves this track as the only active one: on the second button, index 1
            // is set active and the others inactive.
            for (auto& other : trackButtons)
                controller.setReferenceTrackActive (other->index, other->index == index);
            // The click has already flipped the toggle, so a track that was on would now look off;
            // this sets it back to on.
            clicked.setToggleState (true, juce::dontSendNotification);
        }
        else
        {
            // JUCE flips the toggle before the handler runs, so this is the new state the user
            // asked for.
            controller.setReferenceTrackActive (index, clicked.getToggleState());
        }
    };
    return *button;
}

template <int N>
typename ReferenceTrackSelector<N>::PlusButton& ReferenceTrackSelector<N>::createAndAssignPlusButton()
{
    if (plusButton != nullptr)
        return *plusButton;

    plusButton = std::make_unique<PlusButton>();
    plusButton->setWantsKeyboardFocus (false);
    plusButton->onClick = [this]
    {
        if (! isEnabled() || ! chooseFiles)
            return;

        // The dialog may finish after the selector has been deleted; the safe pointer is null then
        // and the chosen files are ignored.
        chooseFiles ([safeThis = juce::Component::SafePointer<ReferenceTrackSelector> (this)] (const juce::StringArray& paths)
                     {
                         if (safeThis == nullptr)
                             return;
                         // Chosen files take the same route as dropped ones. loadDroppedFiles is
                         // given no paths, so the check that receives them must run first.
                         safeThis->controller.checkDraggedFiles (paths);
                         safeThis->controller.loadDroppedFiles();
                     });
    };
    return *plusButton;
}

template <int N>
void ReferenceTrackSelector<N>::resized()
{
    // Whole-pixel division gives equal cells and leaves the remainder free on the right: with N =
    // 4, a width of 203 gives cells of 40 and 3 spare pixels.
    const int w = getWidth() / (N + 1);
    for (int i = 0; i < N; ++i)
        trackButtons[(size_t) i]->setBounds (w * i, 0, w, getHeight());
    plusButton->setBounds (N * w, 0, w, getHeight());
}

template <int N>
void ReferenceTrackSelector<N>::numReferenceTracksChanged (unsigned numTracks)
{
    // Tracks fill the slots from the left, so a count of 2 enables indices 0 and 1. The plus
    // button is disabled once the count reaches N.
    for (auto& button : trackButtons)
        button->setEnabled (button->index < numTracks);
    plusButton->setEnabled (numTracks < (unsigned) N);
}

template <int N>
void ReferenceTrackSelector<N>::referenceTrackActiveChanged (unsigned index, bool active)
{
    // Set without a notification, since sending one would run the click handler and call the
    // controller again.
    if (index < (unsigned) N)
        trackButtons[index]->setToggleState (active, juce::dontSendNotification);
}

template <int N>
void ReferenceTrackSelector<N>::referenceTrackInfoChanged (unsigned index, const juce::String& name, juce::Colour colour)
{
    if (index >= (unsigned) N)
        return;

    auto& button = *trackButtons[index];
    // The name is set before the colour because setTrackColour runs enablementChanged, which
    // removes the name again if the slot is disabled.
    button.setTooltip (trackNameCategory, zuvo::Tooltip::staticTooltip (name));
    button.setTrackColour (colour);
}

// The member definitions live in this source file, so each size in use needs an explicit
// instantiation here to link.
template class ReferenceTrackSelector<ReferenceTrackViewController::maximumTracks>;
