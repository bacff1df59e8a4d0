/*
 * Joins a product editor to the host: the constructor sizes and shows the editor, listens to it
 * and then connects its view tree, and the destructor undoes this after a last onClose call. In
 * between, changes of the editor's size reach the host through the component listener, and state
 * and spec calls pass down into the editor.
 */
namespace movra
{
ViewWrapper::ViewWrapper (std::unique_ptr<TopLevelViewComponent> ownedEditor,
                          juce::AudioProcessor& processor, Endpoint& processorEndpoint,
                          MemoryViewParameterHelpers& parameterRegistry)
    : juce::AudioProcessorEditor (processor),
      editor (std::move (ownedEditor)),
      registry (parameterRegistry)
{
    jassert (editor != nullptr);

    setSize (editor->getWidth(), editor->getHeight());
    addAndMakeVisible (*editor);
    editor->addComponentListener (this);

    editor->connectToProcessor (processorEndpoint, {});
}

ViewWrapper::~ViewWrapper()
{
    if (onClose)
        onClose (*this);

    // Removed while the editor still exists, so its destruction cannot call back into this object.
    editor->removeComponentListener (this);
    editor.reset();
}

std::unique_ptr<detail::state::Tree> ViewWrapper::saveViewState() const
{
    auto root = StateTree::createRoot();
    editor->saveViewState (root);
    return root.release();
}

void ViewWrapper::restoreViewState (const detail::state::Tree& tree)
{
    editor->restoreViewState (tree);
}

void ViewWrapper::processSpecChanged (const ProcessSpec& spec)
{
    editor->passProcessSpecToChildren (spec);
    editor->processSpecChanged (spec);
}

void ViewWrapper::setControlHighlight (ParameterControlHighlightInfo info)
{
    const auto id = registry.getIdOfIndex (info.parameterIndex);

    // An index without a registered id gives an empty id, and the highlight is then ignored.
    if (! id.empty())
        editor->setParameterHighlight (id, info.isHighlighted);
}

int ViewWrapper::getControlParameterIndex (juce::Component& component)
{
    return registry.getIndexOfId (editor->getParameterIdOfComponent (&component));
}

void ViewWrapper::componentMovedOrResized (juce::Component& component, bool, bool)
{
    setBounds (component.getBounds());
}
} // namespace movra
