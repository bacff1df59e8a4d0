/*
 * Fills the two load-time tables behind the loudness sums: a mean-square power for each histogram
 * bin and a weight for each channel type.
 */
#include "LoudnessAlgorithms.h"

#include "../maths/ConstexprMaths.h"

namespace zuvo::dsp
{
namespace
{
    std::array<float, 7000> makeLoudnessPowerTable() noexcept
    {
        std::array<float, 7000> table {};
        const float ln10 = detail::constexprLog (10.0f);
        // exp (x ln 10) gives 10^x, so bin 0 at -70 LUFS becomes 10^-6.9309, about 1.17e-7. The
        // index must match the histogram's bin order.
        for (std::size_t k = 0; k < table.size(); ++k)
            table[k] = detail::constexprExp (((static_cast<float> (k) * 0.01f - 70.0f) + 0.691f) * 0.1f * ln10);
        return table;
    }
} // namespace

const std::array<float, 7000> loudnessPowerTable = makeLoudnessPowerTable();

const ConstantMap<juce::AudioChannelSet::ChannelType, float, 6> loudnessChannelWeights { {
    std::pair { juce::AudioChannelSet::left, 1.0f },
    std::pair { juce::AudioChannelSet::right, 1.0f },
    std::pair { juce::AudioChannelSet::centre, 1.0f },
    std::pair { juce::AudioChannelSet::leftSurround, 1.41f },
    std::pair { juce::AudioChannelSet::rightSurround, 1.41f },
    std::pair { juce::AudioChannelSet::centreSurround, 1.41f },
} };
} // namespace zuvo::dsp
