/*
 * Turns preset requests into files in one folder and turns those files back into processor state.
 * A folder scan numbers the accepted files, and the selection is held as such a number, not as a
 * name. Saving writes the main controller's state bytes, enters the name in the list and selects
 * it; selecting reads the bytes back and hands them to the main controller. While that runs,
 * isApplyingPreset keeps the state attributes from touching the selection. A failed read or write
 * goes out as showPresetError and returns false.
 */
#include "PresetController.h"

const juce::Identifier PresetController::selectedPresetIndexId { "selectedPresetIndex" };

PresetController::PresetController (zuvo::ProcessingController& parent)
    : zuvo::ProcessingController (parent, controllerName),
      presetFolder (getPresetFolder())
{
    // Requests to save pass through the name checks; a direct call to savePreset does not, which
    // is how "default" can be written at all.
    registerRequestHandler (PresetRequests::savePreset, [this] (const std::string& name) { return validateAndSavePreset (name); });
    registerRequestHandler (PresetRequests::getPresetList, [this] { return getPresetListString(); });
    registerRequestHandler (PresetRequests::loadPresetList, [this] { scanPresetFolder(); });
    registerRequestHandler (PresetRequests::selectPreset, [this] (const std::string& name) { return selectPreset (name); });
    registerRequestHandler (PresetRequests::getSelectedPreset, [this] { return getSelectedPresetName(); });
    scanPresetFolder();
}

juce::File PresetController::getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("korvane")
        .getChildFile (juce::String ("arvoQuintel").removeCharacters (" "))
        .getChildFile ("Presets");
}

// Rebuilds the whole list and announces it. The folder is created first, so a first run finds an
// empty list and a later save has somewhere to write.
void PresetController::scanPresetFolder()
{
    presetFolder.createDirectory();
    presets.clear();

    int index = 0;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, true, "*"))
    {
        // The search is recursive, so a name can contain a subfolder, such as "Bass/Deep". The
        // number advances only for accepted files, which leaves no gaps.
        const auto name = file.getRelativePathFrom (presetFolder);
        // Files and folders whose names start with a period are not presets.
        if (! name.startsWithChar ('.') && ! name.contains (juce::File::getSeparatorString() + "."))
            presets[index++] = name;
    }

    getProcessorMemory().requests.notify (PresetRequests::updatePresetList, getPresetListString());
}

std::string PresetController::getPresetListString() const
{
    juce::StringArray names;
    // The map iterates by number, so a name's position in the joined text equals its index.
    for (const auto& [index, name] : presets)
        names.add (name);
    return names.joinIntoString (";").toStdString();
}

int PresetController::findPresetIndex (const std::string& name) const
{
    // An unknown name yields the list size, which is both "not found" and the next free number.
    // With presets 0 to 2 the result is 3: savePreset fills that slot, selectPreset finds nothing
    // there. This relies on the numbers having no gaps.
    for (const auto& [index, presetName] : presets)
        if (presetName == juce::String (name))
            return index;

    return (int) presets.size();
}

std::string PresetController::getSelectedPresetName() const
{
    const auto found = presets.find (selectedPresetIndex.load());
    return found != presets.end() ? found->second.toStdString() : std::string ("default");
}

bool PresetController::validateAndSavePreset (const std::string& name)
{
    const juce::String text (name);
    const char* error = nullptr;

    // The first test that matches decides the message. The last one compares the name with its
    // legal form, which also rejects ";", the separator of the preset list.
    if (name == "default")
        error = "You cannot overwrite the default preset!";
    else if (name.empty())
        error = "The preset name cannot be empty!";
    else if (text.startsWithChar ('.'))
        error = "You cannot save presets starting with period!";
    else if (text != juce::File::createLegalFileName (text))
        error = "The preset name contains invalid characters!";

    if (error != nullptr)
    {
        getProcessorMemory().requests.notify (PresetRequests::showPresetError, std::string (error));
        return false;
    }

    return savePreset (name);
}

bool PresetController::savePreset (const std::string& name)
{
    const auto bytes = getMainController().getStateAsBytes (false);
    const auto file = presetFolder.getChildFile (juce::String (name));

    // On failure the list and the selection stay as they were.
    if (! file.replaceWithData (bytes.data(), bytes.size()))
    {
        getProcessorMemory().requests.notify (PresetRequests::showPresetError,
                                              ("Preset could not be saved: " + file.getFullPathName()
                                               + "\nPlease check the permissions of the folder.").toStdString());
        return false;
    }

    // An existing name keeps its number, so overwriting a preset adds no second entry.
    const auto index = findPresetIndex (name);
    presets[index] = juce::String (name);
    getProcessorMemory().requests.notify (PresetRequests::updatePresetList, getPresetListString());

    // The file holds the current state, so selecting it applies nothing. This matters when the
    // main controller saves "default" while the processor is still being built.
    selectedPresetIndex.store (index);
    return selectPreset (name);
}

bool PresetController::selectPreset (const std::string& name)
{
    const auto index = findPresetIndex (name);
    const auto found = presets.find (index);

    if (found == presets.end())
        return false;

    // Choosing the selected preset again reads no file and applies nothing; only the notification
    // below is sent.
    if (index != selectedPresetIndex.load())
    {
        juce::MemoryBlock data;
        const auto file = presetFolder.getChildFile (found->second);

        // An empty file counts as unreadable. The return comes before the index is stored, so the
        // earlier selection remains.
        if (! file.loadFileAsData (data) || data.isEmpty())
        {
            getProcessorMemory().requests.notify (PresetRequests::showPresetError,
                                                  ("Preset could not be loaded: " + file.getFullPathName()
                                                   + "\nPlease check the permissions of the folder.").toStdString());
            return false;
        }

        // Both are set before the state is applied, so code that runs during the call already sees
        // the new selection and leaves it alone.
        isApplyingPreset.store (true);
        selectedPresetIndex.store (index);
        try
        {
            getMainController().setStateFromBytes ({ static_cast<const std::byte*> (data.getData()), data.getSize() });
        }
        catch (...)
        {
            // Without this reset an exception would leave the flag up, and the selection would no
            // longer be saved or restored.
            isApplyingPreset.store (false);
            throw;
        }
        isApplyingPreset.store (false);
    }

    getProcessorMemory().requests.notify (PresetRequests::updateSelectedPreset, name);
    return true;
}

juce::NamedValueSet PresetController::getStateAttributes()
{
    juce::NamedValueSet attributes;
    if (! isApplyingPreset.load())
        attributes.set (selectedPresetIndexId, selectedPresetIndex.load());
    return attributes;
}

void PresetController::restoreStateAttributes (const juce::NamedValueSet& attributes)
{
    // A preset's bytes may carry the index that was selected when it was saved; taking it over
    // would replace the preset just chosen.
    if (isApplyingPreset.load())
        return;

    // A state without the attribute keeps the current index. A number outside the list is accepted
    // here and shows up as "default" in getSelectedPresetName.
    if (const auto* index = attributes.getVarPointer (selectedPresetIndexId))
        selectedPresetIndex.store ((int) *index);
}
