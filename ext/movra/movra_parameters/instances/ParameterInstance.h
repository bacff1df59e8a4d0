#pragma once

#include "../conversion/ParameterValueConversionModelForType.h"
#include "LockFreeListenerList.h"
#include "ParameterInstanceBase.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <type_traits>

namespace movra
{
/** The one live value of one parameter. Setting clamps and quantises to the parameter's range and step, stores atomically,
    then calls the change callback and the listeners (newest first) on the calling thread; a value
    that comes out unchanged calls nobody. Setting, reading and notifying take no lock and allocate
    nothing, so any thread may do them, the audio thread included. */
template <typename T, const ParameterSpecConstants<T>* Spec>
class ParameterInstance final : public ParameterInstanceBase
{
public:
    using ValueType = T;
    using Model = ParameterValueConversionModelForType<T>;

    static constexpr const ParameterSpecConstants<T>& spec() { return *Spec; }

    /** Float parameters: the segments and the scaling that controls use. */
    template <typename U = T, std::enable_if_t<std::is_same_v<U, float>, int> = 0>
    ParameterInstance (typename Model::Segments segments, ParameterValueConversionModel::Scaling scaling)
        : conversionModel (*Spec, std::move (segments), scaling), value (Spec->defaultValue)
    {
    }

    template <typename U = T, std::enable_if_t<std::is_same_v<U, int>, int> = 0>
    explicit ParameterInstance (typename Model::Segments segments)
        : conversionModel (*Spec, std::move (segments)), value (Spec->defaultValue)
    {
    }

    template <typename U = T, std::enable_if_t<std::is_same_v<U, bool>, int> = 0>
    explicit ParameterInstance (typename Model::Segments segments)
        : conversionModel (std::move (segments)), value (Spec->defaultValue)
    {
    }

    /** Listeners are not told; every one of them must have been removed already. */
    ~ParameterInstance() { listeners.clear(); }

    /** Any thread. Clamps to the range and rounds to the step grid in single precision; a
        not-a-number is ignored, so every reader can rely on a value inside the range. An empty
        change callback raises std::bad_function_call after the value is stored. */
    void setValue (T newValue)
    {
        const T quantised = quantise (newValue);
        if constexpr (std::is_same_v<T, float>)
            if (std::isnan (quantised))
                return;

        if (quantised == value.load())
            return;

        value.exchange (quantised);
        changeCallback (quantised);
        const ParameterValue announced (std::in_place_type<T>, quantised);
        listeners.forEach ([&announced] (ParameterListener* listener) { listener->parameterValueChanged (Spec->id, announced); });
    }

    /** Any thread. */
    T get() const { return value.load(); }

    /** Any thread; notifies like any other set. */
    void resetToDefault() { setValue (Spec->defaultValue); }

    /** The value the setter would store for x (before the unchanged test). */
    static T quantise (T x)
    {
        if constexpr (std::is_same_v<T, bool>)
            return x;
        else
        {
            if (x > Spec->maxValue)
                x = Spec->maxValue;
            else if (x < Spec->minValue)
                x = Spec->minValue;

            // Single precision, divided by the step (not multiplied by its reciprocal): the stored
            // grid is exactly min + n * step as floats compute it.
            const float minimum = static_cast<float> (Spec->minValue);
            const float step = static_cast<float> (Spec->step);
            const float steps = std::floor ((static_cast<float> (x) - minimum) / step + 0.5f);
            return static_cast<T> (steps * step + minimum);
        }
    }

    std::string_view getId() const override { return Spec->id; }
    std::string_view getName() const override { return Spec->name; }
    bool isAutomatable() const override { return Spec->automatable; }

    void addListener (ParameterListener* listener) override { listeners.add (listener); }
    bool removeListener (ParameterListener* listener) override { return listeners.remove (listener); }

    void setValue (const ParameterValue& newValue) override
    {
        if (const auto* typed = std::get_if<T> (&newValue))
            setValue (*typed);
    }

    void notifyGesture (ParameterGesture gesture) override
    {
        if (gesture == ParameterGesture::started)
            listeners.forEach ([] (ParameterListener* listener) { listener->parameterGestureStarted (Spec->id); });
        else if (gesture == ParameterGesture::ended)
            listeners.forEach ([] (ParameterListener* listener) { listener->parameterGestureEnded (Spec->id); });
    }

    ParameterValue getValue() const override { return ParameterValue (std::in_place_type<T>, get()); }

    ParameterValueConversionModel& getConversionModel() override { return conversionModel; }

    const ParameterSpecConstants<bool>* getBoolSpec() const override { return specIf<bool>(); }
    const ParameterSpecConstants<int>* getIntSpec() const override { return specIf<int>(); }
    const ParameterSpecConstants<float>* getFloatSpec() const override { return specIf<float>(); }

    /** Called with every stored value before the listeners, on the setting thread. The processor
        replaces it while it is being built, before other threads can reach the parameter. */
    std::function<void (T)> changeCallback = [] (T) {};
    Model conversionModel;
    std::atomic<T> value;
    LockFreeListenerList listeners;

private:
    template <typename U>
    static constexpr const ParameterSpecConstants<U>* specIf()
    {
        if constexpr (std::is_same_v<U, T>)
            return Spec;
        else
            return nullptr;
    }
};
} // namespace movra
