// The files of one kind of document that the user opened most recently, newest first (at most 10), kept in a small
// XML file of their own so that menus can offer them again and start-up can reopen the last one.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <vector>

namespace quor {

class Archive;

class RecentFileList {
public:
    static constexpr size_t kMaxFiles = 10;

    // An empty list on "recent_files.xml" in the user's application-data folder.
    RecentFileList();
    RecentFileList(const RecentFileList&) = delete;
    RecentFileList& operator=(const RecentFileList&) = delete;

    // Moves the file to the front (files compare exactly), records it as the last file, emits changed and saves the
    // list to its file. A failed save is logged; the list in memory keeps the file.
    void add(const String& file);
    // The entry at index, or the empty text outside 0 .. count - 1.
    String fileAt(int index) const;
    int count() const { return static_cast<int>(m_files.size()); }
    const std::vector<String>& files() const { return m_files; }
    const String& lastFile() const { return m_lastFile; }
    // Replaces the last file without touching the entries and marks the list modified, so that the next save
    // writes it: start-up blanks it while it reopens that file, so a crash during the reopen is not repeated.
    void setLastFile(const String& file);
    bool isModified() const { return m_modified; }

    // Writes the list to filePath when it was ever added to; otherwise nothing. Throws the archive's exceptions.
    void save(const String& filePath);
    // Replaces the entries by those of the file, then emits changed. Throws the archive's exceptions.
    void load(const String& filePath);
    // load(path()) when that file exists.
    void loadIfExists();

    const String& path() const { return m_path; }
    void setPath(const String& path) { m_path = path; }

    // Reads or writes the element "recent_files".
    void serialize(Archive& archive);

    // After an addition and after a load.
    Signal<> changed;

private:
    String m_lastFile;
    std::vector<String> m_files;
    bool m_modified = false;
    String m_path;
};

} // namespace quor
