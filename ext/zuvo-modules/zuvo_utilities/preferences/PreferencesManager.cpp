/*
 * Keeps preferences as key/value pairs in an XML dictionary held in memory, where the element
 * after each "key" element is its value. The nested file class parses, searches, edits and saves
 * that dictionary; the manager around it adds the lock, the import of machine-wide defaults and
 * the notices to listeners. initialise must run first: until then reads give empty text and writes
 * are dropped. A read imports a missing value and then looks it up. A write compares against such
 * a read, saves the whole file and posts a message, so listeners run later on the message thread.
 */
#include "PreferencesManager.h"

#include "../statics/LibraryConstants.h"
#include "../statics/LibrarySingleton.h"

namespace zuvo
{
namespace
{
LibrarySingleton<PreferencesManager> preferencesManagerSingleton;

constexpr const char* propertyListDoctype =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";

// Guards the override below, which is shared by the whole process, while the lock inside a manager
// covers only that manager.
juce::SpinLock machineDefaultsFolderLock;
juce::File machineDefaultsFolderOverride;

bool mayComeFromMachineDefaults (const juce::String& key)
{
    // Consent must be the user's own answer, and the user id identifies one user: an installer's
    // machine-wide value must never stand in for either.
    return key != PreferenceKeys::analyticsConsentGiven && key != PreferenceKeys::analyticsUserId;
}

bool isKeyElement (const juce::XmlElement& element)
{
    return element.hasTagName ("key");
}
} // namespace

//==============================================================================
const std::map<int, juce::String> PreferencesManager::PListFile::valueTypeNames {
    { 0, "string" },
    { 1, "integer" },
    { 2, "bool" },
};

PreferencesManager::PListFile::PListFile (const juce::String& path)
    : fullPath (path)
{
}

bool PreferencesManager::PListFile::load()
{
    // The text is tested before a File is made from it, because juce::File expects an absolute
    // path.
    if (! juce::File::isAbsolutePath (fullPath))
        return false;

    const juce::File source (fullPath);

    if (! source.existsAsFile())
        return false;

    // Malformed XML gives null; root is replaced only on success, so a failed load keeps the
    // previous dictionary.
    auto xml = juce::parseXML (source);

    if (xml == nullptr)
        return false;

    if (xml->hasTagName ("dict"))
    {
        root = std::move (xml);
        return true;
    }

    if (auto* dictionary = xml->getChildByName ("dict"))
    {
        // The parsed document owns this child and is freed on return, so the dictionary is copied.
        // save writes the copy as the root element, and the next load of that file takes the
        // branch above.
        root = std::make_unique<juce::XmlElement> (*dictionary);
        return true;
    }

    return false;
}

bool PreferencesManager::PListFile::save() const
{
    if (root == nullptr || ! juce::File::isAbsolutePath (fullPath))
        return false;

    juce::XmlElement::TextFormat format;
    format.dtd = propertyListDoctype;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return root->writeTo (juce::File (fullPath), format);
}

void PreferencesManager::PListFile::resetToEmptyDictionary()
{
    root = std::make_unique<juce::XmlElement> ("dict");
}

// With duplicate keys the first one wins, here and in writeValue, so both work on the same entry.
// The returned element belongs to root and dies when load or resetToEmptyDictionary replaces it.
const juce::XmlElement* PreferencesManager::PListFile::getValueElement (const juce::String& key) const
{
    if (root == nullptr)
        return nullptr;

    // Only "key" elements name keys: a value that happens to read like a key must not match.
    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (isKeyElement (*child) && child->getAllSubText() == key)
            return child->getNextElement();

    return nullptr;
}

// Empty text stands for a missing key as well as for a value stored empty; only getValueElement
// tells them apart.
juce::String PreferencesManager::PListFile::getValue (const juce::String& key) const
{
    if (auto* element = getValueElement (key))
        return element->getAllSubText();

    return {};
}

bool PreferencesManager::PListFile::setValue (const juce::String& key, const juce::String& value)
{
    return writeValue (0, key, value);
}

// Changes the dictionary in memory first, then saves the whole file. False therefore means either
// an unknown type index, with nothing changed, or a failed save, with the new value already in
// memory.
bool PreferencesManager::PListFile::writeValue (int typeIndex, const juce::String& key, const juce::var& value)
{
    const auto typeName = valueTypeNames.find (typeIndex);

    if (typeName == valueTypeNames.end())
        return false;

    if (root == nullptr)
        resetToEmptyDictionary();

    const auto setText = [&value] (juce::XmlElement& element)
    {
        // The old text is a child node, so without this the new text would be appended to it.
        element.deleteAllChildElements();
        element.addTextElement (value.toString());
    };

    int childIndex = 0;

    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement(), ++childIndex)
    {
        if (! isKeyElement (*child) || child->getAllSubText() != key)
            continue;

        // The value belongs right after its key; a value of another type there is retyped rather
        // than searching on and overwriting the value of some later key.
        auto* valueElement = child->getNextElement();

        // The key has no value: it is the last child or another key follows. With the children key
        // A, key B, writing A stops at index 0 and inserts at 1, giving A, value, B.
        if (valueElement == nullptr || isKeyElement (*valueElement))
        {
            valueElement = new juce::XmlElement (typeName->second);
            root->insertChildElement (valueElement, childIndex + 1);
        }
        else if (! valueElement->hasTagName (typeName->second))
        {
            valueElement->setTagName (typeName->second);
        }

        setText (*valueElement);
        return save();
    }

    // An unknown key is appended together with its value, in this order, because lookups take the
    // element after the key.
    root->createNewChildElement ("key")->addTextElement (key);
    setText (*root->createNewChildElement (typeName->second));
    return save();
}

int PreferencesManager::PListFile::getInt (const juce::String& key) const
{
    return getValue (key).getIntValue();
}

// Accepts more spellings than the manager's getBool, which knows only trueText; a missing key
// reads as false.
bool PreferencesManager::PListFile::getBool (const juce::String& key) const
{
    const auto text = getValue (key);
    return text == "true" || text == "TRUE" || text == "1";
}

bool PreferencesManager::PListFile::setInt (const juce::String& key, int value)
{
    return writeValue (1, key, value);
}

bool PreferencesManager::PListFile::setBool (const juce::String& key, bool value)
{
    return writeValue (2, key, juce::String (value ? trueText : falseText));
}

//==============================================================================
PreferencesManager* PreferencesManager::getInstance()
{
    return preferencesManagerSingleton.getOrCreate();
}

PreferencesManager::PreferencesManager()
{
    // The weak-reference anchor exists before any thread posts a notification through it.
    juce::WeakReference<PreferencesManager> anchor (this);
    juce::ignoreUnused (anchor);
}

PreferencesManager::~PreferencesManager()
{
    preferencesManagerSingleton.clearIfCurrent (this);
}

juce::File PreferencesManager::getMachineDefaultsFile (const juce::String& applicationId)
{
    juce::File folder ("/etc/xdg");

    {
        // Held only while the override is copied; the path is put together after the lock is
        // released.
        const juce::SpinLock::ScopedLockType sl (machineDefaultsFolderLock);

        if (machineDefaultsFolderOverride != juce::File())
            folder = machineDefaultsFolderOverride;
    }

    return folder.getChildFile (applicationId).getChildFile ("defaults.plist");
}

void PreferencesManager::setMachineDefaultsFolder (const juce::File& folder)
{
    const juce::SpinLock::ScopedLockType sl (machineDefaultsFolderLock);
    machineDefaultsFolderOverride = folder;
}

void PreferencesManager::setRegistryPrefix (const juce::String& applicationId)
{
    machineDefaultsFile = getMachineDefaultsFile (applicationId);
}

void PreferencesManager::initialise (const juce::String& applicationId)
{
    const juce::ScopedLock sl (lock);

    // Set under the lock, so that no reader pairs one product's file with another product's
    // defaults.
    setRegistryPrefix (applicationId);

   #if JUCE_MAC
    const auto folder = juce::File ("~/Library/Preferences");
   #else
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (applicationId);
   #endif
    const auto path = folder.getChildFile (applicationId + ".plist");

    auto loaded = std::make_unique<PListFile> (path.getFullPathName());

    // A missing file, or one without a readable dictionary, is replaced by an empty one. If that
    // save fails, the manager still works from memory, and a later write tries the file again.
    if (! loaded->load())
    {
        loaded->resetToEmptyDictionary();
        folder.createDirectory();
        loaded->save();
    }

    file = std::move (loaded);
    initialised = true;
}

juce::File PreferencesManager::getFile()
{
    const juce::ScopedLock sl (lock);
    return file != nullptr ? juce::File (file->getFullPath()) : juce::File();
}

// The caller must hold the lock and have checked initialised, since file is used without a null
// test. Once a non-empty value has been imported, the first test ends later calls before the
// defaults file is touched.
void PreferencesManager::importFromRegistryIfMissing (const juce::String& key)
{
    if (! mayComeFromMachineDefaults (key) || file->getValue (key).isNotEmpty())
        return;

    if (! machineDefaultsFile.existsAsFile())
        return;

    PListFile defaults (machineDefaultsFile.getFullPathName());

    if (! defaults.load())
        return;

    const auto* element = defaults.getValueElement (key);

    if (element == nullptr)
        return;

    // Text values are taken as they are and 32-bit numbers as their decimal text, as the registry
    // values were; any other kind yields an empty text.
    juce::String value;
    const auto text = element->getAllSubText().trim();

    if (element->hasTagName ("string"))
    {
        value = element->getAllSubText();
    }
    else if (element->hasTagName ("integer") && text.isNotEmpty()
             && text.trimCharactersAtStart ("-").containsOnly ("0123456789"))
    {
        // Read as 64 bits so that the range test can see too large a number: 2147483648 is all
        // digits but one above the 32-bit maximum, so value stays empty. Going through int also
        // normalises the text, "007" becoming "7".
        const auto number = text.getLargeIntValue();

        if (number >= std::numeric_limits<juce::int32>::min() && number <= std::numeric_limits<juce::int32>::max())
            value = juce::String ((int) number);
    }

    // Stored as a "string" element even when the default was an "integer". This bypasses
    // writeAndAnnounce, so listeners hear nothing of an import.
    file->setValue (key, value);
}

juce::String PreferencesManager::getValue (const juce::String& key, const juce::String& defaultValue)
{
    const juce::ScopedLock sl (lock);

    // Before initialise even the caller's defaultValue is not used.
    if (! initialised)
        return {};

    importFromRegistryIfMissing (key);

    const auto value = file->getValue (key);
    return value.isNotEmpty() ? value : defaultValue;
}

// Goes through getValue, so merely asking can import a machine-wide default into the user's file.
bool PreferencesManager::hasValue (const juce::String& key)
{
    return getValue (key).isNotEmpty();
}

bool PreferencesManager::getBool (const juce::String& key)
{
    return getValue (key) == juce::String (trueText);
}

void PreferencesManager::writeAndAnnounce (int typeIndex, const juce::String& key, const juce::String& value, int force)
{
    const juce::ScopedLock sl (lock);

    if (! initialised)
        return;

    // getValue takes the same lock again, which a juce::CriticalSection allows on one thread. It
    // may import a default first, so setting a key to its machine-wide default finds equal texts
    // and, unless forced, neither writes nor announces.
    const auto current = getValue (key);

    if (value == current && force != 1)
        return;

    // Both outcomes are posted rather than called directly, so no listener runs inside this locked
    // section.
    if (file->writeValue (typeIndex, key, value))
        sendPreferenceChangedMessage (key, value);
    else
        sendPreferenceUpdateFailedMessage (key, value, writeFailedMessage);
}

void PreferencesManager::setValue (const juce::String& key, const juce::String& value, int force)
{
    writeAndAnnounce (0, key, value, force);
}

// Stored as a "string" element, unlike PListFile::setBool, which writes type 2; getBool compares
// with the same trueText.
void PreferencesManager::setBool (const juce::String& key, bool value, int force)
{
    setValue (key, juce::String (value ? trueText : falseText), force);
}

void PreferencesManager::setInt (const juce::String& key, int value, int force)
{
    writeAndAnnounce (1, key, juce::String (value), force);
}

void PreferencesManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PreferencesManager::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void PreferencesManager::sendPreferenceChangedMessage (const juce::String& key, const juce::String& value)
{
    // The message may run after the manager is gone, so it carries a weak reference and its own
    // copies of the texts.
    juce::MessageManager::callAsync ([manager = juce::WeakReference<PreferencesManager> (this), key, value]
    {
        if (auto* m = manager.get())
        {
            // Listeners may remove themselves while being told.
            for (int i = m->listeners.size(); --i >= 0;)
            {
                // Refits the index to the current size. With four listeners, if the one at 3
                // removes three, the next index 2 is clamped to 0; with none left it becomes -1
                // and the loop ends.
                i = juce::jmin (i, m->listeners.size() - 1);

                if (i < 0)
                    break;

                m->listeners.getUnchecked (i)->preferenceChanged (key, value);
            }
        }
    });
}

void PreferencesManager::sendPreferenceUpdateFailedMessage (const juce::String& key, const juce::String& value,
                                                            const juce::String& message)
{
    juce::MessageManager::callAsync ([manager = juce::WeakReference<PreferencesManager> (this), key, value, message]
    {
        if (auto* m = manager.get())
        {
            for (int i = m->listeners.size(); --i >= 0;)
            {
                // As in sendPreferenceChangedMessage: getUnchecked does no range check, so a stale
                // index must be caught here.
                i = juce::jmin (i, m->listeners.size() - 1);

                if (i < 0)
                    break;

                m->listeners.getUnchecked (i)->preferenceUpdateFailed (key, value, message);
            }
        }
    });
}
} // namespace zuvo
