#pragma once

#include "BandGenerator.h"

#include <cstdint>
#include <vector>

namespace zuvo
{
/** Slaney's mel scale: 200/3 Hz per mel up to 1 kHz (mel 15), logarithmic above. */
float hzToMel (float hz) noexcept;
float melToHz (float mel) noexcept;

/** A rational auditory-rate scale and its exact inverse. */
float hzToAuditoryRate (float hz) noexcept;
float auditoryRateToHz (float rate) noexcept;

/** Logarithmically spaced bands with a leading 0 Hz band. */
struct LogBandTable
{
    /** count >= 3: entry 0 is 0 Hz, entries 1 ... count - 2 run from lowest to highest; the last
        entry is left for a finishing step. Allocates. */
    void setRange (float lowest, float highest, std::int64_t count, std::int32_t guards);

    float positionToFrequency (float position) const noexcept;
    float frequencyToPosition (float frequency) const noexcept;

    float lowestFrequency = 0.0f;
    std::int32_t guardBands = 0;
    std::int64_t numBands = 0;
    float bandsPerOctave = 1.0f;
    std::vector<float> frequencies;
};

/** The linear-then-logarithmic band layout with the octave resolution as a parameter
    (semitones per octave x bands per semitone; the analyzer's layout is 12 x 4). */
struct LinLogBandTable
{
    /** The last entry is left for a finishing step. Allocates. */
    void setFrequencyRange (float transition, float upper, std::int32_t semitones, std::int32_t bandsPerStep);

    float positionToFrequency (float position) const noexcept;
    float frequencyToPosition (float frequency) const noexcept;

    std::int32_t semitonesPerOctave = 12;
    std::int32_t bandsPerSemitone = 4;
    std::int32_t numLinearBands = 0;
    float transitionFrequency = 0.0f;
    std::int64_t numBands = 0;
    std::vector<float> frequencies;
};

/** The generator's finishing step with the last band at half the sample rate instead of the
    upper frequency. Allocates when the guard bands are added. */
void setLastBandToNyquist (BandLimitedLinLogBandGenerator& generator, double sampleRate);
} // namespace zuvo
