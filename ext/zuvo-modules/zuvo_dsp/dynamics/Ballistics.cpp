/*
 * Turns signal levels into compressor gains and smooths values over time, one sample after
 * another. GainComputer is a static curve without memory; Ballistics moves a gain towards its
 * target with separate attack and release; OnePole and PowerMeanDetector smooth a signal or its
 * level. Setters convert times into per-sample coefficients, so times hold only for the sample
 * rate last given. The buffer versions pass samples in order through the single-value ones, and
 * the smoothers and the detector start each call from the state the last one left.
 */
namespace zuvo::dsp
{
BallisticsParameters::BallisticsParameters (float rate, float shareOfStep) noexcept : sampleRate (rate), fraction (shareOfStep)
{
    recompute();
}

void BallisticsParameters::setTime (float seconds) noexcept { time = seconds; recompute(); }
void BallisticsParameters::setHold (float seconds) noexcept { hold = seconds; recompute(); }
void BallisticsParameters::setShape (float value) noexcept { shape = value; recompute(); }
void BallisticsParameters::setSampleRate (float rate) noexcept { sampleRate = rate; recompute(); }

void BallisticsParameters::set (float seconds, float holdSeconds, float shapeValue) noexcept
{
    time = seconds;
    hold = holdSeconds;
    shape = shapeValue;
    recompute();
}

// stepWithCount uses exp (k + slope * elapsed) as its factor. With shape 0 the slope is 0, which
// leaves a plain one-pole: 0.01 s at 44100 Hz gives t = 441 and, with l about -1 for the default
// fraction, k = -1/442, so after 442 steps about 37 % of the distance remains.
void BallisticsParameters::recompute() noexcept
{
    holdSamples = static_cast<std::int32_t> (std::nearbyint (sampleRate * hold));
    // With maxRatio 1.7, shape 0.5 gives 1.35 and shape -0.5 gives 0.5.
    ratio = shape > 0.0f ? 1.0f + shape * (maxRatio - 1.0f) : 1.0f + shape;
    timeSamples = sampleRate * time;
    const float t = timeSamples;
    const float l = std::log (1.0f - fraction);
    k = ratio * l / (t + 1.0f);
    // A time of 0 jumps at once, so this slope is never applied.
    slope = t > 0.0f ? 2.0f * (1.0f - ratio) * l / ((t + 1.0f) * t) : 1.0e9f;
}

//==============================================================================
Ballistics::Ballistics (float sampleRate)
{
    prepare (ProcessSpec (sampleRate, 64, 1));
}

void Ballistics::prepare (const ProcessSpec& spec)
{
    // Puts every channel back to unity gain with empty counts; the times, holds and shapes are
    // kept.
    states.assign (spec.numChannels, State {});
    attack.setSampleRate (static_cast<float> (spec.sampleRate));
    release.setSampleRate (static_cast<float> (spec.sampleRate));
}

void Ballistics::setParameters (const Settings& s) noexcept
{
    attack.set (s.attackTime, s.attackHold, s.attackShape);
    release.set (s.releaseTime, s.releaseHold, s.releaseShape);
}

float Ballistics::stepWithCount (float x, float previous, std::int32_t elapsed, bool falling) const noexcept
{
    const auto& p = falling ? attack : release;
    // At the cap the exponent is (2 - ratio) * l / (t + 1), still negative for ratios below 2, so
    // the factor stays below 1.
    const float f = p.timeSamples > 0.0f ? std::exp (p.k + p.slope * std::min (p.timeSamples, static_cast<float> (elapsed))) : 0.0f;
    return (1.0f - f) * x + f * previous;
}

void Ballistics::step (State& state, float& x) const noexcept
{
    // Equal values count as falling, so a steady gain runs on the attack side.
    const bool falling = state.value >= x;
    const auto& p = falling ? attack : release;
    auto& counter = falling ? state.fallingCount : state.risingCount;
    (falling ? state.risingCount : state.fallingCount) = 0;
    counter = std::min (p.holdSamples, counter) + 1;
    // With holdSamples 3 the first two samples in a direction return the held value and the third
    // is the first to move. A change of direction cleared the other count, so its hold starts
    // afresh.
    const auto elapsed = counter - p.holdSamples;
    if (elapsed >= 0)
        state.value = stepWithCount (x, state.value, elapsed, falling);
    x = state.value;
}

void Ballistics::processChannels (float* values) noexcept
{
    for (std::size_t c = 0; c < states.size(); ++c)
        step (states[c], values[c]);
}

void Ballistics::processSequence (State& state, float* values, std::size_t count) const noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        step (state, values[i]);
}

void Ballistics::setAllStates (const State& state) noexcept
{
    std::fill (states.begin(), states.end(), state);
}

//==============================================================================
void OnePole::setTime (float seconds, float sampleRate) noexcept
{
    time = seconds;
    // FLT_MIN keeps the divisor above zero: a time of 0 gives coefficient 0, and the low-pass then
    // returns its input.
    coefficient = targetCoefficient = std::exp (-1.0f / (seconds * sampleRate + FLT_MIN));
    cutoff = -std::log (coefficient) / juce::MathConstants<float>::twoPi;
    oneMinusCoefficient = 1.0f - coefficient;
}

void OnePole::setCutoff (float f, float sampleRate) noexcept
{
    cutoff = f;
    // f is already a fraction of the sample rate, which is needed only for the time in seconds;
    // 0.1 gives about 0.53.
    coefficient = targetCoefficient = std::exp (-juce::MathConstants<float>::twoPi * f);
    time = -1.0f / (std::log (coefficient) * sampleRate);
    oneMinusCoefficient = 1.0f - coefficient;
}

void OnePole::lowPass (float* samples, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = lowPass (samples[i]);
}

void OnePole::lowPass (const float* source, float* destination, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = lowPass (source[i]);
}

void OnePole::emphasis (float* samples, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = emphasis (samples[i]);
}

//==============================================================================
PowerMeanDetector::PowerMeanDetector (float rate, float p, float seconds) noexcept : sampleRate (rate), power (p), time (seconds)
{
    recompute();
}

void PowerMeanDetector::setSampleRate (float rate) noexcept { sampleRate = rate; recompute(); }
void PowerMeanDetector::setTime (float seconds) noexcept { time = seconds; recompute(); }

void PowerMeanDetector::recompute() noexcept
{
    coefficient = std::exp (-1.0f / (time * sampleRate + FLT_MIN));
    oneMinusCoefficient = 1.0f - coefficient;
}

float PowerMeanDetector::process (float x) noexcept
{
    // state holds the mean of |x|^power, not the level: with power 2 a steady 0.5 settles at 0.25,
    // and the root brings back 0.5. The power must not be 0.
    state = std::pow (std::abs (x), power) * oneMinusCoefficient + state * coefficient;
    return std::pow (state, 1.0f / power);
}

float PowerMeanDetector::process (float* samples, std::size_t count) noexcept
{
    largestOutput = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
    {
        samples[i] = process (samples[i]);
        largestOutput = std::max (largestOutput, samples[i]);
    }
    return largestOutput;
}

void PowerMeanDetector::process (const float* source, float* destination, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = process (source[i]);
}

// Advances the state just as process does, so running both over one buffer counts its samples
// twice.
float PowerMeanDetector::maxOf (const float* samples, std::size_t count) noexcept
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max (largest, process (samples[i]));
    return largest;
}

//==============================================================================
void GainComputer::setThreshold (float dB) noexcept
{
    threshold = dB;
    linearThreshold = std::pow (10.0f, dB / 20.0f);
}

void GainComputer::setRatio (float r) noexcept
{
    ratio = r;
    // Gain change per dB of overshoot: ratio 4 gives -0.75, so 8 dB over is reduced by 6 dB.
    slope = 1.0f / r - 1.0f;
}

void GainComputer::setKnee (float dB) noexcept
{
    knee = dB;
    halfKnee = dB / 2.0f;
}

void GainComputer::set (const Settings& s) noexcept
{
    setThreshold (s.threshold);
    setRatio (s.ratio);
    setKnee (s.knee);
}

// With knee 0 the division by knee is never reached. With knee 6 and slope -0.75 the parabola
// gives 0 at -3 dB, -0.5625 at 0 dB and -2.25 at 3 dB, where it meets the straight line.
float GainComputer::curveDb (float o) const noexcept
{
    if (o <= -halfKnee)
        return 0.0f;
    if (o <= halfKnee)
        return (o + halfKnee) * (o + halfKnee) * (slope / 2.0f) / knee;
    return o * slope;
}

float GainComputer::gainFor (float x) const noexcept
{
    // FLT_MIN turns silence into about -759 dB instead of minus infinity.
    const float o = 20.0f * std::log10 (x + FLT_MIN) - threshold;
    return std::pow (10.0f, curveDb (o) / 20.0f);
}

void GainComputer::gainFor (float* values, std::size_t count) const noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        values[i] = gainFor (values[i]);
}

void GainComputer::gainFor (const float* source, float* destination, std::size_t count) const noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = gainFor (source[i]);
}

float GainComputer::gainDbFor (float levelDb) const noexcept { return curveDb (levelDb - threshold); }

float GainComputer::gainDbForDbViaLinear (float levelDb) const noexcept
{
    return 20.0f * std::log10 (gainFor (std::pow (10.0f, levelDb / 20.0f)) + FLT_MIN);
}

float GainComputer::makeUpGain() const noexcept
{
    // Threshold -20 dB and ratio 4 give 0.75 * 20 * 0.4 = 6 dB, a factor of about 2; the knee is
    // left out.
    return std::pow (10.0f, (1.0f - 1.0f / ratio) * (-threshold) * 0.4f / 20.0f);
}
} // namespace zuvo::dsp
