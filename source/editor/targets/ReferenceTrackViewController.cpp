/*
 * Mirrors the processor's track count, active set and loading files for the editor's views, and
 * forwards their commands. State comes in by parameter changes, by the handlers that attach()
 * registers, and by direct requests for names, colours and running loads. Parameter and row
 * changes are stored first and then passed to the listeners, last added first. Commands leave the
 * count and the active set alone; those change only in parameterValueChanged(). A drag goes
 * through checkDraggedFiles(), which marks the rows, and then loadDroppedFiles(), which sends the
 * marked ones.
 */
#include "ReferenceTrackViewController.h"

#include <zuvo_utilities/zuvo_utilities.h>

namespace
{
constexpr std::string_view numTracksId = Parameters::target_num_available_reference_tracks.id;
constexpr std::string_view activeSetId = Parameters::target_selected_references_tracks.id;
constexpr std::array<std::string_view, 2> parameterIds { activeSetId, numTracksId };
} // namespace

int ReferenceTrackViewController::FileRow::compare (const FileRow& other) const
{
    // The flags are bits, so a new title with new progress gives 1 | 4 = 5. The path is not
    // compared, and rowIsNew is not set here: even a row with all three fields changed gives 7,
    // which stays distinct from allChanged.
    return (title != other.title ? titleChanged : 0)
         | (code != other.code ? codeChanged : 0)
         | (progress != other.progress ? progressChanged : 0);
}

ReferenceTrackViewController::ReferenceTrackViewController (movra::TopLevelViewEndpoint& e) : endpoint (e) {}

void ReferenceTrackViewController::addListener (Listener* listener)
{
    // A listener added twice is stored once, so it hears each change once.
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ReferenceTrackViewController::removeListener (Listener* listener)
{
    const auto found = std::find (listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase (found);
}

// Replays the state in the order a live session would give it: the count first, then the tracks,
// the loads and the rows.
void ReferenceTrackViewController::updateListener (Listener* listener)
{
    listener->numReferenceTracksChanged (numTracks);
    for (unsigned i = 0; i < numTracks; ++i)
    {
        // The braces build a temporary vector, which refreshTrackInfo() tells apart from the
        // member list by its address, so no other listener is called.
        refreshTrackInfo (i, { listener });
        listener->referenceTrackActiveChanged (i, activeSet[i]);
    }

    const auto numLoading = getNumReferenceTracksBeingLoaded();
    listener->numTracksBeingLoadedChanged (numLoading);
    // The clear has to come before the rows are replayed, or it would wipe them in the listener
    // again.
    if (numLoading == 0)
        listener->rowsCleared();

    for (const auto& [id, row] : rows)
        listener->rowChanged (id, allChanged, row);
}

void ReferenceTrackViewController::attach()
{
    {
        auto link = endpoint.lockLinkToProcessor();
        if (! link.has_value())
            return;

        auto& parameters = link->getParameterLink();
        const auto activeValue = parameters.getValue (activeSetId);
        const auto countValue = parameters.getValue (numTracksId);
        // The active set goes first. On a first attach numTracks is 0, so this call stores the set
        // without reporting it, and the count call then reports every track with its proper state.
        // With set value 5 and three tracks, tracks 0 and 2 are reported active and track 1
        // inactive.
        parameterValueChanged (activeSetId, activeValue);
        parameterValueChanged (numTracksId, countValue);
    }

    auto link = endpoint.lockLinkToProcessor();
    if (! link.has_value())
        return;

    link->getParameterLink().addListener (parameterIds, this);

    // The editor does not detach when a link is replaced; a reconnection to the same processor
    // must not leave two sets of handlers that both report every change.
    auto& requests = link->getRequests();
    unregisterRequestListeners (requests);
    // The inner capture is evaluated when the message arrives, so listeners get the count of that
    // moment and not the one at attach time.
    requests.registerHandler (Requests::referenceFileTargetsRestored, ownerId,
                              [this] { notifyListeners ([n = numTracks] (Listener& l) { l.referenceTargetsRestored (n); }); });
    requests.registerHandler (Requests::setNumReferenceTracksBeingLoaded, ownerId, [this] (std::int32_t n)
                              { notifyListeners ([n] (Listener& l) { l.numTracksBeingLoadedChanged (n); }); });
    requests.registerHandler (Requests::setReferenceTrackLoadingStarted, ownerId, [this] (const IdMap& entries)
                              {
                                  // One message yields at most one row, from the entry with the
                                  // lowest id; begin() of an empty map must not be dereferenced.
                                  if (! entries.empty())
                                      addLoadingRow (entries.begin()->first, entries.begin()->second);
                              });
    requests.registerHandler (Requests::setReferenceTrackLoadingResult, ownerId,
                              [this] (const std::vector<std::int32_t>& v) { handleRowUpdate (v, true); });
    requests.registerHandler (Requests::setReferenceTrackLoadingProgress, ownerId,
                              [this] (const std::vector<std::int32_t>& v) { handleRowUpdate (v, false); });

    // The calls below take a link of their own, so this one is given up first.
    link.reset();

    // Loads that began before the handlers were registered sent their start message to nobody
    // here, so their number and list are fetched.
    const auto numLoading = getNumReferenceTracksBeingLoaded();
    notifyListeners ([numLoading] (Listener& l) { l.numTracksBeingLoadedChanged (numLoading); });
    if (numLoading == 0)
        return;

    IdMap entries;
    if (auto listLink = endpoint.lockLinkToProcessor())
        entries = listLink->getRequests().request (Requests::getReferenceTrackListBeingLoaded);

    for (const auto& [id, entry] : entries)
        addLoadingRow (id, entry);
}

// Undoes the registrations of attach() but keeps the count, active set and rows as they were last
// known.
void ReferenceTrackViewController::detach()
{
    auto link = endpoint.lockLinkToProcessor();
    if (! link.has_value())
        return;

    unregisterRequestListeners (link->getRequests());
    link->getParameterLink().removeListener (parameterIds, this);
}

void ReferenceTrackViewController::unregisterRequestListeners (movra::Requests& requests)
{
    // Must name every handler attach() registers: one left out would stay registered and report
    // twice after the next attach.
    for (const auto name : { Requests::setReferenceTrackLoadingProgress.name, Requests::setReferenceTrackLoadingResult.name,
                             Requests::setReferenceTrackLoadingStarted.name, Requests::setNumReferenceTracksBeingLoaded.name,
                             Requests::referenceFileTargetsRestored.name })
        requests.unregisterListener (name, ownerId);
}

// The vector holds the row id and then the new value, a result code or a progress figure as isCode
// says. A value equal to the stored one is not reported.
void ReferenceTrackViewController::handleRowUpdate (const std::vector<std::int32_t>& idAndValue, bool isCode)
{
    // A short reply names no row; it is dropped like a report for an unknown one.
    if (idAndValue.size() < 2)
        return;

    const auto found = rows.find (idAndValue[0]);
    if (found == rows.end())
        return;

    auto& field = isCode ? found->second.code : found->second.progress;
    if (field == idAndValue[1])
        return;

    field = idAndValue[1];
    // Id and row are copied into the call, so a listener that clears the rows while being told
    // leaves the later ones with valid data.
    notifyListeners ([id = found->first, flags = isCode ? codeChanged : progressChanged, row = found->second] (Listener& l)
                     { l.rowChanged (id, flags, row); });
}

void ReferenceTrackViewController::parameterValueChanged (std::string_view id, const movra::ParameterValue& value)
{
    if (id == numTracksId)
    {
        const auto oldCount = numTracks;
        numTracks = (unsigned) std::get<int> (value);
        notifyListeners ([n = numTracks] (Listener& l) { l.numReferenceTracksChanged (n); });

        // Removing a track moves the ones behind it down: after a drop every index is refreshed.
        const auto first = numTracks < oldCount ? 0u : oldCount;
        // From 3 to 5 tracks this refreshes 3 and 4; from 5 to 3 it refreshes 0 to 2; an unchanged
        // count refreshes none.
        for (auto i = first; i < numTracks; ++i)
        {
            refreshTrackInfo (i, listeners);
            notifyListeners ([i, active = i < maximumTracks && activeSet[i]] (Listener& l) { l.referenceTrackActiveChanged (i, active); });
        }
    }
    else if (id == activeSetId)
    {
        // Bits past the last track are dropped by the set itself.
        const std::bitset<maximumTracks> newSet ((unsigned) std::get<int> (value));
        // XOR leaves just the bits that differ: going from tracks 0 and 1 to tracks 1 and 2
        // reports 0 as off and 2 as on, and 1 stays silent. A changed bit at or past numTracks is
        // stored unreported, and the loop above reports it once the count grows.
        const auto changed = newSet ^ activeSet;
        activeSet = newSet;

        for (unsigned i = 0; i < numTracks && i < maximumTracks; ++i)
            if (changed[i])
                notifyListeners ([i, active = activeSet[i]] (Listener& l) { l.referenceTrackActiveChanged (i, active); });
    }
}

int ReferenceTrackViewController::checkDraggedFiles (const juce::StringArray& paths)
{
    cancelFileDrag();

    if (! endpoint.lockLinkToProcessor().has_value())
        return 0;

    // Signed: while a restore races with files still loading the sum can pass the slot count,
    // and then every supported file is refused rather than accepted.
    const int free = maximumTracks - (int) numTracks - getNumReferenceTracksBeingLoaded();
    int accepted = 0;

    for (const auto& path : paths)
    {
        // A path dragged more than once is one file: it takes one slot and keeps its first row.
        const auto id = fileId (path);
        if (rows.count (id) != 0)
            continue;

        const auto extension = zuvo::FileNameText::extensionOf (path);

        // The processor is asked anew for each file; if the link is gone by then, the file counts
        // as unsupported.
        bool supported = false;
        if (auto link = endpoint.lockLinkToProcessor())
            supported = link->getRequests().request (Requests::getIsFileExtensionSupported, extension.toStdString());

        int code = Codes::unsupportedFormat;
        if (supported)
        {
            // With 5 tracks present and 2 loading, free is 1: the first supported file is accepted
            // and the second refused. Unsupported files do not raise accepted, so they use up no
            // slot.
            if (accepted >= free)
                code = Codes::maximumTracksReached;
            else
            {
                code = Codes::markedForAnalyzing;
                ++accepted;
            }
        }

        // The map sorts its rows by id, a hash of the path, so the drag order has to be kept
        // separately.
        draggedRows.push_back (id);
        setRow (id, { path, {}, code, 0 });
    }

    notifyListeners ([accepted] (Listener& l) { l.draggedFilesChecked (accepted); });
    return accepted;
}

bool ReferenceTrackViewController::loadDroppedFiles()
{
    // The paths are collected before anything is announced or sent, because listeners and start
    // messages can clear rows or change their codes.
    juce::StringArray paths;
    for (const auto id : draggedRows)
        if (const auto found = rows.find (id); found != rows.end() && found->second.code == Codes::markedForAnalyzing)
            paths.add (found->second.path);

    const bool any = ! paths.isEmpty();
    // Sent before the load requests, and also with false when no file was accepted.
    notifyListeners ([any] (Listener& l) { l.droppedFilesSubmitted (any); });

    for (const auto& path : paths)
        loadReferenceTrack (path);

    return any;
}

void ReferenceTrackViewController::cancelFileDrag()
{
    // Empties every row, those of loading files included; a later result or progress for a cleared
    // id finds no row and is dropped.
    rows.clear();
    draggedRows.clear();
    notifyListeners ([] (Listener& l) { l.rowsCleared(); });
}

void ReferenceTrackViewController::setReferenceTrackActive (unsigned index, bool active)
{
    // Works on a copy: activeSet follows when the parameter change comes back, so each call builds
    // on the last set received. With only track 0 active, activating track 2 writes 1 + 4 = 5. The
    // index must be below maximumTracks, since std::bitset::set throws past its end.
    auto newSet = activeSet;
    newSet.set (index, active);

    if (auto link = endpoint.lockLinkToProcessor())
        link->getParameterLink().setValue (activeSetId, movra::ParameterValue { (int) newSet.to_ulong() });
}

void ReferenceTrackViewController::unloadReferenceTrack (int index)
{
    if (auto link = endpoint.lockLinkToProcessor())
        link->getRequests().notify (Requests::unloadReferenceTrack, index);
}

void ReferenceTrackViewController::cancelLoadingReferenceTracks()
{
    if (auto link = endpoint.lockLinkToProcessor())
        link->getRequests().notify (Requests::cancelLoadingReferenceTracks);
}

// Makes no row itself; one that does not exist yet appears with the processor's start message.
void ReferenceTrackViewController::loadReferenceTrack (const juce::String& path)
{
    if (auto link = endpoint.lockLinkToProcessor())
        link->getRequests().notify (Requests::loadReferenceTrack, path.toStdString());
}

int ReferenceTrackViewController::getNumReferenceTracksBeingLoaded()
{
    if (auto link = endpoint.lockLinkToProcessor())
        return link->getRequests().request (Requests::getNumReferenceTracksBeingLoaded);
    // Without a processor nothing counts as loading, so updateListener() then sends rowsCleared().
    return 0;
}

void ReferenceTrackViewController::refreshTrackInfo (unsigned index, const std::vector<Listener*>& receivers)
{
    juce::String name;
    juce::Colour colour;
    {
        auto link = endpoint.lockLinkToProcessor();
        if (! link.has_value())
            return;

        auto& requests = link->getRequests();
        const auto answer = requests.request (Requests::getReferenceTrackDisplayName, (std::int32_t) index);
        name = juce::String::fromUTF8 (answer.data(), (int) answer.size());
        // The colour travels as a signed number and the cast keeps its bits: -8355712 becomes
        // 0xff808080, an opaque grey.
        colour = juce::Colour ((juce::uint32) requests.request (Requests::getReferenceTrackColourArgb, (std::int32_t) index));
    }

    auto tell = [index, &name, colour] (Listener& l) { l.referenceTrackInfoChanged (index, name, colour); };
    // The member list can shrink while listeners are told, so it goes through the clamping loop of
    // notifyListeners(); any other vector belongs to the caller and is simply walked backwards.
    if (&receivers == &listeners)
        notifyListeners (tell);
    else
        for (auto i = receivers.size(); i > 0; --i)
            tell (*receivers[i - 1]);
}

void ReferenceTrackViewController::setRow (int id, const FileRow& row)
{
    const auto found = rows.find (id);
    if (found == rows.end())
    {
        // The lambda copies the row although stored is a reference, so the listeners do not depend
        // on the map entry surviving the call.
        const auto& stored = rows.emplace (id, row).first->second;
        notifyListeners ([id, stored] (Listener& l) { l.rowChanged (id, allChanged, stored); });
        return;
    }

    auto& stored = found->second;
    // Has to run before the fields are overwritten, or it would find no difference. The stored
    // path is kept, as the id stands for it.
    const auto flags = stored.compare (row);
    stored.title = row.title;
    stored.code = row.code;
    stored.progress = row.progress;

    if (flags != 0)
        notifyListeners ([id, flags, stored] (Listener& l) { l.rowChanged (id, flags, stored); });
}

void ReferenceTrackViewController::addLoadingRow (int id, const std::string& entry)
{
    const auto [path, title] = splitLoadingEntry (entry);
    // A dragged row with the same id is taken over in place: its code moves on to analyzing and
    // its progress restarts at 0.
    setRow (id, { path, title, Codes::analyzing, 0 });
}

std::pair<juce::String, juce::String> ReferenceTrackViewController::splitLoadingEntry (const std::string& entry)
{
    // For a 5-character path and a 1-character title the entry has 7 characters and the separator
    // is at 5, which leaves 7 - 5 - 1 = 1 for the title. Without a separator the whole entry is
    // the path.
    const auto separator = entry.find (entrySeparator);
    if (separator == std::string::npos)
        return { juce::String::fromUTF8 (entry.data(), (int) entry.size()), {} };

    return { juce::String::fromUTF8 (entry.data(), (int) separator),
             juce::String::fromUTF8 (entry.data() + separator + 1, (int) (entry.size() - separator - 1)) };
}

std::string ReferenceTrackViewController::makeLoadingEntry (const juce::String& path, const juce::String& title)
{
    auto entry = path.toStdString();
    // Appended as a single character, because a NUL inside a C string would end it. UTF-8 text has
    // zero bytes only for NUL itself, so the first one found is the separator.
    entry.push_back (entrySeparator);
    entry += title.toStdString();
    return entry;
}

juce::String ReferenceTrackViewController::getResultText (int code)
{
    if (! zuvo::readingStatusTexts.contains (code))
        return {};
    const auto text = zuvo::readingStatusTexts.at (code);
    return juce::String (text.data(), text.size());
}
