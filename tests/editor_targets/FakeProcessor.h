/*
 * Lets editor views be tested without a real processor, using a processor endpoint backed by plain
 * memory, an editor root and a listener that records. Connecting the editor makes the processor
 * hand out a link over its own memory, and the editor then attaches its controller. From there
 * parameter values pass through one shared parameter link, the view's requests land in handlers
 * that log them or give scripted answers, and tests notify the view through the same request
 * object. The link keeps references into the processor, so the processor has to be declared before
 * the editor and outlive it.
 */
#pragma once

#include "editor/targets/ReferenceTrackViewController.h"

#include <map>
#include <string>
#include <vector>

namespace targetviews
{
/** A link over the fake processor's memory and its parameter set. */
class FakeLink : public movra::LinkToProcessor
{
public:
    // The four arguments are stored as references, so what they refer to must outlive the link.
    // The stream consumer is different: it is created in the processor's memory under the view's
    // id, and the destructor hands it back there.
    FakeLink (movra::ProcessorMemory& m, movra::ParameterLink& p, movra::Endpoint& view, movra::Endpoint& processor)
        : memory (m), parameters (p), viewEndpoint (view), processorEndpoint (processor),
          resourceListener (m.resources), consumer (m.createStreamConsumer (view.id))
    {
    }

    ~FakeLink() override { memory.releaseStreamConsumer (consumer); }

    movra::Requests& getRequests() override                             { return memory.requests; }
    movra::Resources::Listener& getResourceListener() override          { return resourceListener; }
    movra::Actions& getActions() override                               { return memory.actions; }
    movra::Endpoint& getProcessorEndpoint() override                    { return processorEndpoint; }
    movra::Endpoint& getViewEndpoint() override                         { return viewEndpoint; }
    movra::ParameterLink& getParameterLink() override                   { return parameters; }
    movra::StreamConsumer& getStreamConsumer() override                 { return *consumer; }
    movra::ProcessingGraph::ProcessorNode& getProcessingNode() override { return node; }

private:
    movra::ProcessorMemory& memory;
    movra::ParameterLink& parameters;
    movra::Endpoint& viewEndpoint;
    movra::Endpoint& processorEndpoint;
    movra::Resources::MemoryMessageThreadResourceListener resourceListener;
    movra::MemoryStream::MemoryStreamConsumer* consumer;
    movra::ProcessingGraph::MemoryProcessorNode node;
};

/** Stands in for the processor side of reference tracks: real parameters, scripted answers to
    the view's requests, and a log of what the view sent. */
class FakeProcessor : public movra::Endpoint
{
public:
    using Requests = ReferenceTrackViewController::Requests;

    // The handlers capture this, so the object has to stay at one address while they are
    // registered. They read the members at the moment of each request, which lets a test change
    // names or numLoading after construction and still get the new answer.
    FakeProcessor()
        : movra::Endpoint (processorKind, memoryTransport, "arvoQuintel", "1.0.3", "Processor-fake")
    {
        const std::string owner = "FakeProcessor";
        auto& r = memory.requests;
        r.registerHandler (Requests::loadReferenceTrack, owner, [this] (const std::string& p) { sent.push_back ("load " + p); });
        r.registerHandler (Requests::unloadReferenceTrack, owner, [this] (std::int32_t i) { sent.push_back ("unload " + std::to_string (i)); });
        r.registerHandler (Requests::cancelLoadingReferenceTracks, owner, [this] { sent.push_back ("cancel"); });
        // Counts the name requests by track index before answering, so a test can tell how often
        // the view asked about a track. The colour handler keeps no such count.
        r.registerHandler (Requests::getReferenceTrackDisplayName, owner, [this] (std::int32_t i)
                           {
                               ++infoRequests[i];
                               const auto named = names.find (i);
                               return named != names.end() ? named->second : "Track " + std::to_string (i);
                           });
        // Neighbouring tracks get different opaque colours: track 1 yields 0xff000011. The sum is
        // made unsigned and then cast, because the answer is a signed 32-bit value.
        r.registerHandler (Requests::getReferenceTrackColourArgb, owner, [] (std::int32_t i) { return (std::int32_t) (0xff000010u + (unsigned) i); });
        // Compares the extension exactly, with its dot and in lower case: ".wav" is accepted,
        // while "wav" and ".WAV" are refused. The question is logged in either case.
        r.registerHandler (Requests::getIsFileExtensionSupported, owner, [this] (const std::string& e)
                           { extensionsAsked.push_back (e); return e == ".wav" || e == ".flac"; });
        r.registerHandler (Requests::getNumReferenceTracksBeingLoaded, owner, [this] { return numLoading; });
        r.registerHandler (Requests::getReferenceTrackListBeingLoaded, owner, [this] { return loadingList; });
    }

    // Links made here share this processor's memory and parameters, so values set before
    // connecting are already there for the view to read. The second argument is ignored.
    std::unique_ptr<movra::LinkToEndpoint> connect (movra::Endpoint& view, std::string_view) override
    {
        return std::make_unique<FakeLink> (memory, parameterLink, view, *this);
    }

    std::unique_ptr<movra::Endpoint> createViewEndpoint (std::string newId) override
    {
        return std::make_unique<movra::MemoryViewEndpoint> (std::move (newId));
    }

    void setInt (std::string_view id, int value) { parameterLink.setValue (id, movra::ParameterValue { value }); }
    // std::get throws when the parameter holds another type, such as a bool or a float, so this
    // suits integer parameters only.
    int getInt (std::string_view id) { return std::get<int> (parameterLink.getValue (id)); }

    movra::ParameterInstanceSet parameters;
    // Built on the set above, which therefore has to be declared first.
    movra::MemoryParameterLink parameterLink { parameters };
    movra::ProcessorMemory memory;
    std::int32_t numLoading = 0;
    std::map<std::int32_t, std::string> loadingList;
    std::vector<std::string> sent;
    std::vector<std::string> extensionsAsked;
    std::map<int, int> infoRequests;
    /** The display names of tracks, "Track " and the index for the others. */
    std::map<std::int32_t, std::string> names;
};

/** The editor's root, with the controller the editor owns. */
class FakeEditor : public movra::TopLevelViewComponent
{
public:
    explicit FakeEditor (movra::Endpoint& endpoint) : movra::TopLevelViewComponent (endpoint) {}
    // Detaches while the controller, a member, still exists: members are destroyed after this body
    // has run. Without a link to the processor the detach is skipped.
    ~FakeEditor() override
    {
        if (lockLinkToProcessor().has_value())
            controller.detach();
    }

    void connectedToNewProcessor (movra::LinkToProcessor&) override { controller.attach(); }

    ReferenceTrackViewController controller { *this };
};

/** Writes every notification as a line. */
struct RecordingListener : public ReferenceTrackViewController::Listener
{
    void numReferenceTracksChanged (unsigned n) override { log.push_back ("count " + std::to_string (n)); }
    void referenceTrackActiveChanged (unsigned i, bool a) override { log.push_back ("active " + std::to_string (i) + (a ? " on" : " off")); }
    void referenceTrackInfoChanged (unsigned i, const juce::String& name, juce::Colour c) override
    {
        log.push_back ("info " + std::to_string (i) + " " + name.toStdString() + " " + c.toString().toStdString());
    }
    void numTracksBeingLoadedChanged (int n) override { log.push_back ("loading " + std::to_string (n)); }
    void rowChanged (int, int flags, const ReferenceTrackViewController::FileRow& row) override
    {
        // Keeps just the file name of the path, followed by flags, code, progress and title. A row
        // for /a/1.wav with flags 1, code 0, progress 50 and no title reads "row 1.wav 1 0 50 ",
        // trailing space included.
        log.push_back ("row " + juce::File (row.path).getFileName().toStdString() + " " + std::to_string (flags) + " "
                       + std::to_string (row.code) + " " + std::to_string (row.progress) + " " + row.title.toStdString());
    }
    void draggedFilesChecked (int n) override { log.push_back ("checked " + std::to_string (n)); }
    void droppedFilesSubmitted (bool any) override { log.push_back (any ? "submitted" : "submitted none"); }
    void rowsCleared() override { log.push_back ("cleared"); }
    void referenceTargetsRestored (unsigned n) override { log.push_back ("restored " + std::to_string (n)); }

    std::vector<std::string> log;
};

inline constexpr std::string_view numTracksId = Parameters::target_num_available_reference_tracks.id;
inline constexpr std::string_view activeSetId = Parameters::target_selected_references_tracks.id;
} // namespace targetviews
