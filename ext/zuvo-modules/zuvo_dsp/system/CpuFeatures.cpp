/*
 * Reads the processor's cpuid feature bits and reduces them to one SIMD level and two flags. The
 * constants at the end run the whole chain at load: read the words, copy them, derive the level,
 * derive the flags. Builds for other processors keep all words at 0 and so end at level 4.
 */
#include "CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <cpuid.h>
 #define ZUVO_HAS_CPUID 1
#else
 #define ZUVO_HAS_CPUID 0
#endif

namespace zuvo::dsp
{
namespace
{
    CpuFeatureWords detectedWords {};

    CpuFeatureWords readFeatureWords() noexcept
    {
        CpuFeatureWords words {};
#if ZUVO_HAS_CPUID
        unsigned int a = 0, b = 0, c = 0, d = 0;
        const auto highestLeaf = static_cast<unsigned int> (__get_cpuid_max (0, nullptr));

        if (highestLeaf >= 1)
        {
            __cpuid_count (1, 0, a, b, c, d);
            words[0] = c;
            words[1] = d;
        }

        if (highestLeaf >= 7)
        {
            __cpuid_count (7, 0, a, b, c, d);
            words[2] = b;
            words[3] = c;
        }

        // The highest extended leaf must lie above 0x80000000 for leaf 0x80000001 to exist; a
        // result of 0 also fails the test.
        if (static_cast<unsigned int> (__get_cpuid_max (0x80000000u, nullptr)) > 0x80000000u)
        {
            __cpuid_count (0x80000001u, 0, a, b, c, d);
            words[4] = c;
            words[5] = d;
        }
#endif
        return words;
    }
} // namespace

const CpuFeatureWords* detectSimdLevel() noexcept
{
    detectedWords = readFeatureWords();
    return &detectedWords;
}

bool hasSse41 (const CpuFeatureWords& words) noexcept { return (words[0] & (1u << 19)) != 0; }
bool hasAvxBit (const CpuFeatureWords& words) noexcept { return (words[0] & (1u << 28)) != 0; }
bool hasAvx2Bit (const CpuFeatureWords& words) noexcept { return (words[2] & (1u << 5)) != 0; }

int computeSimdLevel (const CpuFeatureWords& words) noexcept
{
    // Tested from the most capable down, since a processor with AVX2 normally reports the lesser
    // sets too.
    if (hasAvx2Bit (words))
        return 2;
    if (hasAvxBit (words))
        return 1;
    if (hasSse41 (words))
        return 0;
    return 4;
}

// Definition order is initialisation order within this file.
const CpuFeatureWords cpuFeatureWords = *detectSimdLevel();
const int simdLevel = computeSimdLevel (cpuFeatureWords);
const bool hasAvx2 = simdLevel == 2;
// Equality tests are needed because level 4 means none of the sets, and a test for >= 1 would
// accept it.
const bool hasAvx = simdLevel == 1 || simdLevel == 2;
} // namespace zuvo::dsp
