#include "PresetController.h"

#include "processing/ProductName.h"

#include <movra_state/movra_state.h>

#include <google/protobuf/util/message_differencer.h>

#include <algorithm>

const juce::Identifier PresetController::selectedPresetIndexId { "selectedPresetIndex" };

namespace
{
juce::String folderError (const char* what, const juce::File& file)
{
    return juce::String ("Preset could not be ") + what + ": " + file.getFullPathName()
         + "\nPlease check the permissions of the folder.";
}

bool isHidden (const juce::String& relativePath)
{
    return relativePath.startsWithChar ('.') || relativePath.contains (juce::File::getSeparatorString() + ".");
}

/** Writes next to the target and renames over it, so a crash or a full disk never leaves a
    truncated preset behind. */
bool replaceFileAtomically (const juce::File& target, const std::vector<std::byte>& bytes)
{
    if (bytes.empty())
        return false;

    // A hidden temporary name: a scan running meanwhile does not list it.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (bytes.data(), bytes.size()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

/** Whether two states of this product hold the same values. The selection index a state carries
    is left out: it is ignored when a preset is applied, and it follows the folder's listing. */
bool holdsSameState (const juce::MemoryBlock& stored, const std::vector<std::byte>& current)
{
    auto a = movra::PluginStateFormat::read (stored.getData(), (int) stored.getSize(), productName);
    auto b = movra::PluginStateFormat::read (current.data(), (int) current.size(), productName);
    if (a == nullptr || b == nullptr)
        return false;

    for (auto* state : { a.get(), b.get() })
    {
        auto& children = *state->mutable_processor_state()->mutable_child_trees();
        if (const auto presets = children.find (std::string (PresetController::controllerName)); presets != children.end())
            presets->second.mutable_attributes()->erase (PresetController::selectedPresetIndexId.toString().toStdString());
    }
    // Compared as messages, not as bytes: the order in which maps are encoded is not fixed.
    return google::protobuf::util::MessageDifferencer::Equals (*a, *b);
}
} // namespace

PresetController::PresetController (zuvo::ProcessingController& parent)
    : zuvo::ProcessingController (parent, controllerName),
      presetFolder (getPresetFolder())
{
    registerRequestHandler (PresetRequests::savePreset, [this] (const std::string& name) { return validateAndSavePreset (name); });
    registerRequestHandler (PresetRequests::getPresetList, [this] { return getPresetListString(); });
    registerRequestHandler (PresetRequests::loadPresetList, [this] { scanPresetFolder(); });
    registerRequestHandler (PresetRequests::selectPreset, [this] (const std::string& name) { return selectPreset (name); });
    registerRequestHandler (PresetRequests::getSelectedPreset, [this] { return getSelectedPresetName(); });
    registerRequestHandler (PresetRequests::getPresetFolder, [this] { return presetFolder.getFullPathName().toStdString(); });
    scanPresetFolder();
}

juce::File PresetController::getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("korvane")
        .getChildFile (juce::String (productName.data(), productName.size()).removeCharacters (" "))
        .getChildFile ("Presets");
}

void PresetController::scanPresetFolder()
{
    presetFolder.createDirectory();

    // The list is built anew with dense keys: presets removed outside the plug-in vanish, and a
    // new preset (largest key + 1) never lands on a stale entry. The selection follows its name
    // to its new key.
    const auto selectedName = getSelectedPresetName();
    presets.clear();
    int key = 0;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, true, "*",
                                                         juce::File::FollowSymlinks::noCycles))
    {
        const auto name = file.getRelativePathFrom (presetFolder);
        if (! isHidden (name))
            presets[key++].name = name;
    }
    selectedPresetIndex.store (findPresetIndex (selectedName));

    getProcessorMemory().requests.notify (PresetRequests::updatePresetList, getPresetListString());
}

std::string PresetController::getPresetListString() const
{
    juce::StringArray names;
    for (const auto& [index, entry] : presets)
        names.add (entry.name);
    return names.joinIntoString (";").toStdString();
}

int PresetController::findPresetIndex (const std::string& name) const
{
    const juce::String text (juce::CharPointer_UTF8 (name.c_str()));
    for (const auto& [index, entry] : presets)
        if (entry.name == text)
            return index;

    return presets.empty() ? 0 : presets.rbegin()->first + 1;
}

std::string PresetController::getSelectedPresetName() const
{
    const auto found = presets.find (selectedPresetIndex.load());
    return found != presets.end() ? found->second.name.toStdString() : std::string (defaultPresetName);
}

const char* PresetController::findNameError (const std::string& name)
{
    const juce::String text (juce::CharPointer_UTF8 (name.c_str()));

    if (name == defaultPresetName)
        return "You cannot overwrite the default preset!";
    if (name.empty())
        return "The preset name cannot be empty!";
    if (text.startsWithChar ('.'))
        return "You cannot save presets starting with period!";

    const auto hasControlCharacter = std::any_of (name.begin(), name.end(), [] (char c)
                                                  { return (unsigned char) c < 0x20 || c == 0x7f; });
    if (hasControlCharacter || text != juce::File::createLegalFileName (text))
        return "The preset name contains invalid characters!";

    return nullptr;
}

void PresetController::sendError (const juce::String& text)
{
    getProcessorMemory().requests.notify (PresetRequests::showPresetError, text.toStdString());
}

bool PresetController::validateAndSavePreset (const std::string& name)
{
    if (const auto* error = findNameError (name))
    {
        sendError (error);
        return false;
    }

    return savePreset (name);
}

bool PresetController::savePreset (const std::string& name)
{
    const auto bytes = getMainController().getStateAsBytes (false);
    const auto file = presetFolder.getChildFile (juce::String (juce::CharPointer_UTF8 (name.c_str())));

    if (! replaceFileAtomically (file, bytes))
    {
        sendError (folderError ("saved", file));
        return false;
    }

    const auto index = findPresetIndex (name);
    presets[index] = { juce::String (juce::CharPointer_UTF8 (name.c_str())), juce::MemoryBlock (bytes.data(), bytes.size()) };
    getProcessorMemory().requests.notify (PresetRequests::updatePresetList, getPresetListString());

    // The file holds the current state: selecting it applies nothing. This matters when the main
    // controller saves "default" while the processor is still being built.
    return applyPreset (name, false);
}

bool PresetController::saveDefaultPreset()
{
    juce::MemoryBlock stored;
    if (presetFolder.getChildFile (defaultPresetName).loadFileAsData (stored)
        && holdsSameState (stored, getMainController().getStateAsBytes (false)))
        return applyPreset (defaultPresetName, false);

    return savePreset (defaultPresetName);
}

bool PresetController::selectPreset (const std::string& name)
{
    // A choice of the user always applies the preset, also when its name is the selection:
    // a restored selection index may stem from an older listing of the folder.
    return applyPreset (name, true);
}

bool PresetController::applyPreset (const std::string& name, bool applyState)
{
    const auto index = findPresetIndex (name);
    if (! loadPresetData (index))
        return false;

    if (applyState)
    {
        const auto& data = presets.at (index).data;
        isApplyingPreset.store (true);
        selectedPresetIndex.store (index);
        try
        {
            getMainController().setStateFromBytes ({ static_cast<const std::byte*> (data.getData()), data.getSize() });
        }
        catch (...)
        {
            isApplyingPreset.store (false);
            throw;
        }
        isApplyingPreset.store (false);
    }
    else
    {
        selectedPresetIndex.store (index);
    }

    getProcessorMemory().requests.notify (PresetRequests::updateSelectedPreset, name);
    return true;
}

bool PresetController::loadPresetData (int index)
{
    const auto found = presets.find (index);
    if (found == presets.end())
        return false;

    auto& entry = found->second;
    if (! entry.data.isEmpty())
        return true;

    const auto file = presetFolder.getChildFile (entry.name);
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.isEmpty())
    {
        sendError (folderError ("loaded", file));
        return false;
    }

    // Only a state of this product is applied: a corrupt or foreign file changes nothing.
    if (movra::PluginStateFormat::read (data.getData(), (int) data.getSize(), productName) == nullptr)
    {
        sendError ("Preset could not be loaded: " + file.getFullPathName()
                   + "\nThe file is not a preset of this plug-in.");
        return false;
    }

    entry.data = std::move (data);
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
    if (isApplyingPreset.load())
        return;

    if (const auto* index = attributes.getVarPointer (selectedPresetIndexId); index != nullptr && index->isInt())
        selectedPresetIndex.store ((int) *index);
}
