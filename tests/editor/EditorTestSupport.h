#pragma once

#include "../movra_view/ViewTestSupport.h"

#include <editor/PlotController.h>
#include <processing/ProcessingRequests.h>

#include <TestSupport.h>

#include <string_view>

namespace editortest
{
/** A view-tree root without a component: enough for controllers that only move data. */
class Root : public movra::TopLevelViewEndpoint,
             public movra::ViewLinkBase
{
public:
    explicit Root (movra::Endpoint& viewEndpoint)
        : movra::TopLevelViewEndpoint (viewEndpoint), movra::ViewLinkBase ("Root", this, nullptr)
    {
        setRootViewLink (*this);
    }

    using movra::TopLevelViewEndpoint::lockLinkToProcessor;
};

/** The test link with the processor's parameters behind it. */
class LinkWithParameters : public viewtest::TestLink
{
public:
    LinkWithParameters (movra::ProcessorMemory& m, movra::Endpoint& view, movra::Endpoint& processor,
                        int number, int& alive, movra::ParameterLink& parameterLink)
        : viewtest::TestLink (m, view, processor, number, alive), parameters (parameterLink)
    {
    }

    movra::ParameterLink& getParameterLink() override { return parameters; }

    movra::ParameterLink& parameters;
};

/** A fake processor: real streams, resources and parameters, no analysis. Tests write synthetic
    packets into its streams as the audio side would. */
class FakeProcessor : public viewtest::TestProcessorEndpoint
{
public:
    FakeProcessor()
    {
        for (auto [id, channels, samples] : { std::tuple { movra::StreamIds::magnitudes, 3, 332 },
                                              std::tuple { movra::StreamIds::meterLevels, 2, 6 },
                                              std::tuple { movra::StreamIds::bandQuality, 3, 4 },
                                              std::tuple { movra::StreamIds::stereoProperties, 1, 12 } })
        {
            memory.memoryStream.setRateNegotiator (id, [] (float requested, std::string_view) { return requested; });
            memory.memoryStream.setFormat (id, (std::uint64_t) channels, (std::uint64_t) samples);
        }
        // The current target as the analysis answers before any target is chosen.
        memory.requests.registerHandler (ProcessingRequests::getReferenceTargetLtas, "fake",
                                         [] (std::int32_t) { return std::vector<float> (332, -100.0f); });
        memory.requests.registerHandler (ProcessingRequests::getReferenceTargetStd, "fake",
                                         [] (std::int32_t) { return std::vector<float> (332, 0.0f); });
    }

    std::unique_ptr<movra::LinkToEndpoint> connect (movra::Endpoint& view, std::string_view) override
    {
        return std::make_unique<LinkWithParameters> (memory, view, *this, ++linksMade, linksAlive, parameterLink);
    }

    /** Audio side: one packet whose channels the function fills; false when the FIFO is full. */
    template <typename Fill>
    bool write (std::string_view id, Fill fill)
    {
        auto* channels = memory.stream.beginWrite (id);
        if (channels == nullptr)
            return false;
        fill (*channels);
        memory.stream.finishWrite (id);
        return true;
    }

    bool writeConstant (std::string_view id, float value)
    {
        return write (id, [value] (movra::WriteChannels& channels)
        {
            for (auto& channel : channels)
                for (auto& sample : channel)
                    sample = value;
        });
    }

    movra::ParameterInstanceSet parameters;
    movra::MemoryParameterLink parameterLink { parameters };
};

inline movra::ReadChannels channelsOf (std::vector<std::vector<float>>& data)
{
    movra::ReadChannels channels;
    for (auto& channel : data)
        channels.emplace_back (channel.data(), channel.size());
    return channels;
}
} // namespace editortest

namespace editortest
{
inline DisplayCurve makeCurve (float value)
{
    return makeDisplayCurve (value);
}
} // namespace editortest
