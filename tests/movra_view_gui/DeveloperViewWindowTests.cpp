// The developer parameter view in a window of its own on the desktop (needs a display).
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>

using namespace movra;

namespace
{
// Provides one processor endpoint for the windows of a test. The endpoint is built from the
// members above it and must stay the last of them.
class DeveloperViewWindowTest : public ::testing::Test
{
protected:
    // Accepts the prefix followed by exactly 32 lower-case hex digits. The start is tested
    // separately because the text after the first occurrence would also be found if the prefix
    // stood in the middle.
    static bool isDeveloperEndpointId (const juce::String& id)
    {
        const auto hex = id.fromFirstOccurrenceOf ("DeveloperView-", false, false);
        return id.startsWith ("DeveloperView-") && hex.length() == 32 && hex.containsOnly ("0123456789abcdef");
    }

    ParameterInstanceSet parameters;
    MemoryViewParameterHelpers registry;
    ProcessorMemory memory;
    ProcessingGraph::MemoryProcessorNode node;
    ProcessorEndpoint endpoint { "arvoQuintel", "1.0.3", "Processor-0123456789abcdef0123456789abcdef", memory, parameters, registry, node };
};
} // namespace

TEST_F (DeveloperViewWindowTest, OpensOnItsOwnEndpointWithTheProcessorInItsTitle)
{
    int closes = 0;
    DeveloperViewWindow first (endpoint, [&] { ++closes; });
    // Both windows share the endpoint, which lets the test show that their ids and links are still
    // separate.
    DeveloperViewWindow second (endpoint, [&] { ++closes; });

    EXPECT_TRUE (first.isOnDesktop());
    EXPECT_TRUE (first.isVisible());
    EXPECT_EQ (first.getName(), "arvoQuintel (Processor-0123456789abcdef0123456789abcdef)");
    EXPECT_EQ (first.getBackgroundColour(), juce::Colour (0xff708090));
    EXPECT_TRUE (isDeveloperEndpointId (first.getViewEndpointId())) << first.getViewEndpointId();
    EXPECT_TRUE (isDeveloperEndpointId (second.getViewEndpointId()));
    EXPECT_NE (first.getViewEndpointId(), second.getViewEndpointId());

    // Two independent links, each with all eighteen controls.
    auto* firstView = first.getDeveloperView();
    auto* secondView = second.getDeveloperView();
    ASSERT_NE (firstView, nullptr);
    ASSERT_NE (secondView, nullptr);
    auto& firstLink = firstView->lockLinkToProcessor()->getParameterLink();
    auto& secondLink = secondView->lockLinkToProcessor()->getParameterLink();
    EXPECT_NE (&firstLink, &secondLink);
    EXPECT_EQ (firstLink.getNumAttachments(), 18u);
    EXPECT_EQ (secondLink.getNumAttachments(), 18u);

    // Each press calls the close function once; the window stays until its owner deletes it.
    first.closeButtonPressed();
    first.closeButtonPressed();
    // Two presses give two calls, so the window neither deletes itself nor remembers that it has
    // already asked to be closed.
    EXPECT_EQ (closes, 2);
    EXPECT_TRUE (first.isOnDesktop());
    arvo::test::pumpMessages (50);
}

TEST_F (DeveloperViewWindowTest, ClosingTheWindowReleasesItsLinkBeforeItsEndpoint)
{
    // Grants any requested rate unchanged, so the subscription below asks for 30 and is not turned
    // down for its rate.
    memory.memoryStream.setRateNegotiator ("magnitudes", [] (float requested, std::string_view) { return requested; });
    auto window = std::make_unique<DeveloperViewWindow> (endpoint, [] {});
    ASSERT_TRUE (window->getDeveloperView()->lockLinkToProcessor()->getStreamConsumer().subscribe (
        "magnitudes", {}, [] (const ReadChannels&) {}, 30.0f));
    EXPECT_TRUE (memory.stream.hasSubscribers ("magnitudes"));

    // The subscription was made through the window's own link, so it must end with that link; the
    // memory and the endpoint live on in the fixture.
    window.reset();
    EXPECT_FALSE (memory.stream.hasSubscribers ("magnitudes"));

    // A window without a close function ignores the button.
    DeveloperViewWindow silent (endpoint, {});
    silent.closeButtonPressed();
}
