/*
 * Tests the container that lets the user choose between a factory target and the loaded reference
 * tracks through two brackets. A click on a bracket writes one boolean parameter, and the change
 * of that parameter, from a click or from the processor, decides which bracket is lit and whether
 * the factory dropdown is enabled. The container is built before any processor is connected, so
 * the tests also cover the state before and at connection.
 */
#include "FakeProcessor.h"
#include "editor/targets/TargetContainer.h"

#include <gtest/gtest.h>

using namespace targetviews;

namespace
{
const auto& useTracksSpec = Parameters::target_use_reference_tracks_reference;

class Targets : public ::testing::Test
{
protected:
    ~Targets() override { container.reset(); }

    // Reads the value on the processor's side, so a bracket that merely looks lit does not pass.
    bool useTracks() { return std::get<bool> (processor.parameterLink.getValue (useTracksSpec.id)); }

    FakeProcessor processor;
    movra::MemoryViewEndpoint viewEndpoint { "MainView-test" };
    FakeEditor editor { viewEndpoint };
    std::unique_ptr<TargetContainer> container = std::make_unique<TargetContainer> (
        editor, editor.controller, useTracksSpec,
        ReferenceDropdown::Config { Parameters::target_selected_factory_reference, "Spectral Reference Item", 16 });
};
} // namespace

TEST_F (Targets, BracketsSwitchBetweenFactoryTargetAndTracks)
{
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    ASSERT_FALSE (useTracks());
    EXPECT_TRUE (container->crosshairLeft->active);
    EXPECT_TRUE (container->primaryReferenceDropdown->isEnabled());

    container->crosshairRight->click();
    EXPECT_TRUE (useTracks());
    EXPECT_TRUE (container->crosshairRight->active);
    EXPECT_FALSE (container->crosshairLeft->active);
    EXPECT_FALSE (container->primaryReferenceDropdown->isEnabled());

    // Switching back from the processor's side has to release the right bracket; were it still
    // active, the next click would write nothing.
    processor.parameterLink.setValue (useTracksSpec.id, movra::ParameterValue { false });
    container->crosshairRight->click();
    EXPECT_TRUE (useTracks());
    container->crosshairRight->click();   // active already: nothing written
    processor.parameterLink.setValue (useTracksSpec.id, movra::ParameterValue { true });
    EXPECT_TRUE (container->crosshairRight->active);
}

TEST_F (Targets, RestoredTrackUseLightsTheRightBracketOnConnection)
{
    // Set before the connection, so no change is reported later; connecting has to read the
    // current value.
    processor.parameterLink.setValue (useTracksSpec.id, movra::ParameterValue { true });
    ASSERT_TRUE (editor.connectToProcessor (processor, {}));
    EXPECT_TRUE (container->crosshairRight->active);
    EXPECT_FALSE (container->crosshairLeft->active);
}

TEST_F (Targets, WithoutAProcessorABracketWritesNothingButClearsTheOther)
{
    // Set by hand, as no processor is there to light it. The left click must clear it directly,
    // without waiting for a parameter change.
    container->crosshairRight->active = true;
    container->crosshairLeft->click();
    EXPECT_FALSE (container->crosshairRight->active);
    EXPECT_FALSE (useTracks());
}

TEST_F (Targets, LayoutPlacesTheSelectorOverTheTrackDropdown)
{
    container->setBounds (0, 0, 1000, 40);
    EXPECT_EQ (container->primaryReferenceDropdown->getBounds(), juce::Rectangle<int> (52, 0, 318, 40));
    EXPECT_EQ (container->referenceTrackDropdown->getBounds(), juce::Rectangle<int> (592, 0, 359, 40));
    // The selector spans 606 to 907 across and 4 to 22 down, which lies inside the dropdown's 592
    // to 951 and 0 to 40.
    EXPECT_EQ (container->referenceTrackSelector->getBounds(), juce::Rectangle<int> (606, 4, 301, 18));
}
