#pragma once

namespace zuvo
{
/** The root of an editor: the framework's top-level view, owning the editor's look-and-feel. The
    look-and-feel sizes its fonts from this component's height; the owner calls updateFontSizes
    again whenever the editor is resized. */
class TopLevelViewComponent : public movra::TopLevelViewComponent
{
public:
    TopLevelViewComponent (movra::Endpoint& viewEndpoint, std::unique_ptr<LookAndFeel> lookAndFeel);

    /** Lets go of the look-and-feel before deleting it; the views below (members of derived
        classes) are gone by then. */
    ~TopLevelViewComponent() override;

    LookAndFeel& getEditorLookAndFeel() const noexcept { return editorLookAndFeel; }

    template <typename LookAndFeelType>
    LookAndFeelType& getEditorLookAndFeelAs() const { return dynamic_cast<LookAndFeelType&> (editorLookAndFeel); }

private:
    LookAndFeel& editorLookAndFeel;
    std::unique_ptr<LookAndFeel> ownedLookAndFeel;
};
} // namespace zuvo
