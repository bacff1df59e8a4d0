/*
 * Gives the root component its look-and-feel, with fonts sized before it is applied.
 */
namespace zuvo
{
// Needs a non-null pointer. The reference member is declared first, so it binds before the move.
TopLevelViewComponent::TopLevelViewComponent (movra::Endpoint& viewEndpoint, std::unique_ptr<LookAndFeel> lookAndFeel)
    : movra::TopLevelViewComponent (viewEndpoint),
      editorLookAndFeel (*lookAndFeel),
      ownedLookAndFeel (std::move (lookAndFeel))
{
    editorLookAndFeel.setTopLevelComponent (this);
    editorLookAndFeel.updateFontSizes();
    setLookAndFeel (&editorLookAndFeel);
}

TopLevelViewComponent::~TopLevelViewComponent()
{
    setLookAndFeel (nullptr);
    ownedLookAndFeel.reset();
}
} // namespace zuvo
