#pragma once

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The context of the channel a plug-in sits on, as a host reports it. */
struct HostContextInfo
{
    enum Item
    {
        indexItem = 0x01,
        nameItem = 0x02,
        colourItem = 0x04,
        typeItem = 0x08,
        volumeItem = 0x10,
        panItem = 0x20,
        muteItem = 0x40,
        soloItem = 0x80,
        allItems = 0xff
    };

    /** Every item bit that has ever been reported changed. */
    int knownItems = 0;
    int index = -1;
    juce::String name;
    /** ARGB. */
    juce::uint32 colour = 0xff000000;
    /** As the host numbers its channel types. */
    int type = 0;
    double volume = -1.0;
    double pan = -1.0;
    bool mute = false;
    bool solo = false;
};

/** Implemented together with VST3Extensions by a processor that wants the host's context. */
class HostContextInfoListener
{
public:
    virtual ~HostContextInfoListener() = default;

    /** The bit mask of the items wanted (HostContextInfo::Item). */
    virtual int getRequestedContextItems() = 0;
    /** On the host's thread: the context after a change, and the bits of the items that changed. */
    virtual void contextInfoChanged (const HostContextInfo& context, int changedItems) = 0;
};
} // namespace zuvo
