#pragma once

#include <map>

#include <zuvo_processing/zuvo_processing.h>

/* A minimal form of the preset controller until the presets are built: the same requests,
   notifications, state attribute and preset files, without caching or scanning beyond the
   preset folder's own files. */

/** The preset requests, shared with the preset views. */
struct PresetRequests
{
    static constexpr movra::RequestSpecConstants<bool, std::string> savePreset { "save_preset" };
    static constexpr movra::RequestSpecConstants<bool, std::string> selectPreset { "select_preset" };
    static constexpr movra::RequestSpecConstants<void, std::string> updateSelectedPreset { "update_selected_preset" };
    static constexpr movra::RequestSpecConstants<void, std::string> updatePresetList { "update_preset_list" };
    static constexpr movra::RequestSpecConstants<std::string> getSelectedPreset { "get_selected_preset" };
    static constexpr movra::RequestSpecConstants<std::string> getPresetList { "get_preset_list" };
    static constexpr movra::RequestSpecConstants<void> loadPresetList { "load_preset_list" };
    static constexpr movra::RequestSpecConstants<void, std::string> showPresetError { "show_preset_error" };
};

/** Keeps the preset files of the user's preset folder, the selected preset, saves the current
    state (without the view tree) as a preset and applies a preset's state. Message thread,
    except the state attributes, which run on the thread of the state call. */
class PresetController : public zuvo::ProcessingController
{
public:
    static constexpr std::string_view controllerName = "PresetController";
    static const juce::Identifier selectedPresetIndexId;

    explicit PresetController (zuvo::ProcessingController& parent);

    /** Writes the current state under the name (replacing the file) and selects it. */
    bool savePreset (const std::string& name);

    /** Applies the preset's state when it is not the selected one already. */
    bool selectPreset (const std::string& name);

    /** The name of the selected preset, or "default" when the selection is not in the list. */
    std::string getSelectedPresetName() const;

    /** The preset names, joined with ";". */
    std::string getPresetListString() const;

    void scanPresetFolder();

    juce::NamedValueSet getStateAttributes() override;
    void restoreStateAttributes (const juce::NamedValueSet& attributes) override;

    /** <documents>/korvane/arvoQuintel/Presets */
    static juce::File getPresetFolder();

private:
    bool validateAndSavePreset (const std::string& name);
    int findPresetIndex (const std::string& name) const;

    juce::File presetFolder;
    std::map<int, juce::String> presets;
    std::atomic<int> selectedPresetIndex { 0 };
    std::atomic<bool> isApplyingPreset { false };
};
