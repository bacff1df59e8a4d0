#include "PlotController.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr std::string_view processingActiveId = ::Parameters::general_processing_active.id;

bool hasShape (const movra::ReadChannels& channels, std::size_t count, std::size_t length)
{
    if (channels.size() != count)
        return false;
    for (const auto& channel : channels)
        if (channel.size() != length)
            return false;
    return true;
}

/** The numbers a restored figure may take. A stored state comes from a project file, which may be
    foreign or forged: a number outside its figure's range (NaN among them) keeps the value shown
    now instead of reaching the plots. */
struct Range
{
    double low, high;
    bool holds (double v) const noexcept { return v >= low && v <= high; }
};

// Levels in dB: from the measurement's -100 dB floor to far above full scale.
constexpr Range levelRange { -100.0, 100.0 };
// Differences of two levels in dB (the mono difference curve).
constexpr Range levelDifferenceRange { -200.0, 200.0 };
constexpr Range toleranceRange { 0.0, 100.0 };
constexpr Range correlationRange { -1.0, 1.0 };
// Stereo width in percent, -100 left to +100 right.
constexpr Range widthRange { -100.0, 100.0 };
// Any finite number: the quality flag is set above 0.5.
constexpr Range anyFiniteRange { -std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };

/** Writes the expected count of numbers of the array at index of state that lie in their range
    (rangeOf (i)); false when there is no such array or it is shorter. */
template <typename RangeOf, typename Out>
bool readNumbers (const juce::var& state, int index, std::size_t expected, RangeOf&& rangeOf, Out&& write)
{
    if (! state.isArray() || index >= state.size())
        return false;
    const auto* numbers = state[index].getArray();
    if (numbers == nullptr || (std::size_t) numbers->size() < expected)
        return false;
    for (std::size_t i = 0; i < expected; ++i)
    {
        const auto& number = numbers->getReference ((int) i);
        if (! (number.isInt() || number.isInt64() || number.isDouble() || number.isBool()))
            continue;
        if (const auto value = static_cast<double> (number); rangeOf (i).holds (value))
            write (i, (float) value);
    }
    return true;
}
} // namespace

PlotController::PlotController (movra::ViewLinkBase& editor)
    : movra::ViewLinkBase ("PlotController", editor),
      targetPlotController (*this)
{
    frame.qualityData = qualityCheckController.getResults();

    registerTrackedStreamSubscription (movra::StreamIds::magnitudes, [this] (const movra::ReadChannels& c) { receiveMagnitudes (c); }, streamRate);
    registerTrackedStreamSubscription (movra::StreamIds::meterLevels, [this] (const movra::ReadChannels& c) { receiveMeterLevels (c); }, streamRate);
    registerTrackedStreamSubscription (movra::StreamIds::bandQuality, [this] (const movra::ReadChannels& c) { receiveBandQuality (c); }, streamRate);
    registerTrackedStreamSubscription (movra::StreamIds::stereoProperties, [this] (const movra::ReadChannels& c) { receiveStereoProperties (c); }, streamRate);
    registerTrackedParameterListeners (this, ::Parameters::general_processing_active);
}

PlotController::~PlotController()
{
    // Unsubscribing waits for a delivery in progress, so after this no consumer runs on us.
    if (auto locked = lockLinkToProcessor())
        disconnectTrackedAttachments (*locked, true);
}

template <typename Record, typename Fill>
void PlotController::pushUnderTryLock (LatestValueBuffer<Record, bufferSlots>& buffer, Fill fill)
{
    // Never wait on the delivery thread: a packet that meets a held lock is dropped, and the
    // next one replaces it.
    const juce::ScopedTryLock scoped (lock);
    if (! scoped.isLocked())
        return;
    Record record {};
    fill (record);
    buffer.push (record);
}

void PlotController::receiveMagnitudes (const movra::ReadChannels& channels)
{
    if (! hasShape (channels, 3, numDisplayBands))
        return;
    pushUnderTryLock (spectrumBuffer, [&] (SpectrumFrame& r)
    {
        std::copy (channels[0].begin(), channels[0].end(), r.curve1.begin());
        std::copy (channels[1].begin(), channels[1].end(), r.curve2.begin());
        std::copy (channels[2].begin(), channels[2].end(), r.curve3.begin());
    });
}

void PlotController::receiveMeterLevels (const movra::ReadChannels& channels)
{
    if (! hasShape (channels, 2, numMeterChannels))
        return;
    pushUnderTryLock (levelBuffer, [&] (MeterLevels& r)
    {
        std::copy (channels[0].begin(), channels[0].end(), r.rms.begin());
        std::copy (channels[1].begin(), channels[1].end(), r.peak.begin());
        r.peakHold.fill (-100.0f);
    });
}

void PlotController::receiveBandQuality (const movra::ReadChannels& channels)
{
    if (! hasShape (channels, 3, 4))
        return;
    pushUnderTryLock (bandQualityBuffer, [&] (BandQualityTriple& r)
    {
        for (std::size_t region = 0; region < 3; ++region)
        {
            const auto& v = channels[region];
            r[region] = { v[0], v[1], v[2], v[3] > 0.5f };
        }
    });
}

void PlotController::receiveStereoProperties (const movra::ReadChannels& channels)
{
    if (! hasShape (channels, 1, std::tuple_size_v<StereoProperties>))
        return;
    pushUnderTryLock (stereoBuffer, [&] (StereoProperties& r)
    {
        std::copy (channels[0].begin(), channels[0].end(), r.begin());
        orderWidthRanges (r);
    });
}

const PlotController::DisplayFrame& PlotController::prepareFrame()
{
    frame.spectrum = spectrumBuffer.read();
    frame.levels = levelBuffer.read();
    frame.bandQuality = bandQualityBuffer.read();
    frame.stereo = stereoBuffer.read();

    targetPlotController.prepare (frame.plotData);

    // The check reads the unsmoothed figures and smooths through its own glides.
    std::array<QualityCheckController::RegionFigures, 3> regions;
    for (std::size_t i = 0; i < regions.size(); ++i)
        regions[i] = { frame.bandQuality[i].level, frame.bandQuality[i].targetLevel, frame.bandQuality[i].tolerance };
    const auto& results = qualityCheckController.updateCheck (frame.stereo, regions).getResults();
    if (! (results == frame.qualityData))
        frame.qualityData = results;

    smoothingModel.process (frame);

    const juce::SpinLock::ScopedLockType scoped (savedLock);
    saved.spectrum = frame.spectrum;
    saved.levels = frame.levels;
    saved.bandQuality = frame.bandQuality;
    saved.stereo = frame.stereo;
    return frame;
}

void PlotController::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    if (id == processingActiveId)
        smoothingModel.setInactive (! std::get<bool> (value));
}

juce::var PlotController::getState() const
{
    const juce::ScopedLock scoped (lock);
    SavedFrame copy;
    {
        const juce::SpinLock::ScopedLockType savedScope (savedLock);
        copy = saved;
    }

    juce::Array<juce::var> spectrum, levels, quality, stereo;
    for (const auto* curve : { &copy.spectrum.curve1, &copy.spectrum.curve2, &copy.spectrum.curve3 })
        for (auto v : *curve)
            spectrum.add (v);
    for (const auto* group : { &copy.levels.rms, &copy.levels.peak, &copy.levels.peakHold })
        for (auto v : *group)
            levels.add (v);
    for (const auto& region : copy.bandQuality)
    {
        quality.add (region.level);
        quality.add (region.targetLevel);
        quality.add (region.tolerance);
        quality.add (region.flag ? 1 : 0);
    }
    for (auto v : copy.stereo)
        stereo.add (v);

    return juce::Array<juce::var> { juce::var (spectrum), juce::var (levels), juce::var (quality), juce::var (stereo) };
}

void PlotController::restoreState (const juce::var& state)
{
    const juce::ScopedLock scoped (lock);

    // What the plots show now: a restored number that cannot be shown keeps it.
    SavedFrame current;
    {
        const juce::SpinLock::ScopedLockType savedScope (savedLock);
        current = saved;
    }

    auto& spectrum = current.spectrum;
    // Curves 1 and 2 are levels, curve 3 a level difference.
    constexpr auto bands = numDisplayBands;
    if (readNumbers (state, 0, 3 * bands,
                     [] (std::size_t i) { return i < 2 * bands ? levelRange : levelDifferenceRange; },
                     [&] (std::size_t i, float v)
                     { (i < bands ? spectrum.curve1[i] : i < 2 * bands ? spectrum.curve2[i - bands] : spectrum.curve3[i - 2 * bands]) = v; }))
        spectrumBuffer.push (spectrum);

    auto& levels = current.levels;
    constexpr auto channels = numMeterChannels;
    if (readNumbers (state, 1, 3 * channels, [] (std::size_t) { return levelRange; },
                     [&] (std::size_t i, float v)
                     { (i < channels ? levels.rms[i] : i < 2 * channels ? levels.peak[i - channels] : levels.peakHold[i - 2 * channels]) = v; }))
        levelBuffer.push (levels);

    // Per region: level, target level, tolerance, flag.
    auto& quality = current.bandQuality;
    constexpr Range qualityRanges[] { levelRange, levelRange, toleranceRange, anyFiniteRange };
    constexpr auto numbersPerRegion = std::size (qualityRanges);
    if (readNumbers (state, 2, numbersPerRegion * quality.size(), [&] (std::size_t i) { return qualityRanges[i % numbersPerRegion]; },
                     [&] (std::size_t i, float v)
                     {
                         auto& region = quality[i / numbersPerRegion];
                         switch (i % numbersPerRegion)
                         {
                             case 0: region.level = v; break;
                             case 1: region.targetLevel = v; break;
                             case 2: region.tolerance = v; break;
                             default: region.flag = v > 0.5f; break;
                         }
                     }))
        bandQualityBuffer.push (quality);

    auto& stereo = current.stereo;
    if (readNumbers (state, 3, stereo.size(), [] (std::size_t i) { return i < 4 ? correlationRange : widthRange; },
                     [&] (std::size_t i, float v) { stereo[i] = v; }))
    {
        // As from the stream: a width range's high end is never below its low end.
        for (std::size_t i = 5; i < stereo.size(); i += 2)
            stereo[i] = std::max (stereo[i - 1], stereo[i]);
        stereoBuffer.push (stereo);
    }
}
