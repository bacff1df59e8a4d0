/*
 * Checks that the draggable zone handle and the parameters behind it follow each other in both
 * directions. The fixture connects a fake editor holding the container to a fake processor; the
 * tests then move the handle by calling its callbacks directly, or change levels and parameters
 * and read the handle back. No test runs a message loop, so an effect has to be visible as soon as
 * the call returns.
 */
#include "FakeProcessor.h"
#include "editor/targets/HoseDragContainer.h"

#include <gtest/gtest.h>

using namespace targetviews;

namespace
{
/** Counts the writes of one parameter. */
struct WriteCounter : public movra::ParameterListener
{
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override
    {
        if (id == Parameters::hose_target_mean.id)
            values.push_back (std::get<float> (value));
    }
    std::vector<float> values;
};

class ZoneHandle : public ::testing::Test
{
protected:
    // The container is added and sized before the connection is made, so it already has its 600 by
    // 300 area when the link arrives.
    ZoneHandle()
    {
        editor.setBounds (0, 0, 600, 300);
        editor.addAndMakeVisible (*container);
        container->setBounds (editor.getLocalBounds());
        EXPECT_TRUE (editor.connectToProcessor (processor, {}));
    }

    ~ZoneHandle() override { container.reset(); }

    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<HoseDragContainer> container = std::make_unique<HoseDragContainer> (editor);
};
} // namespace

TEST_F (ZoneHandle, ADragWritesTheParameterOnceWithTheHandlesFinalLevel)
{
    WriteCounter counter;
    const std::array<std::string_view, 1> ids { Parameters::hose_target_mean.id };
    processor.parameterLink.addListener (ids, &counter);

    auto& dragger = container->getDragger();
    for (const auto y : { 0.1f, 0.3f, 0.25f })
    {
        // Runs the position callback as a drag would. None of the three moves may reach the
        // parameter, as the count below allows one write for the entire drag.
        dragger.setNormalisedPosition ({ 0.5f, y }, false);
        dragger.onPositionChange (dragger.getNormalisedPosition(), {});
    }
    // The processor has published only an earlier level so far.
    container->hoseTargetMeanReceived (-9.6f);
    // The level just received belongs to y = 0.1, the first move. The handle is set to 0.25 again
    // so that the drag ends there, and the write must be -96 * 0.25 = -24 rather than -9.6.
    dragger.setNormalisedPosition ({ 0.5f, 0.25f }, false);
    dragger.onDragEnd (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &dragger, &dragger, juce::Time(), {}, juce::Time(), 1, false));

    ASSERT_EQ (counter.values.size(), 1u);
    EXPECT_FLOAT_EQ (counter.values[0], -24.0f);
    // The counter is local to the test while the processor lives on in the fixture, so its pointer
    // is taken out before it goes.
    processor.parameterLink.removeListener (ids, &counter);
}

TEST_F (ZoneHandle, PublishedLevelsPlaceTheHandle)
{
    // The scale is linear, from 0 at y = 0 to -96 at y = 1, so -48 lands halfway.
    for (const auto& [level, y] : std::vector<std::pair<float, float>> { { -48.0f, 0.5f }, { -96.0f, 1.0f }, { 0.0f, 0.0f } })
    {
        container->hoseTargetMeanReceived (level);
        EXPECT_FLOAT_EQ (container->getDragger().getNormalisedPosition().y, y) << level;
    }
}

TEST_F (ZoneHandle, AutoModeDisablesTheHandleAndTheNameFollowsTheReference)
{
    processor.parameterLink.setValue (Parameters::hose_auto_follow_enabled.id, movra::ParameterValue { true });
    EXPECT_FALSE (container->getDragger().isEnabled());
    processor.parameterLink.setValue (Parameters::hose_auto_follow_enabled.id, movra::ParameterValue { false });
    EXPECT_TRUE (container->getDragger().isEnabled());

    processor.parameterLink.setValue (Parameters::target_use_reference_tracks_reference.id, movra::ParameterValue { true });
    EXPECT_EQ (container->getDragger().getText(), "Ref. Tracks");
}

TEST_F (ZoneHandle, HandleAndButtonSizesFollowTheContainer)
{
    EXPECT_EQ (container->getDragger().getHeight(), 39);
    EXPECT_EQ (container->getAutoButton().getWidth(), 10);
    EXPECT_EQ (container->getAutoButton().getHeight(), 10);
}
