#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace zuvo
{
/** The root of the controller tree, without the model type: what every controller reaches through
    its main-controller reference. It is named "TopLevelController"; its own node is the
    processor-state tree itself, so its name never appears in a saved state.

    It carries the wrapper's three state functions for the sub-controllers (the preset controller
    saves presets with getStateAsBytes (false)) and the restore flag, which is up while the
    wrapper restores a state. */
class MainProcessingControllerBase : public ProcessingController
{
public:
    static constexpr std::string_view controllerName = "TopLevelController";

    ~MainProcessingControllerBase() override;

    /** Any thread: true between setRestoringState (true) and setRestoringState (false). */
    bool isRestoringState() override { return restoring.load(); }

    /** Told by the wrapper, before the controller tree is restored from node, which version
        wrote the state being loaded (0.0.0 for a state without one). The root does nothing with
        it. */
    virtual void setLoadedStateVersion (movra::StateTree& node, const movra::StateVersion& version);

    /** Called by the wrapper's state restore, with true before the controller tree and the
        parameters are restored and with false after; runs on the thread of the state call. */
    virtual void setRestoringState (bool isRestoring);

    /** The wrapper's state functions. Calling one the wrapper did not provide raises
        std::bad_function_call. */
    std::vector<std::byte> getStateAsBytes (bool includeViewTree) const;
    void setStateFromBytes (movra::ByteSpan bytes) const;
    void setLatency (float samples) const;

protected:
    MainProcessingControllerBase (movra::ProcessorMemory& memory, movra::ParameterLink& link,
                                  const std::vector<ParameterSpec>& specs,
                                  std::function<std::vector<std::byte> (bool)> getStateFunction,
                                  std::function<void (movra::ByteSpan)> setStateFunction,
                                  std::function<void (float)> setLatencyFunction);

private:
    std::function<std::vector<std::byte> (bool)> getStateAsBytesFunction;
    std::function<void (movra::ByteSpan)> setStateFromBytesFunction;
    std::function<void (float)> setLatencyFunction;
    std::atomic<bool> restoring { false };
};

/** The root over the product's processing model. It is built from the context the processor
    wrapper fills (taking the model pointer and moving the three functions out of it) and listens
    to the given parameters. */
template <typename ModelType>
class MainProcessingController : public MainProcessingControllerBase
{
public:
    MainProcessingController (movra::ProcessingControllerContext<ModelType>& context,
                              const std::vector<ParameterSpec>& specs)
        : MainProcessingControllerBase (*context.processorMemory, *context.parameterLink, specs,
                                        std::move (context.getStateAsBytes),
                                        std::move (context.setStateFromBytes),
                                        std::move (context.setLatency)),
          model (context.model)
    {
    }

    ModelType* getModel() const noexcept { return model; }

private:
    ModelType* model;
};
} // namespace zuvo
