/*
 * Links two view endpoints to one processor endpoint and checks what the links share and what each
 * has for itself. The fixture builds the processor's side once, and connect() joins it to a view;
 * the tests then compare the objects behind the links by address. Values and subscriptions go in
 * through a link's own objects but reach the shared parameters and memory, so one view sees what
 * the other sets, and stream delivery lasts as long as any subscribed link.
 */
#include <gtest/gtest.h>

#include <movra_processor_link/movra_processor_link.h>

using namespace movra;

namespace
{
class MemoryLinkTest : public ::testing::Test
{
protected:
    MemoryLinkTest()
    {
        // Grants each requested rate unchanged.
        memory.memoryStream.setRateNegotiator ("magnitudes", [] (float requested, std::string_view) { return requested; });
        memory.memoryStream.setFormat ("magnitudes", 1, 4);
    }

    // Moves ownership from the returned base pointer to the concrete link type. A refused
    // connection stays null through the cast, so tests check for null before using a link.
    std::unique_ptr<MemoryLinkToProcessor> connect (MemoryViewEndpoint& view)
    {
        auto link = processorEndpoint.connect (view, {});
        return std::unique_ptr<MemoryLinkToProcessor> (dynamic_cast<MemoryLinkToProcessor*> (link.release()));
    }

    // Declared before processorEndpoint, which is built from these, so they are constructed first
    // and destroyed last.
    ParameterInstanceSet parameters;
    MemoryViewParameterHelpers registry;
    ProcessorMemory memory;
    ProcessingGraph::MemoryProcessorNode node;
    ProcessorEndpoint processorEndpoint { "arvoQuintel", "1.0.3", "Processor-0123", memory, parameters, registry, node };
    MemoryViewEndpoint editorEndpoint { "MainView-1" };
    MemoryViewEndpoint developerEndpoint { "DeveloperView-2" };
};
} // namespace

TEST_F (MemoryLinkTest, EachViewGetsItsOwnParametersResourcesAndStreamsOverTheSharedProcessor)
{
    auto editor = connect (editorEndpoint);
    auto developer = connect (developerEndpoint);
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (developer, nullptr);

    EXPECT_EQ (&editor->getRequests(), &memory.requests);
    EXPECT_EQ (&developer->getRequests(), &memory.requests);
    EXPECT_EQ (&editor->getActions(), &memory.actions);
    EXPECT_EQ (&editor->getProcessingNode(), &node);
    EXPECT_EQ (&editor->getProcessorEndpoint(), &processorEndpoint);
    EXPECT_EQ (&editor->getViewEndpoint(), &editorEndpoint);
    EXPECT_EQ (&developer->getViewEndpoint(), &developerEndpoint);

    EXPECT_NE (&editor->getParameterLink(), &developer->getParameterLink());
    EXPECT_NE (&editor->getResourceListener(), &developer->getResourceListener());
    EXPECT_NE (&editor->getStreamConsumer(), &developer->getStreamConsumer());

    // Both parameter links see the same parameters.
    editor->getParameterLink().setValue ("view_axis_y_offset", -30.0f);
    EXPECT_EQ (std::get<float> (developer->getParameterLink().getValue ("view_axis_y_offset")), -30.0f);
}

TEST_F (MemoryLinkTest, TheStreamDeliveryStopsWithTheLastLinkOnly)
{
    auto editor = connect (editorEndpoint);
    auto developer = connect (developerEndpoint);
    const auto noData = [] (const ReadChannels&) {};
    ASSERT_TRUE (editor->getStreamConsumer().subscribe ("magnitudes", {}, noData, 60.0f));
    ASSERT_TRUE (developer->getStreamConsumer().subscribe ("magnitudes", {}, noData, 60.0f));
    EXPECT_NE (memory.memoryStream.getTimerInterval(), 0);

    // Nothing unsubscribes explicitly: destroying a link ends its subscription. The editor's
    // remains, so the timer must keep its interval.
    developer.reset();
    EXPECT_TRUE (memory.stream.hasSubscribers ("magnitudes"));
    EXPECT_NE (memory.memoryStream.getTimerInterval(), 0);

    editor.reset();
    EXPECT_FALSE (memory.stream.hasSubscribers ("magnitudes"));
    // An interval of 0 is how a JUCE timer reports that it is stopped.
    EXPECT_EQ (memory.memoryStream.getTimerInterval(), 0);
}

TEST_F (MemoryLinkTest, OnlyViewEndpointsOfThisTransportAreLinked)
{
    // A processor endpoint is no view, so the result is null, not an exception.
    EXPECT_EQ (processorEndpoint.connect (processorEndpoint, {}), nullptr);
    EXPECT_NE (processorEndpoint.connect (editorEndpoint, {}), nullptr);
}
