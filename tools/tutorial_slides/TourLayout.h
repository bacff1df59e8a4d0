#pragma once

#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/** What the slide tool and the layout test both read off the editor: the parts the guided tour's
    slides explain, found by component id, and the places where the tour draws its own controls. */
namespace arvo::tour
{
/** The component below root with the given id. Plain JUCE widgets of the editor carry their id
    as their name only; a component without an id is matched by its name. */
inline juce::Component* findById (juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id || (child->getComponentID().isEmpty() && child->getName() == id))
            return child;
        if (auto* found = findById (*child, id))
            return found;
    }
    return nullptr;
}

/** The component's bounds in the editor's coordinates. */
inline juce::Rectangle<int> boundsInEditor (juce::Component& editor, juce::Component& component)
{
    return editor.getLocalArea (&component, component.getLocalBounds());
}

/** What the tour draws over a slide, in the tour's coordinates (it covers the editor): the
    arrows and the cross, and the text buttons of the first and of the last slide. */
inline juce::RectangleList<int> tourControls (Common::Tutorial& tour, bool firstSlide, bool lastSlide)
{
    juce::RectangleList<int> areas;
    for (auto* button : std::initializer_list<juce::Component*> { &tour.getPreviousButton(), &tour.getNextButton(), &tour.getCloseButton() })
        areas.add (button->getBounds());
    if (firstSlide)
        for (auto* button : { &tour.getStartButton(), &tour.getInfoButton() })
            areas.add (button->getBounds());
    if (lastSlide)
        for (auto* button : { &tour.getEndButton(), &tour.getEndInfoButton() })
            areas.add (button->getBounds());
    return areas;
}
} // namespace arvo::tour
