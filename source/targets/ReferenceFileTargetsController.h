#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <zuvo_processing/zuvo_processing.h>

namespace Common
{
/** What every reference-file targets controller shares: the track colours and the names of its
    two state attributes. */
struct ReferenceFileTargetsShared
{
    /** The track colours as 0xAARRGGBB, handed out lowest free index first. */
    static constexpr std::array<std::uint32_t, 8> trackColours { 0xFF06B2C4u, 0xFFFF4D4Du, 0xFF9B58DBu, 0xFFF28853u,
                                                                  0xFF32A2E5u, 0xFFF2BD53u, 0xFF6976D3u, 0xFFD554A4u };

    static inline const juce::Identifier targetsAttribute { "referenceFileTargets" };
    static inline const juce::Identifier usedColoursAttribute { "referenceFileUsedColours" };
};

/** The reference tracks the user has loaded: up to NumSlots track targets in slots
    0 .. numTargets - 1 without gaps, the set of active tracks, the colours in use, and the
    combination of the active tracks, which exists from construction on.

    It stores the tracks in the plug-in state and restores them from it. A restored state is
    outside input: only well-formed tracks are taken (at most NumSlots), and nothing is raised.

    Threads: track operations come from the message thread, the state operations from the thread
    of the host's state call. Both run under the controller's lock, and so must every reader of a
    slot or of the combined target (the references handed out are valid only while it is held:
    a restore or a rebuild replaces the objects). The lock is re-entrant. Listeners are told
    under it; they must not wait for another thread.

    TargetType: a track target with a title, a mean curve `ltas`, `colourIndex` and `colourARGB`,
    toVar(), createFromVar (var) and a constructor (titles, means) that builds the combination. */
template <typename TargetType, std::size_t NumSlots>
class ReferenceFileTargetsController : public zuvo::ProcessingController,
                                       public ReferenceFileTargetsShared,
                                       private juce::AsyncUpdater
{
public:
    static_assert (NumSlots > 0 && NumSlots <= trackColours.size(), "one colour per slot");

    static constexpr std::string_view controllerName = "ReferenceFileTargetsController";
    static constexpr std::uint32_t allSlotsMask = (1u << NumSlots) - 1u;
    static constexpr std::size_t numSlots = NumSlots;

    struct Listener
    {
        virtual ~Listener() = default;

        /** After every rebuild, with the lock held. */
        virtual void combinedTargetChanged (const TargetType& combined) = 0;

        /** After a restore replaced the tracks, without the lock. */
        virtual void referenceTargetsRestored() {}
    };

    /** Message thread. The restored notification is sent to the views after every restore, on
        the message thread. */
    ReferenceFileTargetsController (zuvo::ProcessingController& parent, std::string_view restoredNotificationId)
        : zuvo::ProcessingController (parent, controllerName),
          restoredNotification (restoredNotificationId)
    {
        updateCombinedTarget();
    }

    ~ReferenceFileTargetsController() override
    {
        cancelPendingUpdate();
        const juce::ScopedLock sl (lock);
        combinedTarget.reset();

        for (auto& slot : targets)
            slot.reset();
    }

    //==============================================================================
    /** Puts the track into the next free slot, active and with the lowest free colour, and
        rebuilds the combination. When all slots are full the target is not taken and stays with
        the caller. Returns the active set. */
    std::uint32_t addTarget (std::unique_ptr<TargetType>&& target)
    {
        const juce::ScopedLock sl (lock);

        if (target == nullptr || numTargets >= NumSlots || targets[numTargets] != nullptr)
            return activeTracks;

        giveLowestFreeColour (*target);
        targets[numTargets] = std::move (target);
        activeTracks |= 1u << numTargets;
        ++numTargets;
        updateCombinedTarget();
        return activeTracks;
    }

    /** Takes the track out of its slot; the later tracks close up with their colours and active
        flags, and the track's colour becomes free. An index without a track changes nothing.
        Returns the active set. */
    std::uint32_t removeTarget (std::uint64_t index)
    {
        const juce::ScopedLock sl (lock);

        if (index >= NumSlots || targets[index] == nullptr)
            return activeTracks;

        auto removed = std::move (targets[index]);
        auto last = (std::size_t) index;

        for (auto i = (std::size_t) index; i + 1 < numTargets; ++i)
        {
            targets[i] = std::move (targets[i + 1]);
            activeTracks = (activeTracks & ~(1u << i)) | (((activeTracks >> (i + 1)) & 1u) << i);
            last = i + 1;
        }

        activeTracks &= ~(1u << last);
        --numTargets;

        if (removed->colourIndex >= 0 && removed->colourIndex < (int) NumSlots)
            usedColours &= ~(1u << removed->colourIndex);

        // With no track left the last combination stays: nothing can select it any more.
        if (numTargets > 0)
            updateCombinedTarget();

        return activeTracks;
    }

    /** Bit i set: track i is part of the combination. Rebuilds when the set changed and holds a
        track. */
    void setActiveTracks (std::uint32_t newActiveTracks)
    {
        const juce::ScopedLock sl (lock);
        newActiveTracks &= allSlotsMask;

        if (newActiveTracks == activeTracks)
            return;

        activeTracks = newActiveTracks;

        if (numTargets > 0 && newActiveTracks != 0)
            updateCombinedTarget();
    }

    /** The track in the slot, or the combined target for an empty slot or any other index.
        Hold the lock while using it. */
    const TargetType& getTarget (std::uint64_t index) const
    {
        const juce::ScopedLock sl (lock);
        return index < NumSlots && targets[index] != nullptr ? *targets[index] : *combinedTarget;
    }

    /** Hold the lock while using it. */
    const TargetType& getCombinedTarget() const
    {
        const juce::ScopedLock sl (lock);
        return *combinedTarget;
    }

    bool hasAnyTarget() const
    {
        const juce::ScopedLock sl (lock);

        for (const auto& slot : targets)
            if (slot != nullptr)
                return true;

        return false;
    }

    std::size_t getNumTargets() const
    {
        const juce::ScopedLock sl (lock);
        return numTargets;
    }

    std::uint32_t getActiveTracks() const
    {
        const juce::ScopedLock sl (lock);
        return activeTracks;
    }

    int getNumActiveTracks() const
    {
        const juce::ScopedLock sl (lock);
        return juce::countNumberOfBits (activeTracks);
    }

    std::uint32_t getUsedColours() const
    {
        const juce::ScopedLock sl (lock);
        return usedColours;
    }

    /** Builds a new combination from the active tracks in slot order, replaces the old one and
        tells the listeners. Every rebuild makes a new object, even from the same tracks. */
    void updateCombinedTarget()
    {
        const juce::ScopedLock sl (lock);

        std::vector<juce::String> titles;
        std::vector<BandVector> means;

        for (std::size_t i = 0; i < NumSlots; ++i)
        {
            if ((activeTracks & (1u << i)) != 0 && targets[i] != nullptr)
            {
                titles.push_back (targets[i]->title);
                means.push_back (targets[i]->ltas);
            }
        }

        combinedTarget = std::make_unique<TargetType> (std::move (titles), std::move (means));

        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->combinedTargetChanged (*combinedTarget);
    }

    /** Message thread. A listener is added once; removal removes the first match. */
    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** The lock that guards the slots and the combined target. */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    /** The held tracks (slots in order, each in its stored form) and the colours in use. The
        active set and the number of tracks travel with the parameters. */
    juce::NamedValueSet getStateAttributes() override
    {
        const juce::ScopedLock sl (lock);

        juce::Array<juce::var> stored;

        for (std::size_t i = 0; i < numTargets; ++i)
            if (targets[i] != nullptr)
                stored.add (targets[i]->toVar());

        juce::NamedValueSet attributes;
        attributes.set (targetsAttribute, stored);
        attributes.set (usedColoursAttribute, (int) usedColours);
        return attributes;
    }

    /** Replaces every track with the stored ones and rebuilds the combination with the active
        set already held, then tells the listeners and the views. Tracks the target type refuses
        are skipped, at most NumSlots are taken, and each keeps its colour unless an earlier track
        took it (then it gets the lowest free one). A missing or non-array attribute restores
        nothing and leaves the tracks as they are. */
    void restoreStateAttributes (const juce::NamedValueSet& attributes) override
    {
        const auto* stored = attributes.getVarPointer (targetsAttribute);

        if (stored == nullptr || ! stored->isArray())
            return;

        {
            const juce::ScopedLock sl (lock);

            for (auto& slot : targets)
                slot.reset();

            numTargets = 0;
            usedColours = 0;

            for (const auto& element : *stored->getArray())
            {
                if (numTargets == NumSlots)
                    break;

                if (auto target = restoreTarget (element))
                {
                    keepOrReplaceColour (*target);
                    targets[numTargets++] = std::move (target);
                }
            }

            updateCombinedTarget();
        }

        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->referenceTargetsRestored();

        // The views hear of it on the message thread, where they register and remove their
        // entries; a restore on the host's thread posts the notice (several coalesce into one).
        if (juce::MessageManager::existsAndIsCurrentThread())
            notifyRestored();
        else
            triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override { notifyRestored(); }

    void notifyRestored() noexcept
    {
        try
        {
            getProcessorMemory().requests.notify (restoredNotification, movra::Value());
        }
        catch (...)
        {
            // A view's handler failing must not end the host's restore.
        }
    }

    static std::unique_ptr<TargetType> restoreTarget (const juce::var& element)
    {
        try
        {
            return TargetType::createFromVar (element);
        }
        catch (const std::exception&)
        {
            return nullptr;
        }
    }

    void giveLowestFreeColour (TargetType& target)
    {
        for (std::size_t c = 0; c < NumSlots; ++c)
        {
            if ((usedColours & (1u << c)) == 0)
            {
                usedColours |= 1u << c;
                target.colourIndex = (int) c;
                target.colourARGB = trackColours[c];
                return;
            }
        }

        target.colourIndex = -1;
        target.colourARGB = 0xFFFFFFFFu;
    }

    // The colour index decides; its colour comes from the table.
    void keepOrReplaceColour (TargetType& target)
    {
        const auto c = target.colourIndex;

        if (c < 0 || c >= (int) NumSlots)
        {
            target.colourIndex = -1;
            target.colourARGB = 0xFFFFFFFFu;
        }
        else if ((usedColours & (1u << c)) != 0)
        {
            giveLowestFreeColour (target);
        }
        else
        {
            usedColours |= 1u << c;
            target.colourARGB = trackColours[(std::size_t) c];
        }
    }

    juce::Array<Listener*> listeners;
    std::size_t numTargets = 0;
    std::uint32_t activeTracks = 0;
    std::array<std::unique_ptr<TargetType>, NumSlots> targets;
    std::unique_ptr<TargetType> combinedTarget;
    std::uint32_t usedColours = 0;
    std::string restoredNotification;
    mutable juce::CriticalSection lock;
};
} // namespace Common
