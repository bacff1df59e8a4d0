#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include <movra_processor_memory/movra_processor_memory.h>

/** Audio thread: copies C channels of N floats into a free packet of the stream and publishes
    it. When the stream gives no packet (nobody listens, or its queue is full) the frame is
    dropped for this stream. Neither locks nor allocates; nothing leaves it. */
template <std::size_t C, std::size_t N>
bool publishPacket (movra::StreamProducer& producer, std::string_view streamId,
                    const std::array<std::array<float, N>, C>& packet) noexcept
{
    try
    {
        auto* channels = producer.beginWrite (streamId);

        if (channels == nullptr)
            return false;

        for (std::size_t c = 0; c < std::min (C, channels->size()); ++c)
        {
            auto& target = (*channels)[c];
            std::copy_n (packet[c].data(), std::min (N, target.size()), target.data());
        }

        producer.finishWrite (streamId);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
