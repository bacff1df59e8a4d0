/*
 * Covers the identity of processor and view endpoints and the links between them. Connecting the
 * processor endpoint to a view endpoint builds a link of the type given as template argument, here
 * FakeLink, which exposes what it was handed. The link's constructor makes a stream consumer under
 * the view's id and its destructor releases it, so the life of the links decides whether the
 * stream timer runs. The processor node is shared as well and supplies the display name, which can
 * change on another thread.
 */
#include <gtest/gtest.h>

#include <movra_processor_memory/movra_processor_memory.h>

#include <thread>

using namespace movra;

namespace
{
// Stand-ins for the parameter model: the endpoint only passes them to its links.
struct FakeParameters {};
struct FakeRegistry {};

/** A link shaped like the real one: consumer made at construction, released at destruction. */
class FakeLink : public LinkToEndpoint
{
public:
    FakeLink (ProcessorMemory& m, FakeParameters& p, FakeRegistry& r, MemoryViewEndpoint& view,
              MemoryProcessorEndpoint& processor, ProcessingGraph::ProcessorNode& n)
        : memory (m), parameters (&p), registry (&r), viewEndpoint (view), processorEndpoint (processor),
          node (&n), consumer (m.createStreamConsumer (view.id))
    {
    }

    // Release goes by view id, so a link to a view with another id keeps its consumer.
    ~FakeLink() override { memory.releaseStreamConsumers (viewEndpoint.id); }

    Requests& getRequests() override                   { return memory.requests; }
    Resources::Listener& getResourceListener() override { return memory.resources; }
    Actions& getActions() override                     { return memory.actions; }
    Endpoint& getProcessorEndpoint() override          { return processorEndpoint; }
    Endpoint& getViewEndpoint() override               { return viewEndpoint; }

    // Memory and both endpoints are held by reference and must outlive the link, whose destructor
    // still uses the memory and the view's id.
    ProcessorMemory& memory;
    FakeParameters* parameters;
    FakeRegistry* registry;
    MemoryViewEndpoint& viewEndpoint;
    MemoryProcessorEndpoint& processorEndpoint;
    ProcessingGraph::ProcessorNode* node;
    // Not owned: the memory makes it and takes it back in the destructor.
    MemoryStream::MemoryStreamConsumer* consumer;
};

using TestProcessorEndpoint = MemoryProcessorEndpointFor<FakeParameters, FakeRegistry, FakeLink>;

class EndpointTest : public ::testing::Test
{
protected:
    // The processor endpoint below is built from these four members, so they come first and are
    // destroyed after it.
    ProcessorMemory memory;
    FakeParameters parameters;
    FakeRegistry registry;
    ProcessingGraph::MemoryProcessorNode node;
    TestProcessorEndpoint processor { "arvoQuintel", "1.0.3", "Processor-0123456789abcdef0123456789abcdef",
                                      memory, parameters, registry, node };
    MemoryViewEndpoint view { "MainView-00112233445566778899aabbccddeeff" };
};
} // namespace

TEST_F (EndpointTest, DisplayNameNamesTheTrackWhenTheHostGivesOne)
{
    // The node was made without a name, so this one was set by constructing the processor
    // endpoint.
    EXPECT_EQ (node.getProcessorName(), "arvoQuintel");
    EXPECT_EQ (node.getDisplayName(), "arvoQuintel");

    node.setTrackName (juce::String::fromUTF8 ("Vox  \xc3\xa9lan "));
    // The track name is used as given: the double space and the trailing one both stay.
    EXPECT_EQ (node.getDisplayName(), juce::String::fromUTF8 ("arvoQuintel on track Vox  \xc3\xa9lan "));

    // An empty track name removes the whole suffix, not just the name.
    node.setTrackName ({});
    EXPECT_EQ (node.getDisplayName(), "arvoQuintel");
}

TEST_F (EndpointTest, TrackNameChangesFromAnotherThreadAreSeenWhole)
{
    std::thread host ([&]
                      {
                          for (int i = 0; i < 2000; ++i)
                              node.setTrackName (i % 2 == 0 ? "Drums" : "Bass Guitar");
                      });

    for (int i = 0; i < 2000; ++i)
    {
        const auto name = node.getDisplayName();
        // The bare name is allowed because the first reads may come before the host thread has set
        // a track.
        ASSERT_TRUE (name == "arvoQuintel" || name == "arvoQuintel on track Drums"
                     || name == "arvoQuintel on track Bass Guitar") << name;
    }

    host.join();
}

TEST_F (EndpointTest, EndpointsDescribeThemselves)
{
    // The kind separates the two sorts of endpoint, 0 for the processor and 1 for views, while
    // transport is 0 for both.
    EXPECT_EQ (processor.kind, 0);
    EXPECT_EQ (processor.transport, 0);
    EXPECT_EQ (processor.id, "Processor-0123456789abcdef0123456789abcdef");

    // The view was given only an id, yet the endpoint it creates carries the same name and version
    // as the one from the processor.
    const std::unique_ptr<Endpoint> made[] { processor.createViewEndpoint ("DeveloperView-1"),
                                             view.createViewEndpoint ("DeveloperView-1") };
    for (const auto& endpoint : made)
    {
        ASSERT_NE (dynamic_cast<MemoryViewEndpoint*> (endpoint.get()), nullptr);
        EXPECT_EQ (endpoint->kind, 1);
        EXPECT_EQ (endpoint->transport, 0);
        EXPECT_EQ (endpoint->name, "arvoQuintel");
        EXPECT_EQ (endpoint->version, "1.0.3");
        EXPECT_EQ (endpoint->id, "DeveloperView-1");
    }
}

TEST_F (EndpointTest, OnlyViewEndpointsCanConnect)
{
    // A refused connection is a null link, so callers have to check the result.
    EXPECT_EQ (processor.connect (processor, {}), nullptr);
    EXPECT_EQ (view.connect (processor, {}), nullptr); // a view endpoint is never connected to

    const auto link = processor.connect (view, "options are ignored");
    auto* fake = dynamic_cast<FakeLink*> (link.get());
    ASSERT_NE (fake, nullptr);
    // Addresses are compared, which shows that the link works on the fixture's own objects and not
    // on copies.
    EXPECT_EQ (&fake->memory, &memory);
    EXPECT_EQ (fake->parameters, &parameters);
    EXPECT_EQ (fake->registry, &registry);
    EXPECT_EQ (&fake->viewEndpoint, &view);
    EXPECT_EQ (&fake->processorEndpoint, &processor);
    EXPECT_EQ (fake->node, &node);
    ASSERT_NE (fake->consumer, nullptr);
    EXPECT_EQ (fake->consumer->getConsumerId(), view.id);
}

TEST_F (EndpointTest, DestroyingTheLastLinkStopsTheStreamDelivery)
{
    MemoryViewEndpoint developer { "DeveloperView-1" };
    prepareStream<StereoFigures> (memory.stream);

    auto main = processor.connect (view, {});
    auto dev = processor.connect (developer, {});
    const auto subscribe = [] (LinkToEndpoint& link)
    {
        // The cast holds because TestProcessorEndpoint creates FakeLinks. The rate of 60 per
        // second gives the timer interval below: 1000 / 60 = 16.7, rounded to 17 ms.
        return static_cast<FakeLink&> (link).consumer->subscribe ("stereo_properties", {}, [] (const ReadChannels&) {}, 60.0f);
    };
    ASSERT_TRUE (subscribe (*main));
    ASSERT_TRUE (subscribe (*dev));
    EXPECT_EQ (memory.memoryStream.getTimerInterval(), 17);

    main.reset();
    // The developer view is still subscribed at the same rate, so the interval does not change.
    EXPECT_EQ (memory.memoryStream.getTimerInterval(), 17);
    EXPECT_TRUE (memory.stream.hasSubscribers ("stereo_properties"));

    dev.reset();
    // An interval of 0 means that the JUCE timer is stopped.
    EXPECT_EQ (memory.memoryStream.getTimerInterval(), 0);
    EXPECT_FALSE (memory.stream.hasSubscribers ("stereo_properties"));
    // The stream is still prepared, but without subscribers a writer gets null and has to skip its
    // write.
    EXPECT_EQ (memory.stream.beginWrite ("stereo_properties"), nullptr);
}

TEST (ProcessorMemory, InterfacesReachTheMembers)
{
    ProcessorMemory memory;
    // The interface references must lead to the concrete members themselves, or the two sides
    // would work on separate objects.
    EXPECT_EQ (&memory.stream, static_cast<StreamProducer*> (&memory.memoryStream));
    EXPECT_EQ (&memory.requests, static_cast<Requests*> (&memory.memoryRequests));
    EXPECT_EQ (&memory.resources, static_cast<Resources::Manager*> (&memory.memoryResources));
    EXPECT_EQ (&memory.actions, static_cast<Actions*> (&memory.memoryActions));
    EXPECT_EQ (memory.resources.getResource (ResourceSpecs::hoseTargetMean), -48.0f);
    // The timer stays off until somebody subscribes.
    EXPECT_EQ (memory.memoryStream.getTimerInterval(), 0);
}
