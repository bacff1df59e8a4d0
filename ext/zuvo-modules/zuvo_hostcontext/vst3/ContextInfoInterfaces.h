#pragma once

#include <array>
#include <cstdint>
#include <cstring>

/** The few VST3 interfaces the context extension needs, declared here with the binary layout
    hosts expect (a COM-style object: queryInterface, addRef, release, then the interface's own
    operations, no virtual destructor). */
#if defined(_WIN32)
 #define ZUVO_VST3_CALL __stdcall
#else
 #define ZUVO_VST3_CALL
#endif

namespace zuvo::vst3
{
using tresult = std::int32_t;
using uint32 = std::uint32_t;
using int32 = std::int32_t;
using FIDString = const char*;
using TChar = char16_t;
using InterfaceId = std::array<char, 16>;

// VST3 shares COM's result codes on Windows and uses its own values elsewhere.
#if defined(_WIN32)
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kNoInterface = static_cast<tresult> (0x80004002L);
#else
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kNoInterface = -1;
#endif

/** The 16 bytes of an interface id written as four 32-bit words. On Windows hosts compare them in
    COM's GUID order (first word and the two halves of the second little-endian), elsewhere in the
    words' own big-endian order. */
constexpr InterfaceId makeInterfaceId (uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    const auto byte = [] (uint32 word, int shift) { return static_cast<char> ((word >> shift) & 0xff); };
#if defined(_WIN32)
    return { byte (l1, 0),  byte (l1, 8),  byte (l1, 16), byte (l1, 24), byte (l2, 16), byte (l2, 24),
             byte (l2, 0),  byte (l2, 8),  byte (l3, 24), byte (l3, 16), byte (l3, 8),  byte (l3, 0),
             byte (l4, 24), byte (l4, 16), byte (l4, 8),  byte (l4, 0) };
#else
    return { byte (l1, 24), byte (l1, 16), byte (l1, 8), byte (l1, 0), byte (l2, 24), byte (l2, 16),
             byte (l2, 8),  byte (l2, 0),  byte (l3, 24), byte (l3, 16), byte (l3, 8), byte (l3, 0),
             byte (l4, 24), byte (l4, 16), byte (l4, 8),  byte (l4, 0) };
#endif
}

inline bool isInterfaceId (const char* iid, const InterfaceId& expected)
{
    return iid != nullptr && std::memcmp (iid, expected.data(), expected.size()) == 0;
}

/** The base of every interface a host or plug-in passes. */
struct Unknown
{
    virtual tresult ZUVO_VST3_CALL queryInterface (const char* iid, void** object) = 0;
    virtual uint32 ZUVO_VST3_CALL addRef() = 0;
    virtual uint32 ZUVO_VST3_CALL release() = 0;
};
} // namespace zuvo::vst3

namespace Presonus
{
/** Offered by the plug-in: the host calls it whenever the channel's context changed. */
struct IContextInfoHandler : zuvo::vst3::Unknown
{
    virtual void ZUVO_VST3_CALL notifyContextInfoChange() = 0;

    static constexpr zuvo::vst3::InterfaceId iid = zuvo::vst3::makeInterfaceId (0xC3B17BC0, 0x2C174494, 0x80293402, 0xFBC4BBF8);
};

/** Asked of the host: reads the context's values by item id. */
struct IContextInfoProvider : zuvo::vst3::Unknown
{
    virtual zuvo::vst3::tresult ZUVO_VST3_CALL getContextInfoValue (zuvo::vst3::int32& value, zuvo::vst3::FIDString id) = 0;
    virtual zuvo::vst3::tresult ZUVO_VST3_CALL getContextInfoString (zuvo::vst3::TChar* text, zuvo::vst3::int32 capacity,
                                                                    zuvo::vst3::FIDString id) = 0;

    static constexpr zuvo::vst3::InterfaceId iid = zuvo::vst3::makeInterfaceId (0x483E61EA, 0x17994494, 0x8199A35A, 0xEBB35E3C);
};

/** The second version adds values read as doubles. */
struct IContextInfoProvider2 : IContextInfoProvider
{
    using IContextInfoProvider::getContextInfoValue;
    virtual zuvo::vst3::tresult ZUVO_VST3_CALL getContextInfoValue (double& value, zuvo::vst3::FIDString id) = 0;

    static constexpr zuvo::vst3::InterfaceId iid = zuvo::vst3::makeInterfaceId (0x61E45968, 0x3D364F39, 0xB15E1733, 0x4944172B);
};
} // namespace Presonus
