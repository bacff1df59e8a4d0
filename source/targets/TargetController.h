#pragma once

#include <array>
#include <memory>

#include <zuvo_processing/zuvo_processing.h>

#include "Target.h"

/* Minimal forms of the target controllers, until the targets and reference tracks are built:
   they have the interface the processing controllers use and hold no reference tracks. The
   current target is none, so users fall back to the factory target with key 0. */

/** The reference tracks' target: one per loaded track and one combination of the active tracks. */
class ReferenceFileTarget : public Target
{
public:
    ReferenceFileTarget (juce::String targetTitle, const BandVector& mean, const BandVector& tolerance)
        : Target (mean, tolerance), title (std::move (targetTitle))
    {
    }

    std::string_view getName() const override { return { title.toRawUTF8(), title.getNumBytesAsUTF8() }; }

    juce::String title;
};

/** The held reference tracks in eight slots and their combined target, which always exists. */
class ReferenceFileTargetsController : public zuvo::ProcessingController
{
public:
    static constexpr std::string_view controllerName = "ReferenceFileTargetsController";
    static constexpr std::size_t numSlots = 8;

    explicit ReferenceFileTargetsController (zuvo::ProcessingController& parent);

    /** The track in the slot, or null when the slot is empty or outside 0..7. */
    const ReferenceFileTarget* getTrack (std::size_t slot) const noexcept;

    /** The combination of the active tracks; with no track it is flat. */
    const ReferenceFileTarget& getCombinedTarget() const noexcept { return *combinedTarget; }

private:
    std::array<std::unique_ptr<ReferenceFileTarget>, numSlots> targets;
    std::unique_ptr<ReferenceFileTarget> combinedTarget;
};

/** Decides the target the measurement is compared against and tells its listeners when it
    changes. Message thread. */
class TargetController : public zuvo::ProcessingController
{
public:
    static constexpr std::string_view controllerName = "TargetControllerBase";

    struct Listener
    {
        virtual ~Listener() = default;
        /** Message thread. */
        virtual void currentTargetChanged() = 0;
    };

    TargetController (zuvo::ProcessingController& parent, const FactoryTargets& factoryTargets);

    /** The current target, or null when none is selected. */
    const Target* getCurrentTarget() const noexcept { return currentTarget; }

    const FactoryTargets& getFactoryTargets() const noexcept { return factoryTargets; }
    ReferenceFileTargetsController& getReferenceTargets() noexcept { return referenceTargets; }

    /** A listener is added once; removal removes the first match. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    juce::Array<Listener*> listeners;
    const Target* currentTarget = nullptr;
    FactoryTargets factoryTargets;
    ReferenceFileTargetsController referenceTargets;
};
