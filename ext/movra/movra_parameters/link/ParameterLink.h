#pragma once

#include "../conversion/ParameterValueConversionModelForType.h"
#include "../instances/ParameterInstanceBase.h"
#include "ParameterAttachmentBase.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>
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

    /** Message thread. Takes the attachment and adds it as listener of its parameter ids. All or
        nothing: an unknown id raises std::out_of_range, the ids before it are unregistered again
        and the attachment is not kept, so nothing is left pointing at it once it is destroyed. */
    void addAttachment (std::unique_ptr<ParameterAttachmentBase> attachment)
    {
        if (attachment == nullptr)
            return;

        // One id at a time: addListener leaves the ids before an unknown one registered.
        const auto ids = attachment->getParameterIds();
        std::size_t registered = 0;
        try
        {
            for (; registered < ids.size(); ++registered)
                addListener (ParameterIdSpan (&ids[registered], 1), attachment.get());
        }
        catch (...)
        {
            removeListener (ParameterIdSpan (ids.data(), registered), attachment.get());
            throw;
        }
        attachments.push_back (std::move (attachment));
    }

    /** Message thread. The first attachment of that widget (the address of its complete object)
        stops listening and is destroyed; with none, nothing happens. */
    void removeAttachment (const void* componentIdentity)
    {
        const auto found = std::find_if (attachments.begin(), attachments.end(), [componentIdentity] (const auto& a)
                                         { return a->getComponentIdentity() == componentIdentity; });
        if (found == attachments.end())
            return;

        auto attachment = std::move (*found);
        attachments.erase (found);
        removeListener (attachment->getParameterIds(), attachment.get());
    }

    std::size_t getNumAttachments() const noexcept { return attachments.size(); }

protected:
    ParameterLink() = default;

    /** Attachments still held go with the link; by then the link no longer calls them. */
    ~ParameterLink() = default;
    ParameterLink (const ParameterLink&) = delete;
    ParameterLink& operator= (const ParameterLink&) = delete;

private:
    std::vector<std::unique_ptr<ParameterAttachmentBase>> attachments;
};
} // namespace movra
