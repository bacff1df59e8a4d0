#pragma once

#include <juce_analytics/juce_analytics.h>

namespace zuvo
{
/** Turns selection changes of one dropdown into "dropdown_changed" analytics events (type 24,
    named after the dropdown's component name, "DropdownValue" = the selected id as decimal text).

    Written over the dropdown type, which must be a juce::Component with a nested Listener whose
    dropdownSelectionChanged (int selectedId, DropdownType*) is called on the message thread, and
    addListener / removeListener. Message thread; destroy it before its dropdown. */
template <typename DropdownType>
class BasicDropdownTracker : public DropdownType::Listener
{
public:
    explicit BasicDropdownTracker (DropdownType& d)
        : dropdown (d)
    {
        dropdown.addListener (this);
    }

    ~BasicDropdownTracker() override { dropdown.removeListener (this); }

    void dropdownSelectionChanged (int selectedId, DropdownType* changed) override
    {
        if (changed != &dropdown)
            return;

        juce::StringPairArray parameters;
        parameters.set ("DropdownValue", juce::String (selectedId));
        juce::Analytics::getInstance()->logEvent (dropdown.getName(), parameters, 24);
    }

private:
    DropdownType& dropdown;

    JUCE_DECLARE_NON_COPYABLE (BasicDropdownTracker)
};
} // namespace zuvo
