#include "app/settings/RecentFileList.h"

#include "core/archive/ArchiveXml.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"

#include <algorithm>

namespace quor {

RecentFileList::RecentFileList() : m_path(joinPath(getAppFolder(PathConstant::AppData, true), L"recent_files.xml"))
{
}

void RecentFileList::add(const String& file)
{
    auto found = std::find(m_files.begin(), m_files.end(), file);
    if (found == m_files.end()) {
        m_files.insert(m_files.begin(), file);
        if (m_files.size() > kMaxFiles)
            m_files.resize(kMaxFiles);
    } else if (found != m_files.begin()) {
        std::rotate(m_files.begin(), found, found + 1);
    }
    m_modified = true;
    m_lastFile = file;
    changed.emit();
    try {
        save(m_path);
    } catch (const std::exception& e) {
        if (logging::Logger* logger = logging::globalLogger())
            logger->log(logging::Level::Error, "The recent file list ", m_path, " could not be written: ", e.what());
    }
}

void RecentFileList::setLastFile(const String& file)
{
    m_lastFile = file;
    m_modified = true;
}

String RecentFileList::fileAt(int index) const
{
    if (index < 0 || index >= count())
        return String();
    return m_files[static_cast<size_t>(index)];
}

void RecentFileList::save(const String& filePath)
{
    if (!m_modified)
        return;
    ArchiveXml archive(filePath, Archive::Saving);
    archive.enableLineBreaks();
    serialize(archive);
}

void RecentFileList::load(const String& filePath)
{
    {
        ArchiveXml archive(filePath, Archive::Loading);
        serialize(archive);
    }
    changed.emit();
}

void RecentFileList::loadIfExists()
{
    if (pathExists(m_path))
        load(m_path);
}

void RecentFileList::serialize(Archive& archive)
{
    const bool loading = archive.isLoading();
    if (loading) {
        m_lastFile.clear();
        m_files.clear();
    }
    ArchiveElementScope root(archive);
    if (!root.begin(L"recent_files"))
        return;
    archive.attribute(L"last_file", m_lastFile);
    ArchiveElementScope files(archive);
    if (!files.begin(L"files"))
        return;
    if (!loading && !m_files.empty()) {
        ArchiveAttributeScope length(archive, L"length");
        unsigned count = static_cast<unsigned>(m_files.size());
        archive.transfer(count);
    }
    ArchiveChildScope items(archive, L"item");
    if (loading) {
        String file;
        while (items.next()) {
            file.clear();
            archive.serializeValue(file);
            if (m_files.size() < kMaxFiles)
                m_files.push_back(file);
        }
    } else {
        for (String& file : m_files) {
            items.next();
            archive.serializeValue(file);
        }
    }
}

} // namespace quor
