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

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Copies a short piece without a library call: keys and kept value texts are mostly under 32 bytes, and a call per
// piece was most of the time the store's JSON text took.
inline void copyPiece(char* to, const char* from, size_t count)
{
    if (count >= 8 && count <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count > 16 && count <= 32) {
        struct Block {
            uint64_t words[2];
        } head, tail;
        std::memcpy(&head, from, 16);
        std::memcpy(&tail, from + count - 16, 16);
        std::memcpy(to, &head, 16);
        std::memcpy(to + count - 16, &tail, 16);
    } else if (count < 8) {
        for (size_t i = 0; i < count; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, count);
    }
}

// The store's JSON text as settingsMapToJsonAscii writes it, for the usual map whose keys are all plain and whose
// values all keep their text: copied piece by piece into room made ahead. False, with text untouched, when an entry
// is not of that kind (the general writer then writes the map).
bool keptTextsToJson(const SettingsValues& values, std::unique_ptr<char[]>& text, size_t& size)
{
    size_t capacity = values.size() * 48 + 2;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    size_t used = 0;
    buffer[used++] = '{';
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values.keyIsPlainAt(i))
            return false;
        const std::string_view kept = values.textAt(i);
        if (kept.empty())
            return false;
        const std::string_view key = values.keyBytesAt(i);
        const size_t count = key.size() + kept.size() + 4;
        if (capacity - used < count) {
            const size_t grown = std::max(capacity * 2, used + count);
            std::unique_ptr<char[]> larger(new char[grown]);
            std::memcpy(larger.get(), buffer.get(), used);
            buffer = std::move(larger);
            capacity = grown;
        }
        char* to = buffer.get() + used;
        if (i != 0)
            *to++ = ',';
        *to++ = '"';
        copyPiece(to, key.data(), key.size());
        to += key.size();
        *to++ = '"';
        *to++ = ':';
        copyPiece(to, kept.data(), kept.size());
        used = static_cast<size_t>(to + kept.size() - buffer.get());
    }
    if (capacity == used) {
        std::unique_ptr<char[]> larger(new char[used + 1]);
        std::memcpy(larger.get(), buffer.get(), used);
        buffer = std::move(larger);
    }
    buffer[used++] = '}';
    text = std::move(buffer);
    size = used;
    return true;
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
        size_t size = 0;
        if (!keptTextsToJson(m_values, json, size))
            size = settingsMapToJsonAscii(m_values, json, &skipped);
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
