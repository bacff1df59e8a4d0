#pragma once

namespace movra
{
class TopLevelViewComponent;

/** A view link and a component of kind T in one object: the view-link tree and the component tree
    are built together, and the view's name is also the component's id.

    The component is not added to the parent component here; the parent adds it itself. On
    destruction the component part goes first, then the view-link part disconnects the view's
    tracked attachments, so attachments reach their widgets only through weak references.
*/
template <typename T>
class ViewComponentOfType : public ViewLinkBase,
                            public T
{
public:
    /** A child of parent (any view link of a tree whose root is a TopLevelViewComponent); the
        remaining arguments build T. */
    template <typename... Args>
    ViewComponentOfType (ViewLinkBase& parent, const juce::String& name, Args&&... args)
        : ViewLinkBase (name, parent),
          T (std::forward<Args> (args)...),
          topLevelView (findTopLevelView (parent))
    {
        this->setComponentID (name);
    }

    ~ViewComponentOfType() override = default;

    /** The root component of the tree. */
    TopLevelViewComponent* getTopLevelView() const noexcept { return topLevelView; }

protected:
    /** The root form, for TopLevelViewComponent only: the view link "TopLevelView" of that
        endpoint, without parent, over a default T. */
    ViewComponentOfType (TopLevelViewComponent& root, TopLevelViewEndpoint& rootEndpoint)
        : ViewLinkBase (rootViewName, &rootEndpoint, nullptr),
          topLevelView (&root)
    {
        this->setComponentID (rootViewName);
    }

    static constexpr const char* rootViewName = "TopLevelView";

private:
    // A template so that the cast is checked where TopLevelViewComponent is complete (clang
    // checks a non-dependent cast where it is written).
    template <typename Root = TopLevelViewComponent>
    static Root* findTopLevelView (const ViewLinkBase& parent)
    {
        return dynamic_cast<Root*> (parent.getTopLevelEndpoint());
    }

    TopLevelViewComponent* topLevelView;
};
} // namespace movra
