/*
 * Gives the view tests a processor endpoint they can steer and a view that logs what happens to
 * it. A test sets the answer and connects; each TestLink made gets the next number, and the log
 * lines for connections and attachments carry it, so the order of links can be checked. The links
 * refer to the endpoint's memory and to its count of living links, so the endpoint must outlive
 * them.
 */
#pragma once

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace viewtest
{
using Log = std::vector<std::string>;

/** A link over a real processor memory, numbered so tests can tell links apart. */
class TestLink : public movra::LinkToProcessor
{
public:
    TestLink (movra::ProcessorMemory& m, movra::Endpoint& view, movra::Endpoint& processor, int linkNumber, int& aliveCount)
        : memory (m), viewEndpoint (view), processorEndpoint (processor), number (linkNumber), alive (aliveCount),
          resourceListener (m.resources),
          consumer (m.createStreamConsumer (view.id))
    {
        // Counted last, after the members are built: if one of them throws, the destructor does
        // not run and the count stays right.
        ++alive;
    }

    ~TestLink() override
    {
        // The memory made the consumer and takes it back; the link holds only a plain pointer, and
        // references from getStreamConsumer end here.
        memory.releaseStreamConsumer (consumer);
        --alive;
    }

    movra::Requests& getRequests() override                          { return memory.requests; }
    movra::Resources::Listener& getResourceListener() override       { return resourceListener; }
    movra::Actions& getActions() override                            { return memory.actions; }
    movra::Endpoint& getProcessorEndpoint() override                 { return processorEndpoint; }
    movra::Endpoint& getViewEndpoint() override                      { return viewEndpoint; }
    // Views that track parameters cannot be used with this link; they need a real processor
    // endpoint.
    movra::ParameterLink& getParameterLink() override                { throw std::logic_error ("no parameters here"); }
    movra::StreamConsumer& getStreamConsumer() override              { return *consumer; }
    movra::ProcessingGraph::ProcessorNode& getProcessingNode() override { return node; }

    movra::ProcessorMemory& memory;
    movra::Endpoint& viewEndpoint;
    movra::Endpoint& processorEndpoint;
    const int number;
    int& alive;
    movra::Resources::MemoryMessageThreadResourceListener resourceListener;
    movra::MemoryStream::MemoryStreamConsumer* consumer;
    movra::ProcessingGraph::MemoryProcessorNode node;
};

/** A link to an endpoint only: not a link to a processor. */
class EndpointOnlyLink : public movra::LinkToEndpoint
{
public:
    // The class derives from LinkToEndpoint alone, so a cast to LinkToProcessor fails. The one
    // endpoint given stands for both sides.
    explicit EndpointOnlyLink (movra::ProcessorMemory& m, movra::Endpoint& e) : memory (m), endpoint (e) {}
    movra::Requests& getRequests() override                    { return memory.requests; }
    movra::Resources::Listener& getResourceListener() override { return memory.resources; }
    movra::Actions& getActions() override                      { return memory.actions; }
    movra::Endpoint& getProcessorEndpoint() override           { return endpoint; }
    movra::Endpoint& getViewEndpoint() override                { return endpoint; }

    movra::ProcessorMemory& memory;
    movra::Endpoint& endpoint;
};

/** A processor endpoint that makes TestLinks, or refuses, or makes links of the wrong kind. */
class TestProcessorEndpoint : public movra::Endpoint
{
public:
    enum class Answer { link, nothing, wrongKind };

    TestProcessorEndpoint()
        : movra::Endpoint (processorKind, memoryTransport, "arvoQuintel", "1.0.3", "Processor-test")
    {
    }

    std::unique_ptr<movra::LinkToEndpoint> connect (movra::Endpoint& view, std::string_view) override
    {
        switch (answer)
        {
            case Answer::nothing:   return {};
            case Answer::wrongKind: return std::make_unique<EndpointOnlyLink> (memory, *this);
            case Answer::link:      break;
        }
        // The number is raised before use, so the first link is 1 and 0 stays free to mean no
        // link.
        return std::make_unique<TestLink> (memory, view, *this, ++linksMade, linksAlive);
    }

    std::unique_ptr<movra::Endpoint> createViewEndpoint (std::string newId) override
    {
        return std::make_unique<movra::MemoryViewEndpoint> (std::move (newId));
    }

    movra::ProcessorMemory memory;
    Answer answer = Answer::link;
    int linksMade = 0;
    // Raised and lowered by the links themselves, so it shows whether an old link was really
    // destroyed.
    int linksAlive = 0;
};

inline int linkNumber (movra::LinkToProcessor& link)
{
    // A locked link is a LinkToProcessor itself, wrapped around the real one, so it is unwrapped
    // first. Any other kind of link makes the cast below throw std::bad_cast.
    if (auto* locked = dynamic_cast<movra::LockedLinkToProcessor*> (&link))
        return linkNumber (locked->getLink());
    return dynamic_cast<TestLink&> (link).number;
}

/** The number of the link a lock gives, or 0 when there is none. */
inline int linkNumber (std::optional<movra::LockedLinkToProcessor> locked)
{
    // The lock is taken by value and released when the call is over.
    return locked.has_value() ? linkNumber (*locked) : 0;
}

/** A view that writes every call it gets into the log, tagged with its name. */
class RecordingView : public movra::ViewComponentOfType<juce::Component>
{
public:
    // The log is kept by reference and is also used by the detach callbacks, so it must outlive
    // the view.
    RecordingView (movra::ViewLinkBase& parent, const juce::String& name, Log& logToUse)
        : ViewComponentOfType (parent, name), log (logToUse)
    {
        // Works inside the constructor because tag() reads the name from the base, which is
        // already built.
        track();
    }

    void connectedToNewProcessor (movra::LinkToProcessor& link) override
    {
        log.push_back ("connected " + tag() + " " + std::to_string (linkNumber (link)));
    }
    void disconnectedFromProcessor() override { log.push_back ("disconnected " + tag()); }
    void processSpecChanged (const movra::ProcessSpec&) override { log.push_back ("spec " + tag()); }

    juce::NamedValueSet getViewState() const override { return state; }
    // Keeps the restored values so that getViewState returns the same set, which lets a test
    // follow state from one view to the next.
    void setViewState (const juce::NamedValueSet& restored) override
    {
        state = restored;
        log.push_back ("restored " + tag());
    }

    /** One tracked attachment that logs its connection and disconnection with the link number. */
    void track()
    {
        // The disconnect may run after this object's own members are gone: capture copies only.
        addTrackedAttachment (
            [l = &log, t = tag()] (movra::LinkToProcessor& link) { l->push_back ("attach " + t + " " + std::to_string (linkNumber (link))); },
            [l = &log, t = tag()] (movra::LinkToProcessor& link) { l->push_back ("detach " + t + " " + std::to_string (linkNumber (link))); });
    }

    std::string tag() const { return getViewLinkName().toStdString(); }

    Log& log;
    juce::NamedValueSet state;
};
} // namespace viewtest
