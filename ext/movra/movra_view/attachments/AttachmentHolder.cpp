/*
 * Keeps a view's connect and disconnect functions as records and runs them as links to the
 * processor come and go. Stream registrations are wrapped into such a pair and stored through
 * addTrackedAttachment. The connected mark, set after a record's connect call, tells the
 * disconnect pass which records to undo.
 */
namespace movra
{
std::string AttachmentHolder::makeUniqueTrackedAttachmentId()
{
    static std::atomic<std::uint64_t> counter { 0 };
    // The atomic increment returns the new number, so threads asking at once still get different
    // ids.
    return "UniqueTrackedAttachment" + std::to_string (++counter);
}

void AttachmentHolder::registerTrackedStreamSubscription (std::string_view streamName,
                                                          StreamConsumer::FormatCallback onFormat,
                                                          StreamConsumer::DataCallback onData,
                                                          float rate)
{
    // Both functions own a copy of the name, because the viewed characters may be gone when a link
    // connects.
    addTrackedAttachment (
        [name = std::string (streamName), onFormat = std::move (onFormat), onData = std::move (onData), rate] (LinkToProcessor& link)
        { link.getStreamConsumer().subscribe (name, onFormat, onData, rate); },
        [name = std::string (streamName)] (LinkToProcessor& link) { link.getStreamConsumer().unsubscribe (name); });
}

void AttachmentHolder::registerTrackedStreamSubscription (std::string_view streamName,
                                                          StreamConsumer::DataCallback onData,
                                                          float rate)
{
    registerTrackedStreamSubscription (streamName, [] (float, std::uint64_t, std::uint64_t) {},
                                       std::move (onData), rate);
}

void AttachmentHolder::addTrackedAttachment (LinkFunction connect, LinkFunction disconnect)
{
    jassert (connect != nullptr && disconnect != nullptr);
    trackedAttachments.push_back ({ std::move (connect), std::move (disconnect), false });
}

void AttachmentHolder::connectTrackedAttachments (LinkToProcessor& link)
{
    // Counted before the walk: with 3 records and a fourth appended by a connect function, 3 run
    // and the fourth stays unconnected.
    auto remaining = trackedAttachments.size();

    for (auto it = trackedAttachments.begin(); remaining > 0; ++it, --remaining)
    {
        it->connect (link);
        it->connected = true;
    }
}

void AttachmentHolder::disconnectTrackedAttachments (LinkToProcessor& link, bool clear)
{
    for (auto& record : trackedAttachments)
    {
        if (record.connected)
        {
            // Unmarked before the call, so a disconnect pass nested inside it skips this record.
            record.connected = false;
            record.disconnect (link);
        }
    }

    if (clear)
        trackedAttachments.clear();
}
} // namespace movra
