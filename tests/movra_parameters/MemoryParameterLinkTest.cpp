// Parameters reached by id: values, gestures, per-id listeners and unknown ids.
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace movra;
using movra::test::RecordingListener;

namespace
{
// The three builders name the variant alternative outright, so a test states which type it sends.
// Two values are equal only if type and number both match: i (1) differs from b (true).
ParameterValue f (float v) { return ParameterValue (std::in_place_type<float>, v); }
ParameterValue i (int v) { return ParameterValue (std::in_place_type<int>, v); }
ParameterValue b (bool v) { return ParameterValue (std::in_place_type<bool>, v); }

// The array is a temporary that lasts until the end of the calling statement. It holds a view, so
// the characters have to outlive it, as string literals do.
std::array<std::string_view, 1> oneId (std::string_view id) { return { id }; }

/** Moves every parameter away from its default through the link. */
void changeEveryParameter (MemoryParameterLink& link)
{
    for (auto it = link.begin(); it != link.end(); ++it)
    {
        auto* instance = it->second;
        // A spec getter gives null for a parameter of another type, so the non-null one tells
        // which type to send; a wrong type would be ignored. Each branch avoids the default, since
        // storing an equal value notifies nobody. A default at the maximum goes to the minimum:
        // general_analyzer_speed goes from 2 to 0, hose_target_mean from -48 to 0.
        if (instance->getBoolSpec() != nullptr)
            link.setValue (it->first, b (! instance->getBoolSpec()->defaultValue));
        else if (const auto* spec = instance->getIntSpec())
            link.setValue (it->first, i (spec->defaultValue == spec->maxValue ? spec->minValue : spec->maxValue));
        else if (const auto* floatSpec = instance->getFloatSpec())
            link.setValue (it->first, f (floatSpec->defaultValue == floatSpec->maxValue ? floatSpec->minValue : floatSpec->maxValue));
    }
}

// Members are built in this order and destroyed in reverse. The link works on the set, so the set
// comes first. The listener dies before the link, so a test that registers it takes it off before
// it ends.
struct LinkFixture : ::testing::Test
{
    ParameterInstanceSet set;
    MemoryParameterLink link { set };
    std::vector<std::string> log;
    RecordingListener listener { "L", log };
};
} // namespace

TEST_F (LinkFixture, ReadsAndSetsByIdAndVisitsAllEighteen)
{
    EXPECT_EQ (link.getValue ("general_analyzer_speed"), i (2));
    EXPECT_EQ (link.getValue ("hose_target_mean"), f (-48.0f));

    link.setValue ("hose_target_mean", f (-12.0f));
    EXPECT_EQ (set.hose_target_mean.get(), -12.0f);
    link.setValue ("general_bypass", i (1)); // wrong type: ignored
    EXPECT_FALSE (set.general_bypass.get());

    // Ids compare by content, not by address.
    const std::string id = "view_axis_y_offset";
    EXPECT_EQ (link.getParameter (id), &set.view_axis_y_offset);
    // The start of a real id is no match. This lookup answers an unknown id with null, where
    // setValue, getValue and notifyGesture throw.
    EXPECT_EQ (link.getParameter ("view_axis"), nullptr);

    std::vector<std::string_view> visited;
    for (auto it = link.begin(); it != link.end(); ++it)
        visited.push_back (it->first);
    ASSERT_EQ (visited.size(), 18u);
    // The walk follows the byte order of the ids, not the catalogue, which puts the auto-reset
    // parameter far behind the paused one.
    EXPECT_LT (std::find (visited.begin(), visited.end(), "general_measurement_auto_reset"),
               std::find (visited.begin(), visited.end(), "general_measurement_paused"));
}

TEST_F (LinkFixture, ListenersHearExactlyTheIdsTheyRegisteredFor)
{
    const std::array<std::string_view, 2> ids { "general_bypass", "hose_target_mean" };
    link.addListener (ids, &listener);
    changeEveryParameter (link);
    EXPECT_EQ (log, (std::vector<std::string> { "L:changed:general_bypass=b:true", "L:changed:hose_target_mean=f:0.000000" }));

    // Dropping one id keeps the other.
    log.clear();
    link.removeListener (oneId ("general_bypass"), &listener);
    // The flag is true after changeEveryParameter, so this is a real change. Setting an equal
    // value would be silent with or without a listener.
    link.setValue ("general_bypass", b (false));
    link.setValue ("hose_target_mean", f (-1.0f));
    EXPECT_EQ (log, (std::vector<std::string> { "L:changed:hose_target_mean=f:-1.000000" }));
    link.removeListener (oneId ("hose_target_mean"), &listener);
}

TEST_F (LinkFixture, AnUnknownIdRaisesAfterTheIdsBeforeItWereHandled)
{
    const std::array<std::string_view, 3> ids { "general_bypass", "general_bypas", "hose_target_mean" };
    try
    {
        link.addListener (ids, &listener);
        FAIL() << "an unknown id must raise";
    }
    catch (const std::out_of_range& e)
    {
        // The text is part of the expectation; EXPECT_THROW would check the type alone.
        EXPECT_STREQ (e.what(), "invalid map<K, T> key");
    }

    link.setValue ("general_bypass", b (true));
    link.setValue ("hose_target_mean", f (-3.0f));
    // -48 to -3 is a real change too, but registration stopped at the unknown id, so nobody
    // listens to hose_target_mean.
    EXPECT_EQ (log, (std::vector<std::string> { "L:changed:general_bypass=b:true" }));

    EXPECT_THROW (link.removeListener (ids, &listener), std::out_of_range);
    EXPECT_THROW (link.setValue ("nope", b (true)), std::out_of_range);
    EXPECT_THROW (link.getValue ("nope"), std::out_of_range);
    EXPECT_THROW (link.notifyGesture ("nope", ParameterGesture::started), std::out_of_range);

    // The remove above handled "general_bypass" before it raised.
    log.clear();
    link.setValue ("general_bypass", b (false));
    EXPECT_TRUE (log.empty());
}

namespace
{
/** An attachment of the given ids that counts its own destruction. */
class CountedAttachment : public ParameterAttachmentBase
{
public:
    // The base gets this before ids and listener are built, so the ids can be asked for only after
    // construction. The log and the counter belong to the test and can be read after the
    // attachment is gone.
    CountedAttachment (std::vector<std::string_view> idsToUse, std::vector<std::string>& logToUse, int& destroyedCount)
        : ParameterAttachmentBase (this), ids (std::move (idsToUse)), listener ("A", logToUse), destroyed (destroyedCount)
    {
    }
    ~CountedAttachment() override { ++destroyed; }

    void parameterValueChanged (std::string_view id, const ParameterValue& value) override { listener.parameterValueChanged (id, value); }
    std::vector<std::string_view> getParameterIds() const override { return ids; }

private:
    std::vector<std::string_view> ids;
    RecordingListener listener;
    int& destroyed;
};

/** A link that tells whether a listener is still on an id's list (by its address alone). */
struct InspectableLink : MemoryParameterLink
{
    using MemoryParameterLink::MemoryParameterLink;
    bool takeOff (std::string_view id, const void* listener)
    {
        return listenersFor (id).remove (static_cast<ParameterListener*> (const_cast<void*> (listener)));
    }
};
} // namespace

// An attachment is registered for all of its ids or for none: one destroyed because an id was
// unknown is left on no list, so no later change reaches its freed memory.
TEST (ParameterLinkAttachments, AnAttachmentWithAnUnknownIdIsLeftOnNoListAndNotKept)
{
    // Outlive the link, which destroys the attachments it keeps.
    std::vector<std::string> log;
    int destroyed = 0;
    ParameterInstanceSet set;
    InspectableLink link (set);

    auto attachment = std::make_unique<CountedAttachment> (std::vector<std::string_view> { "general_bypass", "general_bypas", "hose_target_mean" },
                                                           log, destroyed);
    // Taken before the move empties the unique_ptr. The cast to ParameterListener comes first
    // because takeOff turns the void pointer back into that type, and the address of a base may
    // differ from that of the object.
    const void* address = static_cast<ParameterListener*> (attachment.get());
    EXPECT_THROW (link.addAttachment (std::move (attachment)), std::out_of_range);
    EXPECT_EQ (destroyed, 1);
    EXPECT_EQ (link.getNumAttachments(), 0u);
    // This id precedes the unknown one. addListener would leave it registered; addAttachment has
    // to leave nothing behind.
    EXPECT_FALSE (link.takeOff ("general_bypass", address)) << "the destroyed attachment is still registered";
    EXPECT_FALSE (link.takeOff ("hose_target_mean", address));

    link.setValue ("general_bypass", b (true));
    link.setValue ("hose_target_mean", f (-3.0f));
    EXPECT_TRUE (log.empty());

    // A complete attachment afterwards hears its ids and goes with its widget.
    link.addAttachment (std::make_unique<CountedAttachment> (std::vector<std::string_view> { "general_bypass", "hose_target_mean" }, log, destroyed));
    link.setValue ("general_bypass", b (false));
    link.setValue ("hose_target_mean", f (-4.0f));
    EXPECT_EQ (log, (std::vector<std::string> { "A:changed:general_bypass=b:false", "A:changed:hose_target_mean=f:-4.000000" }));
}

TEST_F (LinkFixture, DirectListenersHearBeforeTheLinksListenersNewestFirst)
{
    RecordingListener older ("older", log), newer ("newer", log), direct ("direct", log);
    link.addListener (oneId ("hose_target_mean"), &older);
    link.addListener (oneId ("hose_target_mean"), &newer);
    set.hose_target_mean.addListener (&direct); // as the host bridge does after the link exists

    link.notifyGesture ("hose_target_mean", ParameterGesture::ended);
    link.setValue ("hose_target_mean", f (-6.0f));
    // The link has listened on the parameter since its construction, so direct, added later, is
    // ahead of it in the newest-first walk. When the turn of the link comes, it walks its own list
    // for the id, newest first again.
    EXPECT_EQ (log, (std::vector<std::string> { "direct:ended:hose_target_mean", "newer:ended:hose_target_mean",
                                                "older:ended:hose_target_mean", "direct:changed:hose_target_mean=f:-6.000000",
                                                "newer:changed:hose_target_mean=f:-6.000000",
                                                "older:changed:hose_target_mean=f:-6.000000" }));
    set.hose_target_mean.removeListener (&direct);
    link.removeListener (oneId ("hose_target_mean"), &older);
    link.removeListener (oneId ("hose_target_mean"), &newer);
}

TEST (MemoryParameterLink, ADestroyedLinkNoLongerPassesEventsOn)
{
    ParameterInstanceSet set;
    std::vector<std::string> log;
    RecordingListener listener ("L", log);
    {
        MemoryParameterLink link (set);
        link.addListener (oneId ("general_analyzer_speed"), &listener);
        // Set on the parameter and not through the link: the change from 2 to 0 still reaches the
        // listener of the link.
        set.general_analyzer_speed.setValue (0);
        EXPECT_EQ (log.size(), 1u);
    }
    // 0 to 1 would notify whatever is still registered. The listener was not taken off, so silence
    // shows that the link left the set when it was destroyed.
    set.general_analyzer_speed.setValue (1);
    set.general_analyzer_speed.notifyGesture (ParameterGesture::started);
    EXPECT_EQ (log.size(), 1u);
}
