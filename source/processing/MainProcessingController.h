#pragma once

#include <atomic>
#include <string>

#include "MainProcessingModel.h"

/** Root of the processor-side controller tree. For now it keeps what the wrapper tells it about
    the host's transport; the controllers below it are added as they are built. */
class MainProcessingController
{
public:
    explicit MainProcessingController (const movra::ProcessingControllerContext<MainProcessingModel>& context);

    const std::string& getWrapperType() const noexcept { return wrapperType; }

    /** Audio thread. */
    void setPlayheadAvailable (bool available) noexcept { playheadAvailable.store (available); }

    /** Audio thread: the host's transport started or stopped. */
    void playbackStateChanged (bool isPlaying) noexcept { playing.store (isPlaying); }

    bool isPlayheadAvailable() const noexcept { return playheadAvailable.load(); }
    bool isPlaying() const noexcept { return playing.load(); }

    // The plug-in state. The controller tree below this one is not built yet, so its share of the
    // state is an empty tree; the restoring flag and the loaded version are kept for it.
    void saveState (movra::StateTree&) {}
    void restoreState (movra::StateTree&) {}
    void setLoadedStateVersion (movra::StateTree&, const movra::StateVersion& version) { loadedStateVersion = version; }
    void setRestoringState (bool restoring) noexcept { restoringState.store (restoring); }
    bool isRestoringState() const noexcept { return restoringState.load(); }
    const movra::StateVersion& getLoadedStateVersion() const noexcept { return loadedStateVersion; }

private:
    MainProcessingModel* model = nullptr;
    std::string wrapperType;
    std::atomic<bool> playheadAvailable { true };
    std::atomic<bool> playing { false };
    std::atomic<bool> restoringState { false };
    movra::StateVersion loadedStateVersion;
};
