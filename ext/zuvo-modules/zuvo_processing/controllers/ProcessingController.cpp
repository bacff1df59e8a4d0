/*
 * Links controllers into a tree that listens to parameters, handles actions, and saves and
 * restores state. A child takes the shared processor memory and parameter link from the root and
 * enters itself in its parent's list, and state calls then walk that list downwards. Names serve
 * as state keys and as the owner of action handlers. The root adds the restore flag and passes
 * state and latency calls on to functions supplied by the wrapper.
 */
namespace zuvo
{
std::string_view getParameterId (const ParameterSpec& spec) noexcept
{
    // std::visit needs one return type, so each kind of spec must have an id of the same type. The
    // result is a view, so the text behind it has to stay alive while it is used.
    return std::visit ([] (const auto& s) { return s.id; }, spec);
}

namespace
{
std::vector<std::string_view> idsOf (const std::vector<ParameterSpec>& specs)
{
    std::vector<std::string_view> ids;
    ids.reserve (specs.size());
    for (const auto& spec : specs)
        ids.push_back (getParameterId (spec));
    return ids;
}
} // namespace

//==============================================================================
ProcessingController::ProcessingController (ProcessingController& parent, std::string_view controllerName)
    : ProcessingController (parent, controllerName, {})
{
}

// Reads the services through parent.mainController, which must already be set. The parent keeps a
// bare pointer and does not own the child, so the child must stay alive for as long as the
// parent's tree is saved, restored or searched.
ProcessingController::ProcessingController (ProcessingController& parent, std::string_view controllerName,
                                            const std::vector<ParameterSpec>& specs)
    : processorMemory (parent.mainController->processorMemory),
      parameterLink (parent.mainController->parameterLink),
      mainController (parent.mainController),
      name (controllerName)
{
    listenTo (specs);
    parent.children.push_back (this);
}

// Builds a node without a parent. mainController starts as null, and MainProcessingControllerBase
// points it at itself in its own constructor body.
ProcessingController::ProcessingController (movra::ProcessorMemory& memory, movra::ParameterLink& link,
                                            std::string_view controllerName,
                                            const std::vector<ParameterSpec>& specs)
    : processorMemory (&memory),
      parameterLink (&link),
      mainController (nullptr),
      name (controllerName)
{
    listenTo (specs);
}

ProcessingController::ProcessingController (const ProcessingController& other)
    : movra::ParameterListener (other),
      processorMemory (other.processorMemory),
      parameterLink (other.parameterLink),
      mainController (other.mainController),
      name (other.name),
      listenedParameters (other.listenedParameters),
      children (other.children),
      actionUnregistrations (other.actionUnregistrations),
      requestUnregistrations (other.requestUnregistrations)
{
}

// Uses the processor memory and the parameter link, so both must outlive the controller.
ProcessingController::~ProcessingController()
{
    // Removing a registration that is not there has no effect; nothing may leave a destructor.
    for (const auto& spec : listenedParameters)
    {
        // Each removal has a try of its own, so one that throws does not keep the remaining ones
        // from running.
        try
        {
            const std::string_view id[] = { getParameterId (spec) };
            parameterLink->removeListener (id, this);
        }
        catch (...)
        {
        }
    }

    for (auto& unregister : actionUnregistrations)
    {
        try
        {
            unregister (processorMemory->actions);
        }
        catch (...)
        {
        }
    }

    for (auto& unregister : requestUnregistrations)
    {
        try
        {
            unregister (processorMemory->requests);
        }
        catch (...)
        {
        }
    }
}

void ProcessingController::listenTo (const std::vector<ParameterSpec>& specs)
{
    // This list is what the destructor later walks to remove the listener, so it has to match what
    // was registered.
    listenedParameters = specs;

    if (! specs.empty())
        listenToParameters (*parameterLink, specs, *this, true);
}

//==============================================================================
void ProcessingController::parameterValueChanged (std::string_view, const movra::ParameterValue&)
{
}

// The counterpart of restoreStateAttributes(): a controller with data of its own overrides both,
// and what it returns here comes back there. By default nothing is stored.
juce::NamedValueSet ProcessingController::getStateAttributes()
{
    return {};
}

void ProcessingController::restoreStateAttributes (const juce::NamedValueSet&)
{
}

// The root overrides this with the real flag, which is reached through mainController.
bool ProcessingController::isRestoringState()
{
    return false;
}

// Writes the controller's own attributes, then one child node per sub-controller under its name.
// Siblings need distinct names: two with the same name would be given the same key, and restoring
// would reach just the first.
void ProcessingController::saveState (movra::StateTree& node)
{
    node.writeAttributes (getStateAttributes());

    for (auto* child : children)
    {
        auto childNode = node.getOrCreateChild (std::string (child->getName()));
        child->saveState (childNode);
    }
}

// Driven by the saved nodes, not by the list of children. With saved nodes A and B and children B
// and C, B is restored, A is skipped and C is not called, so C keeps its present values. Renaming
// a controller therefore cuts it off from state saved under the old name.
void ProcessingController::restoreState (movra::StateTree& node)
{
    restoreStateAttributes (node.readAttributes());

    node.forEachChild ([this] (const std::string& key, movra::StateTree& childNode)
    {
        if (auto* child = findChild (key))
            child->restoreState (childNode);
    });
}

// Looks at direct children only; deeper levels are reached as restoreState() recurses.
ProcessingController* ProcessingController::findChild (std::string_view childName) const noexcept
{
    for (auto* child : children)
        if (child->getName() == childName)
            return child;

    return nullptr;
}

//==============================================================================
void ProcessingController::listenToParameters (movra::ParameterLink& link, const std::vector<ParameterSpec>& specs,
                                               movra::ParameterListener& listener, bool push)
{
    // The current values are delivered on the calling thread before the listener is registered, so
    // the listener must be ready to receive them when this is called.
    if (push)
        for (const auto& spec : specs)
            pushCurrentValue (link, spec, listener);

    const auto ids = idsOf (specs);
    link.addListener (ids, &listener);
}

void ProcessingController::removeListenerFromParameters (movra::ParameterLink& link,
                                                         const std::vector<ParameterSpec>& specs,
                                                         movra::ParameterListener& listener)
{
    // Pass the specs that were registered: parameters left out here are not removed.
    const auto ids = idsOf (specs);
    link.removeListener (ids, &listener);
}

void ProcessingController::pushCurrentValue (movra::ParameterLink& link, const ParameterSpec& spec,
                                             movra::ParameterListener& listener)
{
    const auto id = getParameterId (spec);
    listener.parameterValueChanged (id, link.getValue (id));
}

void ProcessingController::registerActionHandler (std::string_view actionName, movra::Actions::Handler handler)
{
    // The controller's name is registered as the owner, and the same pair of action and owner
    // identifies the handler when it is removed.
    processorMemory->actions.registerActionHandler (actionName, name, std::move (handler));
    // Runs in the destructor, by which time the caller's view may be gone, so the action name is
    // copied into a string. It is recorded after the registration, so a registration that throws
    // leaves nothing to undo.
    actionUnregistrations.push_back ([action = std::string (actionName), owner = name] (movra::Actions& actions)
                                     { actions.unregisterActionHandler (action, owner); });
}

//==============================================================================
MainProcessingControllerBase::MainProcessingControllerBase (movra::ProcessorMemory& memory, movra::ParameterLink& link,
                                                            const std::vector<ParameterSpec>& specs,
                                                            std::function<std::vector<std::byte> (bool)> getStateFunction,
                                                            std::function<void (movra::ByteSpan)> setStateFunction,
                                                            std::function<void (float)> setLatency)
    : ProcessingController (memory, link, controllerName, specs),
      getStateAsBytesFunction (std::move (getStateFunction)),
      setStateFromBytesFunction (std::move (setStateFunction)),
      setLatencyFunction (std::move (setLatency))
{
    // Child constructors fetch the memory and the link through this pointer, so sub-controllers
    // can only be attached once this body has run.
    mainController = this;
}

// The wrapper's functions are destroyed before the base destructor removes the registrations,
// which needs only the memory and the link.
MainProcessingControllerBase::~MainProcessingControllerBase() = default;

void MainProcessingControllerBase::setLoadedStateVersion (movra::StateTree&, const movra::StateVersion&)
{
}

void MainProcessingControllerBase::setRestoringState (bool isRestoring)
{
    // A plain flag, not a counter: if restores were nested, the first call with false would
    // already lower it.
    restoring.store (isRestoring);
}

std::vector<std::byte> MainProcessingControllerBase::getStateAsBytes (bool includeViewTree) const
{
    // Runs the wrapper's function directly on the calling thread, as the two calls below do, so
    // that function's own thread rules apply to the caller.
    return getStateAsBytesFunction (includeViewTree);
}

void MainProcessingControllerBase::setStateFromBytes (movra::ByteSpan bytes) const
{
    setStateFromBytesFunction (bytes);
}

void MainProcessingControllerBase::setLatency (float samples) const
{
    setLatencyFunction (samples);
}
} // namespace zuvo
