// Value texts and parsing for every kind of parameter, as hosts and controls meet them.
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace movra;

namespace
{
// These helpers name the variant's alternative outright, so a row holds exactly the type it
// spells. That matters for the mismatch rows: i (1) handed to a flag must stay an int and give
// "invalid value type", not turn into true.
ParameterValue f (float v) { return ParameterValue (std::in_place_type<float>, v); }
ParameterValue i (int v) { return ParameterValue (std::in_place_type<int>, v); }
ParameterValue b (bool v) { return ParameterValue (std::in_place_type<bool>, v); }

// One row of the value-to-text table: the parameter looked up by id, the value handed to its model
// and the whole text expected back.
struct TextCase
{
    const char* id;
    ParameterValue value;
    const char* text;
};

// Several rows sit on an edge. 999.5 falls between the Hz texts, which end at 999, and the kHz
// texts, which begin at 1000, so it gets the range text. -47.5 and -46.5 are both ties and go to
// the even neighbours, -48 and -46. -0.4 rounds to zero but keeps its sign as "-0", while -0.0,
// which does not compare less than zero, shows "0". For the factory reference 63 is still in range
// without a name ("n/a"), 64 is not.
const TextCase textCases[] = {
    { "general_analyzer_resolution", i (0), "smooth" },
    { "general_analyzer_resolution", i (1), "medium" },
    { "general_analyzer_resolution", i (2), "detailed" },
    { "general_analyzer_resolution", i (3), "value out of range" },
    { "general_analyzer_resolution", f (1.0f), "invalid value type" },
    { "general_analyzer_speed", i (0), "slow" },
    { "general_analyzer_speed", i (1), "mid" },
    { "general_analyzer_speed", i (2), "fast" },
    { "general_quality_check_mode", i (0), "off" },
    { "general_quality_check_mode", i (1), "quintel check" },
    { "general_quality_check_mode", i (2), "mono check" },
    { "general_bypass", b (false), "Off" },
    { "general_bypass", b (true), "On" },
    { "general_bypass", i (1), "invalid value type" },
    { "general_playhead_position_info_available", b (true), "On" },
    { "hose_auto_follow_enabled", b (false), "Manual" },
    { "hose_auto_follow_enabled", b (true), "Automatic" },
    { "target_use_reference_tracks_reference", b (false), "Factory" },
    { "target_use_reference_tracks_reference", b (true), "Tracks" },
    { "general_spectral_lower_limit", f (20.0f), "20 Hz" },
    { "general_spectral_lower_limit", f (150.0f), "150 Hz" },
    { "general_spectral_lower_limit", f (999.0f), "999 Hz" },
    { "general_spectral_lower_limit", f (999.5f), "value out of range" },
    { "general_spectral_lower_limit", f (1000.0f), "1.0 kHz" },
    { "general_spectral_lower_limit", f (1050.0f), "1.1 kHz" },
    { "general_spectral_lower_limit", f (1250.0f), "1.2 kHz" }, // an exact tie goes to the even digit
    { "general_spectral_lower_limit", f (1350.0f), "1.4 kHz" },
    { "general_spectral_upper_limit", f (20000.0f), "20.0 kHz" },
    { "general_spectral_upper_limit", f (20001.0f), "value out of range" },
    { "general_spectral_upper_limit", f (std::numeric_limits<float>::quiet_NaN()), "value out of range" },
    { "general_spectral_upper_limit", i (1000), "invalid value type" },
    { "hose_target_mean", f (-48.0f), "-48" },
    { "hose_target_mean", f (-47.5f), "-48" },
    { "hose_target_mean", f (-46.5f), "-46" },
    { "hose_target_mean", f (-96.0f), "-96" },
    { "hose_target_mean", f (0.0f), "0" },
    { "hose_target_mean", f (-0.0f), "0" },
    { "hose_target_mean", f (-0.4f), "-0" },
    { "hose_target_mean_internal", f (-12.0f), "-12" },
    { "view_axis_y_offset", f (-18.0f), "-18" },
    { "view_axis_y_offset", f (-37.0f), "value out of range" },
    { "target_num_available_reference_tracks", i (0), "0" },
    { "target_num_available_reference_tracks", i (5), "5" },
    { "target_num_available_reference_tracks", i (9), "value out of range" },
    { "target_selected_references_tracks", i (255), "255" },
    { "target_selected_factory_reference", i (0), "n/a" },
    { "target_selected_factory_reference", i (40), "n/a" },
    { "target_selected_factory_reference", i (63), "n/a" },
    { "target_selected_factory_reference", i (64), "value out of range" },
};

// Returned for every text that gives no value; no parameter can parse to it.
const ParameterValue fallback = i (-77777);

// One row of the text-to-value table, run with the shared fallback as the result for a text that
// cannot be read.
struct ParseCase
{
    const char* id;
    // A view carries its own length, so a row can end inside a longer literal: three characters of
    // "15009" must read as 150.
    std::string_view text;
    ParameterValue parsed; // fallback: no value
};

const ParseCase parseCases[] = {
    { "general_analyzer_resolution", "MEDIUM", i (1) },
    { "general_analyzer_resolution", "detailed", i (2) },
    { "general_analyzer_resolution", "2", fallback },       // a table-only model reads no numbers
    { "general_analyzer_resolution", " medium", fallback }, // no trimming
    { "general_analyzer_resolution", "medium ", fallback },
    { "general_quality_check_mode", "Mono Check", i (2) },
    { "target_selected_factory_reference", "N/A", i (0) }, // equal texts: the smallest value
    { "general_bypass", "on", b (true) },
    { "general_bypass", "ON", b (true) },
    { "general_bypass", "On", b (true) },
    { "general_bypass", "off", b (false) },
    { "general_bypass", "1", fallback }, // flags read no numbers
    { "hose_auto_follow_enabled", "automatic", b (true) },
    { "target_use_reference_tracks_reference", "tracks", b (true) },
    { "target_num_available_reference_tracks", "5", i (5) },
    { "target_num_available_reference_tracks", "5 tracks", i (5) },
    { "target_num_available_reference_tracks", "12", i (8) },
    { "target_num_available_reference_tracks", "-3", i (0) },
    { "target_num_available_reference_tracks", "+3", fallback },
    { "target_num_available_reference_tracks", " 3", fallback },
    { "target_num_available_reference_tracks", "abc", fallback },
    { "target_num_available_reference_tracks", "", fallback },
    { "target_num_available_reference_tracks", "-", fallback },
    { "target_num_available_reference_tracks", "99999999999", fallback },
    { "target_selected_references_tracks", "2147483647", i (255) },
    { "target_selected_references_tracks", "2147483648", fallback },
    { "target_selected_references_tracks", "-2147483648", i (0) },
    { "general_spectral_lower_limit", "1.5 k", f (1500.0f) },
    { "general_spectral_lower_limit", "1.5kHz", f (1500.0f) },
    { "general_spectral_lower_limit", "1.5 KHz", f (20.0f) }, // only lower-case letters scale
    { "general_spectral_lower_limit", "2000", f (2000.0f) },
    { "general_spectral_lower_limit", "  2000 Hz", f (2000.0f) },
    { "general_spectral_lower_limit", "100000", f (20000.0f) },
    { "general_spectral_lower_limit", "0.02 g", f (20000.0f) },
    { "general_spectral_lower_limit", "15 m", f (20.0f) },
    { "general_spectral_lower_limit", "1e39", f (20000.0f) }, // overflow clamps like any big number
    { "general_spectral_lower_limit", "Hz", fallback },
    { "general_spectral_lower_limit", "nan", fallback },
    { "general_spectral_lower_limit", "-NaN(1)", fallback },
    { "general_spectral_lower_limit", "inf", fallback },
    { "general_spectral_lower_limit", " -infinity", fallback },
    { "general_spectral_lower_limit", std::string_view ("15009", 3), f (150.0f) }, // stops at the end of the text
    { "hose_target_mean", "-12", f (-12.0f) },
    { "hose_target_mean", "12", f (0.0f) },
    { "hose_target_mean", "-200", f (-96.0f) },
    { "hose_target_mean", "-12.25 dB", f (-12.25f) },
};
} // namespace

TEST (ValueConversion, EveryKindOfParameterShowsItsTexts)
{
    ParameterInstanceSet set;
    // Looking the model up by id needs no knowledge of the parameter's type, which is what lets a
    // row pass a value of the wrong one. A misspelt id throws from at() instead of skipping its
    // row.
    for (const auto& c : textCases)
        EXPECT_EQ (set.instancesById.at (c.id)->getConversionModel().convertToText (c.value).toString(), c.text)
            << c.id << " " << movra::test::RecordingListener::toText (c.value);
}

TEST (ValueConversion, TypedTextsParseTableFirstThenNumbersClampedToTheRange)
{
    ParameterInstanceSet set;
    // Comparing variants compares the held type as well as the number, so a float 1 would not pass
    // for i (1). The fallback also separates a refused text from a clamped one: "-" returns it,
    // while "-3" returns 0.
    for (const auto& c : parseCases)
        EXPECT_EQ (set.instancesById.at (c.id)->getConversionModel().convertFromText (c.text, fallback), c.parsed)
            << c.id << " '" << c.text << "'";
}

TEST (ValueConversion, NumberResultsCarryTheirPartsForControls)
{
    ParameterInstanceSet set;
    // 1500 is divided by 1000 for display, and the number and its unit stay separate fields, so a
    // control can lay them out by itself.
    const auto kHz = set.general_spectral_lower_limit.conversionModel.convertToText (1500.0f);
    EXPECT_FALSE (kHz.isPlainText);
    EXPECT_EQ (kHz.valueText, "1.5");
    EXPECT_EQ (kHz.unit, "kHz");

    // The sign is kept apart from the digits and comes from the value before rounding: the digits
    // of -0.4 are "0", yet isNegative stays set.
    const auto negative = set.hose_target_mean.conversionModel.convertToText (-0.4f);
    EXPECT_TRUE (negative.isNegative);
    EXPECT_EQ (negative.valueText, "0");

    // The sign belongs to the number, so it stands after the prefix: "x -5 dB".
    const RangedParameterValueConversion<int> withPrefix ({ -10, 10 }, "x", "dB", "invalid");
    EXPECT_EQ (withPrefix.convertToText (-5).toString(), "x -5 dB");
    // The magnitude 2147483648 does not fit an int, so negating the value as an int would
    // overflow. It also lies far outside -10 to 10 and is shown all the same: a conversion called
    // directly like this leaves the range to its caller.
    EXPECT_EQ (withPrefix.convertToText (std::numeric_limits<int>::min()).toString(), "x -2147483648 dB");

    // A precision of -1 means the default six decimals. 1e37 then needs 38 digits, a point and six
    // decimals, 45 characters in all, and the result is the error's message, not a shortened
    // number.
    const RangedParameterValueConversion<float> sixDigits ({ 0.0f, 1e38f }, "", "", -1, 1.0f, "invalid");
    EXPECT_EQ (sixDigits.convertToText (0.5f).toString(), "0.500000");
    EXPECT_EQ (sixDigits.convertToText (1e37f).toString(), std::make_error_code (std::errc::value_too_large).message())
        << "a text longer than the buffer";
}

TEST (ValueConversion, TablesShowTheirErrorTextForAValueWithoutEntry)
{
    // The range 0 to 3 has four values but the pairs name only 0, 2 and 3, which leaves 1 to show
    // the error text.
    const LUTParameterValueConversion<int> table ({ 0, 3 }, { { 0, "zero" }, { 2, "two" }, { 2, "TWO" }, { 3, "two" } }, "invalid");
    EXPECT_EQ (table.convertToText (1).toString(), "invalid");
    EXPECT_EQ (table.convertToText (2).toString(), "TWO") << "a later pair replaces an earlier one";
    // Both 2 ("TWO") and 3 ("two") match when case is ignored; 2 wins although 3 matches letter
    // for letter.
    EXPECT_EQ (table.findValue ("two"), 2) << "texts equal but for case: the smaller value";
    // The whole text has to match; a beginning is not enough.
    EXPECT_EQ (table.findValue ("tw"), std::nullopt);
}

TEST (ValueConversion, FactoryTargetNamesAreWrittenThroughACopyOfTheModel)
{
    ParameterInstanceSet set;
    MemoryParameterLink link (set);
    {
        // What the target controller does while the processor is being built.
        auto copy = link.getConversionModel<int> ("target_selected_factory_reference");
        // Fatal, because front() on an empty container is undefined.
        ASSERT_EQ (copy.searchOrder.size(), 1u);
        // Copying the model copies the pointers in searchOrder, not the tables behind them. The
        // cast therefore reaches the table the set's own model uses, and setText changes it for
        // everyone.
        auto* table = dynamic_cast<LUTParameterValueConversion<int>*> (copy.searchOrder.front());
        ASSERT_NE (table, nullptr);
        table->setText (0, "Universal");
        table->setText (15, "Speech Low");
    }

    // The copy is gone by now, so these texts come from the shared table. Entries that were not
    // named, such as 16, keep "n/a", and the search by text finds the new names too.
    const auto& model = set.target_selected_factory_reference.conversionModel;
    EXPECT_EQ (model.convertToText (0).toString(), "Universal");
    EXPECT_EQ (model.convertToText (15).toString(), "Speech Low");
    EXPECT_EQ (model.convertToText (16).toString(), "n/a");
    EXPECT_EQ (model.convertFromText ("speech low", fallback), i (15));

    // The two mistakes stay distinguishable: a known id asked for with the wrong type is a
    // bad_cast, an unknown id is out_of_range.
    EXPECT_THROW (link.getConversionModel<int> ("hose_target_mean"), std::bad_cast);
    EXPECT_THROW (link.getConversionModel<int> ("no_such_parameter"), std::out_of_range);
}

TEST (ValueConversion, ScalingMapsTheRangeOntoTheTravelOfAControl)
{
    using Scaling = ParameterValueConversionModel::Scaling;
    ParameterInstanceSet set;
    EXPECT_EQ (set.general_spectral_lower_limit.conversionModel.scaling, Scaling::logarithmic);
    EXPECT_EQ (set.hose_target_mean.conversionModel.scaling, Scaling::linear);
    EXPECT_EQ (set.general_analyzer_speed.conversionModel.scaling, Scaling::linear);

    struct Case
    {
        // The range runs from a to b; t is the travel from 0 to 1, and v the value that belongs to
        // it.
        Scaling scaling;
        float a, b, t, v;
    };
    // Linear: -96 + 0.25 * 96 = -72. Logarithmic: 20 * 1000^0.5 = 632.46, and a third of the
    // travel is one of three decades, 20 * 10 = 200. Quadratic: 100 * 0.5^2 = 25. Cubic: 1000 *
    // 0.5^3 = 125.
    const Case cases[] = {
        { Scaling::linear, -96.0f, 0.0f, 0.25f, -72.0f },
        { Scaling::logarithmic, 20.0f, 20000.0f, 0.5f, 632.455532f },
        { Scaling::logarithmic, 20.0f, 20000.0f, 1.0f / 3.0f, 200.0f },
        { Scaling::quadratic, 0.0f, 100.0f, 0.5f, 25.0f },
        { Scaling::cubic, 0.0f, 1000.0f, 0.5f, 125.0f },
    };
    for (const auto& c : cases)
    {
        // Each row is checked in both directions. The tolerance for values is relative, since they
        // span from 25 to 632; without abs, -72 would make it negative.
        EXPECT_NEAR (ParameterValueConversionModel::valueFromTravel (c.scaling, c.a, c.b, c.t), c.v, std::abs (c.v) * 1e-5f);
        EXPECT_NEAR (ParameterValueConversionModel::travelFromValue (c.scaling, c.a, c.b, c.v), c.t, 1e-5f);
    }
}
