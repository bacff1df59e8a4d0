/*
 * Gives handles over the nodes of a protobuf state tree whose attributes are stored as serialised
 * JUCE vars. A handle either owns a root tree or only points at a node held elsewhere, and it also
 * points at the node's name. Writing serialises a var into the node's attribute map; reading first
 * walks the bytes with a checker, and only bytes that pass reach JUCE's reader. Children are
 * reached through further non-owning handles, so the tree must outlive them.
 */
#include "StateTree.h"

#include <movra_processor_memory/movra_processor_memory.h>

#include <cstdint>
#include <limits>

namespace movra
{
namespace
{
// Root handles keep a pointer to this string, so it needs static lifetime.
const std::string rootName = "root";

juce::String toJuceString (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

juce::Identifier toIdentifier (const std::string& key)
{
    // An empty key gives the empty identifier (JUCE refuses to build one from empty text).
    return key.empty() ? juce::Identifier() : juce::Identifier (toJuceString (key));
}

// Walks one var in JUCE's stream form without building it, refusing what JUCE's reader would
// read beyond the bytes, allocate from a forged length, or recurse into without bound.
class VarStreamCheck
{
public:
    explicit VarStreamCheck (const std::string& bytesToCheck) : bytes (bytesToCheck) {}

    // Consumes one var from pos onwards. The int 5 is stored as 01 05 01 05 00 00 00: the
    // compressed length 5, marker 1, then four value bytes.
    bool checkVar (int depth)
    {
        std::int64_t numBytes = 0;
        if (! readCompressedInt (numBytes))
            return false;
        if (numBytes <= 0)
            return true; // a void var

        if (remaining() < 1)
            return false;
        const auto marker = static_cast<unsigned char> (bytes[pos++]);
        switch (marker)
        {
            case 1: return skip (4);                    // int
            case 2: case 3: return true;                // bools
            case 4: case 6: return skip (8);            // double, int64
            // The stored length includes the marker byte already consumed, hence the minus one.
            case 5: case 8: return skip (numBytes - 1); // string, binary
            case 7:
            {
                // The outermost var has depth 0, so at most maxVarNesting arrays can sit inside
                // one another.
                if (depth >= StateTree::maxVarNesting)
                    return false;
                std::int64_t count = 0;
                // Every element takes at least one byte, so no honest count exceeds the rest.
                if (! readCompressedInt (count) || count < 0 || count > static_cast<std::int64_t> (remaining()))
                    return false;
                for (std::int64_t i = 0; i < count; ++i)
                    if (! checkVar (depth + 1))
                        return false;
                return true;
            }
            // An unknown marker is stepped over by its declared length, so the elements after it
            // in an array are still checked.
            default: return skip (numBytes - 1);
        }
    }

private:
    // Cannot wrap around, because pos advances only after a bounds check.
    std::size_t remaining() const { return bytes.size() - pos; }

    bool skip (std::int64_t count)
    {
        if (count < 0 || static_cast<std::uint64_t> (count) > remaining())
            return false;
        pos += static_cast<std::size_t> (count);
        return true;
    }

    // OutputStream::writeCompressedInt: a size byte (count of value bytes, top bit = negative),
    // then the magnitude little-endian.
    bool readCompressedInt (std::int64_t& value)
    {
        if (remaining() < 1)
            return false;
        const auto sizeByte = static_cast<unsigned char> (bytes[pos++]);
        const int count = sizeByte & 0x7f;
        // At most four value bytes fit the 32-bit magnitude. For 02 2C 01 the loop yields 0x2C +
        // (0x01 << 8) = 300; a size byte of 0 yields 0.
        if (count > 4 || remaining() < static_cast<std::size_t> (count))
            return false;

        std::uint32_t magnitude = 0;
        for (int i = 0; i < count; ++i)
            magnitude |= static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[pos++])) << (8 * i);

        // JUCE negates the magnitude as an int: the smallest int cannot be negated.
        if (magnitude > static_cast<std::uint32_t> (std::numeric_limits<int>::max()))
            return false;
        value = (sizeByte & 0x80) != 0 ? -static_cast<std::int64_t> (magnitude) : static_cast<std::int64_t> (magnitude);
        return true;
    }

    // Held by reference, so the string must outlive the check.
    const std::string& bytes;
    std::size_t pos = 0;
};

juce::var readVar (const std::string& bytes)
{
    // Malformed bytes read as a void var, just as a missing attribute does.
    if (! StateTree::isWellFormedVarStream (bytes))
        return {};
    // The stream reads the string's memory without copying it, so bytes must stay unchanged until
    // the var is built.
    juce::MemoryInputStream input (bytes.data(), bytes.size(), false);
    return juce::var::readFromStream (input);
}

void writeVar (std::string& bytes, const juce::var& value)
{
    StdStringOutputStream output (bytes); // empties the bytes first
    value.writeToStream (output);
}
} // namespace

bool StateTree::isWellFormedVarStream (const std::string& bytes)
{
    if (bytes.empty())
        return true; // JUCE reads no bytes as a void var
    VarStreamCheck check (bytes);
    return check.checkVar (0);
}

StateTree::StateTree (std::unique_ptr<Tree> ownedTree, Tree* nodeToUse, const std::string* nameToUse)
    : owned (std::move (ownedTree)), node (nodeToUse), name (nameToUse)
{
}

StateTree StateTree::createRoot()
{
    auto tree = std::make_unique<Tree>();
    // Taken before the move; the tree's heap address stays the same when ownership passes to the
    // handle.
    auto* node = tree.get();
    return StateTree (std::move (tree), node, &rootName);
}

// Leaves owned null: the caller keeps the tree and must keep it alive while the handle is used.
StateTree::StateTree (Tree& existingTree) : node (&existingTree), name (&rootName)
{
}

// The source is left with a null node and must not be used to reach the tree again.
StateTree::StateTree (StateTree&& other) noexcept
    : owned (std::move (other.owned)), node (std::exchange (other.node, nullptr)), name (other.name)
{
}

StateTree& StateTree::operator= (StateTree&& other) noexcept
{
    owned = std::move (other.owned);
    node = std::exchange (other.node, nullptr);
    name = other.name;
    return *this;
}

StateTree::~StateTree() = default;

std::unique_ptr<StateTree::Tree> StateTree::release()
{
    // An owning handle gives its tree away, whereas a borrowed one returns a deep copy and leaves
    // the original in place.
    if (owned != nullptr)
        return std::move (owned);
    return std::make_unique<Tree> (*node);
}

juce::NamedValueSet StateTree::readAttributes() const
{
    juce::NamedValueSet values;
    for (const auto& [key, bytes] : node->attributes())
        values.set (toIdentifier (key), readVar (bytes));
    return values;
}

void StateTree::writeAttributes (const juce::NamedValueSet& values)
{
    // Merges into the node: attributes not named in values stay as they are.
    for (const auto& entry : values)
        writeAttribute (entry.name.toString(), entry.value);
}

juce::var StateTree::readAttribute (const juce::String& attributeName) const
{
    const auto it = node->attributes().find (attributeName.toStdString());
    return it != node->attributes().end() ? readVar (it->second) : juce::var();
}

void StateTree::writeAttribute (const juce::String& attributeName, const juce::var& value)
{
    writeVar ((*node->mutable_attributes())[attributeName.toStdString()], value);
}

StateTree StateTree::getOrCreateChild (const std::string& childName)
{
    auto& children = *node->mutable_child_trees();
    auto it = children.find (childName);
    if (it == children.end())
        it = children.insert ({ childName, Tree() }).first;
    // Node and name both point into the map entry, so the handle is valid only while that entry
    // exists.
    return StateTree (nullptr, &it->second, &it->first);
}

void StateTree::forEachChild (const std::function<void (const std::string&, StateTree&)>& fn)
{
    for (auto& [key, child] : *node->mutable_child_trees())
    {
        // Borrowed and local to this iteration, so fn must not keep a reference to it. Children
        // come in the map's unspecified order.
        StateTree handle (nullptr, &child, &key);
        fn (key, handle);
    }
}
} // namespace movra
