#pragma once

#include <array>
#include <map>
#include <string>

/** Rates the programme in five checks: the overall correlation, the width of the lows, and the
    level of the lows, mids and highs against the target. Used by the editor's frame step, on
    one thread at a time. Correlation and width glide to a new figure over 200 frames before
    their verdict follows, so a short excursion does not flicker the verdict. */
class QualityCheckController
{
public:
    enum Kind { overallCorrelation = 0, lowWidth = 1, lowLevel = 2, midLevel = 3, highLevel = 4 };
    enum Verdict { notRated = 0, good = 1, tooLow = 2, tooHigh = 3 };

    struct CheckResult
    {
        int verdict = notRated;
        std::string message;

        bool operator== (const CheckResult& other) const { return verdict == other.verdict && message == other.message; }
    };

    using QualityCheckData = std::map<int, CheckResult>;

    /** The figures one region contributes: measured, target and tolerance means in dB. */
    struct RegionFigures
    {
        float measuredMean = -100.0f;
        float targetMean = 0.0f;
        float toleranceMean = 0.0f;
    };

    /** A float gliding linearly to a new target over a fixed number of steps. */
    struct Ramp
    {
        Ramp (float initial, int steps) noexcept : current (initial), target (initial), length (steps) {}

        /** Sets the target (a changed target restarts the glide from the shown value) and
            returns the next shown value. */
        float step (float newTarget) noexcept;

        float current;
        float target;
        int remaining = 0;
        float increment = 0.0f;
        int length;
    };

    QualityCheckController();

    /** stereo: the twelve unsmoothed stereo figures (index 3 the overall correlation, 4 and 5 the
        lows' width range); regions: lows, mids, highs. */
    QualityCheckController& updateCheck (const std::array<float, 12>& stereo, const std::array<RegionFigures, 3>& regions);

    void setCheck (int kind, int verdict, const std::string& message);

    const QualityCheckData& getResults() const noexcept { return results; }
    const std::string& getMessageTemplate (int kind, int verdict) const { return messages.at (kind).at (verdict); }

private:
    void updateLevel (int kind, const RegionFigures& region);

    QualityCheckData results;
    Ramp widthRamp { 20.0f, 200 };
    Ramp correlationRamp { 0.0f, 200 };
    std::map<int, std::map<int, std::string>> messages;
};
