#pragma once

#include "AsyncInvoker.h"

namespace zuvo
{
/** Holds the identifier under which an invoker with a single invocation registers it. */
class SingleAsyncInvoker
{
public:
    static const juce::Identifier singleCallbackId;
};

/** An AsyncInvoker with exactly one invocation (delay 0) of the given argument types. */
template <typename... Args>
class AsyncInvokerWithArguments
{
public:
    template <typename Fn>
    explicit AsyncInvokerWithArguments (Fn&& callable)
    {
        invoker.template addInvocation<Args...> (SingleAsyncInvoker::singleCallbackId, std::forward<Fn> (callable), 0);
    }

    virtual ~AsyncInvokerWithArguments()
    {
        invoker.removeInvocation (SingleAsyncInvoker::singleCallbackId);
    }

    /** Any thread; the call is dropped when the lock is busy or after removeSingleInvocation. */
    void invoke (Args... args)
    {
        invoker.template invoke<Args...> (SingleAsyncInvoker::singleCallbackId, args...);
    }

    /** Message thread: delivers the calls queued so far at once instead of at the next timer tick
        (for owners that must be up to date before they go on, and for tests that drive delivery). */
    void deliverPendingNow()
    {
        invoker.deliverPending (SingleAsyncInvoker::singleCallbackId);
    }

protected:
    /** For derived destructors that must stop deliveries before their own members go. */
    void removeSingleInvocation()
    {
        invoker.removeInvocation (SingleAsyncInvoker::singleCallbackId);
    }

private:
    AsyncInvoker invoker;

    JUCE_DECLARE_NON_COPYABLE (AsyncInvokerWithArguments)
};

namespace Attachment::detail
{
/** Carries parameter changes of a control's attachment from whatever thread changed the
    parameter to the message thread. */
class AsyncParameterInvoker : public AsyncInvokerWithArguments<int, float>,
                              public SingleAsyncInvoker
{
public:
    AsyncParameterInvoker()
        : AsyncInvokerWithArguments<int, float> ([this] (int index, float value) { parameterChangedOnMessageThread (index, value); })
    {
    }

    ~AsyncParameterInvoker() override
    {
        removeSingleInvocation();
    }

    /** Any thread. The value must hold a float (std::bad_variant_access otherwise, before anything
        is queued). */
    template <typename ParameterValue>
    void postParameterChange (int index, const ParameterValue& value)
    {
        using std::get;
        const float plain = get<float> (value);
        invoke (index, plain);
    }

    /** Message thread. */
    virtual void parameterChangedOnMessageThread (int index, float value) = 0;
};
} // namespace Attachment::detail
} // namespace zuvo
