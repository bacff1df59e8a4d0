/*
 * Tests the library's constants, its singleton holder, a compile-time map and the Variant value
 * type. Two small helper types drive the singleton tests: one counts its constructions and
 * unregisters itself on destruction, the other asks for its own singleton while being built. The
 * Variant tests follow one object through changes of content and watch when its memory block
 * appears, stays or goes.
 */
#include <zuvo_utilities/zuvo_utilities.h>

#include <gtest/gtest.h>

namespace
{
//==============================================================================
TEST (LibraryStatics, ConstantsHaveTheirTexts)
{
    EXPECT_EQ (zuvo::PreferenceKeys::analyticsConsentGiven, "AnalyticsConsentGiven");
    EXPECT_EQ (zuvo::PreferenceKeys::analyticsUserId, "AnalyticsUserId");
    EXPECT_EQ (zuvo::PreferenceKeys::showTooltips, "ShowTooltips");
    EXPECT_EQ (zuvo::PreferenceKeys::useOpenGL, "UseOpenGL");
    EXPECT_EQ (zuvo::PreferenceKeys::guidedTourTaken, "guidedTourTaken");
    EXPECT_EQ (zuvo::trueText, "true");
    EXPECT_EQ (zuvo::falseText, "false");

    for (std::size_t i = 0; i < zuvo::channelIndexSequence.size(); ++i)
        EXPECT_EQ (zuvo::channelIndexSequence[i], i);

    const auto& names = zuvo::PreferencesManager::PListFile::valueTypeNames;
    EXPECT_EQ (names.size(), 3u);
    EXPECT_EQ (names.at (0), "string");
    EXPECT_EQ (names.at (1), "integer");
    EXPECT_EQ (names.at (2), "bool");
    EXPECT_EQ (names.count (3), 0u);
}

// The counter is static and is not reset, so the expected counts of 1 and 2 hold only if nothing
// else in the program has built a Counted before.
struct Counted
{
    Counted() { ++constructed; }
    ~Counted();

    static inline int constructed = 0;
};

zuvo::LibrarySingleton<Counted> countedSingleton;

// Defined out of line because it names countedSingleton, which in turn needs the type declared
// first. Without this call the holder would keep pointing at the deleted object.
Counted::~Counted() { countedSingleton.clearIfCurrent (this); }

struct SelfReferencing
{
    SelfReferencing();
    // Starts as address 1, neither null nor a real object, so a null found later proves that the
    // constructor body stored it. The pointer is compared, not dereferenced.
    SelfReferencing* seenDuringConstruction = reinterpret_cast<SelfReferencing*> (1);
};

zuvo::LibrarySingleton<SelfReferencing> selfReferencingSingleton;

// Runs inside the outer getOrCreate, before that call has an instance to return; the nested call
// must yield null instead of recursing into another construction.
SelfReferencing::SelfReferencing() { seenDuringConstruction = selfReferencingSingleton.getOrCreate(); }

TEST (LibraryStatics, SingletonIsCreatedOnceAndAgainAfterDeletion)
{
    EXPECT_EQ (countedSingleton.get(), nullptr);
    auto* first = countedSingleton.getOrCreate();
    EXPECT_EQ (countedSingleton.getOrCreate(), first);
    EXPECT_EQ (Counted::constructed, 1);

    // The destructor clears the holder, so get() returns null and the next getOrCreate builds a
    // new object.
    delete first;
    EXPECT_EQ (countedSingleton.get(), nullptr);

    auto* second = countedSingleton.getOrCreate();
    EXPECT_NE (second, nullptr);
    // The new object may land on the freed address, so the count shows the second construction;
    // comparing it with the first pointer would not.
    EXPECT_EQ (Counted::constructed, 2);
    delete second;
}

TEST (LibraryStatics, ConstructorReachingForItsOwnSingletonGetsNull)
{
    auto* instance = selfReferencingSingleton.getOrCreate();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->seenDuringConstruction, nullptr);
    // The refused nested call must not disturb the outer one: the finished object is the
    // registered instance.
    EXPECT_EQ (selfReferencingSingleton.getOrCreate(), instance);
}

//==============================================================================
TEST (ConstantMap, FindsTheFirstEqualKeyAndRaisesForAMissingOne)
{
    // Key 1 is there twice, and the lookup must stop at the first entry: 0.5, not 9.
    constexpr zuvo::ConstantMap<int, float, 3> map { { std::pair<int, float> { 1, 0.5f }, { 2, 2.0f }, { 1, 9.0f } } };
    // Forces the lookup to work in a constant expression; a version that needs run time would not
    // compile.
    static_assert (map.at (2) == 2.0f);
    EXPECT_EQ (map.at (1), 0.5f);

    try
    {
        map.at (7);
        // FAIL leaves the test at once, and reaching it means that at() returned for a missing
        // key.
        FAIL() << "no exception";
    }
    catch (const std::range_error& e)
    {
        EXPECT_STREQ (e.what(), "Key not found");
    }

    using KeyNotFound = zuvo::ConstantMap<int, float, 3>::KeyNotFoundError;
    // The same throw must be catchable both as std::range_error, as above, and as the map's own
    // error type.
    EXPECT_THROW (map.at (7), KeyNotFound);
}

TEST (ConstantMap, StatusTextsOfLoadingResults)
{
    EXPECT_EQ (zuvo::readingStatusTexts.at (0), "completed");
    EXPECT_EQ (zuvo::readingStatusTexts.at (6), "read error");
    EXPECT_EQ (zuvo::readingStatusTexts.at (8), "cancelled");
    EXPECT_EQ (zuvo::readingStatusTexts.at (13), "decoder sent invalid data");
    EXPECT_EQ (zuvo::readingStatusTexts.at (16), "file too short");
    EXPECT_EQ (zuvo::readingStatusTexts.at (19), "analyzing");
    EXPECT_EQ (zuvo::readingStatusTexts.at (20), "invalid samples");
    // The codes have gaps: 13 and 16 have a text, while 14 has none and must raise.
    EXPECT_THROW (zuvo::readingStatusTexts.at (14), std::range_error);
}

//==============================================================================
TEST (Variant, TextStaysInlineUpTo15CharactersAndGoesBackInline)
{
    zuvo::Variant v;
    // 15 characters and the terminator fill the 16 inline bytes exactly.
    v.setText ("fifteen chars!!");
    EXPECT_FALSE (v.isAllocated());
    EXPECT_EQ (v.getText(), "fifteen chars!!");

    v.setText ("sixteen chars!!!");
    EXPECT_TRUE (v.isAllocated());
    // 16 characters plus the terminator make 17 bytes, one too many for the inline buffer.
    EXPECT_EQ (v.getAllocatedSize(), 17u);
    EXPECT_EQ (v.getText(), "sixteen chars!!!");

    zuvo::Variant copy (v);
    // A copy gets a block of its own; sharing one would let the setText below change or free the
    // copy's text.
    EXPECT_NE (copy.getAllocatedMemory().data, v.getAllocatedMemory().data);
    EXPECT_EQ (copy.getText(), "sixteen chars!!!");

    v.setText ("abc");
    EXPECT_FALSE (v.isAllocated());
    // Going back to a short text must also give up the block, hence size 0.
    EXPECT_EQ (v.getAllocatedSize(), 0u);
    EXPECT_EQ (v.getText(), "abc");

    zuvo::Variant moved (std::move (copy));
    // The source must report no block after the move, or two objects would lay claim to one
    // allocation.
    EXPECT_FALSE (copy.isAllocated());
    EXPECT_EQ (moved.getText(), "sixteen chars!!!");
}

TEST (Variant, SameArrayShapeKeepsItsBlock)
{
    zuvo::Variant v;
    EXPECT_TRUE (v.isScalar());
    // setArray returns the size in bytes: 4 elements of 16 bytes are 64.
    EXPECT_EQ (v.setArray (zuvo::VariantType::complex64, 4), 64u);
    const auto* block = v.getAllocatedMemory().data;
    EXPECT_FALSE (v.isScalar());

    EXPECT_EQ (v.setArray (zuvo::VariantType::complex64, 4), 64u);
    // An equal type and shape must reuse the block, so pointers to it stay valid across the second
    // call.
    EXPECT_EQ (v.getAllocatedMemory().data, block);

    // 2 x 3 elements of 4 bytes are 24, and the reported size must follow the new shape.
    EXPECT_EQ (v.setArray (zuvo::VariantType::float32, 2, 3), 24u);
    EXPECT_EQ (v.getAllocatedSize(), 24u);

    v.setShape ({ 1, 1, zuvo::VariantType::int32 });
    EXPECT_TRUE (v.isScalar());
}

TEST (Variant, ElementSizes)
{
    using T = zuvo::VariantType;
    // The number in a complex type's name is the width of one part: complex64 is two 8-byte parts,
    // 16 bytes.
    const std::pair<T, std::size_t> sizes[] = { { T::float32, 4 }, { T::float64, 8 }, { T::int64, 8 }, { T::complex64, 16 },
                                                { T::int32, 4 },   { T::uint32, 4 },  { T::uint64, 8 }, { T::complex32, 8 } };

    for (const auto& [type, size] : sizes)
        EXPECT_EQ (zuvo::sizeOf (type), size) << (int) type;

    // The cast value 10 stands for input outside the numeric types in the table above, which must
    // raise like none and text do.
    for (auto type : { T::none, T::text, static_cast<T> (10) })
    {
        try
        {
            zuvo::sizeOf (type);
            // ADD_FAILURE records the failure and goes on, so the remaining types are still
            // checked.
            ADD_FAILURE() << "no exception for " << (int) type;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "zuvo::sizeOf is only valid to use on numeric VariantType arguments");
        }
    }
}

TEST (Variant, WrongKindAccessRaisesWithTheTypeName)
{
    // Runs the access and turns its outcome into text, so a missing exception shows up as a
    // readable mismatch. Exceptions other than BadAccess pass through and fail the test.
    const auto messageOf = [] (auto&& access) -> std::string
    {
        try
        {
            access();
        }
        catch (const zuvo::Variant::BadAccess& e)
        {
            return e.what();
        }

        return "no exception";
    };

    zuvo::Variant numberArray;
    numberArray.setArray (zuvo::VariantType::float64, 3);
    EXPECT_EQ (messageOf ([&] { numberArray.getText(); }),
               "Error accessing Variant as std::basic_string_view<char,struct std::char_traits<char> >");

    zuvo::Variant inlineText;
    inlineText.setText ("short");
    EXPECT_EQ (messageOf ([&] { inlineText.getAllocatedMemory(); }),
               "Error accessing Variant as zuvo::Variant::AllocatedMemory");

    zuvo::Variant textWithoutCharacters;
    // Sets the kind to text without storing characters. getText must then fail too, but the
    // message names the 16-byte inline array and not the string view reported for the number
    // array.
    textWithoutCharacters.setShape ({ 1, 1, zuvo::VariantType::text });
    EXPECT_EQ (messageOf ([&] { textWithoutCharacters.getText(); }),
               "Error accessing Variant as std::array<char,16>");
}
} // namespace
