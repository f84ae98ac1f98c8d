#include "app/settings/Settings.h"

#include "app/settings/SettingsJson.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/SettingsChangedEvent.h"
#include "core/xml/Dom.h"
#include "gui/wx/App.h"

#include <mutex>
#include <utility>

namespace quor {

namespace {

std::mutex s_defaultPathLock;
String s_defaultPath;

} // namespace

Settings::Settings()
{
    flushRequested.connect(this, &Settings::flush);
}

Settings::Settings(const String& path) : Settings()
{
    m_path = path;
    if (pathExists(path))
        load(path);
}

Settings::~Settings() = default;

String Settings::defaultPath()
{
    std::lock_guard<std::mutex> lock(s_defaultPathLock);
    if (s_defaultPath.empty())
        s_defaultPath = joinPath(getAppFolder(PathConstant::AppData, true), L"user_settings.xml");
    return s_defaultPath;
}

void Settings::setDefaultPath(const String& path)
{
    std::lock_guard<std::mutex> lock(s_defaultPathLock);
    s_defaultPath = path;
}

void Settings::load(const String& path)
{
    {
        ArchiveXml archive(path, Archive::Loading);
        serialize(archive);
    }
    m_modified = false;
    m_path = path;
}

void Settings::load()
{
    const String file = filePath();
    if (pathExists(file))
        load(file);
}

void Settings::flush()
{
    if (!m_modified)
        return;
    gui::wx::SettingsChangedEvent::broadcastDeferred();
    try {
        save();
    } catch (const std::exception& e) {
        // Runs from the GUI thread's queue: nothing may escape to the toolkit.
        const String text = String::FromUTF8(e.what());
        if (gui::wx::App* app = gui::wx::App::instance())
            app->reportException(text);
        else if (logging::Logger* logger = logging::globalLogger())
            logger->log(logging::Level::Error, "Settings could not be saved: ", text);
        return;
    }
    flushed.emit();
}

void Settings::save(const String& path)
{
    m_modified = false;
    {
        ArchiveXml archive(path, Archive::Saving);
        archive.enableLineBreaks();
        serialize(archive);
    }
    m_path = path;
}

void Settings::save()
{
    save(filePath());
}

void Settings::serialize(Archive& archive)
{
    ArchiveElementScope root(archive);
    if (!root.begin(L"settings"))
        return;
    if (archive.isLoading())
        m_values.clear();
    serializeValues(archive);
}

String Settings::getLastFolder(const String&)
{
    throw Exception(L"Settings::getLastFolder not implemented");
}

void Settings::setLastFolder(const String&, const String&)
{
    throw Exception(L"Settings::setLastFolder not implemented");
}

namespace {

std::wstring_view keyView(const String& key)
{
    return {key.wc_str(), key.length()};
}

} // namespace

bool Settings::hasValue(const String& key) const
{
    return m_values.contains(keyView(key));
}

bool Settings::setValueForKey(const String& key, const Variant& value)
{
    if (value.isNull()) {
        const bool present = hasValue(key);
        clearValueForKey(key);
        return present;
    }
    // Looked up without changing first, so that an unchanged value keeps the text the next save writes.
    const Variant* current = std::as_const(m_values).find(keyView(key));
    if (current && current->type() == value.type() && current->equals(value))
        return false;
    bool inserted = false;
    m_values.obtain(keyView(key), inserted) = value;
    markModified();
    return true;
}

Variant Settings::valueForKey(const String& key, const Variant& defaultValue) const
{
    const Variant* found = m_values.find(keyView(key));
    return found ? *found : defaultValue;
}

void Settings::clearValueForKey(const String& key)
{
    if (m_values.erase(keyView(key)))
        markModified();
}

void Settings::markModified()
{
    if (m_modified)
        return;
    m_modified = true;
    if (gui::wx::App* app = gui::wx::App::instance())
        app->postDelegate(flushRequested);
}

String Settings::filePath() const
{
    return m_path.empty() ? defaultPath() : m_path;
}

namespace {

// The character data of the element the XML archive reads, when the parser kept it as UTF-8 bytes: read from there,
// the text needs no wide copy.
const DomString* kvpBytes(Archive& archive)
{
    auto* xml = dynamic_cast<ArchiveXml*>(&archive);
    const DomNode* node = xml ? xml->state().readCursor.node() : nullptr;
    const DomComposite* element = node ? node->asComposite() : nullptr;
    const DomNode* first = element ? element->firstChild() : nullptr;
    const DomCDATA* cdata = first ? first->asCDATA() : nullptr;
    if (!cdata || cdata->textData().stringForm())
        return nullptr;
    return &cdata->textData();
}

} // namespace

void Settings::serializeValues(Archive& archive)
{
    if (archive.isLoading()) {
        ArchiveElementScope kvp(archive);
        if (!kvp.begin(L"kvp"))
            return;
        if (const DomString* bytes = kvpBytes(archive)) {
            addSettingsFromJsonUtf8(bytes->bytes(), bytes->byteCount(), m_values);
            return;
        }
        String text;
        {
            const ArchiveCDataScope cdata(archive);
            archive.serializeValue(text);
        }
        addSettingsFromJson(text, m_values);
        return;
    }
    if (archive.isSaving()) {
        size_t skipped = 0;
        // ASCII bytes: the XML archive keeps them as they are; other archives get the text.
        std::unique_ptr<char[]> json;
        const size_t size = settingsMapToJsonAscii(m_values, json, &skipped);
        if (skipped != 0)
            if (logging::Logger* logger = logging::globalLogger())
                logger->log(logging::Level::Warning, "Settings: ", static_cast<unsigned>(skipped),
                            " values without a text form were not written.");
        ArchiveElementScope kvp(archive);
        if (!kvp.begin(L"kvp"))
            return;
        const ArchiveCDataScope cdata(archive);
        auto* xml = dynamic_cast<ArchiveXml*>(&archive);
        if (xml && xml->writeAsciiCData(json, size))
            return;
        if (xml) {
            archive.writeUtf8(std::string(json.get(), size));
        } else {
            String text(std::wstring(json.get(), json.get() + size));
            archive.serializeValue(text);
        }
    }
}

RecentFileList* Settings::recentFileList(const String& kind)
{
    auto found = m_recentFileLists.find(kind);
    return found == m_recentFileLists.end() ? nullptr : &found->second;
}

String Settings::recentFile(const String& kind, int index)
{
    RecentFileList* list = recentFileList(kind);
    return list ? list->fileAt(index) : String();
}

} // namespace quor
