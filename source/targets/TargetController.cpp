/*
 * Decides which target the measured spectrum is compared against: a factory target, or the
 * combination of the active reference tracks. Parameter changes on the message thread go through
 * react and may write further parameters; on other threads the selection is queued for
 * applyPendingChange, while the dependent parameter writes happen at once. Both routes end in
 * updateCurrentTarget, which picks the target under the lock shared with the track slots and tells
 * the listeners after its own hold on that lock ends. A combination rebuilt while current is
 * swapped in by pointer and flagged, so callers announce it afterwards through
 * notifyIfCombinedWasReplaced.
 */
#include "TargetController.h"

#include <utility>

namespace
{
const std::vector<zuvo::ParameterSpec> targetParameters {
    Parameters::target_num_available_reference_tracks,
    Parameters::target_use_reference_tracks_reference,
    Parameters::target_selected_references_tracks,
    Parameters::target_selected_factory_reference,
};

// Bits above the lowest eight are dropped, so a parameter value of 258 (0x102) means track 1
// alone.
constexpr std::uint32_t activeSetMask = 0xFFu;
} // namespace

TargetController::TargetController (zuvo::ProcessingController& parent, FactoryTargets factory)
    : zuvo::ProcessingController (parent, controllerName, targetParameters),
      factoryTargets (std::move (factory)),
      referenceTargets (*this, referenceTargetsRestoredId)
{
    referenceTargets.addListener (this);

    // The host shows the factory names as the texts of the selector; the entries the table does
    // not fill keep their "n/a".
    {
        auto conversion = getParameterLink().getConversionModel<int> (Parameters::target_selected_factory_reference.id);

        for (auto* segment : conversion.searchOrder)
            if (auto* table = dynamic_cast<movra::LUTParameterValueConversion<int>*> (segment))
                for (const auto& [key, target] : factoryTargets.data)
                    table->setText ((int) key, std::string (target.getName()));
    }

    // The base's push reached only its own empty handler: select the first target now.
    for (const auto& spec : { zuvo::ParameterSpec (Parameters::target_selected_factory_reference),
                              zuvo::ParameterSpec (Parameters::target_selected_references_tracks),
                              zuvo::ParameterSpec (Parameters::target_use_reference_tracks_reference),
                              zuvo::ParameterSpec (Parameters::target_num_available_reference_tracks) })
    {
        const auto id = zuvo::getParameterId (spec);
        // Each value is read when its turn comes, so the switch is applied as the factory and
        // active-set steps left it, not as it stood before the loop.
        react (id, getParameterLink().getValue (id));
    }

    registerRequestHandler (getReferenceTrackDisplayNameRequest, [this] (std::int32_t index)
                            { return getReferenceTrackTargetDisplayName (index); });
    registerRequestHandler (getReferenceTrackColourRequest, [this] (std::int32_t index)
                            { return (std::int32_t) getReferenceTrackTargetColourARGB (index); });
    // Widening through the signed type turns -1 into the largest 64-bit value, which is no slot,
    // so removeTarget leaves the tracks alone.
    registerRequestHandler (unloadReferenceTrackRequest, [this] (std::int32_t index)
                            { removeCustomTarget (static_cast<std::uint64_t> (static_cast<std::int64_t> (index))); });
}

TargetController::~TargetController()
{
    // The track controller holds a plain pointer to this object, so it must be dropped before
    // destruction goes on.
    referenceTargets.removeListener (this);
}

//==============================================================================
void TargetController::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    if (movra::CoalescedMessageThreadCall::isMessageThread())
    {
        // May run inside a host callback: nothing raised here may leave.
        try
        {
            react (id, value);
        }
        catch (...)
        {
        }

        return;
    }

    // Elsewhere (the audio thread included) the selection waits for the message thread: it
    // rebuilds targets and takes the lock. The parameter writes a change causes are part of the
    // change, though, and happen now on the writer's thread, so that any sequence of writes ends
    // where the same writes made one after the other on the message thread end, however late the
    // message thread comes to the selection.
    auto& link = getParameterLink();

    if (id == Parameters::target_selected_factory_reference.id)
    {
        // An unknown key must stop here: it would select nothing later, yet the write below would
        // already have switched the tracks off.
        if (const auto* key = std::get_if<int> (&value); key != nullptr && factoryTargets.contains (factoryKeyFromParameterValue (*key)))
        {
            // Pushed before the switch is written, so that the change the switch causes is queued
            // after the key it has to select.
            deferChange (pendingFactory, (std::uint32_t) *key);

            // Choosing a factory target leaves the tracks.
            if (std::get<bool> (link.getValue (Parameters::target_use_reference_tracks_reference.id)))
                link.setValue (Parameters::target_use_reference_tracks_reference.id, false);
        }
    }
    else if (id == Parameters::target_selected_references_tracks.id)
    {
        if (const auto* set = std::get_if<int> (&value))
        {
            deferChange (pendingActiveTracks, (std::uint32_t) *set);
            // The mask is applied here as well because the queued bits are still raw: 256 has no
            // bit among the lowest eight, so it switches the tracks off.
            link.setValue (Parameters::target_use_reference_tracks_reference.id, ((std::uint32_t) *set & activeSetMask) != 0);
        }
    }
    else if (id == Parameters::target_use_reference_tracks_reference.id)
    {
        if (const auto* use = std::get_if<bool> (&value))
            deferChange (pendingUse, *use ? 1u : 0u);
    }
}

// A value of an unexpected type yields a null pointer from get_if and is ignored.
void TargetController::react (std::string_view id, const movra::ParameterValue& value)
{
    if (id == Parameters::target_use_reference_tracks_reference.id)
    {
        if (const auto* use = std::get_if<bool> (&value))
            setUseReferenceTracks (*use);
    }
    else if (id == Parameters::target_selected_factory_reference.id)
    {
        if (const auto* key = std::get_if<int> (&value))
            setSelectedFactoryTarget (*key);
    }
    else if (id == Parameters::target_selected_references_tracks.id)
    {
        if (const auto* set = std::get_if<int> (&value))
            setActiveReferenceTracks ((std::uint32_t) *set);
    }
    // target_num_available_reference_tracks is written here, never followed.
}

void TargetController::setUseReferenceTracks (bool shouldUse)
{
    // Stored first because updateCurrentTarget reads it. Switching on with no track loaded still
    // gives the factory target.
    useReferenceTracks.store (shouldUse);
    updateCurrentTarget();
}

void TargetController::setSelectedFactoryTarget (int value)
{
    if (! factoryTargets.contains (factoryKeyFromParameterValue (value)))
        return;

    auto& link = getParameterLink();

    // Choosing a factory target leaves the tracks; the switch's own change selects it.
    if (std::get<bool> (link.getValue (Parameters::target_use_reference_tracks_reference.id)))
    {
        // The key must be in place before the switch is written, or the switch's change would
        // select the previous factory target.
        selectedFactoryKey.store (factoryKeyFromParameterValue (value));
        link.setValue (Parameters::target_use_reference_tracks_reference.id, false);
        return;
    }

    selectFactoryTarget (value);
}

// Selects without writing any parameter, which is why queued changes and catchUpWithParameters use
// it instead of setSelectedFactoryTarget.
void TargetController::selectFactoryTarget (int value)
{
    const auto key = factoryKeyFromParameterValue (value);

    // updateCurrentTarget looks the stored key up with at(), so a key is checked against the table
    // before it is stored.
    if (! factoryTargets.contains (key))
        return;

    selectedFactoryKey.store (key);
    updateCurrentTarget();
}

void TargetController::setActiveReferenceTracks (std::uint32_t activeTracks)
{
    activeTracks &= activeSetMask;
    // The combination is rebuilt before the switch is written, so a selection made by the switch's
    // change already sees the new set.
    storeActiveTracks (activeTracks);
    getParameterLink().setValue (Parameters::target_use_reference_tracks_reference.id, activeTracks != 0);
    // Covers the case where the switch already had this value. If the target is already current,
    // nothing more is announced.
    updateCurrentTarget();
}

void TargetController::storeActiveTracks (std::uint32_t activeTracks)
{
    referenceTargets.setActiveTracks (activeTracks & activeSetMask);
    notifyIfCombinedWasReplaced();
}

//==============================================================================
void TargetController::deferChange (PendingSlot slot, std::uint32_t bits) noexcept
{
    // A full queue is reported to the message thread, which then catches up from the parameters.
    pendingChanges.push ({ (std::uint32_t) slot, bits });
}

// Writing parameters from here could overwrite a newer value with one that had been waiting in the
// queue.
void TargetController::applyPendingChange (const PendingChange& change)
{
    // The parameter writes these changes cause were made with them, on their own thread.
    switch (change.slot)
    {
        case pendingFactory:
            // The cast restores the signed key that deferChange carried as unsigned bits.
            selectFactoryTarget ((int) change.bits);
            break;
        case pendingActiveTracks:
            storeActiveTracks (change.bits);
            // storeActiveTracks announces a rebuilt combination only if it was already current;
            // this call selects it when it was not.
            updateCurrentTarget();
            break;
        case pendingUse:
            setUseReferenceTracks (change.bits != 0);
            break;
        default:
            break;
    }
}

void TargetController::catchUpWithParameters()
{
    auto& link = getParameterLink();
    selectFactoryTarget (std::get<int> (link.getValue (Parameters::target_selected_factory_reference.id)));
    storeActiveTracks ((std::uint32_t) std::get<int> (link.getValue (Parameters::target_selected_references_tracks.id)));
    // Applied last, so the final selection is made with the key, the active set and the switch all
    // up to date.
    setUseReferenceTracks (std::get<bool> (link.getValue (Parameters::target_use_reference_tracks_reference.id)));
}

//==============================================================================
void TargetController::updateCurrentTarget()
{
    {
        // Held from the choice to the assignment, since a restore on another thread could destroy
        // the combination in between.
        const juce::ScopedLock sl (getLock());

        const Target* candidate = nullptr;
        bool candidateIsCombined = false;

        if (useReferenceTracks.load() && referenceTargets.hasAnyTarget())
        {
            // Tracks wanted but none active: keep whatever is current.
            if (referenceTargets.getNumActiveTracks() == 0)
                return;

            candidate = &referenceTargets.getCombinedTarget();
            candidateIsCombined = true;
        }
        else
        {
            candidate = &factoryTargets.at (selectedFactoryKey.load());
        }

        // A combination rebuilt while current is already in currentTarget, so it compares equal
        // here and its announcement is left to notifyIfCombinedWasReplaced.
        if (candidate == currentTarget)
            return;

        currentTarget = candidate;
        currentIsCombined = candidateIsCombined;
        // The notification below also covers any replacement still waiting to be announced, so
        // listeners are not told twice.
        combinedReplacedWhileCurrent.store (false);
    }

    notifyListeners();
}

void TargetController::notifyListeners()
{
    // A listener may remove entries during its call. With five listeners, if the one at index 4
    // removes two, index 3 is past the end and skipped, and the walk goes on at 2.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->currentTargetChanged();
}

void TargetController::combinedTargetChanged (const ReferenceFileTarget& combined)
{
    // Called with the lock held, as the old combination is destroyed: a current target never
    // refers to a destroyed one, and a rebuilt combination counts as a new target.
    if (currentIsCombined)
    {
        currentTarget = &combined;
        // Only a flag is set, because the lock is still held here; the listeners hear of it once
        // the rebuilding call has returned.
        combinedReplacedWhileCurrent.store (true);
    }
}

void TargetController::notifyIfCombinedWasReplaced()
{
    // Reading and clearing in one step means a replacement is announced once, even if two threads
    // arrive together; several replacements merge into one notice.
    if (combinedReplacedWhileCurrent.exchange (false))
        notifyListeners();
}

void TargetController::referenceTargetsRestored()
{
    notifyIfCombinedWasReplaced();
    // With the switch already on, a restore that brings the first tracks moves the selection from
    // the factory target to the combination.
    updateCurrentTarget();
}

//==============================================================================
juce::NamedValueSet TargetController::getStateAttributes()
{
    return referenceTargets.getStateAttributes();
}

void TargetController::restoreStateAttributes (const juce::NamedValueSet& attributes)
{
    referenceTargets.restoreStateAttributes (attributes);
    // Needed even though a completed restore has already called referenceTargetsRestored: without
    // a stored track array the restore returns early and skips that call.
    updateCurrentTarget();
    notifyListeners();
}

//==============================================================================
const Target& TargetController::getCurrentTarget() const
{
    // This lock ends with the return, so a caller must hold getLock() itself for as long as it
    // uses the reference.
    const juce::ScopedLock sl (getLock());
    return currentTarget != nullptr ? *currentTarget : factoryTargets.at (0);
}

const Target& TargetController::getTrackTarget (std::uint64_t index) const
{
    // An index without a track gives the combined target, under the same condition that the caller
    // holds the lock.
    return referenceTargets.getTarget (index);
}

std::string TargetController::getReferenceTrackTargetDisplayName (int index) const
{
    // The name is copied into its own string because getName returns a view that lasts only while
    // the title is unchanged.
    return readTrackTarget (index, [] (const Target& target) { return std::string (target.getName()); });
}

int TargetController::getReferenceTrackTargetColourARGB (int index) const
{
    const juce::ScopedLock sl (getLock());
    // Every negative index maps to a value beyond all slots and so reads the combined target. The
    // lock stays held until the colour has been read.
    const auto& target = referenceTargets.getTarget (index < 0 ? ~std::uint64_t { 0 } : (std::uint64_t) index);
    return (int) target.colourARGB;
}

void TargetController::removeCustomTarget (std::uint64_t index)
{
    // The returned set is already closed up: removing track 0 from 0b101 gives 0b010, as the old
    // track 2 is now track 1.
    const auto activeTracks = referenceTargets.removeTarget (index);
    notifyIfCombinedWasReplaced();

    auto& link = getParameterLink();

    // Removing the last track does not rebuild the combination, so it is the switch going off that
    // returns the selection to a factory target.
    if (! referenceTargets.hasAnyTarget())
        link.setValue (Parameters::target_use_reference_tracks_reference.id, false);

    link.setValue (Parameters::target_num_available_reference_tracks.id, (int) referenceTargets.getNumTargets());
    // If only inactive tracks remain, the set is 0, and following this change switches the tracks
    // off too.
    link.setValue (Parameters::target_selected_references_tracks.id, (int) activeTracks);
}

TargetController::TrackAdded TargetController::addReferenceTarget (std::unique_ptr<ReferenceFileTarget> target)
{
    {
        // One hold covers both checks and the insertion, so no other thread can fill the slot or
        // add the same name in between. A refused target is destroyed on return, as it was passed
        // by value.
        const juce::ScopedLock sl (getLock());

        if (referenceTargets.getNumTargets() >= referenceTargets.numSlots)
            return TrackAdded::slotsFull;
        if (target != nullptr && hasReferenceTrackNamed (target->getName()))
            return TrackAdded::sameName;

        referenceTargets.addTarget (std::move (target));
    }
    notifyIfCombinedWasReplaced();

    auto& link = getParameterLink();
    const auto activeTracks = referenceTargets.getActiveTracks();

    // Adding a third track to the active set 0b011 writes the count 3, the switch on and the set
    // 7.
    link.setValue (Parameters::target_num_available_reference_tracks.id, (int) referenceTargets.getNumTargets());
    link.setValue (Parameters::target_use_reference_tracks_reference.id, true);
    link.setValue (Parameters::target_selected_references_tracks.id, (int) activeTracks);
    return TrackAdded::added;
}

bool TargetController::hasReferenceTrackNamed (std::string_view name) const
{
    // The lock is re-entrant, so addReferenceTarget can call this while holding it. Names are
    // compared byte for byte, so case matters.
    const juce::ScopedLock sl (getLock());

    for (std::size_t i = 0; i < referenceTargets.getNumTargets(); ++i)
        if (referenceTargets.getTarget (i).getName() == name)
            return true;

    return false;
}

std::size_t TargetController::getNumReferenceTracks() const
{
    return referenceTargets.getNumTargets();
}

void TargetController::addListener (Listener* listener)
{
    // Adding the same listener twice would otherwise make it hear each change twice.
    listeners.addIfNotAlreadyThere (listener);
}

void TargetController::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}
