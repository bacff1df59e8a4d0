/*
 * Checks the reference-track target on its own: building one from a single curve, combining
 * several into an envelope, and writing it to a juce::var and back. Curves come from ramp or
 * filledBandVector, so expected values can be worked out by hand. Hand-made stored forms from
 * storedTrack go through restoreError and are judged by the exception's text. The normalisation
 * preference sits in a shared singleton and changes what the combining constructor computes, so
 * tests whose numbers depend on it hold a ScopedNormalisation while they build their targets.
 */
#include "targets/ReferenceFileTarget.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace
{
/** Sets the normalisation preference for the life of a test and restores "false" afterwards. */
struct ScopedNormalisation
{
    explicit ScopedNormalisation (bool on) { set (on); }
    ~ScopedNormalisation() { set (false); }

    static void set (bool on)
    {
        zuvo::PreferencesManager::getInstance()->setValue (ReferenceFileTarget::normalisePreferenceKey, on ? "true" : "false");
    }
};

// Copies the name into a string of its own, so a temporary target can be passed, as the title test
// does.
std::string nameOf (const Target& target)
{
    return std::string (target.getName());
}

// Each band is computed from its index rather than by adding up steps, so rounding does not build
// up. ramp (-60, 0.1) runs from -60 at band 0 to about -26.9 at band 331.
BandVector ramp (float start, float step)
{
    BandVector v;
    for (size_t b = 0; b < v.size(); ++b)
        v[b] = start + step * (float) b;
    return v;
}

// Only the mean curve can be made wrong in length or value. The tolerance stays well formed, so a
// curve error must name index 4.
juce::var storedTrack (int colourIndex, int meanCount, double meanValue = -20.0)
{
    juce::Array<juce::var> mean, tolerance;
    for (int b = 0; b < meanCount; ++b)
        mean.add (meanValue);
    for (int b = 0; b < 332; ++b)
        tolerance.add (3.0);

    // The order is the stored layout: version, colour index, colour, title, mean, tolerance. The
    // colour -1 has the same bits as 0xFFFFFFFF, which a track without a colour carries.
    return juce::Array<juce::var> { zuvo::Serializable::makeVersionTag (1), colourIndex, -1, "Track", mean, tolerance };
}

// Gives the message of a refused restore, or an empty string when the restore went through.
// Exceptions of other types are not caught and fail the calling test.
std::string restoreError (const juce::var& stored)
{
    try
    {
        ReferenceFileTarget::createFromVar (stored);
    }
    catch (const zuvo::Serializable::InvalidInputFormatException& e)
    {
        return e.what();
    }
    return {};
}
} // namespace

TEST (ReferenceFileTarget, TrackStartsWithoutColourAndAFlatTolerance)
{
    const ReferenceFileTarget track (juce::String::fromUTF8 ("Song \xc3\xa9"), ramp (-60.0f, 0.1f));
    EXPECT_EQ (nameOf (track), "Song \xc3\xa9");
    EXPECT_EQ (track.colourIndex, -1);
    EXPECT_EQ (track.colourARGB, 0xFFFFFFFFu);
    EXPECT_EQ (track.ltas, ramp (-60.0f, 0.1f));
    EXPECT_EQ (track.std, filledBandVector (3.0f));
}

TEST (ReferenceFileTarget, CombinationSpansTheEnvelopeWidenedAndClamped)
{
    ScopedNormalisation off (false);

    struct Case
    {
        std::vector<float> levels;
        float mean, tolerance;
    };

    // The corridor runs from the lowest level minus 3 to the highest plus 3, cut to -100 .. 0. The
    // target keeps its middle and half its width: -20 and -30 give -17 and -33, so mean -25 and
    // tolerance 8.
    const Case cases[] = {
        { { -20.0f }, -20.0f, 3.0f },
        { { -20.0f, -30.0f }, -25.0f, 8.0f },
        { { -30.0f, -20.0f, -25.0f }, -25.0f, 8.0f },
        { { -1.0f }, -2.0f, 2.0f },          // upper clamped from 2 to 0
        { { -99.0f }, -98.0f, 2.0f },        // lower clamped from -102 to -100
        { { 5.0f }, -1.5f, 1.5f },           // above the range: the running minimum stays at 0
        { {}, -50.0f, -47.0f },              // no tracks: upper -97, lower -3
    };

    for (const auto& c : cases)
    {
        std::vector<juce::String> titles;
        std::vector<BandVector> means;
        for (auto level : c.levels)
        {
            titles.push_back ("T");
            means.push_back (filledBandVector (level));
        }

        const ReferenceFileTarget combined (titles, means);
        // Twenty characters are exactly the fixed part of the title; the rest depends on the
        // number of tracks.
        ASSERT_EQ (combined.getName().substr (0, 20), "Combined Target from");
        for (size_t b : { (size_t) 0, (size_t) 200, numAnalysisBands - 1 })
        {
            EXPECT_FLOAT_EQ (combined.ltas[b], c.mean) << c.levels.size() << " tracks, band " << b;
            EXPECT_FLOAT_EQ (combined.std[b], c.tolerance) << c.levels.size() << " tracks, band " << b;
        }
        EXPECT_EQ (combined.colourIndex, -1);
        EXPECT_EQ (combined.colourARGB, 0xFFFFFFFFu);
    }

    // Band by band: the envelope follows each band of its own.
    const ReferenceFileTarget crossing ({ "A", "B" }, { ramp (-60.0f, 0.1f), ramp (-20.0f, -0.1f) });
    // The ramps cross at band 200, where both are at -40, so the upper track becomes the lower one
    // there. Band 0 spans -63 .. -17 with tolerance 23, band 200 only -43 .. -37 with tolerance 3,
    // and the mean stays near -40 throughout.
    for (size_t b = 0; b < numAnalysisBands; ++b)
    {
        const auto a = -60.0f + 0.1f * (float) b, bb = -20.0f - 0.1f * (float) b;
        const auto upper = std::min (std::max (a, bb) + 3.0f, 0.0f);
        const auto lower = std::max (std::min (a, bb) - 3.0f, -100.0f);
        EXPECT_NEAR (crossing.ltas[b], (upper + lower) * 0.5f, 1.0e-4f) << b;
        EXPECT_NEAR (crossing.std[b], (upper - lower) * 0.5f, 1.0e-4f) << b;
    }
}

TEST (ReferenceFileTarget, CombinedTitleListsTheTracksWithoutTrailingSeparators)
{
    const BandVector flat = filledBandVector (-30.0f);
    EXPECT_EQ (nameOf (ReferenceFileTarget ({ "A", "B" }, { flat, flat })), "Combined Target from A, B");
    // The vectors are spelled out for one track and for none, because a braced single element
    // could also be read as the title and curve of a plain track.
    EXPECT_EQ (nameOf (ReferenceFileTarget (std::vector<juce::String> { "Solo" }, std::vector<BandVector> { flat })), "Combined Target from Solo");
    EXPECT_EQ (nameOf (ReferenceFileTarget (std::vector<juce::String> {}, std::vector<BandVector> {})), "Combined Target from");
    // Commas and spaces are trimmed from the end of the whole title, not from each name: the comma
    // inside "A," stays, the space after "B" goes.
    EXPECT_EQ (nameOf (ReferenceFileTarget ({ "A,", "B " }, { flat, flat })), "Combined Target from A,, B");
    // The second name consists of separators alone, so trimming eats it together with the
    // separator before it.
    EXPECT_EQ (nameOf (ReferenceFileTarget ({ "A", ", ," }, { flat, flat })), "Combined Target from A");
}

TEST (ReferenceFileTarget, NormalisationCombinesShapesNotLevels)
{
    const auto shape = ramp (-30.0f, -0.05f);
    auto louder = shape;
    for (auto& v : louder)
        v += 12.0f;

    {
        // This scope must close before the next one opens, as its destructor writes "false". At
        // band 100 the curves are at -35 and -23, so the corridor is -38 .. -20 and half of it 9.
        ScopedNormalisation off (false);
        const ReferenceFileTarget combined ({ "quiet", "loud" }, { shape, louder });
        EXPECT_NEAR (combined.std[100], 9.0f, 1.0e-4f) << "without normalisation the gain difference widens the corridor";
    }

    // Stays on to the end of the test, so the silent curve below is normalised as well.
    ScopedNormalisation on (true);
    const ReferenceFileTarget combined ({ "quiet", "loud" }, { shape, louder });

    // Both normalise to the same curve: amplitudes that add up to one.
    double sum = 0.0;
    // With two equal curves the corridor is the curve plus and minus 3, so its middle is the
    // normalised curve itself and can be summed as amplitudes.
    for (size_t b = 0; b < numAnalysisBands; ++b)
    {
        EXPECT_NEAR (combined.std[b], 3.0f, 1.0e-3f) << b;
        sum += std::pow (10.0, combined.ltas[b] / 20.0);
    }
    EXPECT_NEAR (sum, 1.0, 1.0e-3);

    // A curve of silence sums to (nearly) zero but still gives a finite corridor.
    const ReferenceFileTarget silent (std::vector<juce::String> { "silence" }, std::vector<BandVector> { filledBandVector (-100.0f) });
    // 332 bands at -100 dB are amplitudes of 0.00001 each, about 0.0033 together.
    for (size_t b = 0; b < numAnalysisBands; ++b)
        ASSERT_TRUE (std::isfinite (silent.ltas[b]) && std::isfinite (silent.std[b])) << b;
}

TEST (ReferenceFileTarget, StoresInItsLayoutAndRestores)
{
    ReferenceFileTarget track (juce::String::fromUTF8 ("Reference \xc3\xa9"), ramp (-70.0f, 0.125f), ramp (1.0f, 0.01f));
    track.colourIndex = 4;
    track.colourARGB = 0xFF32A2E5u;

    const auto stored = track.toVar();
    const auto* elements = stored.getArray();
    ASSERT_NE (elements, nullptr);
    ASSERT_EQ (elements->size(), 6);
    EXPECT_EQ ((int) (*elements)[1], 4);
    // The colour is stored as a signed int. With its top bit set it is negative there, and the
    // cast back to unsigned recovers the same bits.
    EXPECT_EQ ((std::uint32_t) (int) (*elements)[2], 0xFF32A2E5u);
    EXPECT_EQ ((*elements)[3].toString(), track.title);
    EXPECT_EQ ((*elements)[4].size(), 332);
    EXPECT_EQ ((*elements)[5].size(), 332);

    const auto restored = ReferenceFileTarget::createFromVar (stored);
    EXPECT_EQ (restored->title, track.title);
    // Exact comparison is fair: juce::var holds fractions as double, and a float fits into one
    // without loss.
    EXPECT_EQ (restored->ltas, track.ltas);
    EXPECT_EQ (restored->std, track.std);
    EXPECT_EQ (restored->colourIndex, 4);
    EXPECT_EQ (restored->colourARGB, 0xFF32A2E5u);

    // Another class version is not read: a blank target.
    juce::Array<juce::var> otherVersion (*elements);
    // Only the version tag differs from the readable copy, so the blank result below can have no
    // other cause.
    otherVersion.set (0, zuvo::Serializable::makeVersionTag (2));
    const auto blank = ReferenceFileTarget::createFromVar (otherVersion);
    EXPECT_EQ (blank->title, "");
    EXPECT_EQ (blank->ltas, filledBandVector (0.0f));
    EXPECT_EQ (blank->colourIndex, -1);
}

TEST (ReferenceFileTarget, RefusesIncompleteOrHostileStoredTargets)
{
    // The unmodified form must pass first; otherwise the refusals below would prove nothing about
    // the one thing each of them changes.
    EXPECT_EQ (restoreError (storedTrack (2, 332)), "");

    EXPECT_EQ (restoreError (juce::var ("not an array")), "Root variant is not an array");
    EXPECT_EQ (restoreError (juce::Array<juce::var> { zuvo::Serializable::makeVersionTag (1), 1 }),
               "Array does not hold right number of elements");
    EXPECT_EQ (restoreError (storedTrack (2, 331)), "Curve at index 4 must hold 332 finite values.");
    EXPECT_EQ (restoreError (storedTrack (2, 0)), "Curve at index 4 must hold 332 finite values.");
    EXPECT_EQ (restoreError (storedTrack (2, 332, std::numeric_limits<double>::infinity())),
               "Curve at index 4 must hold 332 finite values.");
    // Finite as a double but beyond the range of float, so a finiteness check made before
    // narrowing would let it through.
    EXPECT_EQ (restoreError (storedTrack (2, 332, 1.0e300)), "Curve at index 4 must hold 332 finite values.");
    EXPECT_EQ (restoreError (storedTrack (12, 332)), "Colour index 12 is out of range.");
    // One below -1, which is itself valid and means no colour.
    EXPECT_EQ (restoreError (storedTrack (-2, 332)), "Colour index -2 is out of range.");
    EXPECT_NE (restoreError (storedTrack (2, 333)), "");
}
