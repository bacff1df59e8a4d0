/*
 * Keeps a running per-band average of spectrum frames in dB and derives from its smoothed form a
 * single level that listeners can follow. Each frame passes a silence test, then enters either a
 * cumulative mean or an exponential average, depending on the speed. Speed, pause and reset
 * requests are atomics that take effect at the next frame. The band array itself has no lock here,
 * so saving and restoring rely on the caller holding the analysis lock.
 */
#include "LongTermAverage.h"

#include <cmath>

LongTermAverage::LongTermAverage()
{
    average.fill (-100.0f);
    // The default preparation: 44.1 kHz with frames of 4096 samples.
    prepare (44100.0, 4096);
}

void LongTermAverage::prepare (double sampleRate, int fftSize) noexcept
{
    if (sampleRate <= 0.0 || fftSize <= 0)
        return;
    // The number of whole transform lengths in 3.5 s: at 44.1 kHz and 4096 samples, 3.5 / 0.0929
    // gives 37 frames.
    fastStartFrames = (uint64_t) (3.5 / ((double) fftSize / sampleRate));
    coefficientScale = 250.0f / (float) sampleRate;
}

bool LongTermAverage::isCumulative (float speedValue) noexcept
{
    const auto difference = std::abs (speedValue - cumulativeSpeed);
    // The tolerance is relative, 2^-23 of the larger value, so a speed that differs from 0.3 by
    // rounding alone still selects the mean.
    return difference <= std::max (cumulativeSpeed, speedValue) * (1.0f / 8388608.0f)
           || difference < std::numeric_limits<float>::min();
}

void LongTermAverage::addFrame (const BandVector& frame) noexcept
{
    const float level = meanOf (frame);
    // One NaN or infinite band makes the mean non-finite, so the whole frame is dropped before it
    // can spoil the average.
    const bool silent = level < silenceThreshold || ! std::isfinite (level);

    // Comes before the pause test, so a reset also clears a paused average. It starts flat at the
    // frame's level.
    if (resetPending.exchange (false))
        average.fill (silent ? -100.0f : level);

    if (paused.load() || silent)
        return;

    if (isCumulative (speed.load()))
    {
        const auto n = cumulativeCount.load();
        const float weight = (float) n;
        // With n = 0 the frame replaces the flat start; with n = 10 it weighs 1/11.
        for (size_t band = 0; band < numAnalysisBands; ++band)
            average[band] = (weight * average[band] + frame[band]) / (weight + 1.0f);
        cumulativeCount.store (std::min (n + 1, maximumCumulativeCount));
        return;
    }

    float a = speed.load() * coefficientScale;
    const auto counter = frameCounter.load();
    // Slides the coefficient from 0.25 at frame 0 to its normal value at the last fast-start
    // frame, so a new average settles quickly.
    if (counter <= fastStartFrames && fastStartFrames > 0)
        a = ((float) counter / (float) fastStartFrames) * (a - 0.25f) + 0.25f;

    for (size_t band = 0; band < numAnalysisBands; ++band)
        average[band] = a * frame[band] + (1.0f - a) * average[band];
    frameCounter.fetch_add (1);
}

void LongTermAverage::setSpeed (float newSpeed) noexcept
{
    speed.store (newSpeed);
    // Capping the old average's weight at 10 frames lets it adapt after a speed change. The loop
    // retries if a frame changes the count meanwhile.
    auto count = cumulativeCount.load();
    while (count > 10 && ! cumulativeCount.compare_exchange_weak (count, 10))
    {
    }
}

void LongTermAverage::reset() noexcept
{
    resetPending.store (true);
    frameCounter.store (0);
    cumulativeCount.store (0);
}

juce::var LongTermAverage::getState() const
{
    // setState reads these by position, so their order is fixed.
    juce::Array<juce::var> state;
    state.add ((double) coefficientScale);
    state.add (bandListToVar (average));
    state.add (paused.load());
    state.add (resetPending.load());
    state.add ((int) (uint32_t) frameCounter.load());
    state.add ((int) (uint32_t) fastStartFrames);
    state.add ((double) speed.load());
    state.add ((int) cumulativeCount.load());
    return state;
}

bool LongTermAverage::setState (const juce::var& state)
{
    const auto* elements = state.getArray();
    if (elements == nullptr || (elements->size() != 8 && elements->size() != 7))
        return false;

    // Read into a local first, so a refused list leaves everything unchanged.
    BandVector restored;
    if (! readBandList ((*elements)[1], restored))
        return false;

    // The scalars are outside input too. Each one out of its range keeps its current value: a
    // coefficient above 1 (scale times speed) turns the average into NaN within a few frames, and
    // a negative count read as unsigned would never end the fast start or freeze the mean.
    const auto scale = (float) (double) (*elements)[0];
    const auto restoredSpeed = (float) (double) (*elements)[6];
    const auto counter = readStoredWholeNumber ((*elements)[4]);
    const auto fastStart = readStoredWholeNumber ((*elements)[5]);
    const auto count = elements->size() == 8 ? readStoredWholeNumber ((*elements)[7]) : 0;

    if (scale > 0.0f && scale <= maximumCoefficientScale)
        coefficientScale = scale;
    if (counter >= 0)
        frameCounter.store ((uint64_t) counter);
    if (fastStart >= 0 && fastStart <= (int64_t) maximumFastStartFrames)
        fastStartFrames = (uint64_t) fastStart;
    paused.store ((bool) (*elements)[2]);
    resetPending.store ((bool) (*elements)[3]);
    if (restoredSpeed >= cumulativeSpeed && restoredSpeed <= maximumSpeed)
        speed.store (restoredSpeed);
    average = restored;
    if (count >= 0 && count <= (int64_t) maximumCumulativeCount)
        cumulativeCount.store ((uint32_t) count);
    return true;
}

//==============================================================================
void TargetMeanModel::update (const BandVector& smoothedAverage) noexcept
{
    if (! autoFollowEnabled.load())
        return;

    const float measured = meanOf (smoothedAverage);
    if (! (measured > LongTermAverage::silenceThreshold) || ! std::isfinite (measured))
        return;

    // The first accepted measurement is taken whole; later ones move the mean by 30%: from -48
    // toward -20 gives -39.6. Values above 0 dB count as 0.
    const float weight = isFirstUpdate.load() ? 1.0f : 0.3f;
    const float newMean = (1.0f - weight) * mean.load() + weight * std::min (measured, 0.0f);
    mean.exchange (newMean);
    isFirstUpdate.store (false);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->targetMeanChanged (newMean);
}

void TargetMeanModel::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void TargetMeanModel::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

