#include "app/KeyStore.h"

#include "core/diag/Logger.h"
#include "core/io/FileOperations.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/text/CodePage.h"
#include "core/xml/Dom.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wchar_t* const kRootElement = L"keys";

// Holds an exclusive lock on "<store>.lock" for as long as it lives, so that two programs that change the store at
// the same time do not lose each other's values.
class StoreLock {
public:
    explicit StoreLock(const quor::String& storePath)
    {
        m_fd = ::open((quor::toOsPath(storePath) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int m_fd = -1;
};

void appendEscaped(std::string& out, const quor::String& text)
{
    for (char c : quor::toUtf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
}

quor::String lower(const quor::String& text)
{
    return quor::String(text.Lower());
}

// The first name "<stem> (damaged N).xml" beside the file that is free.
quor::String damagedName(const quor::String& path)
{
    const quor::String folder = quor::getParentPath(path);
    const quor::String stem = quor::getFileStem(path);
    for (int n = 1;; ++n) {
        const quor::String candidate =
            quor::joinPath(folder, stem + L" (damaged " + quor::String::Format(L"%d", n) + L").xml");
        struct stat status;
        if (::lstat(quor::toOsPath(candidate).c_str(), &status) != 0 && errno == ENOENT)
            return candidate;
    }
}

} // namespace

KeyStore::KeyStore(quor::String path) : m_path(std::move(path))
{
}

quor::String KeyStore::defaultPath()
{
    return quor::joinPath(quor::joinPath(quor::getSystemFolder(quor::PathConstant::AppData), L"Quor"), L"keystore.xml");
}

quor::String KeyStore::normaliseKeyPath(const quor::String& key)
{
    quor::String result;
    quor::String part;
    auto flush = [&] {
        if (part.empty())
            return;
        if (!result.empty())
            result += L'\\';
        result += part;
        part.clear();
    };
    for (wchar_t c : key) {
        if (c == L'/' || c == L'\\')
            flush();
        else
            part += c;
    }
    flush();
    return result;
}

bool KeyStore::load(Values& values) const
{
    values.clear();
    const std::string osPath = quor::toOsPath(m_path);
    struct stat status;
    if (::stat(osPath.c_str(), &status) != 0)
        return true; // no store yet

    const std::string bytes = quor::readWholeFile(m_path);
    quor::Dom dom;
    const quor::String text = quor::String::FromUTF8(bytes.data(), bytes.size());
    const bool parsed = !bytes.empty() && !text.empty() && dom.parse(text).ok;
    quor::DomElement* root = nullptr;
    if (parsed) {
        for (quor::DomNode* node = dom.documentRoot()->firstChild(); node && !root; node = node->nextSibling())
            root = node->asElement();
    }
    if (!root || root->name() != kRootElement) {
        const quor::String aside = damagedName(m_path);
        const bool setAside = ::rename(osPath.c_str(), quor::toOsPath(aside).c_str()) == 0;
        if (quor::logging::Logger* logger = quor::logging::globalLogger()) {
            if (setAside)
                logger->log(quor::logging::Level::Warning, "The key store ", m_path,
                            " could not be read; it was set aside as ", aside, " and its values read as empty.");
            else
                logger->log(quor::logging::Level::Error, "The key store ", m_path,
                            " could not be read nor set aside; its values read as empty and it is not written.");
        }
        return setAside;
    }

    for (quor::DomNode* keyNode = root->firstChild(); keyNode; keyNode = keyNode->nextSibling()) {
        const quor::DomElement* key = keyNode->asElement();
        if (!key || key->name() != L"key")
            continue;
        const quor::String keyPath = normaliseKeyPath(key->attribute(L"path"));
        for (quor::DomNode* valueNode = key->firstChild(); valueNode; valueNode = valueNode->nextSibling()) {
            const quor::DomElement* value = valueNode->asElement();
            if (!value || value->name() != L"value")
                continue;
            const quor::String& name = value->attribute(L"name");
            quor::String content;
            for (quor::DomNode* part = value->firstChild(); part; part = part->nextSibling()) {
                if (const quor::DomText* textNode = part->asText())
                    content += textNode->text();
            }
            values[{lower(keyPath), lower(name)}] = {{keyPath, name}, content};
        }
    }
    return true;
}

bool KeyStore::save(const Values& values) const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<keys>\n";
    const quor::String* openKey = nullptr;
    for (const auto& [lookup, entry] : values) {
        const auto& [names, value] = entry;
        if (!openKey || lower(*openKey) != lookup.first) {
            if (openKey)
                out += "  </key>\n";
            out += "  <key path=\"";
            appendEscaped(out, names.first);
            out += "\">\n";
            openKey = &names.first;
        }
        out += "    <value name=\"";
        appendEscaped(out, names.second);
        out += "\">";
        appendEscaped(out, value);
        out += "</value>\n";
    }
    if (openKey)
        out += "  </key>\n";
    out += "</keys>\n";

    // Written beside the store and renamed over it: a crash never leaves a half-written store.
    const quor::String temporary = m_path + quor::String::Format(L".%d.tmp", int(::getpid()));
    if (!quor::writeFileBytes(temporary, out.data(), out.size())) {
        quor::deleteFile(temporary);
        return false;
    }
    if (!quor::moveFile(temporary, m_path)) {
        quor::deleteFile(temporary);
        return false;
    }
    return true;
}

quor::String KeyStore::readString(const quor::String& key, const quor::String& name) const
{
    Values values;
    {
        StoreLock lock(m_path);
        load(values);
    }
    const auto found = values.find({lower(normaliseKeyPath(key)), lower(name)});
    return found == values.end() ? quor::String() : found->second.second;
}

bool KeyStore::writeString(const quor::String& key, const quor::String& name, const quor::String& value)
{
    const quor::String keyPath = normaliseKeyPath(key);
    if (keyPath.empty() || !quor::createDirectories(quor::getParentPath(m_path)))
        return false;
    StoreLock lock(m_path);
    Values values;
    if (!load(values))
        return false;
    values[{lower(keyPath), lower(name)}] = {{keyPath, name}, value};
    return save(values);
}
