#pragma once

namespace movra
{
/** The editor the host sees. It owns the product editor, takes its size, connects the editor's
    view tree to the processor when it is built, passes the process spec and a kept view state
    down the tree, answers the host's parameter-highlight questions, and when the host closes it
    lets the processor keep the editor's view state (onClose).

    Message thread, except processSpecChanged (see there).
*/
class ViewWrapper : public juce::AudioProcessorEditor,
                    private juce::ComponentListener
{
public:
    /** Takes the editor, sizes itself to it and connects it to the processor endpoint. A refused
        connection leaves a working editor without a link. */
    ViewWrapper (std::unique_ptr<TopLevelViewComponent> editor, juce::AudioProcessor& processor,
                 Endpoint& processorEndpoint, MemoryViewParameterHelpers& parameterRegistry);

    /** Calls onClose while the editor and its link are intact, then destroys the editor (its
        views disconnect, then its link goes). */
    ~ViewWrapper() override;

    /** The view state of the whole editor: the editor's own attributes at the root and one node
        per view link below, under its name. */
    std::unique_ptr<detail::state::Tree> saveViewState() const;

    /** Applies a kept view state to the views that have a node in it; the others keep theirs. */
    void restoreViewState (const detail::state::Tree& tree);

    /** Hands the process spec to every view, each subtree before its root, the editor last. Called on
        whatever thread prepares the processor; it takes no lock. */
    void processSpecChanged (const ProcessSpec& spec);

    void setControlHighlight (ParameterControlHighlightInfo info) override;
    int getControlParameterIndex (juce::Component& component) override;

    TopLevelViewComponent& getEditor() const noexcept { return *editor; }

    /** Set by the processor after construction; called once from the destructor. */
    std::function<void (ViewWrapper&)> onClose;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    std::unique_ptr<TopLevelViewComponent> editor;
    MemoryViewParameterHelpers& registry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewWrapper)
};
} // namespace movra
