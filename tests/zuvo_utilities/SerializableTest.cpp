/*
 * Checks how zuvo::Serializable turns registered members into a juce::var array and back. Element
 * 0 is a tag holding the version and a format revision; the members follow, grouped by kind rather
 * than in plain order of registration. Small structs register their members in the constructor,
 * then toVar output or hand-built arrays go through restoreFromVar. Input of the wrong length, tag
 * or element type must raise an exception whose exact text is compared, and the members must keep
 * their values. Data of another version goes to a hook instead, and an older layout with a bare
 * number as its tag must still load.
 */
#include <zuvo_utilities/zuvo_utilities.h>

#include <gtest/gtest.h>

namespace
{
using Bands = std::array<float, 332>;

/** Registers its members as the analysed reference-track target does: title, two fixed band
    curves, colour index and colour (ARGB through the int kind). */
struct TrackTarget : public zuvo::Serializable
{
    // Registered as title, curves, then ints, but written as ints, title, curves, because members
    // are grouped by kind. The difference is deliberate, as it lets the layout test tell the two
    // orders apart.
    TrackTarget()
    {
        addMember (title);
        addMember (mean);
        addMember (tolerance);
        addMember (colourIndex);
        addMember (colour);
    }

    // Only records what arrives, so a test can see that the hook got the whole var and the stored
    // version.
    void handleVersionMismatch (const juce::var& v, int storedVersion) override
    {
        mismatchVar = v;
        mismatchVersion = storedVersion;
    }

    // Counts the restores that ran to the end; a version mismatch must leave it at 0.
    void afterRestore() override { ++restores; }

    juce::String title;
    Bands mean {};
    Bands tolerance {};
    int colourIndex = -1;
    int colour = 0;

    juce::var mismatchVar;
    int mismatchVersion = 0;
    int restores = 0;
};

juce::var makeArray (std::initializer_list<juce::var> elements)
{
    return juce::Array<juce::var> (elements);
}

// Builds count rising values: doubles (3, 1.0) is 1.0, 2.0, 3.0. The sum is a double, so each
// element has the double type that float containers insist on.
juce::var doubles (int count, double value)
{
    juce::Array<juce::var> elements;

    for (int i = 0; i < count; ++i)
        elements.add (value + i);

    return elements;
}

// Gives the exception's text, or an empty string when the input is accepted. Another type of
// exception passes through and fails the test.
std::string errorOf (zuvo::Serializable& object, const juce::var& v)
{
    try
    {
        object.restoreFromVar (v);
    }
    catch (const zuvo::Serializable::InvalidInputFormatException& e)
    {
        return e.what();
    }

    return {};
}

//==============================================================================
TEST (Serializable, TargetRoundTripsInItsWrittenLayout)
{
    TrackTarget source;
    source.title = "Reference \xc3\xa9";
    source.colourIndex = 3;
    // With the alpha byte at ff the value does not fit a positive int and becomes -13408615; the
    // same 32 bits must come back.
    source.colour = (int) 0xff336699u;

    for (int i = 0; i < 332; ++i)
    {
        // Steps of 0.25 and 0.5 are exact in float and double alike, so the curves can be compared
        // for equality after the round trip.
        source.mean[(size_t) i] = -100.0f + 0.25f * (float) i;
        source.tolerance[(size_t) i] = 0.5f * (float) i;
    }

    const juce::var written = source.toVar();
    ASSERT_TRUE (written.isArray());
    // One tag and five members. The tag is [1, 2]: the class version, then the revision of the
    // format.
    ASSERT_EQ (written.size(), 6);
    EXPECT_EQ (written[0].size(), 2);
    EXPECT_TRUE (written[0][0].isInt());
    EXPECT_EQ ((int) written[0][0], 1);
    EXPECT_EQ ((int) written[0][1], 2);
    EXPECT_TRUE (written[1].isInt());
    EXPECT_EQ ((int) written[1], 3);
    EXPECT_EQ ((int) written[2], (int) 0xff336699u);
    EXPECT_TRUE (written[3].isString());
    ASSERT_EQ (written[4].size(), 332);
    EXPECT_TRUE (written[4][0].isDouble());
    EXPECT_EQ (written[5].size(), 332);

    TrackTarget restored;
    restored.restoreFromVar (written);
    EXPECT_EQ (restored.title, source.title);
    EXPECT_EQ (restored.mean, source.mean);
    EXPECT_EQ (restored.tolerance, source.tolerance);
    EXPECT_EQ (restored.colourIndex, 3);
    EXPECT_EQ (restored.colour, source.colour);
    EXPECT_EQ (restored.restores, 1);
}

TEST (Serializable, AVarHandedOutEarlierNeverChanges)
{
    TrackTarget target;
    target.colourIndex = 1;
    // Copies of a juce::var share one array by reference count, so a toVar that refilled an array
    // it had kept would change this one too.
    const juce::var kept = target.toVar();

    target.colourIndex = 5;
    target.toVar();

    EXPECT_EQ ((int) kept[1], 1);
}

TEST (Serializable, EmptyObjectWritesOnlyItsVersionTag)
{
    zuvo::Serializable empty;
    const juce::var written = empty.toVar();
    EXPECT_EQ (juce::JSON::toString (written, true), "[[1, 2]]");
    EXPECT_NO_THROW (empty.restoreFromVar (makeArray ({ makeArray ({ 1, 2 }) })));
}

//==============================================================================
struct AllKinds : public zuvo::Serializable
{
    // Registers the members in the order in which the kinds are written, so the index in an error
    // text can be read off this list: i is 1, like is 9.
    AllKinds()
    {
        addMember (i);
        addMember (d);
        addMember (f);
        addMember (b);
        addMember (s);
        addMember (floats);
        addMember (ints);
        // The fixedSize wrapper marks the array as a container that cannot grow.
        addMember (zuvo::SerializableContainerRef<bool>::fixedSize (bools));
        // Both lambdas hold this, so the object must stay where it was built; a copy would read
        // and write the original's text.
        addMember (SerializableLike { [this] { return juce::var (like); }, [this] (const juce::var& v) { like = v.toString(); } });
    }

    int i = 1;
    double d = 2.5;
    float f = 0.5f;
    bool b = true;
    juce::String s = "text";
    std::vector<float> floats { 1.0f, 2.0f };
    std::array<int, 2> ints { 7, 8 };
    std::array<bool, 1> bools { true };
    juce::String like = "nested";
};

// An accepted input with a tag and nine members, each different from the default in AllKinds, so a
// member that was not restored shows. Element 7 has one value for an array of two, which is
// allowed.
juce::var validAllKinds()
{
    return makeArray ({ makeArray ({ 1, 2 }), 4, 3.5, 0.25, false, "new",
                        makeArray ({ 9.0 }), makeArray ({ 5 }), makeArray ({ false }), "like" });
}

struct ErrorCase
{
    const char* name;
    // A function rather than a var, so each input is built when its test runs and not while the
    // tests are being registered.
    std::function<juce::var()> input;
    std::string expected;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ErrorCase; it
// shows the case's name instead of raw bytes.
void PrintTo (const ErrorCase& errorCase, std::ostream* os) { *os << errorCase.name; }

class SerializableErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P (SerializableErrors, ReportTheirText)
{
    AllKinds object;
    // Most of these inputs hold good values beside the bad one. Comparing the whole object before
    // and after shows that none of them was taken over, so checking must finish before the first
    // member is assigned.
    const auto before = juce::JSON::toString (object.toVar(), true);
    EXPECT_EQ (errorOf (object, GetParam().input()), GetParam().expected);
    EXPECT_EQ (juce::JSON::toString (object.toVar(), true), before) << "members changed";
}

juce::var withElement (int index, juce::var value)
{
    auto v = validAllKinds();
    // The elements are copied into an array of their own, since a copied var would still share the
    // original's. The index must be within 0 to 9, because Array::set appends when it lies past
    // the end.
    juce::Array<juce::var> copy (*v.getArray());
    copy.set (index, value);
    return copy;
}

// Changes several elements at once, for inputs with more than one error.
juce::var withElements (std::initializer_list<std::pair<int, juce::var>> changes)
{
    auto v = validAllKinds();
    juce::Array<juce::var> copy (*v.getArray());

    for (const auto& [index, value] : changes)
        copy.set (index, value);

    return copy;
}

// One line of the error text. Each ends in a newline, so the texts of several wrong members can
// simply be joined.
std::string line (int index, const char* type)
{
    return "Type at index " + std::to_string (index) + " is invalid. Expected " + type + ".\n";
}

INSTANTIATE_TEST_SUITE_P (AllTexts, SerializableErrors, ::testing::Values (
    ErrorCase { "notArray", [] { return juce::var (3); }, "Root variant is not an array" },
    ErrorCase { "tooShort", [] { return makeArray ({ makeArray ({ 1, 2 }) }); }, "Array does not hold right number of elements" },
    ErrorCase { "tagVoid", [] { return withElement (0, {}); }, "Metadata or version tag missing." },
    ErrorCase { "tagDouble", [] { return withElement (0, 1.0); }, "Metadata or version tag missing." },
    ErrorCase { "tagInt64", [] { return withElement (0, (juce::int64) 1); }, "Metadata or version tag missing." },
    ErrorCase { "tagText", [] { return withElement (0, "1"); }, "Metadata or version tag missing." },
    ErrorCase { "tagObject", [] { return withElement (0, new juce::DynamicObject()); }, "Metadata or version tag missing." },
    ErrorCase { "tagOneElement", [] { return withElement (0, makeArray ({ 1 })); }, "Invalid metadata format" },
    ErrorCase { "tagDoubleRevision", [] { return withElement (0, makeArray ({ 1, 2.0 })); }, "Invalid metadata format" },
    ErrorCase { "tagRevision3", [] { return withElement (0, makeArray ({ 1, 3 })); }, "The data was serialized with an incompatible version of this class" },
    ErrorCase { "int", [] { return withElement (1, 4.0); }, line (1, "int") },
    ErrorCase { "intFromInt64", [] { return withElement (1, (juce::int64) 4); }, line (1, "int") },
    ErrorCase { "double", [] { return withElement (2, 3); }, line (2, "double") },
    ErrorCase { "floatFromWholeNumber", [] { return withElement (3, 0); }, line (3, "float") },
    ErrorCase { "bool", [] { return withElement (4, 1); }, line (4, "bool") },
    ErrorCase { "string", [] { return withElement (5, 12); }, line (5, "juce::String") },
    ErrorCase { "floatContainer", [] { return withElement (6, makeArray ({ 1.0, 2 })); }, line (6, "SerializableContainerRef<float>") },
    ErrorCase { "intContainerNotArray", [] { return withElement (7, 5); }, line (7, "SerializableContainerRef<int>") },
    ErrorCase { "fixedContainerTooLong", [] { return withElement (7, makeArray ({ 1, 2, 3 })); }, line (7, "SerializableContainerRef<int>") },
    ErrorCase { "boolContainer", [] { return withElement (8, makeArray ({ 1 })); }, line (8, "SerializableContainerRef<bool>") },
    ErrorCase { "serializableLikeVoid", [] { return withElement (9, {}); }, line (9, "Serializable::SerializableLike") },
    ErrorCase { "twoLinesInMemberOrder", [] { return withElements ({ { 5, 1 }, { 1, "x" } }); }, line (1, "int") + line (5, "juce::String") }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Serializable, SingleFloatMemberRefusesAnInt)
{
    struct OneFloat : zuvo::Serializable
    {
        OneFloat() { addMember (value); }
        float value = 0.5f;
    } object;

    // A var has no float type, so the member is written as a double; reading is just as strict and
    // refuses the whole number 1.
    EXPECT_TRUE (object.toVar()[1].isDouble());
    EXPECT_EQ ((double) object.toVar()[1], 0.5);
    EXPECT_EQ (errorOf (object, makeArray ({ makeArray ({ 1, 2 }), 1 })), "Type at index 1 is invalid. Expected float.\n");
}

TEST (Serializable, EveryKindReadsBack)
{
    AllKinds readable;
    readable.restoreFromVar (validAllKinds());
    EXPECT_EQ (readable.i, 4);
    EXPECT_EQ (readable.d, 3.5);
    EXPECT_EQ (readable.f, 0.25f);
    EXPECT_FALSE (readable.b);
    EXPECT_EQ (readable.s, "new");
    EXPECT_EQ (readable.floats, std::vector<float> { 9.0f });
    EXPECT_EQ (readable.ints[0], 5);
    EXPECT_EQ (readable.ints[1], 8) << "a fixed container keeps values beyond a shorter array";
    EXPECT_FALSE (readable.bools[0]);
    EXPECT_EQ (readable.like, "like");
}

TEST (Serializable, PointerKeepsItsSlotButWritesNothing)
{
    struct WithPointer : zuvo::Serializable
    {
        WithPointer() { addMember (count); addMember (pointer); }
        int count = 1;
        void* pointer = this;
    } object;

    const juce::var written = object.toVar();
    ASSERT_EQ (written.size(), 3);
    // The slot stays in place as a void element, so the array still has the tag and two members.
    EXPECT_TRUE (written[2].isVoid());

    // Cleared first, so that a restore which wrote to the pointer could be noticed. The void slot
    // just written is itself refused on reading.
    object.pointer = nullptr;
    EXPECT_EQ (errorOf (object, written), "Type at index 2 is invalid. Expected void*.\n");
    EXPECT_EQ (object.pointer, nullptr);
}

TEST (Serializable, ContainersAcceptEmptyArrays)
{
    struct Containers : zuvo::Serializable
    {
        Containers() { addMember (growable); addMember (fixed); }
        std::vector<float> growable { 1.0f, 2.0f };
        Bands fixed {};
    } object;

    object.fixed.fill (3.0f);
    // The growable container shrinks to nothing, while the fixed one takes 0 to 99 at its front
    // and keeps 3.0 from index 100 on.
    object.restoreFromVar (makeArray ({ makeArray ({ 1, 2 }), makeArray ({}), doubles (100, 0.0) }));
    EXPECT_TRUE (object.growable.empty());
    EXPECT_EQ (object.fixed[0], 0.0f);
    EXPECT_EQ (object.fixed[99], 99.0f);
    EXPECT_EQ (object.fixed[100], 3.0f);

    object.restoreFromVar (makeArray ({ makeArray ({ 1, 2 }), makeArray ({}), makeArray ({}) }));
    // An empty array is valid for the fixed container and overwrites nothing; 0.0 is the value
    // left by the restore before.
    EXPECT_EQ (object.fixed[0], 0.0f);
}

TEST (Serializable, FixedContainerNeverTakesMoreThanItsSize)
{
    struct Small : zuvo::Serializable
    {
        Small() { addMember (values); }
        std::array<float, 2> values {};
    } object;

    // Three values for two places are refused as a whole, not cut to fit, so the first place still
    // holds 0.0.
    EXPECT_EQ (errorOf (object, makeArray ({ makeArray ({ 1, 2 }), doubles (3, 1.0) })),
               "Type at index 1 is invalid. Expected SerializableContainerRef<float>.\n");
    EXPECT_EQ (object.values[0], 0.0f);
}

TEST (Serializable, LegacyLayoutPutsFixedContainersLast)
{
    struct Mixed : zuvo::Serializable
    {
        Mixed() { addMember (fixed); addMember (growable); }
        std::array<float, 2> fixed {};
        std::vector<int> growable;
    } object;

    // The bare 1 as tag marks the older layout. The growable container comes first there, although
    // fixed was registered first; read in the current order, the ints would meet the float
    // container and be refused.
    const auto legacy = makeArray ({ 1, makeArray ({ 4, 5, 6 }), doubles (2, 1.0) });
    const auto parsed = object.parseVar (legacy);
    EXPECT_TRUE (parsed.error.isEmpty()) << parsed.error;
    EXPECT_TRUE (parsed.legacyLayout);
    EXPECT_EQ (parsed.version, 1);

    object.restoreFromVar (legacy);
    EXPECT_EQ (object.growable, (std::vector<int> { 4, 5, 6 }));
    EXPECT_EQ (object.fixed[1], 2.0f);

    // Writing uses the current layout again: a pair as tag, and the containers in the order of
    // registration.
    EXPECT_EQ (juce::JSON::toString (object.toVar(), true), "[[1, 2], [1.0, 2.0], [4, 5, 6]]");
}

TEST (Serializable, AnotherVersionGoesToTheMismatchHookUnread)
{
    TrackTarget target;
    target.colourIndex = 4;
    auto v = target.toVar();
    juce::Array<juce::var> elements (*v.getArray());
    // Version 2 with the current revision 2: the format is understood, only the class version
    // differs.
    elements.set (0, makeArray ({ 2, 2 }));
    // A text in an int's place would be an error in version 1; here it must go unnoticed, because
    // the elements are handed on unread.
    elements.set (1, "not even an int");

    // Differs from the 4 that was current when the var was made, so an assignment by mistake would
    // show.
    target.colourIndex = 6;
    target.restoreFromVar (elements);
    EXPECT_EQ (target.colourIndex, 6);
    EXPECT_EQ (target.mismatchVersion, 2);
    EXPECT_EQ (juce::JSON::toString (target.mismatchVar, true), juce::JSON::toString (juce::var (elements), true));
    EXPECT_EQ (target.restores, 0);

    // With five elements instead of six the length error comes even for another version, so the
    // length is checked before the hook is called.
    elements.removeLast();
    EXPECT_EQ (errorOf (target, elements), "Array does not hold right number of elements");
}
} // namespace
