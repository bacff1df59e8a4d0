#pragma once

#include "SpectralAnalysisModel.h"

/** The analyzer a reference-track load runs on decoded file audio. */
struct LTASAnalyzer
{
    /** The spectral analysis reduced to what a file needs: per frame the current spectrum and the
        cumulative long-term average, so the result is the plain mean of all non-silent frames.
        Built, fed and read on one background thread. */
    class LTASProcessor : public SpectralAnalysisModel
    {
    public:
        /** The largest block the loader hands over. */
        static constexpr uint32_t maximumBlockSize = 16384;

        LTASProcessor();
        LTASProcessor (juce::String name, float sampleRate, int numChannels);
        ~LTASProcessor() override;

        const juce::String& getName() const noexcept { return name; }

        /** The 332-band result, once the whole file has been processed. */
        const BandVector& getResult() const noexcept { return getLongTermAverage().getAverage(); }

    protected:
        void analyseFrame() noexcept override;

    private:
        juce::String name;
    };
};
