#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include <movra_juce_audio_processor_wrapper/movra_juce_audio_processor_wrapper.h>
#include <zuvo_utilities/zuvo_utilities.h>

/** The editor's one hub for reference tracks: it follows the track count and the active set,
    fetches each track's name and colour, keeps one row per dragged, chosen or loading file, and
    sends loads, unloads, cancels and activations to the processor. The track views are its
    listeners and never talk to the processor themselves. Message thread only. */
class ReferenceTrackViewController : public movra::ParameterListener
{
public:
    using IdMap = std::map<std::int32_t, std::string>;
    /** The rows' codes: the processor's results, and those this controller sets itself. */
    using Codes = zuvo::ReadingCodes;

    static constexpr int maximumTracks = 8;

    /** Which parts of a row changed. */
    enum ChangeFlags
    {
        titleChanged = 1,
        codeChanged = 2,
        progressChanged = 4,
        rowIsNew = 8,
        allChanged = 15
    };

    struct FileRow
    {
        juce::String path;
        juce::String title;
        int code = 0;
        int progress = 0;

        /** The flags of the fields in which other differs. */
        int compare (const FileRow& other) const;
    };

    struct Listener
    {
        virtual void numReferenceTracksChanged (unsigned) {}
        virtual void referenceTrackActiveChanged (unsigned, bool) {}
        virtual void referenceTrackInfoChanged (unsigned, const juce::String&, juce::Colour) {}
        virtual void numTracksBeingLoadedChanged (int) {}
        virtual void rowChanged (int, int, const FileRow&) {}
        virtual void draggedFilesChecked (int) {}
        virtual void droppedFilesSubmitted (bool) {}
        virtual void rowsCleared() {}
        virtual void referenceTargetsRestored (unsigned) {}

    protected:
        ~Listener() = default;
    };

    /** The request ids both sides use. The list entries carry the path and the title separated
        by a NUL character, which neither a path nor a title can contain. */
    struct Requests
    {
        static constexpr movra::RequestSpecConstants<void, std::string> loadReferenceTrack { "load_reference_track" };
        static constexpr movra::RequestSpecConstants<void, std::int32_t> unloadReferenceTrack { "unload_reference_track" };
        static constexpr movra::RequestSpecConstants<void, movra::NoValue> cancelLoadingReferenceTracks { "cancel_loading_reference_tracks" };
        static constexpr movra::RequestSpecConstants<std::string, std::int32_t> getReferenceTrackDisplayName { "get_reference_track_display_name" };
        static constexpr movra::RequestSpecConstants<std::int32_t, std::int32_t> getReferenceTrackColourArgb { "get_reference_track_colour_argb" };
        static constexpr movra::RequestSpecConstants<bool, std::string> getIsFileExtensionSupported { "get_is_file_extension_supported" };
        static constexpr movra::RequestSpecConstants<void, std::int32_t> setNumReferenceTracksBeingLoaded { "set_num_reference_tracks_being_loaded" };
        static constexpr movra::RequestSpecConstants<std::int32_t, movra::NoValue> getNumReferenceTracksBeingLoaded { "get_num_reference_tracks_being_loaded" };
        static constexpr movra::RequestSpecConstants<void, IdMap> setReferenceTrackLoadingStarted { "set_reference_track_loading_started" };
        static constexpr movra::RequestSpecConstants<void, std::vector<std::int32_t>> setReferenceTrackLoadingResult { "set_reference_track_loading_result" };
        static constexpr movra::RequestSpecConstants<void, std::vector<std::int32_t>> setReferenceTrackLoadingProgress { "set_reference_track_loading_progress" };
        static constexpr movra::RequestSpecConstants<IdMap, movra::NoValue> getReferenceTrackListBeingLoaded { "get_reference_track_list_being_loaded" };
        static constexpr movra::RequestSpecConstants<void, movra::NoValue> referenceFileTargetsRestored { "reference_file_targets_restored" };
    };

    static constexpr const char* ownerId = "ReferenceTrackViewController";
    static constexpr char entrySeparator = '\0';

    explicit ReferenceTrackViewController (movra::TopLevelViewEndpoint& endpoint);
    ~ReferenceTrackViewController() = default;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Sends the complete current state to that one listener. */
    void updateListener (Listener* listener);

    void attach();
    void detach();

    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    /** Marks each file as accepted, refused for lack of slots or unsupported, a path given more
        than once counting once; the number accepted. */
    int checkDraggedFiles (const juce::StringArray& paths);

    /** Sends every accepted file for loading, in the order dragged; whether there was any. */
    bool loadDroppedFiles();

    void cancelFileDrag();

    void setReferenceTrackActive (unsigned index, bool active);
    void unloadReferenceTrack (int index);
    void cancelLoadingReferenceTracks();
    void loadReferenceTrack (const juce::String& path);
    int getNumReferenceTracksBeingLoaded();
    void refreshTrackInfo (unsigned index, const std::vector<Listener*>& receivers);

    void setRow (int id, const FileRow& row);
    void addLoadingRow (int id, const std::string& entry);

    /** The path and the title of a list entry. */
    static std::pair<juce::String, juce::String> splitLoadingEntry (const std::string& entry);

    /** Path, separator, title: how the processor writes a list entry. */
    static std::string makeLoadingEntry (const juce::String& path, const juce::String& title);

    /** The status text of a code, empty for an unknown one. */
    static juce::String getResultText (int code);

    static int fileId (const juce::String& path) { return (int) path.hashCode(); }

    const std::map<int, FileRow>& getRows() const noexcept { return rows; }
    unsigned getNumReferenceTracks() const noexcept { return numTracks; }
    std::bitset<maximumTracks> getActiveSet() const noexcept { return activeSet; }

private:
    template <typename F>
    void notifyListeners (F&& call)
    {
        // A listener may remove itself or others while it is told: the index is clamped anew.
        for (auto i = listeners.size(); i > 0;)
        {
            i = std::min (i, listeners.size());
            if (i == 0)
                break;
            --i;
            call (*listeners[i]);
        }
    }

    void unregisterRequestListeners (movra::Requests& requests);
    void handleRowUpdate (const std::vector<std::int32_t>& idAndValue, bool isCode);

    movra::TopLevelViewEndpoint& endpoint;
    std::bitset<maximumTracks> activeSet;
    unsigned numTracks = 0;
    std::map<int, FileRow> rows;
    /** The rows of the last drag check, in the order dragged: the order they are loaded in. */
    std::vector<int> draggedRows;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ReferenceTrackViewController)
};
