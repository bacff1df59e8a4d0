#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace zuvo
{
class MainProcessingControllerBase;

/** A copy of the parameter spec of one listened parameter; only its id is used again. */
using ParameterSpec = std::variant<movra::ParameterSpecConstants<float>,
                                   movra::ParameterSpecConstants<int>,
                                   movra::ParameterSpecConstants<bool>>;

std::string_view getParameterId (const ParameterSpec& spec) noexcept;

/** The base of every processor-side controller.

    A controller ties one part of the audio side to the processor's channels: it listens to
    parameters through the parameter link, answers requests, handles actions and publishes streams
    through the processor memory. The base keeps the links to those channels and to the root of
    the tree, enters the controller in its parent's children, records every parameter, request and
    action registration so that the destructor can undo them, and saves and restores the subtree
    as nodes named after the children.

    Construction, destruction and the registrations run on the message thread.
    parameterValueChanged arrives on whichever thread changed the parameter (host automation, the
    message thread, timer threads); overrides that touch shared data must be safe for that and
    must not throw, since the call may come from inside a host callback. saveState and
    restoreState run on the thread of the host's state call.

    Children are members of their parents: they are destroyed by the parents' destructors before
    the parents' base parts, and the tree does not change between construction and destruction. */
class ProcessingController : public movra::ParameterListener
{
public:
    /** A child of parent, listening to no parameter. */
    ProcessingController (ProcessingController& parent, std::string_view name);

    /** A child of parent that listens to the given parameters. Their current values are pushed
        through parameterValueChanged while this base is being built, where the call reaches only
        the base's empty handler: a subclass that needs the initial values reads them itself. */
    ProcessingController (ProcessingController& parent, std::string_view name,
                          const std::vector<ParameterSpec>& specs);

    /** Takes over memory, link, main controller, name and the lists, and is entered in no
        children list, so the copy is not part of the saved tree. */
    ProcessingController (const ProcessingController& other);
    ProcessingController& operator= (const ProcessingController&) = delete;

    /** Removes the parameter listener registrations, then runs the action and the request
        unregistrations, each in registration order. */
    ~ProcessingController() override;

    //==============================================================================
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** The attributes this controller keeps in the saved state; none by default. */
    virtual juce::NamedValueSet getStateAttributes();

    /** Receives the attributes of this controller's node; every key may be missing. */
    virtual void restoreStateAttributes (const juce::NamedValueSet& attributes);

    /** Whether a state restore is running; the root answers it, the base says false. */
    virtual bool isRestoringState();

    //==============================================================================
    std::string_view getName() const noexcept { return name; }
    MainProcessingControllerBase& getMainController() const noexcept { return *mainController; }
    movra::ProcessorMemory& getProcessorMemory() const noexcept { return *processorMemory; }
    movra::ParameterLink& getParameterLink() const noexcept { return *parameterLink; }
    const std::vector<ProcessingController*>& getChildren() const noexcept { return children; }
    const std::vector<ParameterSpec>& getListenedParameters() const noexcept { return listenedParameters; }

    //==============================================================================
    /** Writes this controller's attributes into node and each child into the child node named
        after it (created when missing); other keys of the node are left as they are. Two
        children of one name write into one node. */
    void saveState (movra::StateTree& node);

    /** Hands the node's attributes to restoreStateAttributes, then restores, for each child node
        in the node's own order, the first child of that name; nodes no child is named after are
        skipped, and a child without a node keeps its present state. */
    void restoreState (movra::StateTree& node);

    /** The first child whose name equals the key, byte for byte; null when there is none. */
    ProcessingController* findChild (std::string_view childName) const noexcept;

    //==============================================================================
    /** For each spec in order, when push is set, delivers the parameter's current value to the
        listener; then registers the listener with the link for all the ids at once. Nothing is
        recorded: the owner of such a listener removes it (removeListenerFromParameters). */
    static void listenToParameters (movra::ParameterLink& link, const std::vector<ParameterSpec>& specs,
                                    movra::ParameterListener& listener, bool push);

    /** The counterpart of listenToParameters. */
    static void removeListenerFromParameters (movra::ParameterLink& link, const std::vector<ParameterSpec>& specs,
                                              movra::ParameterListener& listener);

    /** Delivers one parameter's current value, read through the link, to the listener. */
    static void pushCurrentValue (movra::ParameterLink& link, const ParameterSpec& spec,
                                  movra::ParameterListener& listener);

protected:
    /** The root's base part: memory and link from the context, main controller set by the root. */
    ProcessingController (movra::ProcessorMemory& memory, movra::ParameterLink& link, std::string_view name,
                          const std::vector<ParameterSpec>& specs);

    /** Registers a typed request handler under the request's name and records its removal. A spec
        whose result is void becomes a listener under this controller's name as owner id. */
    template <typename R, typename A, typename F>
    void registerRequestHandler (const movra::RequestSpecConstants<R, A>& spec, F handler)
    {
        auto& requests = processorMemory->requests;
        requests.registerHandler (spec, name, std::move (handler));

        const std::string requestName (spec.name);

        if constexpr (std::is_void_v<R>)
            requestUnregistrations.push_back ([requestName, owner = name] (movra::Requests& r)
                                              { r.unregisterListener (requestName, owner); });
        else
            requestUnregistrations.push_back ([requestName] (movra::Requests& r)
                                              { r.unregisterHandler (requestName); });
    }

    /** Registers an action handler under this controller's name as owner and records its removal. */
    void registerActionHandler (std::string_view actionName, movra::Actions::Handler handler);

private:
    void listenTo (const std::vector<ParameterSpec>& specs);

    friend class MainProcessingControllerBase;

    movra::ProcessorMemory* processorMemory;
    movra::ParameterLink* parameterLink;
    MainProcessingControllerBase* mainController;
    std::string name;
    std::vector<ParameterSpec> listenedParameters;
    std::vector<ProcessingController*> children;
    std::vector<std::function<void (movra::Actions&)>> actionUnregistrations;
    std::vector<std::function<void (movra::Requests&)>> requestUnregistrations;
};
} // namespace zuvo
