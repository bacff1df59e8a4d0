#pragma once

#include <juce_core/juce_core.h>

#include "StateTree.pb.h"

#include <functional>
#include <memory>
#include <string>

namespace movra
{
/** A handle on one node of a state tree, through which controllers and views write and read their
    attributes (one juce::var each, in JUCE's var stream form) and their children by name.
    A handle may own its tree (a root) or stand on a node owned by someone else. */
class StateTree
{
public:
    using Tree = detail::state::Tree;

    /** A handle owning a new empty tree, named "root". */
    static StateTree createRoot();

    /** A handle on an existing tree that owns nothing, named "root". */
    explicit StateTree (Tree& existingTree);

    StateTree (StateTree&& other) noexcept;
    StateTree& operator= (StateTree&& other) noexcept;
    ~StateTree();

    StateTree (const StateTree&) = delete;
    StateTree& operator= (const StateTree&) = delete;

    /** The tree handed out: the owned tree itself (the handle then owns nothing), else a copy. */
    std::unique_ptr<Tree> release();

    /** Every attribute as a named value. Bytes that are not a well-formed var stream (counts or
        lengths beyond the stored bytes, nesting deeper than maxVarNesting) read as a void var
        instead of being handed to JUCE's reader, which trusts its input. */
    juce::NamedValueSet readAttributes() const;

    /** Creates or replaces the attribute of every entry; other attributes stay. */
    void writeAttributes (const juce::NamedValueSet& values);

    /** One attribute; a void var when the node does not hold it or its bytes are not well formed. */
    juce::var readAttribute (const juce::String& name) const;
    void writeAttribute (const juce::String& name, const juce::var& value);

    /** A handle owning nothing on the child of that name, created empty when missing. */
    StateTree getOrCreateChild (const std::string& name);

    /** Calls fn (key, handle) for every child in the map's order; each handle owns nothing. */
    void forEachChild (const std::function<void (const std::string& key, StateTree& child)>& fn);

    const std::string& getName() const noexcept { return *name; }
    Tree& getNode() noexcept { return *node; }
    const Tree& getNode() const noexcept { return *node; }

    /** Deepest array nesting accepted in an attribute value. */
    static constexpr int maxVarNesting = 64;

    /** True when the bytes are one var in JUCE's stream form that stays within its bytes. */
    static bool isWellFormedVarStream (const std::string& bytes);

private:
    StateTree (std::unique_ptr<Tree> ownedTree, Tree* nodeToUse, const std::string* nameToUse);

    std::unique_ptr<Tree> owned;
    Tree* node = nullptr;
    const std::string* name = nullptr;
};
} // namespace movra
