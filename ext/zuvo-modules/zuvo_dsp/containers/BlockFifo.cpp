/*
 * Queues samples in one circular array per channel, with separate positions for writing, for reads
 * of arbitrary length and for whole blocks. The write variants differ only in the value they
 * store; a shared loop advances the position and reports how many whole blocks wait. The positions
 * are not checked against each other, so the caller must take data out before writing laps it.
 */
#include "BlockFifo.h"

#include <algorithm>

namespace zuvo::dsp
{
// The modulo matters when capacity equals blockSize: both positions then start at 0 instead of one
// past the end.
BlockFifo::BlockFifo (std::int32_t channels, std::int32_t block, std::int32_t capacitySamples)
    : numChannels (std::max (1, channels)),
      blockSize (std::max (1, block)),
      capacity (std::max (capacitySamples, std::max (1, block))),
      writeIndex (blockSize % capacity),
      blockIndex (blockSize % capacity),
      blockPointers (static_cast<std::size_t> (numChannels), nullptr),
      storage (static_cast<std::size_t> (numChannels), std::vector<float> (static_cast<std::size_t> (capacity), 0.0f))
{
}

template <typename Writer>
std::int32_t BlockFifo::writeWith (std::int32_t count, Writer&& writeSample) noexcept
{
    count = std::max (0, count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        writeSample (i, writeIndex);
        writeIndex = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
    }
    // With blockSize 4, writing 6 samples to an empty queue returns 1; nextBlock then leaves 2
    // counting towards the following block.
    written += count;
    totalWritten += static_cast<std::uint64_t> (count);
    return written / blockSize;
}

std::int32_t BlockFifo::write (const float* const* channels, std::int32_t sourceChannels, std::int32_t count) noexcept
{
    const auto n = std::min (numChannels, sourceChannels);
    return writeWith (count, [&] (std::int32_t i, std::int32_t at) {
        for (std::int32_t c = 0; c < n; ++c)
            storage[static_cast<std::size_t> (c)][static_cast<std::size_t> (at)] = channels[c][i];
    });
}

std::int32_t BlockFifo::writeSum (const float* const* channels, std::int32_t sourceChannels, std::int32_t count) noexcept
{
    return writeWith (count, [&] (std::int32_t i, std::int32_t at) {
        float sum = sourceChannels > 0 ? channels[0][i] : 0.0f;
        for (std::int32_t c = 1; c < sourceChannels; ++c)
            sum += channels[c][i];
        storage[0][static_cast<std::size_t> (at)] = sum;
    });
}

std::int32_t BlockFifo::writeAverage (const float* left, const float* right, std::int32_t count) noexcept
{
    return writeWith (count, [&] (std::int32_t i, std::int32_t at) { storage[0][static_cast<std::size_t> (at)] = (left[i] + right[i]) * 0.5f; });
}

void BlockFifo::read (float* const* destination, std::int32_t destinationChannels, std::int32_t count) noexcept
{
    const auto n = std::min (numChannels, destinationChannels);
    count = std::clamp (count, 0, capacity);
    // With capacity 10, readIndex 8 and count 5, two samples come from the end and three from the
    // start.
    const auto firstPart = std::min (count, capacity - readIndex);
    for (std::int32_t c = 0; c < n; ++c)
    {
        const auto& channel = storage[static_cast<std::size_t> (c)];
        std::copy (channel.begin() + readIndex, channel.begin() + readIndex + firstPart, destination[c]);
        std::copy (channel.begin(), channel.begin() + (count - firstPart), destination[c] + firstPart);
    }
    readIndex = (readIndex + count) % capacity;
    readable -= count;
}

void BlockFifo::skip (std::int32_t count) noexcept
{
    count = std::max (0, count);
    // Reducing count first keeps the sum below twice the capacity, while readable still drops by
    // the full count.
    readIndex = (readIndex + count % capacity) % capacity;
    readable -= count;
}

// Call only when a write has reported a waiting block. The pointer table is reused and a rotation
// moves samples, so a result holds at most until the next call.
const float* const* BlockFifo::nextBlock() noexcept
{
    if (capacity - blockIndex < blockSize)
    {
        // Rotate every channel so that the block starts at 0 and lies in one piece.
        const auto shift = blockIndex;
        for (auto& channel : storage)
            std::rotate (channel.begin(), channel.begin() + shift, channel.end());
        // The other positions must follow their samples: with capacity 10 and shift 8, writeIndex
        // 2 becomes 4.
        writeIndex = (writeIndex - shift + capacity) % capacity;
        readIndex = (readIndex - shift + capacity) % capacity;
        blockIndex = 0;
    }

    for (std::size_t c = 0; c < storage.size(); ++c)
        blockPointers[c] = storage[c].data() + blockIndex;
    written -= blockSize;
    blockIndex = (blockIndex + blockSize) % capacity;
    return blockPointers.data();
}
} // namespace zuvo::dsp
