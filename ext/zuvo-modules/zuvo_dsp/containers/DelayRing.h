#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zuvo::dsp
{
/** One channel of the last `size` values, for block and single-value delays. Allocates only on
    construction. Delays must lie in 0 ... size - count. */
template <typename T>
class DelayRing
{
public:
    explicit DelayRing (std::int32_t ringSize = 0x4000) : data (static_cast<std::size_t> (std::max (1, ringSize)), T {}), size (std::max (1, ringSize)) {}

    void write (const T* source, std::int32_t count) noexcept
    {
        for (std::int32_t i = 0; i < count; ++i)
            push (source[i]);
    }

    /** The count values that end `delay` values before the write position, oldest first. */
    void read (T* destination, std::int32_t delay, std::int32_t count) const noexcept
    {
        auto start = wrap (writeIndex - delay - count);
        const auto firstPart = std::min (count, size - start);
        std::copy (data.begin() + start, data.begin() + start + firstPart, destination);
        std::copy (data.begin(), data.begin() + (count - firstPart), destination + firstPart);
    }

    /** The value `delay` entries before the newest one: readOne (0) is the value pushed last. */
    T readOne (std::int32_t delay) const noexcept { return data[static_cast<std::size_t> (wrap (writeIndex - 1 - delay))]; }

    /** Pushes x and returns the value pushed `delay` pushes before it (x itself for 0). */
    T pushAndRead (T x, std::int32_t delay) noexcept
    {
        push (x);
        return readOne (delay);
    }

    void push (T x) noexcept
    {
        data[static_cast<std::size_t> (writeIndex)] = x;
        writeIndex = writeIndex + 1 == size ? 0 : writeIndex + 1;
    }

    /** The block delayed by `delay` samples, in place. */
    void process (T* buffer, std::int32_t count, std::int32_t delay) noexcept { process (buffer, buffer, count, delay); }

    void process (const T* source, T* destination, std::int32_t count, std::int32_t delay) noexcept
    {
        write (source, count);
        read (destination, delay, count);
    }

    std::int32_t getSize() const noexcept { return size; }

private:
    std::int32_t wrap (std::int64_t index) const noexcept
    {
        const auto m = index % size;
        return static_cast<std::int32_t> (m < 0 ? m + size : m);
    }

    std::vector<T> data;
    std::int32_t size;
    std::int32_t writeIndex = 0;
};
} // namespace zuvo::dsp
