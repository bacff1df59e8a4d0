#pragma once

namespace zuvo
{
/** The shared first step of every createAndAssign method: builds the child from the arguments and
    keeps it in owner unless owner already holds one, in which case the new object is discarded and
    the existing child is returned unchanged (so a second call never replaces a configured child). */
template <typename T, typename Owner, typename... Args>
T& createAndAssign (std::unique_ptr<Owner>& owner, Args&&... args)
{
    auto created = std::make_unique<T> (std::forward<Args> (args)...);

    if (owner == nullptr)
        owner = std::move (created);

    return static_cast<T&> (*owner);
}

/** The common form: the child's type is the owner's. */
template <typename T, typename... Args>
T& createAndAssign (std::unique_ptr<T>& owner, Args&&... args)
{
    return createAndAssign<T, T> (owner, std::forward<Args> (args)...);
}
} // namespace zuvo
