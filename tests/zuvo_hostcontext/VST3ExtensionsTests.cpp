// The host-context extension against a fake host in this process: the interface query, the
// handler's reference counting, and which items a notification reports.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include <zuvo_hostcontext/zuvo_hostcontext.h>

namespace
{
using namespace zuvo::vst3;
using zuvo::HostContextInfo;

/** A host's context-info provider (second version) holding the values the test sets; an id
    without a value is left unwritten, as hosts do. */
struct FakeProvider : Presonus::IContextInfoProvider2
{
    // A provider leads to no other interface, so an extension that wants both versions has to ask
    // the host for each of them.
    tresult ZUVO_VST3_CALL queryInterface (const char*, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    // The count is bookkeeping and nothing is deleted at zero, because the provider is a member of
    // FakeHost. Tests read it to see whether references are given back.
    uint32 ZUVO_VST3_CALL addRef() override { return (uint32) ++references; }
    uint32 ZUVO_VST3_CALL release() override { return (uint32) --references; }

    // Success is returned even for an id without a value, and the argument then keeps what the
    // caller put there. The caller must therefore preset it.
    tresult ZUVO_VST3_CALL getContextInfoValue (int32& value, FIDString id) override
    {
        // The id is logged before the lookup, so requests without an answer are recorded too, in
        // the order they were made.
        asked.push_back (id);
        if (auto found = ints.find (id); found != ints.end())
            value = found->second;
        return kResultOk;
    }

    // Copies at most capacity characters and writes no terminator. A shorter string leaves the
    // rest of the buffer as it was, so the caller has to clear it beforehand.
    tresult ZUVO_VST3_CALL getContextInfoString (TChar* text, int32 capacity, FIDString id) override
    {
        asked.push_back (id);
        if (auto found = strings.find (id); found != strings.end())
            for (int32 i = 0; i < capacity && i < (int32) found->second.size(); ++i)
                text[i] = found->second[(size_t) i];
        return kResultOk;
    }

    tresult ZUVO_VST3_CALL getContextInfoValue (double& value, FIDString id) override
    {
        asked.push_back (id);
        if (auto found = doubles.find (id); found != doubles.end())
            value = found->second;
        return kResultOk;
    }

    // Starts at 1 for the host's own reference; anything above that is held by someone who queried
    // the provider.
    int references = 1;
    std::map<std::string, int32> ints;
    std::map<std::string, std::u16string> strings;
    std::map<std::string, double> doubles;
    std::vector<std::string> asked;
};

/** The host application object: answers the provider ids when it has providers. */
struct FakeHost : Unknown
{
    tresult ZUVO_VST3_CALL queryInterface (const char* iid, void** object) override
    {
        *object = nullptr;

        if (! offersProviders)
            return kNoInterface;

        // The cast to the requested interface comes before the conversion to void*, since the
        // receiver casts back to exactly that type.
        if (isInterfaceId (iid, Presonus::IContextInfoProvider2::iid))
            *object = static_cast<Presonus::IContextInfoProvider2*> (&provider);
        else if (isInterfaceId (iid, Presonus::IContextInfoProvider::iid))
            *object = static_cast<Presonus::IContextInfoProvider*> (&provider);
        else
            return kNoInterface;

        // A successful query hands out a counted reference, as COM-style interfaces require; the
        // receiver has to release it.
        provider.addRef();
        return kResultOk;
    }
    // The host object lives on the test's stack, so its count is fixed and means nothing.
    uint32 ZUVO_VST3_CALL addRef() override { return 1; }
    uint32 ZUVO_VST3_CALL release() override { return 1; }

    bool offersProviders = true;
    FakeProvider provider;
};

// An extension that is its own listener, which is what makes a handler available: the plain
// VST3Extensions further down is refused one. It keeps a copy of each reported context together
// with its change mask, so earlier reports can still be examined.
struct ListeningExtension : zuvo::VST3Extensions, zuvo::HostContextInfoListener
{
    int getRequestedContextItems() override { return wanted; }
    void contextInfoChanged (const HostContextInfo& context, int changed) override { calls.push_back ({ context, changed }); }

    int wanted = HostContextInfo::allItems;
    std::vector<std::pair<HostContextInfo, int>> calls;
};

// The two types are unrelated to the compiler. The cast works as long as both start with the same
// virtual functions in the same order: queryInterface, addRef, release.
Steinberg::FUnknown* asHostObject (Unknown& host)
{
    return reinterpret_cast<Steinberg::FUnknown*> (&host);
}

// Asks as a host would and checks that success and a non-null pointer go together. A refusal
// returns null, so callers that expect a handler must check before using it.
Presonus::IContextInfoHandler* queryHandler (zuvo::VST3Extensions& extension)
{
    void* object = nullptr;
    const auto result = extension.queryIEditController (Presonus::IContextInfoHandler::iid.data(), &object);
    EXPECT_EQ (result == kResultOk, object != nullptr);
    return static_cast<Presonus::IContextInfoHandler*> (object);
}

// An id that both the extension and its handler are expected to refuse.
const InterfaceId unknownIid = makeInterfaceId (0, 0, 0xC0000000, 0x46);
} // namespace

#if ! defined(_WIN32)
// Left out on Windows, where COM stores the first GUID fields in little-endian order and the raw
// bytes do not follow the written text. The group size 0 in toHexString gives 32 digits without
// spaces.
TEST (VST3Extensions, InterfaceIdsAreTheGuidsInByteOrder)
{
    const std::pair<InterfaceId, const char*> cases[] = {
        { Presonus::IContextInfoHandler::iid, "C3B17BC0-2C17-4494-8029-3402FBC4BBF8" },
        { Presonus::IContextInfoProvider::iid, "483E61EA-1799-4494-8199-A35AEBB35E3C" },
        { Presonus::IContextInfoProvider2::iid, "61E45968-3D36-4F39-B15E-17334944172B" },
    };

    for (const auto& [iid, guid] : cases)
        EXPECT_EQ (juce::String::toHexString (iid.data(), 16, 0).toUpperCase(), juce::String (guid).removeCharacters ("-"));
}
#endif

TEST (VST3Extensions, OnlyListenersOfferTheOneHandler)
{
    zuvo::VST3Extensions plain;
    // Starts as a non-null pointer on purpose: the null check then proves that a refused query
    // clears the result and does not merely leave it alone.
    void* object = &plain;
    EXPECT_EQ (plain.queryIEditController (Presonus::IContextInfoHandler::iid.data(), &object), kNoInterface);
    EXPECT_EQ (object, nullptr);

    ListeningExtension extension;
    object = &extension;
    EXPECT_EQ (extension.queryIEditController (unknownIid.data(), &object), kNoInterface);
    EXPECT_EQ (object, nullptr);

    auto* first = queryHandler (extension);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (queryHandler (extension), first);
}

TEST (VST3Extensions, HandlerAnswersOnlyItsOwnIdAndIsNeverDeletedByRelease)
{
    ListeningExtension extension;
    auto* handler = queryHandler (extension);
    ASSERT_NE (handler, nullptr);

    void* object = nullptr;
    EXPECT_EQ (handler->queryInterface (unknownIid.data(), &object), kNoInterface);
    EXPECT_EQ (object, nullptr);
    EXPECT_EQ (handler->queryInterface (Presonus::IContextInfoHandler::iid.data(), &object), kResultOk);
    EXPECT_EQ (object, handler);

    // The two successful queries leave the count at 2, so the releases return 1 and 0. The handler
    // has to survive that, because a host may release it while the extension still lives.
    EXPECT_EQ (handler->release(), 1u);
    EXPECT_EQ (handler->release(), 0u);
    EXPECT_EQ (handler->addRef(), 1u) << "still alive after the count reached zero";
}

TEST (VST3Extensions, HostWithoutProvidersChangesNothing)
{
    FakeHost host;
    // Cleared before the host is handed over, so there is no moment at which the extension could
    // obtain a provider.
    host.offersProviders = false;
    ListeningExtension extension;
    extension.setIHostApplication (asHostObject (host));

    queryHandler (extension)->notifyContextInfoChange();
    EXPECT_TRUE (extension.calls.empty());
}

TEST (VST3Extensions, NotificationsReportTheItemsThatDiffer)
{
    FakeHost host;
    auto& p = host.provider;
    // The colour arrives with red in the lowest byte: 0xff332211 must come out as the ARGB value
    // 0xff112233. The cast is needed because the literal does not fit a signed 32-bit integer.
    p.ints = { { "index", -1 }, { "color", (int32) 0xff332211 }, { "type", 2 }, { "mute", 0 }, { "solo", 1 } };
    p.strings = { { "name", u"Bass \u00e4" } };
    p.doubles = { { "volume", 0.8 }, { "pan", 0.5 } };

    ListeningExtension extension;
    extension.setIHostApplication (asHostObject (host));
    auto* handler = queryHandler (extension);

    handler->notifyContextInfoChange();
    ASSERT_EQ (extension.calls.size(), 1u);
    // The pair is copied, so these values stay valid when later notifications make the vector
    // grow.
    auto [context, changed] = extension.calls.back();
    using I = HostContextInfo;
    // Index and mute are missing because -1 and 0 equal what the cache starts with. An item counts
    // as changed by comparison, not because the host supplied it.
    EXPECT_EQ (changed, I::nameItem | I::colourItem | I::typeItem | I::volumeItem | I::panItem | I::soloItem);
    EXPECT_EQ (context.knownItems, changed);
    EXPECT_EQ (context.name, juce::String (juce::CharPointer_UTF8 ("Bass \xc3\xa4")));
    EXPECT_EQ (context.colour, 0xff112233u);
    EXPECT_EQ (context.type, 2);
    EXPECT_EQ (context.volume, 0.8);
    EXPECT_TRUE (context.solo);

    handler->notifyContextInfoChange();
    EXPECT_EQ (extension.calls.size(), 1u) << "nothing differs from the cache";

    p.ints["index"] = 3;
    // Any non-zero number means muted; 7 has to arrive as true.
    p.ints["mute"] = 7;
    handler->notifyContextInfoChange();
    ASSERT_EQ (extension.calls.size(), 2u);
    EXPECT_EQ (extension.calls.back().second, I::indexItem | I::muteItem);
    EXPECT_TRUE (extension.calls.back().first.mute);
    // Known items add up over notifications: the six from the first call and these two make the
    // full set.
    EXPECT_EQ (extension.calls.back().first.knownItems, I::allItems);

    // A NaN compares unequal even to itself, so both notifications below report the volume and the
    // number of calls goes from 2 to 4.
    p.doubles["volume"] = std::nan ("");
    handler->notifyContextInfoChange();
    handler->notifyContextInfoChange();
    ASSERT_EQ (extension.calls.size(), 4u);
    EXPECT_EQ (extension.calls.back().second, I::volumeItem) << "a NaN never equals the cache";
}

TEST (VST3Extensions, OnlyWantedItemsAreRead)
{
    struct Case
    {
        int wanted;
        std::vector<std::string> asked;
    };
    // The ids must be requested in the listed order, and a mask of 0 must lead to no request at
    // all.
    const Case cases[] = {
        { HostContextInfo::indexItem | HostContextInfo::volumeItem, { "index", "volume" } },
        { HostContextInfo::nameItem | HostContextInfo::soloItem, { "name", "solo" } },
        { 0, {} },
    };

    for (const auto& c : cases)
    {
        // A fresh host for each case starts with an empty log. It is declared before the
        // extension, so it is still there when the extension is destroyed.
        FakeHost host;
        ListeningExtension extension;
        extension.wanted = c.wanted;
        extension.setIHostApplication (asHostObject (host));
        queryHandler (extension)->notifyContextInfoChange();
        EXPECT_EQ (host.provider.asked, c.asked) << c.wanted;
    }
}

TEST (VST3Extensions, SilentHostReportsOnlyThePanPresetAndProvidersAreReleased)
{
    FakeHost host;

    {
        // The inner scope destroys the extension while the host is alive, so the count can be read
        // again afterwards: 1 + 2 = 3 inside, back to 1 outside.
        ListeningExtension extension;
        extension.setIHostApplication (asHostObject (host));
        queryHandler (extension)->notifyContextInfoChange();
        EXPECT_EQ (host.provider.references, 3) << "one reference per provider version";

        ASSERT_EQ (extension.calls.size(), 1u);
        // The host writes nothing, so each item keeps the value preset for the request. Only the
        // pan preset of 0.5 differs from the cache; the others match it and go unreported.
        EXPECT_EQ (extension.calls[0].second, HostContextInfo::panItem);
        EXPECT_EQ (extension.calls[0].first.pan, 0.5);
        EXPECT_EQ (extension.calls[0].first.colour, 0xff000000u);
    }

    EXPECT_EQ (host.provider.references, 1);
}
