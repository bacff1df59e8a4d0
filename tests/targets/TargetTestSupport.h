#pragma once

#include "../processing/ControllerTestSupport.h"

#include "targets/TargetController.h"

#include <memory>
#include <string>

namespace arvo::test
{
/** A processor whose target controller the tests drive, with the combination left unnormalised
    so that its curves follow the tracks' levels directly. */
struct TargetFixture : ProcessorFixture
{
    TargetFixture()
    {
        zuvo::PreferencesManager::getInstance()->setValue (ReferenceFileTarget::normalisePreferenceKey, "false");
    }

    TargetController& targets() { return main().getTargetController(); }
    ReferenceFileTargetsController& tracks() { return targets().getReferenceTargets(); }

    std::string currentName() { return std::string (targets().getCurrentTarget().getName()); }
    bool currentIsCombined() { return &targets().getCurrentTarget() == &tracks().getCombinedTarget(); }
    bool currentIsFactory (std::uint64_t key) { return &targets().getCurrentTarget() == &targets().getFactoryTargets().at (key); }

    int activeSet() { return value<int> ("target_selected_references_tracks"); }
    int numTracks() { return value<int> ("target_num_available_reference_tracks"); }
    bool useTracks() { return value<bool> ("target_use_reference_tracks_reference"); }
};

/** A track target at one level in every band. */
inline std::unique_ptr<ReferenceFileTarget> makeTrack (const juce::String& title, float level)
{
    return std::make_unique<ReferenceFileTarget> (title, filledBandVector (level));
}

/** Counts the target controller's notifications. */
struct TargetChangeCounter : TargetController::Listener
{
    explicit TargetChangeCounter (TargetController& c) : controller (c) { controller.addListener (this); }
    ~TargetChangeCounter() override { controller.removeListener (this); }

    void currentTargetChanged() override { ++count; }

    TargetController& controller;
    int count = 0;
};
} // namespace arvo::test
