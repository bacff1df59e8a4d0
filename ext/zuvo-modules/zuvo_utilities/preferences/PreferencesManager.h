#pragma once

#include <map>
#include <memory>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace zuvo
{
/** The process-wide store of the user's preferences: text values under text keys, kept in one
    XML property list per product in the user's application-data folder
    (<appdata>/<id>/<id>.plist; on Linux <appdata> is ~/.config) and shared by every plug-in
    instance of the process.

    A value missing from the user's file may be taken once from a read-only machine-wide defaults
    file that an installer can place (on Windows this was the registry under
    HKEY_LOCAL_MACHINE\SOFTWARE\<maker>\<product>\); the analytics consent and user id are never
    taken from there, they come only from the user's own answer.

    Reads and writes may come from any thread except the audio thread (they serialise on a lock
    and touch the disk). Listeners are added, removed and called on the message thread.
*/
class PreferencesManager : public juce::DeletedAtShutdown
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void preferenceChanged (const juce::String& key, const juce::String& value) {}
        virtual void preferenceUpdateFailed (const juce::String& key, const juce::String& value,
                                             const juce::String& message) {}
    };

    /** The dictionary of a property-list file and its path. Not locked: the manager guards it. */
    class PListFile
    {
    public:
        /** Element names of the value types: 0 "string", 1 "integer", 2 "bool". */
        static const std::map<int, juce::String> valueTypeNames;

        explicit PListFile (const juce::String& fullPath);

        /** Reads the file; a root "dict" is used as is, otherwise a "dict" child of the root
            (a standard "plist" root). False when there is no such dictionary. */
        bool load();
        /** Writes the dictionary over the file; false when the file cannot be written. */
        bool save() const;

        /** The text of the element right after the first element whose text is the key. */
        juce::String getValue (const juce::String& key) const;
        bool setValue (const juce::String& key, const juce::String& value);
        bool writeValue (int typeIndex, const juce::String& key, const juce::var& value);

        int getInt (const juce::String& key) const;
        bool getBool (const juce::String& key) const;
        bool setInt (const juce::String& key, int value);
        bool setBool (const juce::String& key, bool value);

        /** The stored element of the key's value (its name tells the type), or null. */
        const juce::XmlElement* getValueElement (const juce::String& key) const;

        void resetToEmptyDictionary();
        const juce::String& getFullPath() const noexcept { return fullPath; }

    private:
        std::unique_ptr<juce::XmlElement> root;
        juce::String fullPath;
    };

    static constexpr const char* writeFailedMessage = "Failed to write / update value: Could not write to PList";

    /** Any thread. The shared manager, created on first use; null while it is being created. */
    static PreferencesManager* getInstance();

    /** For tools and tests that need a manager of their own; plug-in code uses getInstance. */
    PreferencesManager();
    ~PreferencesManager() override;

    /** Loads (or creates) the file of the application id; every call re-reads the file. */
    void initialise (const juce::String& applicationId);

    juce::String getValue (const juce::String& key, const juce::String& defaultValue = {});
    bool hasValue (const juce::String& key);
    bool getBool (const juce::String& key);

    /** Writes when the value differs from the stored one or force is 1; listeners hear about it
        on the message thread. Ignored before initialise. */
    void setValue (const juce::String& key, const juce::String& value, int force = 0);
    void setBool (const juce::String& key, bool value, int force = 0);
    void setInt (const juce::String& key, int value, int force = 0);

    /** Message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The machine-wide defaults file of an application id: <folder>/<id>/defaults.plist, where
        <folder> is /etc/xdg unless overridden (tests point it elsewhere). */
    static juce::File getMachineDefaultsFile (const juce::String& applicationId);
    /** Replaces /etc/xdg as the folder of the machine-wide defaults; an invalid File restores it. */
    static void setMachineDefaultsFolder (const juce::File& folder);

    /** The file this manager writes; empty before initialise. */
    juce::File getFile();

private:
    /** Locates the machine-wide defaults of the application id (the registry prefix on Windows). */
    void setRegistryPrefix (const juce::String& applicationId);
    /** Copies the key's machine-wide default into the user's file when the file has no value. */
    void importFromRegistryIfMissing (const juce::String& key);

    void sendPreferenceChangedMessage (const juce::String& key, const juce::String& value);
    void sendPreferenceUpdateFailedMessage (const juce::String& key, const juce::String& value,
                                            const juce::String& message);
    void writeAndAnnounce (int typeIndex, const juce::String& key, const juce::String& value, int force);

    std::unique_ptr<PListFile> file;
    juce::Array<Listener*> listeners;
    juce::File machineDefaultsFile;
    bool initialised = false;
    juce::CriticalSection lock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PreferencesManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesManager)
};
} // namespace zuvo
