#pragma once

#include "../values/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace movra
{
/** Named commands issued from any thread and carried out later on the message thread. */
class Actions
{
public:
    using Arguments = std::vector<Value>;
    using Handler = std::function<void (const Arguments&)>;

    virtual ~Actions() = default;

    /** Posts the action to the message thread and returns at once; the arguments are moved away.
        It allocates, so it is not for the audio thread. */
    virtual void issueAction (std::string_view name, Arguments arguments) = 0;

    virtual void registerActionHandler (std::string_view name, const std::string& ownerId,
                                        Handler handler) = 0;

    /** Removes the name's handler of that owner only when exactly one matches. */
    virtual void unregisterActionHandler (std::string_view name, const std::string& ownerId) = 0;
};
} // namespace movra
