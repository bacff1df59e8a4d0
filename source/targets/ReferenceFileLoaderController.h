#pragma once

#include <cmath>

#include "ReferenceFileLoaderModel.h"

namespace Common
{
/** The processor side of reference-track loading: answers the view's requests to load, cancel and
    list files, hands every finished target to the target controller and reports each step of
    every load to the view as notifications. It shares the main controller's links but is no node
    of the controller tree and keeps no state. Everything runs on the message thread. */
template <typename LTASAnalyzer, typename ReferenceFileTarget, typename TargetController>
class ReferenceFileLoaderController : public zuvo::ProcessingController,
                                      private ReferenceFileLoaderModel<LTASAnalyzer, ReferenceFileTarget>::Listener
{
public:
    using Model = ReferenceFileLoaderModel<LTASAnalyzer, ReferenceFileTarget>;
    using Result = typename Model::Result;
    using IdMap = std::map<std::int32_t, std::string>;

    /** The request ids this controller answers and the notifications it sends. */
    struct Requests
    {
        movra::RequestSpecConstants<void, std::string> loadReferenceTrack { "load_reference_track" };
        movra::RequestSpecConstants<void, movra::NoValue> cancelLoadingReferenceTracks { "cancel_loading_reference_tracks" };
        movra::RequestSpecConstants<void, std::int32_t> setNumReferenceTracksBeingLoaded { "set_num_reference_tracks_being_loaded" };
        movra::RequestSpecConstants<std::int32_t, movra::NoValue> getNumReferenceTracksBeingLoaded { "get_num_reference_tracks_being_loaded" };
        movra::RequestSpecConstants<bool, std::string> getIsFileExtensionSupported { "get_is_file_extension_supported" };
        movra::RequestSpecConstants<void, IdMap> setReferenceTrackLoadingStarted { "set_reference_track_loading_started" };
        movra::RequestSpecConstants<void, std::vector<std::int32_t>> setReferenceTrackLoadingResult { "set_reference_track_loading_result" };
        movra::RequestSpecConstants<void, std::vector<std::int32_t>> setReferenceTrackLoadingProgress { "set_reference_track_loading_progress" };
        movra::RequestSpecConstants<IdMap, movra::NoValue> getReferenceTrackListBeingLoaded { "get_reference_track_list_being_loaded" };
    };

    ReferenceFileLoaderController (zuvo::ProcessingController& mainController, TargetController& targets,
                                   const Requests& requestIds = Requests())
        : zuvo::ProcessingController (mainController),
          targetController (targets),
          model ([this] (std::unique_ptr<ReferenceFileTarget>&& target) { return addLoadedTarget (std::move (target)); }),
          requests (requestIds)
    {
        model.addListener (this);

        registerRequestHandler (requests.loadReferenceTrack, [this] (const std::string& path) { loadFile (path); });
        registerRequestHandler (requests.cancelLoadingReferenceTracks, [this] { model.cancelAll(); });
        registerRequestHandler (requests.getNumReferenceTracksBeingLoaded, [this] { return (std::int32_t) model.getNumFilesBeingLoaded(); });
        registerRequestHandler (requests.getIsFileExtensionSupported, [this] (const std::string& extension) { return isFileExtensionSupported (extension); });
        registerRequestHandler (requests.getReferenceTrackListBeingLoaded, [this] { return getFileListBeingLoaded(); });
    }

    ~ReferenceFileLoaderController() override { model.removeListener (this); }

    /** The id a view uses for a file: the 32-bit hash of its full path. */
    static std::int32_t fileId (const juce::String& path) { return (std::int32_t) path.hashCode(); }

    /** Path, a NUL character, then the title: a path may hold a line feed, never a NUL, so the
        view can always tell where the path ends. */
    static std::string listEntryText (const juce::String& path, const juce::String& title)
    {
        auto entry = path.toStdString();
        entry.push_back ('\0');
        return entry + title.toStdString();
    }

    /** Fraction read to whole percent, halves to the even neighbour. */
    static std::int32_t toPercent (float fraction) { return Model::toPercent (fraction); }

    Model& getModel() noexcept { return model; }

private:
    /** The path's bytes are taken as they are: a name that is not valid UTF-8 (an old Latin-1
        name, say) must reach the file system unchanged, and JUCE keeps such bytes only when it
        is told their length. */
    void loadFile (const std::string& path)
    {
        const auto text = juce::String::fromUTF8 (path.data(), (int) path.size());
        model.loadFile (juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File());
    }

    bool isFileExtensionSupported (const std::string& extension) const
    {
        return model.isFileExtensionSupported (juce::String::fromUTF8 (extension.data(), (int) extension.size()));
    }

    IdMap getFileListBeingLoaded() const
    {
        IdMap list;
        for (const auto& [hash, pathAndTitle] : model.getFileList())
            list[fileId (pathAndTitle.first)] = listEntryText (pathAndTitle.first, pathAndTitle.second);
        return list;
    }

    /** The sink of the model: takes a finished target unless the track slots are full or a held
        track has the same name. The target controller decides both as it adds, under the tracks'
        lock: a state restore on the host's thread may fill the slots at any moment. */
    int addLoadedTarget (std::unique_ptr<ReferenceFileTarget> target)
    {
        using Added = typename TargetController::TrackAdded;
        using Codes = zuvo::ReadingCodes;
        switch (targetController.addReferenceTarget (std::move (target)))
        {
            case Added::added: return Codes::success;
            case Added::slotsFull: return Codes::maximumTracksReached;
            case Added::sameName: return Codes::alreadyLoaded;
        }
        return Codes::maximumTracksReached;
    }

    std::int32_t idOf (juce::int64 pathHash) const
    {
        const auto found = filesBeingLoaded.find (pathHash);
        return fileId (found != filesBeingLoaded.end() ? found->second.first : juce::String());
    }

    movra::Requests& notifications() const { return getProcessorMemory().requests; }

    //==============================================================================
    void numLoadingChanged (int numFiles) override
    {
        filesBeingLoaded = model.getFileList();
        notifications().notify (requests.setNumReferenceTracksBeingLoaded, (std::int32_t) numFiles);
    }

    void loadingStarted (juce::int64 pathHash) override
    {
        std::pair<juce::String, juce::String> pathAndTitle;
        try
        {
            pathAndTitle = model.getPathAndTitle (pathHash);
        }
        catch (const std::out_of_range&)
        {
            return;
        }
        filesBeingLoaded[pathHash] = pathAndTitle;
        notifications().notify (requests.setReferenceTrackLoadingStarted,
                                IdMap { { fileId (pathAndTitle.first), listEntryText (pathAndTitle.first, pathAndTitle.second) } });
    }

    void loadingResult (juce::int64 pathHash, const Result& result) override
    {
        notifications().notify (requests.setReferenceTrackLoadingResult, std::vector<std::int32_t> { idOf (pathHash), result.code });
    }

    void loadingProgress (juce::int64 pathHash, float fraction) override
    {
        notifications().notify (requests.setReferenceTrackLoadingProgress, std::vector<std::int32_t> { idOf (pathHash), toPercent (fraction) });
    }

    TargetController& targetController;
    Model model;
    const Requests requests;
    std::map<juce::int64, std::pair<juce::String, juce::String>> filesBeingLoaded;
};
} // namespace Common
