#pragma once

#include <map>
#include <string>
#include <vector>

#include <zuvo_processing/zuvo_processing.h>

/** The preset requests, shared with the preset views: both sides hold this one table. The folder
    request's id is the empty text. */
struct PresetRequests
{
    static constexpr movra::RequestSpecConstants<bool, std::string> savePreset { "save_preset" };
    static constexpr movra::RequestSpecConstants<bool, std::string> selectPreset { "select_preset" };
    static constexpr movra::RequestSpecConstants<void, std::string> updateSelectedPreset { "update_selected_preset" };
    // The list travels as a list of names: any character a file name may hold, ";" too, stays
    // inside its name.
    static constexpr movra::RequestSpecConstants<void, std::vector<std::string>> updatePresetList { "update_preset_list" };
    static constexpr movra::RequestSpecConstants<std::string> getSelectedPreset { "get_selected_preset" };
    static constexpr movra::RequestSpecConstants<std::vector<std::string>> getPresetList { "get_preset_list" };
    static constexpr movra::RequestSpecConstants<void> loadPresetList { "load_preset_list" };
    static constexpr movra::RequestSpecConstants<void, std::string> showPresetError { "show_preset_error" };
    static constexpr movra::RequestSpecConstants<std::string> getPresetFolder { "" };
};

/** Keeps the preset files of the user's preset folder, the selected preset, saves the current
    state (without the view tree) as a preset and applies a preset's state.

    Requests and the rescan run on the message thread; the state attributes run on the thread of
    the state call (the host's, or the message thread inside a preset save or load). */
class PresetController : public zuvo::ProcessingController
{
public:
    static constexpr std::string_view controllerName = "PresetController";
    static constexpr const char* defaultPresetName = "default";
    static const juce::Identifier selectedPresetIndexId;

    explicit PresetController (zuvo::ProcessingController& parent);

    /** Writes the current state under the name (replacing any file of that name) and selects it. */
    bool savePreset (const std::string& name);

    /** Makes the preset "default" hold the current state, which the main controller calls while
        every parameter still holds its default, and selects it. The file is written only when it
        is missing, is no preset of ours or holds another state: hosts build an instance at every
        plug-in scan, and an unchanged file is left as it is. */
    bool saveDefaultPreset();

    /** Applies the named preset's state and makes it the selection. */
    bool selectPreset (const std::string& name);

    /** The name of the selected preset, or "default" when the selection is not in the list. */
    std::string getSelectedPresetName() const;

    /** The preset names (paths relative to the preset folder), in the order of their keys. */
    std::vector<std::string> getPresetNames() const;

    /** Lists the preset folder anew, within the bound of PresetFolderScan; entries removed
        outside the plug-in vanish. */
    void scanPresetFolder();

    juce::NamedValueSet getStateAttributes() override;
    void restoreStateAttributes (const juce::NamedValueSet& attributes) override;

    /** <documents>/korvane/arvoQuintel/Presets */
    static juce::File getPresetFolder();

    static constexpr const char* invalidNameText = "The preset name contains invalid characters!";

    /** The reason a name cannot be saved as a preset, or nullptr when it can: the name must be a
        single, visible file name inside the preset folder that its file system can hold. */
    const char* findNameError (const std::string& name) const;

    /** The file of a preset name (a path relative to the preset folder) inside the folder, or no
        file when the name cannot be one there. */
    juce::File getPresetFile (const juce::String& name) const;

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };

    bool validateAndSavePreset (const std::string& name);
    bool applyPreset (const std::string& name, bool applyState);
    bool loadPresetData (int index);
    int findPresetIndex (const std::string& name) const;
    void sendError (const juce::String& text);

    juce::File presetFolder;
    std::map<int, Entry> presets;
    std::atomic<int> selectedPresetIndex { 0 };
    std::atomic<bool> isApplyingPreset { false };
};
