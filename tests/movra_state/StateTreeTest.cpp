// State-tree handles: attributes as var streams, children by name, and untrusted attribute bytes.
#include "StateSupport.h"

#include <gtest/gtest.h>

using namespace movra;

namespace
{
// Encodes a value with JUCE's own writer, which gives the reference for well-formed attribute
// bytes.
std::string varBytes (const juce::var& value)
{
    juce::MemoryOutputStream out;
    value.writeToStream (out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}
} // namespace

TEST (StateTree, AttributesRoundTripAsVarsAndOtherKeysStay)
{
    auto root = StateTree::createRoot();
    EXPECT_EQ (root.getName(), "root");
    EXPECT_EQ (root.readAttributes().size(), 0);
    // Writing an empty set adds no attributes.
    root.writeAttributes ({});
    EXPECT_EQ (root.getNode().attributes_size(), 0);

    juce::Array<juce::var> band { 1.5, -100.0, 3 };
    juce::MemoryBlock blob ("\x01\x02\x03", 3);
    juce::NamedValueSet values;
    values.set ("count", 42);
    // 2 to the power of 40 does not fit into 32 bits, so a value cut to int would be noticed.
    values.set ("big", (juce::int64) 1 << 40);
    values.set ("ratio", 0.25);
    values.set ("on", true);
    // The literal is split before the f because a hex escape takes in every hex digit that
    // follows; unsplit, the f would become part of it.
    values.set ("title", juce::String (juce::CharPointer_UTF8 ("R\xc3\xa9" "f\xc3\xa9rence")));
    values.set ("band", band);
    values.set ("blob", blob);
    values.set ("nothing", juce::var());
    root.writeAttributes (values);
    root.writeAttribute ("count", 7); // replaces
    root.writeAttribute ("extra", "kept");

    const auto read = root.readAttributes();
    // Eight values were set and "extra" makes nine; the second write to "count" replaces and adds
    // nothing.
    EXPECT_EQ (read.size(), values.size() + 1);
    EXPECT_EQ ((int) read["count"], 7);
    EXPECT_EQ ((juce::int64) read["big"], (juce::int64) 1 << 40);
    EXPECT_EQ ((double) read["ratio"], 0.25);
    EXPECT_TRUE ((bool) read["on"]);
    EXPECT_EQ (read["title"].toString(), values["title"].toString());
    EXPECT_EQ (*read["band"].getArray(), band);
    EXPECT_EQ (*read["blob"].getBinaryData(), blob);
    // A stored void still counts as an attribute, but reads the same as the absent key below. Only
    // the full set tells the two apart.
    EXPECT_TRUE (read["nothing"].isVoid());
    EXPECT_EQ (root.readAttribute ("extra").toString(), "kept");
    EXPECT_TRUE (root.readAttribute ("absent").isVoid());

    // An empty key and an empty value are both valid.
    (*root.getNode().mutable_attributes())[""] = "";
    EXPECT_TRUE (root.readAttributes()[juce::Identifier()].isVoid());
}

TEST (StateTree, ChildrenByNameAndRelease)
{
    auto root = StateTree::createRoot();
    root.getOrCreateChild ("b").writeAttribute ("x", 1);
    root.getOrCreateChild ("a");
    EXPECT_EQ ((int) root.getOrCreateChild ("b").readAttribute ("x"), 1) << "an existing child is reused";

    std::map<std::string, std::string> seen;
    // Collecting into a sorted map makes the comparison independent of the visiting order, which
    // protobuf maps leave open.
    root.forEachChild ([&] (const std::string& key, StateTree& child) { seen[key] = child.getName(); });
    EXPECT_EQ (seen, (std::map<std::string, std::string> { { "a", "a" }, { "b", "b" } }));

    // Taken before the release so the addresses can be compared: the same address means the tree
    // was handed over, not copied.
    const auto* node = &root.getNode();
    auto owned = root.release();
    EXPECT_EQ (owned.get(), node) << "a root hands out its own tree";

    // A handle on an existing tree does not own it, so its release has to return a copy and leave
    // owned with its own tree.
    StateTree onExisting (*owned);
    EXPECT_EQ (onExisting.getName(), "root");
    auto copy = onExisting.release();
    EXPECT_NE (copy.get(), owned.get());
    EXPECT_EQ (copy->child_trees_size(), 2);
}

TEST (StateTree, MalformedAttributeBytesReadAsVoidInsteadOfReachingJuce)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool wellFormed;
    };
    // Each round appends one more array opening of 5 bytes, so 5000 bytes describe a thousand
    // levels. The depth must be refused before a recursive reader follows it.
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += std::string ("\x01\x02\x07\x01\x01", 5); // an array of one element, nested
    // The lengths are given explicitly because some of these strings contain zero bytes, where a
    // plain literal would end.
    const Case cases[] = {
        { "int", varBytes (5), true },
        { "nested arrays within the limit", varBytes (juce::Array<juce::var> { juce::Array<juce::var> { 1 } }), true },
        { "empty", "", true },
        { "array claiming 2^31-1 elements", std::string ("\x01\x02\x07\x04\xff\xff\xff\x7f", 8), false },
        { "string longer than the bytes", std::string ("\x04\xff\xff\xff\x7f\x05hi", 8), false },
        { "binary claiming 2 GiB", std::string ("\x04\xff\xff\xff\x7f\x08", 6), false },
        { "size that cannot be negated", std::string ("\x84\x00\x00\x00\x80", 5), false },
        { "compressed int of 5 bytes", std::string ("\x05\x01\x01\x01\x01\x01", 6), false },
        { "cut-off double", std::string ("\x01\x09\x04\x00\x00", 5), false },
        { "arrays nested a thousand deep", deep, false },
    };

    auto root = StateTree::createRoot();
    for (const auto& c : cases)
    {
        // The raw bytes are checked first; then they go straight into the map, since
        // writeAttribute would encode a var and could not produce malformed ones.
        EXPECT_EQ (StateTree::isWellFormedVarStream (c.bytes), c.wellFormed) << c.what;
        (*root.getNode().mutable_attributes())["value"] = c.bytes;
        const auto value = root.readAttribute ("value");
        // Only malformed bytes are required to read as void. For the others it is enough that the
        // check accepts them and the read completes.
        if (! c.wellFormed)
        {
            EXPECT_TRUE (value.isVoid()) << c.what;
        }
    }
}
