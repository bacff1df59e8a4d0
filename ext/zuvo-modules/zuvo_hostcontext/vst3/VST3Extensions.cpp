/*
 * Hands the host a context handler and turns its bare "something changed" call into a list of what
 * changed. The host asks queryIEditController for the handler, which is made on the first request
 * and queries the host application for two provider interfaces. On each notification the handler
 * reads the items the listener wants, compares them with its cached context, stores the
 * differences and calls the listener once if there were any.
 */
#include "VST3Extensions.h"

#include <cmath>

namespace zuvo
{
namespace
{
constexpr int nameCapacity = 128;

/** Hosts give the colour with red in the lowest byte, then green, blue and alpha. */
juce::uint32 hostColourToArgb (vst3::int32 value)
{
    // 0xff332211 becomes 0xff112233: alpha and green stay, red and blue trade places.
    const auto v = static_cast<juce::uint32> (value);
    return (v & 0xff000000u) | ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu);
}

// The same swap in the other direction. A round trip gives back the exact input, which
// readProviderItems needs to see an untouched colour as unchanged.
vst3::int32 argbToHostColour (juce::uint32 argb)
{
    return static_cast<vst3::int32> ((argb & 0xff000000u) | ((argb >> 16) & 0xffu) | (argb & 0xff00u) | ((argb & 0xffu) << 16));
}

// NaN on either side counts as a change, so a host that keeps sending NaN causes a report on every
// notification. Otherwise the comparison is exact, with no tolerance.
bool doubleChanged (double a, double b)
{
    return a != b || std::isnan (a) || std::isnan (b);
}

// Returns null when there is no host or it lacks the interface, and the handler then skips that
// provider's items. A successful query hands over a reference, which the handler's destructor
// gives back.
template <typename Interface>
Interface* askFor (vst3::Unknown* host)
{
    void* answer = nullptr;

    if (host == nullptr || host->queryInterface (Interface::iid.data(), &answer) != vst3::kResultOk)
        return nullptr;

    return static_cast<Interface*> (answer);
}
} // namespace

VST3Extensions::PresonusIOContextInfoHandler::PresonusIOContextInfoHandler (HostContextInfoListener& l,
                                                                            vst3::Unknown* hostApplication)
    : listener (&l),
      provider (askFor<Presonus::IContextInfoProvider> (hostApplication)),
      provider2 (askFor<Presonus::IContextInfoProvider2> (hostApplication))
{
}

VST3Extensions::PresonusIOContextInfoHandler::~PresonusIOContextInfoHandler()
{
    // The two pointers come from separate queries, so each has its own reference to release.
    if (provider2 != nullptr)
        provider2->release();

    if (provider != nullptr)
        provider->release();
}

vst3::tresult VST3Extensions::PresonusIOContextInfoHandler::queryInterface (const char* iid, void** object)
{
    if (object == nullptr)
        return vst3::kNoInterface;

    if (vst3::isInterfaceId (iid, Presonus::IContextInfoHandler::iid))
    {
        *object = static_cast<Presonus::IContextInfoHandler*> (this);
        addRef();
        return vst3::kResultOk;
    }

    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::uint32 VST3Extensions::PresonusIOContextInfoHandler::addRef()
{
    return static_cast<vst3::uint32> (++referenceCount);
}

vst3::uint32 VST3Extensions::PresonusIOContextInfoHandler::release()
{
    // The extension object owns the handler; a host's last release never deletes it.
    return static_cast<vst3::uint32> (--referenceCount);
}

// Needs a non-null provider; notifyContextInfoChange checks that. Result codes are not looked at:
// the value set before each call stands if the host writes nothing, so an unanswered index becomes
// -1, a name empty and a type 0.
int VST3Extensions::PresonusIOContextInfoHandler::readProviderItems (int wanted)
{
    int changed = 0;

    if ((wanted & HostContextInfo::indexItem) != 0)
    {
        vst3::int32 value = -1;
        provider->getContextInfoValue (value, "index");

        if (value != context.index)
        {
            context.index = value;
            changed |= HostContextInfo::indexItem;
        }
    }

    if ((wanted & HostContextInfo::nameItem) != 0)
    {
        vst3::TChar buffer[nameCapacity] = {};
        provider->getContextInfoString (buffer, nameCapacity, "name");
        // A host that fills the whole buffer must not make us read past it.
        buffer[nameCapacity - 1] = 0;

        // The cast only changes the element type, since JUCE's UTF-16 unit is a different type of
        // the same width. The text ends at the first zero, so at most 127 units are used.
        const juce::String name (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (buffer)));

        if (name != context.name)
        {
            context.name = name;
            changed |= HostContextInfo::nameItem;
        }
    }

    if ((wanted & HostContextInfo::colourItem) != 0)
    {
        // Starts from the cached colour, so a host that writes nothing changes nothing.
        auto value = argbToHostColour (context.colour);
        provider->getContextInfoValue (value, "color");
        const auto colour = hostColourToArgb (value);

        if (colour != context.colour)
        {
            context.colour = colour;
            changed |= HostContextInfo::colourItem;
        }
    }

    if ((wanted & HostContextInfo::typeItem) != 0)
    {
        vst3::int32 value = 0;
        provider->getContextInfoValue (value, "type");

        if (value != context.type)
        {
            context.type = value;
            changed |= HostContextInfo::typeItem;
        }
    }

    return changed;
}

int VST3Extensions::PresonusIOContextInfoHandler::readProvider2Items (int wanted)
{
    int changed = 0;

    // The type of value picks the provider's overload: a double here, a 32-bit integer in
    // readFlag. The initial value is what gets compared if the host writes nothing.
    const auto readDouble = [&] (int item, const char* id, double initial, double& field)
    {
        if ((wanted & item) == 0)
            return;

        auto value = initial;
        provider2->getContextInfoValue (value, id);

        if (doubleChanged (value, field))
        {
            field = value;
            changed |= item;
        }
    };

    const auto readFlag = [&] (int item, const char* id, bool& field)
    {
        if ((wanted & item) == 0)
            return;

        vst3::int32 value = 0;
        provider2->getContextInfoValue (value, id);

        if ((value != 0) != field)
        {
            field = value != 0;
            changed |= item;
        }
    };

    readDouble (HostContextInfo::volumeItem, "volume", -1.0, context.volume);
    // The starting value differs from the cached -1.0, so a first read that the host leaves
    // unanswered still reports pan as changed, to 0.5. An unanswered volume stays at -1.0 and
    // reports nothing.
    readDouble (HostContextInfo::panItem, "pan", 0.5, context.pan);
    readFlag (HostContextInfo::muteItem, "mute", context.mute);
    readFlag (HostContextInfo::soloItem, "solo", context.solo);
    return changed;
}

void VST3Extensions::PresonusIOContextInfoHandler::notifyContextInfoChange()
{
    const auto wanted = listener->getRequestedContextItems();
    int changed = 0;

    // The low four bits are index, name, colour and type, the high four volume, pan, mute and
    // solo. A listener that wants only mute (0x40) never touches the first provider.
    if (provider != nullptr && (wanted & 0x0f) != 0)
        changed |= readProviderItems (wanted);

    if (provider2 != nullptr && (wanted & 0xf0) != 0)
        changed |= readProvider2Items (wanted);

    if (changed == 0)
        return;

    // The context is fully updated before the listener runs, so it sees all new values together.
    // Bits are only added to knownItems, never cleared.
    context.knownItems |= changed;
    listener->contextInfoChanged (context, changed);
}

//==============================================================================
VST3Extensions::~VST3Extensions() = default;

int32_t VST3Extensions::queryIEditController (const Steinberg::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kNoInterface;

    // The cast succeeds only if the complete object also derives from HostContextInfoListener,
    // which is how a processor opts in.
    auto* listener = dynamic_cast<HostContextInfoListener*> (this);

    if (listener == nullptr || ! vst3::isInterfaceId (iid, Presonus::IContextInfoHandler::iid))
    {
        *object = nullptr;
        return vst3::kNoInterface;
    }

    // The host pointer is used only when the handler is first made, so setIHostApplication must
    // have run before this request for the handler to find any provider. Later requests get the
    // same handler with its cached context.
    if (handler == nullptr)
        handler = std::make_unique<PresonusIOContextInfoHandler> (*listener,
                                                                  reinterpret_cast<vst3::Unknown*> (hostApplication));

    *object = static_cast<Presonus::IContextInfoHandler*> (handler.get());
    return vst3::kResultOk;
}
} // namespace zuvo
