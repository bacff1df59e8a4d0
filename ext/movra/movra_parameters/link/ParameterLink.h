#pragma once

#include "../conversion/ParameterValueConversionModelForType.h"
#include "../instances/ParameterInstanceBase.h"

#include <map>
#include <stdexcept>
#include <typeinfo>
#include <string_view>

namespace movra
{
/** A contiguous run of parameter ids (pointer and count). Ids are compared by content. */
struct ParameterIdSpan
{
    const std::string_view* ids = nullptr;
    std::size_t count = 0;

    ParameterIdSpan() = default;
    ParameterIdSpan (const std::string_view* first, std::size_t size) : ids (first), count (size) {}
    template <std::size_t N>
    ParameterIdSpan (const std::string_view (&array)[N]) : ids (array), count (N) {}
    template <typename Container, typename = decltype (std::declval<const Container&>().data())>
    ParameterIdSpan (const Container& container) : ids (container.data()), count (container.size()) {}

    const std::string_view* begin() const { return ids; }
    const std::string_view* end() const { return ids + count; }
};

/** Parameters reached by id by code that does not own the parameter set. A link is destroyed as
    its own class, never through this interface. */
class ParameterLink
{
public:
    using Iterator = std::map<std::string_view, ParameterInstanceBase*>::const_iterator;

    virtual void setValue (std::string_view id, ParameterValue value) = 0;
    virtual ParameterValue getValue (std::string_view id) = 0;
    virtual void addListener (ParameterIdSpan ids, ParameterListener* listener) = 0;
    virtual void removeListener (ParameterIdSpan ids, ParameterListener* listener) = 0;
    virtual Iterator begin() = 0;
    virtual Iterator end() = 0;
    virtual void notifyGesture (std::string_view id, ParameterGesture gesture) = 0;
    virtual ParameterInstanceBase* getParameter (std::string_view id) = 0;

    /** A copy of the converter of the parameter with that id; its search order reaches the live
        parameter's segments (so table texts can be set through it). Raises std::bad_cast when the
        parameter is not of type T, std::out_of_range when the id is unknown. */
    template <typename T>
    ParameterValueConversionModelForType<T> getConversionModel (std::string_view id)
    {
        auto* parameter = getParameter (id);
        if (parameter == nullptr)
            throw std::out_of_range ("invalid map<K, T> key");
        return dynamic_cast<ParameterValueConversionModelForType<T>&> (parameter->getConversionModel());
    }

protected:
    ParameterLink() = default;
    ~ParameterLink() = default;
    ParameterLink (const ParameterLink&) = delete;
    ParameterLink& operator= (const ParameterLink&) = delete;
};
} // namespace movra
