#pragma once

#include <array>
#include <cstdint>

namespace zuvo::dsp
{
/** The processor's feature words: leaf 1 ECX and EDX, leaf 7 EBX and ECX, extended leaf
    0x80000001 ECX and EDX; a word is 0 when the processor does not report its leaf. */
using CpuFeatureWords = std::array<std::uint32_t, 6>;

/** Reads the feature words with cpuid (leaf 0 and 0x80000000 tell which leaves exist) and returns
    the address of the words it read. */
const CpuFeatureWords* detectSimdLevel() noexcept;

bool hasSse41 (const CpuFeatureWords& words) noexcept;
bool hasAvxBit (const CpuFeatureWords& words) noexcept;
bool hasAvx2Bit (const CpuFeatureWords& words) noexcept;

/** 2 with AVX2, else 1 with AVX, else 0 with SSE4.1, else 4 (the numbers are not ordered by
    capability). Only the cpuid bits count; the operating system's AVX support is not asked. */
int computeSimdLevel (const CpuFeatureWords& words) noexcept;

// Set once when the library is loaded, in this order, and never changed.
extern const CpuFeatureWords cpuFeatureWords;
extern const int simdLevel;
extern const bool hasAvx2;
extern const bool hasAvx;
} // namespace zuvo::dsp
