#include "PresetController.h"
#include "PresetFolderScan.h"

#include "product/ProductName.h"

#include <movra_state/movra_state.h>


#include <algorithm>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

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

/** The file of a preset name (its path relative to the folder), or no file when the name cannot
    be one inside the folder. The path is joined by hand: getChildFile reads a leading "~" as a
    home folder ("~", "~root") and a leading separator as the root, so a preset named like that
    would be written or read elsewhere. */
juce::File fileInFolder (const juce::File& folder, const juce::String& relativePath)
{
    const auto separator = juce::File::getSeparatorString();
    const auto parts = juce::StringArray::fromTokens (relativePath, separator, "");
    if (relativePath.isEmpty() || std::any_of (parts.begin(), parts.end(), [] (const juce::String& part)
                                               { return part.isEmpty() || part == "." || part == ".."; }))
        return {};

    const juce::File file (folder.getFullPathName() + separator + relativePath);
    if (! file.isAChildOf (folder) || file.getRelativePathFrom (folder) != relativePath)
        return {};
    return file;
}

/** What a save adds to the name for the hidden temporary file it writes first (JUCE's
    TemporaryFile): a leading period, "_temp" and up to eight hexadecimal digits. */
constexpr long temporaryNameExtraBytes = 1 + 5 + 8;

/** Whether the file of this name, and the temporary file a save writes beside it, fit what the
    folder's file system allows. It counts the bytes of a name, not its characters: 85 CJK
    characters are 255 bytes in UTF-8. */
bool fitsFileSystem (const juce::File& folder, const juce::String& name)
{
   #if JUCE_WINDOWS
    // NTFS counts UTF-16 units.
    const auto units = (long) (juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) / 2);
    return units + temporaryNameExtraBytes <= 255;
   #else
    const auto limit = [&folder] (int which, long fallback)
    {
        const auto value = ::pathconf (folder.getFullPathName().toRawUTF8(), which);
        return value > 0 ? value : fallback;
    };
    const auto nameBytes = (long) name.getNumBytesAsUTF8() + temporaryNameExtraBytes;
    const auto pathBytes = (long) folder.getFullPathName().getNumBytesAsUTF8() + 1 + nameBytes;
    return nameBytes <= limit (_PC_NAME_MAX, 255) && pathBytes < limit (_PC_PATH_MAX, 4096);
   #endif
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
    return movra::PluginStateFormat::holdSameContent (*a, *b);
}
} // namespace

PresetController::PresetController (zuvo::ProcessingController& parent)
    : zuvo::ProcessingController (parent, controllerName),
      presetFolder (getPresetFolder())
{
    registerRequestHandler (PresetRequests::savePreset, [this] (const std::string& name) { return validateAndSavePreset (name); });
    registerRequestHandler (PresetRequests::getPresetList, [this] { return getPresetNames(); });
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
    for (const auto& name : PresetFolderScan::scan (presetFolder).names)
    {
        // Only names that lead back to this very file are listed: selecting one opens nothing else.
        if (! isHidden (name) && fileInFolder (presetFolder, name) != juce::File())
            presets[key++].name = name;
    }
    selectedPresetIndex.store (findPresetIndex (selectedName));

    getProcessorMemory().requests.notify (PresetRequests::updatePresetList, getPresetNames());
}

std::vector<std::string> PresetController::getPresetNames() const
{
    std::vector<std::string> names;
    for (const auto& [index, entry] : presets)
        names.push_back (entry.name.toStdString());
    return names;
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

juce::File PresetController::getPresetFile (const juce::String& name) const
{
    return fileInFolder (presetFolder, name);
}

const char* PresetController::findNameError (const std::string& name) const
{
    if (name == defaultPresetName)
        return "You cannot overwrite the default preset!";
    if (name.empty())
        return "The preset name cannot be empty!";
    if (name.front() == '.')
        return "You cannot save presets starting with period!";

    const auto hasControlCharacter = std::any_of (name.begin(), name.end(), [] (char c)
                                                  { return (unsigned char) c < 0x20 || c == 0x7f; });
    if (hasControlCharacter || ! juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size()))
        return invalidNameText;

    // One file directly in the folder, whose name and temporary name the file system takes.
    const juce::String text (juce::CharPointer_UTF8 (name.c_str()));
    if (text != juce::File::createLegalFileName (text) || getPresetFile (text).getParentDirectory() != presetFolder
        || ! fitsFileSystem (presetFolder, text))
        return invalidNameText;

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
    const auto file = getPresetFile (juce::String (juce::CharPointer_UTF8 (name.c_str())));

    // A folder of that name is no place for a preset, as a name that cannot be a file.
    if (file == juce::File() || file.isDirectory())
    {
        sendError (invalidNameText);
        return false;
    }
    if (! replaceFileAtomically (file, bytes))
    {
        sendError (folderError ("saved", file));
        return false;
    }

    const auto index = findPresetIndex (name);
    presets[index] = { juce::String (juce::CharPointer_UTF8 (name.c_str())), juce::MemoryBlock (bytes.data(), bytes.size()) };
    getProcessorMemory().requests.notify (PresetRequests::updatePresetList, getPresetNames());

    // The file holds the current state: selecting it applies nothing. This matters when the main
    // controller saves "default" while the processor is still being built.
    return applyPreset (name, false);
}

bool PresetController::saveDefaultPreset()
{
    juce::MemoryBlock stored;
    if (getPresetFile (defaultPresetName).loadFileAsData (stored)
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

    const auto file = getPresetFile (entry.name);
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
