/*
 * Compares the factory target table with fixed reference values, then checks how lookups, copies
 * and the underlying curve data behave. References and table are matched by position, so entry t
 * of one must describe key t of the other. The six reference bands serve twice: as the points
 * where means are compared, and as the ends of the segments within which the curves must stay in
 * range.
 */
#include "targets/FactoryTarget.h"
#include "targets/FactoryTargetData.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace
{
// The two tolerances are the extremes of a target's whole std curve, wherever they fall, not
// values at a reference band.
struct Reference
{
    const char* name;
    // One mean for each entry of referenceBands, in the same order.
    float means[6];
    float smallestTolerance, largestTolerance;
};

// The reference points every factory curve must pass through.
const Reference references[FactoryTargetData::numTargets] = {
    { "Universal", { -37.40f, -28.22f, -27.54f, -27.29f, -31.20f, -60.28f }, 2.53f, 8.00f },
    { "Acoustic", { -40.85f, -26.44f, -29.43f, -30.78f, -33.60f, -59.32f }, 2.23f, 7.45f },
    { "Classical", { -27.79f, -22.69f, -27.33f, -37.03f, -41.37f, -62.92f }, 2.36f, 8.57f },
    { "Country", { -38.60f, -24.47f, -28.28f, -31.00f, -36.95f, -60.59f }, 2.57f, 8.77f },
    { "Electronic", { -36.18f, -29.23f, -27.72f, -27.03f, -28.76f, -57.40f }, 1.93f, 7.99f },
    { "Funk", { -37.93f, -27.89f, -26.17f, -27.21f, -31.39f, -60.28f }, 2.12f, 7.26f },
    { "Hip Hop", { -34.92f, -27.81f, -28.19f, -28.04f, -32.57f, -63.94f }, 2.45f, 7.73f },
    { "Jazz", { -37.56f, -25.11f, -27.24f, -31.14f, -34.36f, -59.72f }, 2.31f, 9.83f },
    { "Latin", { -37.16f, -26.34f, -26.79f, -27.82f, -30.63f, -60.63f }, 2.01f, 6.43f },
    { "Metal", { -40.73f, -31.93f, -28.40f, -23.61f, -31.69f, -61.61f }, 1.49f, 5.94f },
    { "Podcast", { -39.39f, -25.40f, -27.32f, -27.37f, -30.25f, -84.82f }, 1.30f, 9.42f },
    { "Pop", { -37.21f, -27.79f, -27.43f, -27.32f, -30.09f, -59.68f }, 2.09f, 6.44f },
    { "R&B", { -36.23f, -28.06f, -27.71f, -27.38f, -28.40f, -61.59f }, 1.87f, 7.25f },
    { "Rock", { -39.07f, -28.70f, -26.97f, -25.85f, -31.77f, -60.80f }, 1.99f, 6.86f },
    { "Speech High", { -41.55f, -25.24f, -27.64f, -27.32f, -29.01f, -85.15f }, 1.19f, 11.09f },
    { "Speech Low", { -40.96f, -26.50f, -27.01f, -26.99f, -28.80f, -83.24f }, 1.47f, 9.90f },
};
// Must stay ascending, since neighbours are also used as the two ends of a segment: 70 and 140
// bound the second one.
constexpr int referenceBands[6] = { 0, 70, 140, 220, 300, 331 };
} // namespace

TEST (FactoryTargets, TableHoldsEveryTargetUnderItsKeyThroughItsReferencePoints)
{
    const auto& table = getFactoryTargetTable();
    // Fatal on purpose: with a larger table, the loop below would read past the end of references.
    ASSERT_EQ (table.size(), (size_t) FactoryTargetData::numTargets);

    for (size_t t = 0; t < table.size(); ++t)
    {
        const auto& [key, target] = table.data[t];
        const auto& ref = references[t];
        EXPECT_EQ (key, (std::uint64_t) t) << "keys stand in ascending order without gaps";
        EXPECT_EQ (std::string (target.getName()), ref.name);
        // Compares addresses: at must hand out the stored target itself, not a copy or an equal
        // one.
        EXPECT_EQ (&table.at (key), &target);

        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (target.ltas[(size_t) referenceBands[i]], ref.means[i], 0.01f) << ref.name << " band " << referenceBands[i];

        const auto [lo, hi] = std::minmax_element (target.std.begin(), target.std.end());
        EXPECT_NEAR (*lo, ref.smallestTolerance, 1.0e-4f) << ref.name;
        EXPECT_NEAR (*hi, ref.largestTolerance, 1.0e-4f) << ref.name;
    }
}

TEST (FactoryTargets, LookupByKey)
{
    const auto table = makeFactoryTargets();
    EXPECT_EQ (table.at (15).getName(), "Speech Low");
    EXPECT_EQ (table.at (12).getName(), "R&B");

    // 16 is the first value past the last key, 15; -1 shows that a negative value does not wrap
    // onto an existing key.
    for (const int value : { 16, 63, -1 })
    {
        const auto key = factoryKeyFromParameterValue (value);
        EXPECT_FALSE (table.contains (key)) << value;

        try
        {
            table.at (key);
            // Reached only if at returns. The failure is recorded without leaving the test, so the
            // remaining values are still tried.
            ADD_FAILURE() << "no exception for " << value;
        }
        catch (const std::range_error& e)
        {
            EXPECT_STREQ (e.what(), "Key not found");
        }
    }

    // Sign extension turns -1 into 64 set bits; going through a 32-bit unsigned value would give
    // 4294967295 instead.
    EXPECT_EQ (factoryKeyFromParameterValue (-1), ~std::uint64_t { 0 }) << "an int is widened with its sign";
}

TEST (FactoryTargets, CopiesShareTheConstantName)
{
    const auto& original = getFactoryTargetTable().at (6);
    const FactoryTarget copy (original);
    // Pointers are compared rather than text, so a copy holding its own equal string would fail.
    EXPECT_EQ (copy.getName().data(), original.getName().data());
    EXPECT_EQ (copy.ltas, original.ltas);
    EXPECT_EQ (copy.std, original.std);

    const auto tableCopy = makeFactoryTargets();
    EXPECT_EQ (tableCopy.at (6).getName().data(), original.getName().data());
    EXPECT_NE (&tableCopy.at (6), &original) << "a copy of the table holds its own targets";
}

TEST (FactoryTargetData, CurvesAreSmoothAndPlausible)
{
    for (const auto& curves : FactoryTargetData::curves)
    {
        // Between reference points the monotone interpolation never leaves the range they span.
        for (int i = 0; i < 5; ++i)
        {
            // A segment may rise or fall, hence min and max below. With ends of -28.22 and -27.54,
            // each band between them must lie from -28.2201 to -27.5399, the extra 0.0001 leaving
            // room for rounding.
            const auto a = curves.mean[(size_t) referenceBands[i]];
            const auto b = curves.mean[(size_t) referenceBands[i + 1]];
            for (int band = referenceBands[i]; band <= referenceBands[i + 1]; ++band)
            {
                EXPECT_GE (curves.mean[(size_t) band], std::min (a, b) - 1.0e-4f) << curves.name << " " << band;
                EXPECT_LE (curves.mean[(size_t) band], std::max (a, b) + 1.0e-4f) << curves.name << " " << band;
            }
        }

        // The corridor is narrowest in the middle and widest at both ends, without jumps.
        const auto middle = curves.tolerance[165];
        // Only the middle and the two ends are compared here; the step limit below restrains the
        // bands between them.
        EXPECT_LT (middle, curves.tolerance[0]);
        EXPECT_LT (middle, curves.tolerance[331]);
        // Starts at 1 because each band is compared with the one before it; the step may go either
        // way.
        for (size_t band = 1; band < curves.tolerance.size(); ++band)
            EXPECT_LT (std::abs (curves.tolerance[band] - curves.tolerance[band - 1]), 0.15f) << curves.name;
    }
}
