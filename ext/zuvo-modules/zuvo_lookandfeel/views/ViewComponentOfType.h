#pragma once

namespace zuvo
{
namespace detail
{
    /** The look-and-feel in force where a view is built: the first one set on the parent or an
        ancestor, else the default one. */
    inline juce::LookAndFeel& findEffectiveLookAndFeel (movra::ViewLinkBase& parent)
    {
        if (auto* component = dynamic_cast<juce::Component*> (&parent))
            return component->getLookAndFeel();

        return juce::LookAndFeel::getDefaultLookAndFeel();
    }
} // namespace detail

/** A view: a node of the processor view-link tree and a component of kind T, which keeps the
    look-and-feel in force where it was built pinned on itself, so that every view of an editor
    draws with the editor's look-and-feel even after it is moved elsewhere. The id ("Class::member")
    names the view link and becomes the component ID. */
template <typename T>
class ViewComponentOfType : public movra::ViewComponentOfType<T>,
                            public LookAndFeel::ComponentMethods
{
public:
    template <typename Parent, typename... Args>
    ViewComponentOfType (Parent& parent, const juce::String& id, Args&&... args)
        : movra::ViewComponentOfType<T> (static_cast<movra::ViewLinkBase&> (parent), id, std::forward<Args> (args)...),
          LookAndFeel::ComponentMethods (detail::findEffectiveLookAndFeel (parent))
    {
        // Pinned even when it is the default look-and-feel, so a later parent cannot change it;
        // JUCE sends the look-and-feel change to the component and its children.
        this->setLookAndFeel (&getRecordedLookAndFeel());
    }

    ~ViewComponentOfType() override
    {
        this->setLookAndFeel (nullptr);
    }
};
} // namespace zuvo
