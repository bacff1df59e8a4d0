#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace zuvo
{
/** Element type of a Variant: 0 none, 1 to 8 numeric element types, 9 text. */
enum class VariantType : std::uint8_t
{
    none = 0,
    float32 = 1,
    float64 = 2,
    int64 = 3,
    complex64 = 4,
    int32 = 5,
    uint32 = 6,
    uint64 = 7,
    complex32 = 8,
    text = 9
};

/** Bytes per element of a numeric type; raises std::invalid_argument for none, text and codes
    beyond. */
std::size_t sizeOf (VariantType type);

/** Dimensions and element type of a Variant. Both dimensions 1 means a scalar. */
struct VariantShape
{
    std::uint64_t rows = 1;
    std::uint64_t columns = 1;
    VariantType type = VariantType::none;
};

/** A typed value holder for numbers, arrays of numbers and text with 16 bytes of inline storage;
    larger values live in a heap block the variant owns. Reading it as the wrong kind raises
    BadAccess ("Error accessing Variant as " + the requested type's name) before anything changes. */
class Variant
{
public:
    struct AllocatedMemory
    {
        std::uint64_t size = 0;
        void* data = nullptr;
    };

    using InlineText = std::array<char, 16>;

    struct BadAccess : public std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    Variant() = default;
    Variant (const Variant& other);
    Variant (Variant&& other) noexcept;
    Variant& operator= (const Variant& other);
    Variant& operator= (Variant&& other) noexcept;
    ~Variant();

    /** Frees the heap block if the variant owns one. */
    void release() noexcept;

    /** Switches the storage to a heap block of exactly the given size, keeping a block that
        already has it. */
    void allocate (std::uint64_t numBytes);

    /** n x 1 array of the type; returns the byte count. */
    std::uint64_t setArray (VariantType type, std::uint64_t numElements);
    /** rows x columns array of the type; returns the byte count. */
    std::uint64_t setArray (VariantType type, std::uint64_t rows, std::uint64_t columns);
    /** Takes shape and type; a scalar keeps its value inline, anything else gets a heap block. */
    void setShape (const VariantShape& shape);

    /** Up to 15 characters stay inline, longer text goes to a heap block of length + 1 bytes. */
    void setText (std::string_view text);
    std::string_view getText() const;

    /** The owned heap block; raises BadAccess when the storage holds another alternative. */
    const AllocatedMemory& getAllocatedMemory() const;

    std::uint64_t getAllocatedSize() const noexcept;
    bool isAllocated() const noexcept { return allocated; }
    bool isScalar() const noexcept { return rows == 1 && columns == 1; }
    VariantType getType() const noexcept { return type; }
    VariantShape getShape() const noexcept { return { rows, columns, type }; }

private:
    using Storage = std::variant<float, double, std::int64_t, std::complex<double>, std::int32_t,
                                 std::uint32_t, std::uint64_t, std::complex<float>,
                                 AllocatedMemory, InlineText>;

    static constexpr std::size_t heapAlternative = 8;
    static constexpr std::size_t inlineTextAlternative = 9;

    const InlineText& getInlineText() const;
    AllocatedMemory& heapBlock();

    Storage storage;
    std::uint64_t rows = 1;
    std::uint64_t columns = 1;
    VariantType type = VariantType::none;
    bool allocated = false;
};
} // namespace zuvo
