#pragma once

#include <atomic>
#include <functional>

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <movra_parameters/movra_parameters.h>
#include <movra_processor_link/movra_processor_link.h>
#include <zuvo_plot/axis/Axis.h>

/** Turns the two region-limit parameters (general_spectral_lower_limit and
    general_spectral_upper_limit, in Hz) into a consistent (lower, upper) pair that keeps the
    limits at least a tenth of the 20 Hz .. 20 kHz span apart on a logarithmic scale.

    Both limits are mirrored in juce::Value objects. Values belong to the message thread: a
    parameter change made there sets its value at once, a change from any other thread (host
    automation on the audio thread, for one) is stored in an atomic and raises a flag that the
    message thread picks up, so that thread posts no message. The value notifies asynchronously,
    so the derived pair, onRangeChanged and the listeners are always delivered on the message
    thread. The model never writes the parameters back; owners apply the pair they receive. */
class FrequencyRangeConversionModel : public movra::ParameterListener,
                                      private juce::Value::Listener
{
public:
    using Range = juce::Range<float>;

    struct Listener
    {
        virtual ~Listener() = default;
        /** Message thread. */
        virtual void rangeChanged (Range range) = 0;
    };

    FrequencyRangeConversionModel();
    ~FrequencyRangeConversionModel() override;

    /** Any thread. Other ids and values of another type than float are ignored. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** Message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Message thread: called with every derived pair, before the listeners. */
    std::function<void (Range)> onRangeChanged;

    /** The last derived pair; (0, 0) until a limit first changes. */
    Range getRange() const noexcept { return range; }

    /** True when both limits lie in 20 .. 20000 Hz, bounds included. */
    static bool isValid (Range range) noexcept;

    /** The logarithmic position of a frequency on the 20 Hz .. 20 kHz span (0 at 20 Hz, 1 at
        20 kHz); frequencies below 1 Hz count as 1 Hz. */
    static double positionOfFrequency (double frequency) noexcept;

    /** The frequency at a position; 20000 from position 1 on. */
    static double frequencyOfPosition (double position) noexcept;

    /** The pair derived when the lower limit has changed to lower (upper is the other limit). */
    static Range rangeForLowerChange (double lower, double upper) noexcept;

    /** The pair derived when the upper limit has changed to upper (lower is the other limit). */
    static Range rangeForUpperChange (double lower, double upper) noexcept;

    /** An axis with the same mapping (frequency in, position out, and back) for views that place
        the limits: a custom axis over 0 .. 1, not inverted. */
    static zuvo::Axis createAxis();

    juce::Value& getLowerLimit() noexcept { return lowerLimit; }
    juce::Value& getUpperLimit() noexcept { return upperLimit; }

private:
    void valueChanged (juce::Value& value) override;
    void applyPendingLimits();

    enum PendingLimit : int { pendingLower = 1, pendingUpper = 2 };

    Range range;
    juce::Value lowerLimit { juce::var (20.0) };
    juce::Value upperLimit { juce::var (20000.0) };
    juce::Array<Listener*> listeners;

    // Changes from threads other than the message thread wait here for the message thread.
    std::atomic<float> pendingLowerValue { 20.0f };
    std::atomic<float> pendingUpperValue { 20000.0f };
    std::atomic<int> pendingLimits { 0 };
    std::atomic<int> lastPendingLimit { 0 };
    movra::CoalescedMessageThreadCall pendingUpdate { [this] { applyPendingLimits(); } };

    JUCE_DECLARE_NON_COPYABLE (FrequencyRangeConversionModel)
};
