// The system's key/value settings store: an ordered map of text keys to values, kept in one XML file, that notices
// its own changes and writes itself back once, on the GUI thread, after the event that changed it. It also holds
// the recent-file lists of the store by kind.
#pragma once

#include "app/settings/RecentFileList.h"
#include "app/settings/SettingsValues.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/props/ISettings.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

#include <map>

namespace quor {

class Archive;

class Settings : public GuardedObject, public ISettings {
public:
    // An empty store without a file.
    Settings();
    // A store on a file, loaded from it when it exists (the archive's exceptions pass on).
    explicit Settings(const String& path);
    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The process's default settings file: "user_settings.xml" in the user's application-data folder until set.
    static String defaultPath();
    static void setDefaultPath(const String& path);

    // Reads the file (the archive's exceptions pass on), clears the modified mark and records the path.
    virtual void load(const String& path);
    // load(filePath()) when that file exists; nothing otherwise.
    virtual void load();
    // When modified: broadcasts a settings change, saves, then emits flushed. A failed save is reported through the
    // application and leaves the previous file in place.
    virtual void flush();
    // Clears the modified mark, writes the store to the file (through a temporary file that replaces it when
    // complete; the archive's exceptions pass on) and records the path.
    virtual void save(const String& path);
    virtual void save();
    // The element "settings" holding the map; loading replaces every value by those of the file.
    virtual void serialize(Archive& archive);
    // The last folder of a kind of file; the plain store has none and throws quor::Exception.
    virtual String getLastFolder(const String& kind);
    virtual void setLastFolder(const String& kind, const String& folder);

    bool setValueForKey(const String& key, const Variant& value) override;
    Variant valueForKey(const String& key, const Variant& defaultValue) const override;
    // Removes the key and marks the store modified; nothing when the key is absent.
    virtual void clearValueForKey(const String& key);
    bool hasValue(const String& key) const;
    const SettingsValues& values() const { return m_values; }

    // The first change since the last save marks the store and queues one flush on the GUI thread.
    void markModified();
    bool isModified() const { return m_modified; }
    // path() when set, else the default settings file.
    virtual String filePath() const;
    const String& path() const { return m_path; }

    // The element "kvp" with the map as JSON text in a CDATA section. Reading adds the members of the text whose
    // keys are not in memory yet and removes nothing; a damaged text adds the members before the damage.
    void serializeValues(Archive& archive);

    // The recent-file list of a kind, or null.
    RecentFileList* recentFileList(const String& kind);
    // The entry of the list of that kind, or the empty text when there is no such list or entry.
    String recentFile(const String& kind, int index);

    // Emitted on the GUI thread to make the store flush itself (connected to flush()).
    Signal<> flushRequested;
    // Emitted after a flush has saved the store.
    Signal<> flushed;

protected:
    std::map<String, RecentFileList>& recentFileLists() { return m_recentFileLists; }
    void setModified(bool modified) { m_modified = modified; }

private:
    String m_path;
    bool m_modified = false;
    SettingsValues m_values;
    std::map<String, RecentFileList> m_recentFileLists;
};

} // namespace quor
