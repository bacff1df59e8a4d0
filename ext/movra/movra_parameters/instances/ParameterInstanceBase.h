#pragma once

#include "../conversion/ParameterValueConversionModel.h"
#include "../specs/ParameterSpecConstants.h"
#include "../specs/ParameterValue.h"
#include "ParameterListener.h"

#include <string_view>

namespace movra
{
/** A parameter instance seen without its type: what links, bridges and generic code use. Instances
    are never deleted through this view. */
class ParameterInstanceBase
{
public:
    virtual std::string_view getId() const = 0;
    virtual std::string_view getName() const = 0;
    virtual bool isAutomatable() const = 0;

    /** Message thread. */
    virtual void addListener (ParameterListener* listener) = 0;
    /** Message thread; true when a registration was found and removed. */
    virtual bool removeListener (ParameterListener* listener) = 0;

    /** Any thread. A value of another type than the parameter's is ignored. */
    virtual void setValue (const ParameterValue& value) = 0;
    /** Any thread. Tells the listeners; the value is not touched. */
    virtual void notifyGesture (ParameterGesture gesture) = 0;
    /** Any thread. Tagged with the parameter's type. */
    virtual ParameterValue getValue() const = 0;

    virtual ParameterValueConversionModel& getConversionModel() = 0;

    /** The spec of a parameter of that type, or null. */
    virtual const ParameterSpecConstants<bool>* getBoolSpec() const = 0;
    virtual const ParameterSpecConstants<int>* getIntSpec() const = 0;
    virtual const ParameterSpecConstants<float>* getFloatSpec() const = 0;

protected:
    ParameterInstanceBase() = default;
    ~ParameterInstanceBase() = default;
    ParameterInstanceBase (const ParameterInstanceBase&) = delete;
    ParameterInstanceBase& operator= (const ParameterInstanceBase&) = delete;
};
} // namespace movra
