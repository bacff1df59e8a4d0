#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <movra_processor_link/movra_processor_link.h>
#include <zuvo_processing/zuvo_processing.h>

#include "FactoryTarget.h"
#include "ReferenceFileTarget.h"
#include "ReferenceFileTargetsController.h"

/** The product's reference tracks: eight slots of track targets and their combination. */
using ReferenceFileTargetsController = Common::ReferenceFileTargetsController<ReferenceFileTarget, 8>;

/** Decides which target the measurement is compared against: the combination of the active
    reference tracks or one of the factory targets. It owns the reference tracks and a copy of the
    factory table, follows the four target parameters and keeps them consistent when tracks come
    and go, answers the views' requests about single tracks, and tells its listeners whenever the
    current target changes.

    Threads: construction, the track operations and the requests run on the message thread. A
    parameter change made on another thread (host automation, a state restore) makes the
    parameter writes it causes at once, on that thread, so the parameters end as the same writes
    made in order on the message thread leave them; the selection of the target follows on the
    message thread shortly after, in the order the changes were made. The state functions run on the thread of the host's state call. Every access to
    the current target, the slots and the combination is serialised on the reference tracks' lock:
    use readCurrentTarget / readTrackTarget (or hold getLock()) from anywhere but the message
    thread while no restore can run. */
class TargetController : public zuvo::ProcessingController,
                         private ReferenceFileTargetsController::Listener
{
public:
    static constexpr std::string_view controllerName = "TargetControllerBase";
    static constexpr std::string_view referenceTargetsRestoredId = "reference_file_targets_restored";

    static constexpr movra::RequestSpecConstants<std::string, std::int32_t> getReferenceTrackDisplayNameRequest { "get_reference_track_display_name" };
    static constexpr movra::RequestSpecConstants<std::int32_t, std::int32_t> getReferenceTrackColourRequest { "get_reference_track_colour_argb" };
    static constexpr movra::RequestSpecConstants<void, std::int32_t> unloadReferenceTrackRequest { "unload_reference_track" };

    struct Listener
    {
        virtual ~Listener() = default;

        /** The current target changed; read it through getCurrentTarget. Called on the thread that
            made the change (the message thread, or the host's thread during a restore). */
        virtual void currentTargetChanged() = 0;
    };

    /** Message thread. Names the factory entries of target_selected_factory_reference after the
        table and selects the first current target from the parameters' values. */
    TargetController (zuvo::ProcessingController& parent, FactoryTargets factoryTargets);
    ~TargetController() override;

    //==============================================================================
    /** Any thread; see the class comment. Values of another type than the parameter's are
        ignored. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** The reference tracks' attributes, as the reference tracks' own node also holds them. */
    juce::NamedValueSet getStateAttributes() override;

    /** Restores the tracks, re-selects the current target and tells every listener, whether or
        not the target changed. */
    void restoreStateAttributes (const juce::NamedValueSet& attributes) override;

    //==============================================================================
    /** The current target; the factory target with key 0 before the first selection. Valid
        while the lock is held (on the message thread: until the next change). */
    const Target& getCurrentTarget() const;

    /** The track in slot index 0..7, or the combined target for an empty slot or any other
        index. Valid while the lock is held. */
    const Target& getTrackTarget (std::uint64_t index) const;

    /** Calls fn with the current target while holding the lock; returns what fn returns. */
    template <typename Fn>
    decltype (auto) readCurrentTarget (Fn&& fn) const
    {
        const juce::ScopedLock sl (getLock());
        return fn (getCurrentTarget());
    }

    /** Calls fn with the target of getTrackTarget (index) while holding the lock; a negative index
        reads the combined target. */
    template <typename Fn>
    decltype (auto) readTrackTarget (std::int64_t index, Fn&& fn) const
    {
        const juce::ScopedLock sl (getLock());
        return fn (getTrackTarget (index < 0 ? ~std::uint64_t { 0 } : (std::uint64_t) index));
    }

    juce::CriticalSection& getLock() const noexcept { return referenceTargets.getLock(); }

    //==============================================================================
    /** Request handlers (message thread). An index outside 0..7 or an empty slot answers for the
        combined target, whose colour is none (-1). */
    std::string getReferenceTrackTargetDisplayName (int index) const;
    int getReferenceTrackTargetColourARGB (int index) const;

    /** Unloads the track of the slot and brings the track parameters up to date. */
    void removeCustomTarget (std::uint64_t index);

    enum class TrackAdded
    {
        added,
        slotsFull, // every slot holds a track: the track is dropped
        sameName   // a held track has exactly its name: the track is dropped
    };

    /** Takes a finished track (message thread): it becomes active, and the combination of the
        active tracks becomes the current target. The slot count, the name check and the add are
        one step under the tracks' lock, so a state restore on the host's thread cannot fill the
        slots or bring the same track in between. */
    TrackAdded addReferenceTarget (std::unique_ptr<ReferenceFileTarget> target);

    /** Whether a held track has exactly this name (byte for byte). */
    bool hasReferenceTrackNamed (std::string_view name) const;
    std::size_t getNumReferenceTracks() const;

    /** Message thread. A listener is added once; removal removes the first match. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The parameter reactions without the parameters (message thread). */
    void setActiveReferenceTracks (std::uint32_t activeTracks);
    void setSelectedFactoryTarget (int key);
    void setUseReferenceTracks (bool shouldUse);

    const FactoryTargets& getFactoryTargets() const noexcept { return factoryTargets; }
    ReferenceFileTargetsController& getReferenceTargets() noexcept { return referenceTargets; }
    const ReferenceFileTargetsController& getReferenceTargets() const noexcept { return referenceTargets; }
    std::uint64_t getSelectedFactoryKey() const noexcept { return selectedFactoryKey.load(); }
    bool isUsingReferenceTracks() const noexcept { return useReferenceTracks.load(); }

private:
    // The parameters whose changes from other threads wait for the message thread.
    enum PendingSlot : std::uint32_t { pendingFactory, pendingActiveTracks, pendingUse };

    /** One change made on another thread: which parameter and its value's bits. */
    struct PendingChange
    {
        std::uint32_t slot;
        std::uint32_t bits;
        static constexpr PendingChange empty() noexcept { return { ~std::uint32_t { 0 }, 0 }; }
    };

    /** Hands the changes to the message thread one by one in the order they were made, so every
        intermediate selection happens as it would have there. */
    class PendingChanges : private movra::MessageThreadExecutionQueue<PendingChange, 256>::Handler
    {
    public:
        explicit PendingChanges (TargetController& c) : controller (c) {}

        bool push (const PendingChange& change) noexcept { return queue.push (change); }

    private:
        void handleEvent (const PendingChange& change) override { controller.applyPendingChange (change); }
        void handleOverflow() override { controller.catchUpWithParameters(); }

        TargetController& controller;
        movra::MessageThreadExecutionQueue<PendingChange, 256> queue { *this };
    };

    void react (std::string_view id, const movra::ParameterValue& value);
    void selectFactoryTarget (int key);
    void storeActiveTracks (std::uint32_t activeTracks);
    void deferChange (PendingSlot slot, std::uint32_t bits) noexcept;
    void applyPendingChange (const PendingChange& change);
    void catchUpWithParameters();

    void updateCurrentTarget();
    void notifyListeners();
    void notifyIfCombinedWasReplaced();

    void combinedTargetChanged (const ReferenceFileTarget& combined) override;
    void referenceTargetsRestored() override;

    juce::Array<Listener*> listeners;
    std::atomic<bool> useReferenceTracks { false };
    const Target* currentTarget = nullptr;
    bool currentIsCombined = false;
    std::atomic<std::uint64_t> selectedFactoryKey { 0 };
    FactoryTargets factoryTargets;
    ReferenceFileTargetsController referenceTargets;

    std::atomic<bool> combinedReplacedWhileCurrent { false };
    PendingChanges pendingChanges { *this };
};
