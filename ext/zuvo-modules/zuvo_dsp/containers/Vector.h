#pragma once

#include "../maths/DecibelMaths.h"
#include "../maths/VectorMaths.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zuvo
{
/** A non-owning view of `count` elements at `pointer`. */
template <typename T>
struct VectorViewBase
{
    using value_type = T;

    VectorViewBase() = default;
    VectorViewBase (T* data, std::uint64_t size) noexcept : count (size), pointer (data) {}

    std::uint64_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    T* data() const noexcept { return pointer; }
    T& operator[] (std::uint64_t i) const noexcept { return pointer[i]; }
    T* begin() const noexcept { return pointer; }
    T* end() const noexcept { return pointer + count; }

    std::uint64_t count = 0;
    T* pointer = nullptr;
};

/** A container (std::vector, std::array or a VectorViewBase view) with the library's arithmetic.

    Arithmetic members that take a second vector work over the shorter of the two lengths. None
    of the members allocates, so they are safe on the audio thread; members named after the
    vector-maths primitives hand the data to VectorMaths. */
template <typename T, typename Container = std::vector<T>>
class Vector : public Container
{
public:
    using Container::Container;
    Vector() = default;
    Vector (const Container& c) : Container (c) {}
    Vector (Container&& c) noexcept : Container (std::move (c)) {}

    int length() const noexcept { return static_cast<int> (this->size()); }

    //==============================================================================================
    // Plain loops

    /** Sum of x^2 in element order, accumulated in T, divided by the element count (0/0 for an
        empty vector). Deliberately one sequential loop, so its result is reproducible exactly. */
    std::remove_const_t<T> meanSquare() const noexcept
    {
        std::remove_const_t<T> sumOfSquares = 0;
        for (const auto x : *this)
            sumOfSquares += x * x;
        return sumOfSquares / static_cast<std::remove_const_t<T>> (this->size());
    }

    std::remove_const_t<T> rms() const noexcept { return std::sqrt (meanSquare()); }

    /** Values within +-1e-8 become 0. */
    void flushSmallValues() noexcept
    {
        for (auto& x : *this)
            if (x >= T (-1e-8) && x <= T (1e-8))
                x = 0;
    }

    bool allAbove (T threshold) const noexcept
    {
        for (const auto x : *this)
            if (! (x > threshold))
                return false;
        return true;
    }

    bool isUnity() const noexcept
    {
        for (const auto x : *this)
        {
            const auto distance = std::abs (x - T (1));
            if (! (distance <= std::max (T (1), x) * std::numeric_limits<T>::epsilon() || distance < std::numeric_limits<T>::min()))
                return false;
        }
        return true;
    }

    /** Every element = value; an all-zero bit pattern clears the block in one memory fill. */
    void fill (T value) noexcept
    {
        if (isAllZeroBits (value))
        {
            if (! this->empty())
                std::memset (static_cast<void*> (this->data()), 0, this->size() * sizeof (T));
        }
        else
        {
            std::fill (this->begin(), this->end(), value);
        }
    }

    /** In place: x becomes 20 log10(max(x, 10^(floor/20))). */
    void toDecibels (T floorDecibels) noexcept
    {
        if constexpr (std::is_same_v<T, float>)
        {
            dsp::DecibelMaths::amplitudeToDecibels (this->data(), this->data(), length(), floorDecibels);
        }
        else
        {
            const auto minimumGain = std::pow (T (10), floorDecibels / T (20));
            for (auto& x : *this)
                x = T (20) * std::log10 (std::max (x, minimumGain));
        }
    }

    //==============================================================================================
    // Vector-maths primitives

    T sum() const noexcept
    {
        if constexpr (std::is_same_v<T, float>)
            return VectorMaths::sum (this->data(), length(), 0.0f);
        else
            return VectorMaths::sum (this->data(), length());
    }

    T mean() const noexcept
    {
        if constexpr (std::is_same_v<T, float>)
            return VectorMaths::mean (this->data(), length(), 0.0f);
        else
            return VectorMaths::mean (this->data(), length());
    }

    T max() const noexcept { return VectorMaths::maximum (this->data(), length()); }
    T min() const noexcept { return VectorMaths::minimum (this->data(), length()); }
    T absolutePeak() const noexcept { return VectorMaths::absolutePeak (this->data(), length()); }

    template <typename Other>
    void add (const Other& other) noexcept
    {
        VectorMaths::addInPlace (other.data(), this->data(), commonLength (other));
    }

    /** this = a + b */
    template <typename A, typename B>
    void setToSum (const A& a, const B& b) noexcept
    {
        VectorMaths::add (a.data(), b.data(), this->data(), std::min ({ length(), lengthOf (a), lengthOf (b) }));
    }

    /** this = this - other */
    template <typename Other>
    void subtract (const Other& other) noexcept
    {
        VectorMaths::subtractInPlace (this->data(), other.data(), commonLength (other));
    }

    template <typename Other>
    void multiply (const Other& other) noexcept
    {
        VectorMaths::multiplyInPlace (other.data(), this->data(), commonLength (other));
    }

    void multiplyBy (T factor) noexcept
    {
        VectorMaths::multiplyByConstant (this->data(), this->data(), factor, length());
    }

    /** Divides in place; a divisor of exactly 0 leaves the vector as it was. */
    void divideBy (T divisor) noexcept
    {
        VectorMaths::divideByConstant (this->data(), this->data(), divisor, length());
    }

    /** less: values below the level become the level; greater: values above it do. */
    void clamp (T level, VectorMaths::Relation relation) noexcept
    {
        VectorMaths::threshold (this->data(), this->data(), length(), level, relation);
    }

    void clamp (T lower, T upper) noexcept
    {
        clamp (lower, VectorMaths::Relation::less);
        clamp (upper, VectorMaths::Relation::greater);
    }

    /** start, start + step, ... with step (end - start) / n, or / (n - 1) when includeEnd. */
    void fillLinearRamp (T start, T end, bool includeEnd) noexcept
    {
        VectorMaths::fillLinearRamp (this->data(), length(), VectorMaths::Range<T> { start, end }, includeEnd);
    }

    /** |x| of every complex element into `destination` (over the shorter length). */
    template <typename Destination>
    void magnitudesInto (Destination& destination) const noexcept
    {
        VectorMaths::magnitude (this->data(), destination.data(), std::min (length(), lengthOf (destination)));
    }

private:
    template <typename Other>
    static int lengthOf (const Other& other) noexcept
    {
        return static_cast<int> (other.size());
    }

    template <typename Other>
    int commonLength (const Other& other) const noexcept
    {
        return std::min (length(), lengthOf (other));
    }

    static bool isAllZeroBits (const T& value) noexcept
    {
        unsigned char bytes[sizeof (T)];
        std::memcpy (bytes, &value, sizeof (T));
        for (auto b : bytes)
            if (b != 0)
                return false;
        return true;
    }
};

/** The analysis band vector: 332 levels in dB, -100 meaning silence. */
constexpr std::size_t bandVectorSize = 332;
using BandValues = Vector<float, std::array<float, bandVectorSize>>;

/** Per-channel values of the largest supported layout (5.1). */
using ChannelValues = Vector<float, std::array<float, 6>>;

/** A fixed-capacity ring of floats; positions wrap to 0 at the capacity. */
class FloatRing
{
public:
    /** Capacity becomes n + 1, every item the fill value. Allocates. */
    void resize (std::uint64_t n, float fillValue = 0.0f)
    {
        capacity = n + 1;
        items.assign (capacity, fillValue);
        writePosition = 0;
        readPosition = 0;
    }

    void push (float x) noexcept
    {
        items[writePosition] = x;
        writePosition = (writePosition + 1) % capacity;
    }

    float next() noexcept
    {
        const auto x = items[readPosition];
        readPosition = (readPosition + 1) % capacity;
        return x;
    }

    std::uint64_t distance() const noexcept
    {
        return writePosition >= readPosition ? writePosition - readPosition : writePosition + capacity - readPosition;
    }

    void setPositions (std::uint64_t write, std::uint64_t read) noexcept
    {
        writePosition = write % capacity;
        readPosition = read % capacity;
    }

    std::uint64_t getCapacity() const noexcept { return capacity; }

private:
    std::vector<float> items = std::vector<float> (1, 0.0f);
    std::uint64_t capacity = 1;
    std::uint64_t writePosition = 0;
    std::uint64_t readPosition = 0;
};

namespace dsp
{
    /** 20 log10(x) when x > 0 and that is above the floor, otherwise the floor. */
    inline float decibelsWithFloor (float x, float floorDecibels) noexcept
    {
        if (x > 0.0f)
        {
            const auto decibels = 20.0f * std::log10 (x);
            if (decibels > floorDecibels)
                return decibels;
        }
        return floorDecibels;
    }

    /** 10^(0.05 dB) when dB is strictly above the threshold, else 0. */
    inline float decibelsToGainAbove (float decibels, float thresholdDecibels) noexcept
    {
        return decibels > thresholdDecibels ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
    }

    /** The last 30 values of a block measure. */
    struct BlockHistory
    {
        static constexpr std::size_t size = 30;

        void fill (float value) noexcept { values.fill (value); }
        float max() const noexcept { return values.max(); }
        float mean() const noexcept { return values.mean(); }

        Vector<float, std::array<float, size>> values {};
    };
} // namespace dsp
} // namespace zuvo
