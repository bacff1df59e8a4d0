#pragma once

#include "../containers/Vector.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace zuvo
{
/** Decides where analysis bands lie on the frequency axis. */
class BandGenerator
{
public:
    virtual ~BandGenerator() = default;

    /** Normalised band position of a frequency: 0 at the first band, 1 at the last. */
    virtual float frequencyToPosition (float frequency) const = 0;
    virtual float positionToFrequency (float position) const = 0;

    /** Sets the last band and adds (or refreshes) the guard bands at both ends. */
    virtual void finaliseBands() = 0;
};

/** Bands on a linear grid from 0 Hz up to a transition frequency, then logarithmic with 48 bands
    per octave up to an upper frequency: with 500 Hz and 22 kHz, 69 linear bands, 262 logarithmic
    ones and one at 22 kHz, 332 in all.

    After finaliseBands, `bandFrequencies` also holds `bandsPerSemitone` guard bands below the
    first and above the last band (continuing the outermost spacing), so entry
    bandsPerSemitone + k is band k. Not synchronised: set up before the analysis runs. */
class BandLimitedLinLogBandGenerator : public BandGenerator
{
public:
    /** Lays out the bands; the last one is left for finaliseBands. Allocates. */
    void setFrequencyRange (float transitionFrequency, float upperFrequency);

    float frequencyToPosition (float frequency) const override;
    float positionToFrequency (float position) const override;
    void finaliseBands() override;

    /** Inserts `count` guard bands before the first and after the last entry. */
    void addGuardBands (int count);

    /** view[k] = f[index] + (k + 1) (f[index] - f[index - 1]) for k < count. */
    void appendLinearEdges (VectorViewBase<float> view, int index, int count) const noexcept;

    /** view[i] = f[0] - (count - i) (f[1] - f[0]) for i < count. */
    void prependLinearEdges (VectorViewBase<float> view, int count) const noexcept;

    /** The frequency of band k (after finalising). */
    float getBandFrequency (std::size_t band) const noexcept { return bandFrequencies[static_cast<std::size_t> (bandsPerSemitone) + band]; }
    std::size_t getNumBands() const noexcept { return numBands; }
    int getGuardCount() const noexcept { return bandsPerSemitone; }

    std::vector<float> bandFrequencies;
    std::int32_t bandsPerSemitone = 0;
    std::size_t numBands = 0;
    float upperLimit = std::numeric_limits<float>::infinity();
    std::int32_t semitonesPerOctave = 0;
    std::int32_t numLinearBands = 0;
    float transitionFrequency = 0.0f;
    float upperFrequency = 0.0f;
};
} // namespace zuvo
