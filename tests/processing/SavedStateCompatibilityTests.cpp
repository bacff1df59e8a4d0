// States saved by the released plug-in (1.0.3) restore into this one, and this one writes them
// with the same content: the fixture holds what a 1.0.3 instance saved.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace movra;

namespace
{
/** The fixture's hexadecimal lines by their first word. */
std::map<juce::String, std::string> readFixture()
{
    std::map<juce::String, std::string> lines;
    juce::StringArray text;
    juce::File (ARVO_SAVED_STATE_FIXTURE).readLines (text);
    for (const auto& line : text)
    {
        if (line.startsWith ("#") || ! line.containsChar (' '))
            continue;
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (line.fromFirstOccurrenceOf (" ", false, false));
        lines[line.upToFirstOccurrenceOf (" ", false, false)].assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
    return lines;
}

/** What the 1.0.3 instance of the fixture did to its parameters before saving. */
void moveEveryParameterAsTheFixtureDid (PluginProcessor& processor)
{
    auto& set = processor.getParameterInstances();
    std::apply ([] (auto&... instance) {
        const auto change = [] (auto& i) {
            using T = typename std::decay_t<decltype (i)>::ValueType;
            const auto& spec = i.spec();
            if constexpr (std::is_same_v<T, bool>)
                i.setValue (! spec.defaultValue);
            else
                i.setValue (spec.defaultValue != spec.maxValue ? spec.maxValue : spec.minValue);
        };
        (change (instance), ...);
    },
                set.allParameters);
    set.hose_target_mean.setValue (-3.3f);
    set.general_spectral_lower_limit.setValue (1234.0f);
}

std::map<std::string_view, ParameterValue> valuesOf (PluginProcessor& processor)
{
    std::map<std::string_view, ParameterValue> values;
    for (const auto& [id, instance] : processor.getParameterInstances().instancesById)
        values.emplace (id, instance->getValue());
    return values;
}
} // namespace

TEST (SavedState, AStateSavedBy103RestoresAndIsSavedAgainWithTheSameContent)
{
    const auto fixture = readFixture();
    const auto& saved = fixture.at ("saved");
    const auto& deterministic = fixture.at ("deterministic");
    ASSERT_GT (saved.size(), 1000u);
    ASSERT_EQ (saved.size(), deterministic.size());

    // The same message, encoded the same way.
    detail::state::PluginState parsed;
    ASSERT_TRUE (parsed.ParseFromString (saved));
    EXPECT_EQ (PluginStateFormat::deterministicBytes (parsed), deterministic);

    PluginProcessor restored;
    restored.setStateInformation (saved.data(), (int) saved.size());
    PluginProcessor expected;
    moveEveryParameterAsTheFixtureDid (expected);
    EXPECT_EQ (valuesOf (restored), valuesOf (expected));

    // Saved again, the state holds what 1.0.3 saved, down to the byte once maps are in key order.
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    detail::state::PluginState reparsed;
    ASSERT_TRUE (reparsed.ParseFromArray (again.getData(), (int) again.getSize()));
    EXPECT_EQ (again.getSize(), saved.size());
    EXPECT_EQ (PluginStateFormat::deterministicBytes (reparsed), deterministic);
}
