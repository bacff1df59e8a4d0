#pragma once

#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** A multichannel FIFO of `capacity` samples per channel that hands out contiguous blocks of
    `blockSize` samples (nextBlock) and also reads out arbitrary counts (read, skip).

    Reading starts one block behind writing: the first read returns blockSize zeros before the
    first written sample, while the first nextBlock returns the first written samples. Nothing
    raises `readable`; an owner that uses read and hasBlock raises it itself. Allocates only on
    construction; one writer and one reader on the same thread. */
class BlockFifo
{
public:
    BlockFifo (std::int32_t numChannels, std::int32_t blockSize, std::int32_t capacity);

    /** Returns the number of complete blocks ready. */
    std::int32_t write (const float* const* channels, std::int32_t numChannels, std::int32_t count) noexcept;
    /** Channel 0 receives the unscaled sum of the source channels. */
    std::int32_t writeSum (const float* const* channels, std::int32_t numChannels, std::int32_t count) noexcept;
    /** Channel 0 receives (left + right) / 2. */
    std::int32_t writeAverage (const float* left, const float* right, std::int32_t count) noexcept;

    void read (float* const* destination, std::int32_t numChannels, std::int32_t count) noexcept;
    void skip (std::int32_t count) noexcept;
    bool hasBlock() const noexcept { return readable >= blockSize; }

    /** The next block as one pointer per channel, contiguous in memory (the storage is rotated
        first when the block would cross the end). */
    const float* const* nextBlock() noexcept;

    std::int32_t getWrittenSamples() const noexcept { return written; }
    std::uint64_t getTotalWritten() const noexcept { return totalWritten; }
    std::int32_t readable = 0;

private:
    template <typename Writer>
    std::int32_t writeWith (std::int32_t count, Writer&& writeSample) noexcept;

    std::int32_t numChannels;
    std::int32_t blockSize;
    std::int32_t capacity;
    std::int32_t writeIndex;
    std::int32_t readIndex = 0;
    std::int32_t blockIndex;
    std::vector<const float*> blockPointers;
    std::vector<std::vector<float>> storage;
    std::int32_t written = 0;
    std::uint64_t totalWritten = 0;
};
} // namespace zuvo::dsp
