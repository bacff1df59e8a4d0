#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zuvo::TypeHelpers
{
namespace detail
{
/** The compiler writes the template argument into this function's signature text; getTypeName
    cuts it out from there. */
template <typename T>
constexpr std::string_view typeNameWrappedInFunctionTemplateName()
{
   #if defined (_MSC_VER) && ! defined (__clang__)
    return __FUNCSIG__;
   #else
    return __PRETTY_FUNCTION__;
   #endif
}

inline std::string extractTypeName (std::string_view signature)
{
   #if defined (_MSC_VER) && ! defined (__clang__)
    constexpr std::string_view functionName = "typeNameWrappedInFunctionTemplateName<";
    const auto start = signature.find (functionName);
    const auto end = signature.rfind (">(void)");

    if (start == std::string_view::npos || end == std::string_view::npos)
        return std::string (signature);

    auto name = signature.substr (start + functionName.size(), end - start - functionName.size());
   #else
    // GCC: "... [with T = int; std::string_view = ...]", Clang: "... [T = int]"
    constexpr std::string_view marker = "T = ";
    const auto start = signature.find (marker);

    if (start == std::string_view::npos)
        return std::string (signature);

    auto name = signature.substr (start + marker.size());
    int depth = 0;
    std::size_t length = 0;

    for (; length < name.size(); ++length)
    {
        const auto c = name[length];

        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
        else if (c == ']' && depth-- == 0)
            break;
        else if (c == ';' && depth == 0)
            break;
    }

    name = name.substr (0, length);
   #endif

    for (std::string_view prefix : { std::string_view ("class "), std::string_view ("struct ") })
        if (name.substr (0, prefix.size()) == prefix)
            name.remove_prefix (prefix.size());

    std::string result (name);

    // Clang writes "void *"; the library's texts use the compact form.
    for (auto pos = result.find (" *"); pos != std::string::npos; pos = result.find (" *", pos))
        result.erase (pos, 1);

    return result;
}
} // namespace detail

/** The name of a type as the library prints it in error texts. Specialise TypeName for types
    whose printed name must not depend on the compiler. */
template <typename T>
struct TypeName
{
    static std::string get() { return detail::extractTypeName (detail::typeNameWrappedInFunctionTemplateName<T>()); }
};

template <>
struct TypeName<std::string_view>
{
    static std::string get() { return "std::basic_string_view<char,struct std::char_traits<char> >"; }
};

template <>
struct TypeName<std::array<char, 16>>
{
    static std::string get() { return "std::array<char,16>"; }
};

template <typename T>
std::string getTypeName()
{
    return TypeName<T>::get();
}
} // namespace zuvo::TypeHelpers
