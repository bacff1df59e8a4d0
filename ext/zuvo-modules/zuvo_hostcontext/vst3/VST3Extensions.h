#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ContextInfoInterfaces.h"
#include "HostContextInfo.h"

namespace zuvo
{
/** JUCE's VST3 client extension that offers hosts a context-info handler. A processor opts in by
    deriving from both this class and HostContextInfoListener; the handler reads the wanted items
    from the host's context-info provider whenever the host says the context changed. */
class VST3Extensions : public juce::VST3ClientExtensions
{
public:
    /** The handler given to the host; owned by the extension object, never by its reference count. */
    class PresonusIOContextInfoHandler : public Presonus::IContextInfoHandler
    {
    public:
        PresonusIOContextInfoHandler (HostContextInfoListener& listener, vst3::Unknown* hostApplication);
        virtual ~PresonusIOContextInfoHandler();

        vst3::tresult ZUVO_VST3_CALL queryInterface (const char* iid, void** object) override;
        vst3::uint32 ZUVO_VST3_CALL addRef() override;
        vst3::uint32 ZUVO_VST3_CALL release() override;

        /** On the host's thread: re-reads the wanted items and tells the listener what changed. */
        void ZUVO_VST3_CALL notifyContextInfoChange() override;

        const HostContextInfo& getContext() const noexcept { return context; }

    private:
        int readProviderItems (int wanted);
        int readProvider2Items (int wanted);

        HostContextInfoListener* listener;
        Presonus::IContextInfoProvider* provider = nullptr;
        Presonus::IContextInfoProvider2* provider2 = nullptr;
        HostContextInfo context;
        std::atomic<int> referenceCount { 1 };

        JUCE_DECLARE_NON_COPYABLE (PresonusIOContextInfoHandler)
    };

    VST3Extensions() = default;
    ~VST3Extensions() override;

    /** Answers the context-info handler's id (when this object is also a HostContextInfoListener)
        with the one handler; anything else with no interface. */
    int32_t queryIEditController (const Steinberg::TUID iid, void** object) override;
    void setIComponentHandler (Steinberg::FUnknown* handler) override { componentHandler = handler; }
    void setIHostApplication (Steinberg::FUnknown* host) override { hostApplication = host; }

private:
    std::unique_ptr<PresonusIOContextInfoHandler> handler;
    Steinberg::FUnknown* hostApplication = nullptr;
    Steinberg::FUnknown* componentHandler = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VST3Extensions)
};
} // namespace zuvo
