#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace zuvo::dsp
{
/** A zero-filled array of floats whose first element starts a cache line (64 bytes), kept with
    its length, so that vector loads at multiples of 16 floats never straddle two lines.
    Allocates only in resize. */
class AlignedBuffer
{
public:
    static constexpr std::size_t alignment = 64;

    void resize (std::size_t count)
    {
        data_.reset();
        size_ = 0;
        if (count == 0)
            return;
        data_.reset (static_cast<float*> (::operator new[] (count * sizeof (float), std::align_val_t { alignment })));
        std::memset (data_.get(), 0, count * sizeof (float));
        size_ = count;
    }

    float* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }

private:
    struct Release
    {
        void operator() (float* p) const noexcept { ::operator delete[] (p, std::align_val_t { alignment }); }
    };

    std::unique_ptr<float[], Release> data_;
    std::size_t size_ = 0;
};
} // namespace zuvo::dsp
