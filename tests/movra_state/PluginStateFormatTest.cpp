// Writing and reading the whole state message: what counts as a state, and failures.
#include "StateSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <random>

using namespace movra;
using namespace movra::test;

namespace
{
// Builds and encodes a full state for the tests to read, cut or edit. Without a view tree the main
// view state stays absent. The check inside is an EXPECT because gtest's ASSERT macros only work
// in functions that return void.
std::string validStateBytes (const ParameterInstanceSet& set, const detail::state::Tree* viewTree = nullptr)
{
    auto processorTree = std::make_unique<detail::state::Tree>();
    // The temporary handle works on the tree in place, so this has to happen before the tree is
    // moved into build.
    StateTree (*processorTree).getOrCreateChild ("spectralAnalysisModelId").writeAttribute ("frames", 12);
    const auto state = PluginStateFormat::build ("arvoQuintel", { 1, 0, 3 }, set, std::move (processorTree), viewTree);
    juce::MemoryBlock block;
    juce::String error;
    EXPECT_TRUE (PluginStateFormat::write (*state, block, error)) << error;
    // The size is passed along because encoded bytes may contain zeros, which would end a C string
    // early.
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// The reader reports every refusal as a null pointer, so this answers only whether the bytes were
// accepted, not why they were refused.
bool readsAsState (const std::string& bytes)
{
    return PluginStateFormat::read (bytes.data(), static_cast<int> (bytes.size()), "arvoQuintel") != nullptr;
}
} // namespace

TEST (PluginStateFormat, AWrittenStateReadsBackWithEveryPart)
{
    ParameterInstanceSet set;
    changeEveryParameter (set);
    const auto bytes = validStateBytes (set);

    const auto state = PluginStateFormat::read (bytes.data(), static_cast<int> (bytes.size()), "arvoQuintel");
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->product_name(), "arvoQuintel");
    EXPECT_EQ (StateVersion::fromMessage (state->product_version()), (StateVersion { 1, 0, 3 }));
    EXPECT_FALSE (state->has_main_view_state());
    EXPECT_EQ (state->processor_state().child_trees().count ("spectralAnalysisModelId"), 1u);
    EXPECT_EQ (state->parameters().general_bypass(), set.general_bypass.get());
}

TEST (PluginStateFormat, AMessageWithTheProductNameIsAStateWhateverElseItLacks)
{
    ParameterInstanceSet set;
    detail::state::PluginState state;
    // Parsing the bytes back gives a message whose parts can be removed or changed one at a time.
    ASSERT_TRUE (state.ParseFromString (validStateBytes (set)));

    const std::function<void (detail::state::PluginState&)> partials[] = {
        [] (auto& s) { s.clear_product_version(); },
        [] (auto& s) { s.clear_parameters(); },
        [] (auto& s) { s.clear_processor_state(); },
        [] (auto& s) { s.clear_product_version(); s.clear_parameters(); s.clear_processor_state(); },
    };
    for (std::size_t i = 0; i < std::size (partials); ++i)
    {
        // A fresh copy for each case, so that parts cleared by one do not stay missing in the
        // next.
        auto partial = state;
        partials[i] (partial);
        EXPECT_TRUE (readsAsState (serialise (partial))) << "partial " << i;
    }

    // Every state the product writes names it: a message without the name, or with another
    // one, is not a state of ours.
    for (const char* name : { "", "arvoquintel", "otherProduct" })
    {
        // The name must match exactly: "arvoquintel" differs only in the case of one letter and is
        // still refused.
        auto renamed = state;
        renamed.set_product_name (name);
        EXPECT_FALSE (readsAsState (serialise (renamed))) << "\"" << name << "\"";
    }
}

TEST (PluginStateFormat, BytesThatAreNoStateOfThisProductGiveNothing)
{
    ParameterInstanceSet set;
    // The name is field 1 and so comes first: one tag byte, one length byte and eleven characters
    // make 13 bytes. Any cut shorter than that loses at least the name's last character.
    const auto bytes = validStateBytes (set);

    EXPECT_EQ (PluginStateFormat::read (nullptr, 0, "arvoQuintel"), nullptr);
    EXPECT_EQ (PluginStateFormat::read (bytes.data(), 0, "arvoQuintel"), nullptr) << "protobuf would read an empty message";
    EXPECT_EQ (PluginStateFormat::read (bytes.data(), -5, "arvoQuintel"), nullptr);

    // A cut inside the name does not carry the product's name.
    for (std::size_t length = 0; length < 13; ++length)
        EXPECT_FALSE (readsAsState (bytes.substr (0, length))) << "cut at " << length;

    // The fixed seed yields the same noise on each run, so the round number in a failure is enough
    // to find the bytes again.
    std::mt19937 random (99);
    for (int round = 0; round < 2000; ++round)
    {
        // Lengths run from 1 to 300; the empty input is covered above.
        std::string noise (1 + random() % 300, '\0');
        for (auto& c : noise)
            c = static_cast<char> (random());
        EXPECT_FALSE (readsAsState (noise)) << "random round " << round;
    }
}

TEST (PluginStateFormat, TreesNestedBeyondTheParserLimitAreRefused)
{
    ParameterInstanceSet set;
    detail::state::PluginState state;
    ASSERT_TRUE (state.ParseFromString (validStateBytes (set)));

    // Builds a single chain of children. Indexing the map creates the missing child, and node then
    // points at it for the next step down.
    const auto nest = [&] (int levels) {
        auto copy = state;
        auto* node = copy.mutable_processor_state();
        for (int i = 0; i < levels; ++i)
            node = &(*node->mutable_child_trees())["child"];
        return serialise (copy);
    };
    // A level costs one message for the map entry and one for the tree in it. With protobuf's
    // usual limit of 100 nested messages, 40 levels need about 80 and pass, while 60 need about
    // 120 and do not.
    EXPECT_TRUE (readsAsState (nest (40)));
    EXPECT_FALSE (readsAsState (nest (60))) << "each level nests two messages";
}

TEST (PluginStateFormat, AStateTooLargeLeavesTheDestinationEmptyAndSaysWhy)
{
    ParameterInstanceSet set;
    const auto state = PluginStateFormat::build ("arvoQuintel", { 1, 0, 3 }, set, nullptr, nullptr);
    // Starts with content, so that a failed write has something to clear.
    juce::MemoryBlock destination ("old content", 11);
    juce::String error;
    // The last argument caps the size in bytes. The name takes 13 bytes and the version 6, so the
    // state is over 16 before any parameter is counted.
    EXPECT_FALSE (PluginStateFormat::write (*state, destination, error, 16));
    EXPECT_EQ (destination.getSize(), 0u);
    EXPECT_TRUE (error.contains ("more than the 16")) << error;

    EXPECT_TRUE (PluginStateFormat::write (*state, destination, error));
    EXPECT_EQ (destination.getSize(), state->ByteSizeLong());
}

TEST (PluginStateFormat, AnEncoderThatFailsLeavesTheDestinationEmptyAndSaysHow)
{
    // Stands in for a message: each case fails at one point of sizing or encoding.
    struct FailingMessage
    {
        // An empty function means nothing happens at that point. The members test for it first,
        // since calling an empty std::function throws by itself.
        std::function<void()> whileSizing, whileEncoding;
        // False makes the encoder report failure by its return value, without an exception.
        bool encodes = true;

        // This and SerializeToArray carry the names and signatures of protobuf's own, which lets
        // writeMessage take the struct in place of a real message.
        std::size_t ByteSizeLong() const
        {
            if (whileSizing)
                whileSizing();
            // Well below the limit of 1024 passed further down, so the size check passes and
            // encoding is reached.
            return 8;
        }

        bool SerializeToArray (void*, int) const
        {
            if (whileEncoding)
                whileEncoding();
            return encodes;
        }
    };

    const auto raise = [] { throw std::runtime_error ("disk on fire"); };
    struct Case
    {
        const char* what;
        FailingMessage message;
        const char* error;
    };
    // A std::exception has its what() text appended to a fixed prefix, whether sizing or encoding
    // raised it. The thrown 42 offers no text and gets a general message, and a plain false gets
    // another.
    const Case cases[] = {
        { "encoding raises", { {}, raise }, "Caught exceptiondisk on fire" },
        { "sizing raises", { raise, {} }, "Caught exceptiondisk on fire" },
        { "encoding raises no std::exception", { {}, [] { throw 42; } }, "the state could not be written" },
        { "encoder reports failure", { {}, {}, false }, "the state could not be encoded" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock destination ("old content", 11);
        juce::String error;
        EXPECT_FALSE (PluginStateFormat::writeMessage (c.message, destination, error, 1024));
        EXPECT_EQ (destination.getSize(), 0u);
        EXPECT_EQ (error, c.error);
    }
}
