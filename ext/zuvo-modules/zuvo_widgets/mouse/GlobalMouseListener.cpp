/*
 * Ties the inner listener's desktop registration to construction and destruction.
 */
namespace zuvo
{
GlobalMouseListener::GlobalMouseListener()
{
    juce::Desktop::getInstance().addGlobalMouseListener (&internalListener);
}

GlobalMouseListener::~GlobalMouseListener()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (&internalListener);
}
} // namespace zuvo
