#pragma once

#include "../instances/ParameterListener.h"

#include <string_view>
#include <vector>

namespace movra
{
/** A widget of an editor bound to parameters: a parameter listener that knows which widget it
    belongs to and which parameters it listens to. The widget is known only by the address of its
    complete object, never used to reach it, so the same widget is recognised whichever of its base
    classes names it. Owned by a parameter link's attachment list; message thread only. */
class ParameterAttachmentBase : public ParameterListener
{
public:
    explicit ParameterAttachmentBase (const void* componentIdentity) noexcept : component (componentIdentity) {}

    /** Gestures of other sources change nothing of the widget. */
    void parameterGestureStarted (std::string_view) override {}
    void parameterGestureEnded (std::string_view) override {}

    /** The ids this attachment listens to. */
    virtual std::vector<std::string_view> getParameterIds() const = 0;

    const void* getComponentIdentity() const noexcept { return component; }

private:
    const void* component;
};
} // namespace movra
