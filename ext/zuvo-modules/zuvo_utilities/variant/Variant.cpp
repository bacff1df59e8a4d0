/*
 * Keeps a typed value either inline in storage or in a malloc block that the object owns, with
 * type, rows and columns describing it. The setters and copy assignment go through allocate or
 * release, which keep the allocated flag in step with the block. That flag alone decides whether
 * release frees memory, so it must be true exactly while storage holds an owned block.
 */
#include "Variant.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "../types/TypeHelpers.h"

namespace zuvo
{
namespace
{
// The message names the type the caller asked for, not the one stored.
template <typename T>
[[noreturn]] void throwBadAccess()
{
    throw Variant::BadAccess ("Error accessing Variant as " + TypeHelpers::getTypeName<T>());
}
} // namespace

// Bytes per element; text and none have no fixed element size and throw.
std::size_t sizeOf (VariantType type)
{
    switch (type)
    {
        case VariantType::float32:
        case VariantType::int32:
        case VariantType::uint32:
            return 4;
        case VariantType::complex64:
            return 16;
        case VariantType::float64:
        case VariantType::int64:
        case VariantType::uint64:
        case VariantType::complex32:
            return 8;
        case VariantType::none:
        case VariantType::text:
        default:
            break;
    }

    throw std::invalid_argument ("zuvo::sizeOf is only valid to use on numeric VariantType arguments");
}

// Assignment reads allocated, so the flag must already be false here.
Variant::Variant (const Variant& other)
{
    *this = other;
}

Variant::Variant (Variant&& other) noexcept
    : storage (other.storage),
      rows (other.rows),
      columns (other.columns),
      type (other.type),
      allocated (other.allocated)
{
    // Both objects hold the same pointer at this point; without this reset both destructors would
    // free it.
    other.storage = Storage();
    other.allocated = false;
}

Variant& Variant::operator= (const Variant& other)
{
    if (this == &other)
        return *this;

    if (! other.allocated)
    {
        release();
        storage = other.storage;
    }
    else
    {
        const auto& source = std::get<heapAlternative> (other.storage);
        // May throw, so it runs before the shape and type change.
        allocate (source.size);

        if (source.size > 0)
            std::memcpy (heapBlock().data, source.data, (std::size_t) source.size);
    }

    rows = other.rows;
    columns = other.columns;
    type = other.type;
    return *this;
}

Variant& Variant::operator= (Variant&& other) noexcept
{
    // Without this check, a self-move would free the block and then take it over.
    if (this != &other)
    {
        release();
        storage = other.storage;
        rows = other.rows;
        columns = other.columns;
        type = other.type;
        allocated = other.allocated;
        other.storage = Storage();
        other.allocated = false;
    }

    return *this;
}

Variant::~Variant()
{
    release();
}

void Variant::release() noexcept
{
    if (allocated)
    {
        auto& block = std::get<heapAlternative> (storage);
        std::free (block.data);
        block = {};
        allocated = false;
    }
}

void Variant::allocate (std::uint64_t numBytes)
{
    if (allocated)
    {
        auto& block = std::get<heapAlternative> (storage);

        // An equal size keeps the block and its contents.
        if (block.size == numBytes)
            return;

        // One byte is the minimum because realloc with zero may free the block or return null. The
        // result goes to a local first: on failure the old block stays valid and owned.
        auto* grown = std::realloc (block.data, (std::size_t) std::max<std::uint64_t> (numBytes, 1));

        if (grown == nullptr)
            throw std::bad_alloc();

        block = { numBytes, grown };
        return;
    }

    auto* fresh = std::malloc ((std::size_t) std::max<std::uint64_t> (numBytes, 1));

    if (fresh == nullptr)
        throw std::bad_alloc();

    storage = AllocatedMemory { numBytes, fresh };
    allocated = true;
}

std::uint64_t Variant::setArray (VariantType newType, std::uint64_t numElements)
{
    return setArray (newType, numElements, 1);
}

std::uint64_t Variant::setArray (VariantType newType, std::uint64_t newRows, std::uint64_t newColumns)
{
    // A 3 by 2 complex64 array takes 3 * 2 * 16 = 96 bytes. A non-numeric type throws here, before
    // anything changes.
    const auto numBytes = newRows * newColumns * sizeOf (newType);
    allocate (numBytes);
    rows = newRows;
    columns = newColumns;
    type = newType;
    return numBytes;
}

void Variant::setShape (const VariantShape& shape)
{
    // A single element records only shape and type and leaves storage as it is; other shapes, even
    // with a zero dimension, get a block.
    if (shape.rows == 1 && shape.columns == 1)
    {
        rows = 1;
        columns = 1;
        type = shape.type;
        return;
    }

    setArray (shape.type, shape.rows, shape.columns);
}

void Variant::setText (std::string_view text)
{
    // Strictly less, so that the zero-filled array keeps at least one terminating zero.
    if (text.size() < sizeof (InlineText))
    {
        release();
        InlineText characters {};
        std::memcpy (characters.data(), text.data(), text.size());
        storage = characters;
    }
    else
    {
        // The block size counts the terminator: 20 characters give 21.
        allocate (text.size() + 1);
        auto* bytes = static_cast<char*> (heapBlock().data);
        std::memcpy (bytes, text.data(), text.size());
        bytes[text.size()] = 0;
    }

    type = VariantType::text;
}

std::string_view Variant::getText() const
{
    if (type != VariantType::text)
        throwBadAccess<std::string_view>();

    // Both returns measure up to the first zero byte, and the view points into this object's own
    // memory.
    if (allocated)
        return static_cast<const char*> (getAllocatedMemory().data);

    return getInlineText().data();
}

const Variant::AllocatedMemory& Variant::getAllocatedMemory() const
{
    if (storage.index() != heapAlternative)
        throwBadAccess<AllocatedMemory>();

    return std::get<heapAlternative> (storage);
}

Variant::AllocatedMemory& Variant::heapBlock()
{
    if (storage.index() != heapAlternative)
        throwBadAccess<AllocatedMemory>();

    return std::get<heapAlternative> (storage);
}

const Variant::InlineText& Variant::getInlineText() const
{
    if (storage.index() != inlineTextAlternative)
        throwBadAccess<InlineText>();

    return std::get<inlineTextAlternative> (storage);
}

// Zero for inline values; for heap text it includes the terminator.
std::uint64_t Variant::getAllocatedSize() const noexcept
{
    return allocated ? std::get<heapAlternative> (storage).size : 0;
}
} // namespace zuvo
