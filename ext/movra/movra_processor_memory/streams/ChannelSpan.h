#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace movra
{
/** A non-owning view of one channel of a stream packet: a pointer and a count of floats. */
template <typename T>
class ChannelSpan
{
public:
    constexpr ChannelSpan() noexcept = default;
    constexpr ChannelSpan (T* first, std::size_t count) noexcept : ptr (first), length (count) {}

    /** A writable span reads as a read-only one. */
    template <typename U, typename = std::enable_if_t<std::is_same_v<const U, T>>>
    constexpr ChannelSpan (ChannelSpan<U> other) noexcept : ptr (other.data()), length (other.size()) {}

    constexpr T* data() const noexcept            { return ptr; }
    constexpr std::size_t size() const noexcept   { return length; }
    constexpr bool empty() const noexcept         { return length == 0; }
    constexpr T& operator[] (std::size_t i) const { return ptr[i]; }
    constexpr T* begin() const noexcept           { return ptr; }
    constexpr T* end() const noexcept             { return ptr + length; }

private:
    T* ptr = nullptr;
    std::size_t length = 0;
};

/** The channels of a packet as the producer fills them. */
using WriteChannels = std::vector<ChannelSpan<float>>;

/** The channels of a packet as subscribers read them. */
using ReadChannels = std::vector<ChannelSpan<const float>>;
} // namespace movra
