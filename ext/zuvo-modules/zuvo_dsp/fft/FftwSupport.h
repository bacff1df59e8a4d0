#pragma once

#include <fftw3.h>

#include <complex>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace zuvo::dsp
{
/** FFTW's planner (plan creation and destruction) is not thread-safe; every plan of the process
    is made and destroyed under this one lock. Executing a plan needs no lock. Plans are only made
    while preparing, never on the audio thread. */
std::mutex& fftwPlannerLock() noexcept;

/** An FFTW-aligned array of T, zero-filled. Allocates on construction and resize only. */
template <typename T>
class FftwBuffer
{
public:
    FftwBuffer() = default;
    explicit FftwBuffer (std::size_t count) { resize (count); }
    ~FftwBuffer() { release(); }

    FftwBuffer (const FftwBuffer&) = delete;
    FftwBuffer& operator= (const FftwBuffer&) = delete;

    void resize (std::size_t count)
    {
        release();
        if (count == 0)
            return;
        data_ = static_cast<T*> (fftwf_malloc (count * sizeof (T)));
        if (data_ == nullptr)
            throw std::bad_alloc();
        std::memset (static_cast<void*> (data_), 0, count * sizeof (T));
        size_ = count;
    }

    T* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }

private:
    void release() noexcept
    {
        if (data_ != nullptr)
            fftwf_free (data_);
        data_ = nullptr;
        size_ = 0;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
};

inline fftwf_complex* asFftw (std::complex<float>* p) noexcept { return reinterpret_cast<fftwf_complex*> (p); }

/** New-array execution needs arrays with the same alignment as the ones the plan was made on. */
inline bool hasPlanAlignment (const void* p) noexcept
{
    return fftwf_alignment_of (static_cast<float*> (const_cast<void*> (p))) == 0;
}
} // namespace zuvo::dsp
