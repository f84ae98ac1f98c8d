#include "gui/wx/NameListClipboardData.h"

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <exception>
#include <sstream>

namespace quor::gui::wx {

namespace {

constexpr uint32_t kWriteMode = Archive::Saving | Archive::Clipboard; // 10: binary values
constexpr uint32_t kReadMode = Archive::Loading | Archive::Clipboard; // 9

const wxDataFormat& latin1Format()
{
    static const wxDataFormat s_format(wxDF_TEXT);
    return s_format;
}

const wxDataFormat& utf8Format()
{
    static const wxDataFormat s_format(wxDF_UNICODETEXT);
    return s_format;
}

template <class... Parts> void logWarning(const Parts&... parts)
{
    if (logging::Logger* logger = logging::globalLogger())
        logger->log(logging::Level::Warning, parts...);
}

bool isNameSeparator(wchar_t unit)
{
    return unit == L'\t' || unit == L'\r' || unit == L'\n' || unit == L',';
}

// Text from the clipboard may carry terminating NULs (text written by programs that count them).
size_t withoutTrailingNuls(const char* bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == '\0')
        --length;
    return length;
}

} // namespace

String joinNames(const std::vector<String>& names)
{
    String text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        text += names[i];
    }
    return text;
}

std::vector<String> splitNames(const String& text)
{
    std::vector<String> names;
    const std::wstring units = text.ToStdWstring();
    size_t start = 0;
    while (start <= units.size()) {
        size_t stop = start;
        while (stop < units.size() && !isNameSeparator(units[stop]))
            ++stop;
        if (stop > start) {
            // Trim white space at both ends; a piece of spaces only stays as an empty name.
            size_t first = start;
            size_t last = stop;
            while (first < last && std::iswspace(units[first]))
                ++first;
            while (last > first && std::iswspace(units[last - 1]))
                --last;
            names.emplace_back(units.substr(first, last - first));
        }
        start = stop + 1;
    }
    return names;
}

NameListClipboardData::NameListClipboardData() : NameListClipboardData(std::vector<String>())
{
}

NameListClipboardData::NameListClipboardData(std::vector<String> names) : m_names(std::move(names))
{
    makePayload();
    m_text = joinNames(m_names);
}

NameListClipboardData::~NameListClipboardData() = default;

const wxDataFormat& NameListClipboardData::format()
{
    static const wxDataFormat s_format(L"QuorNameListClipboardDataFormat");
    return s_format;
}

void NameListClipboardData::makePayload()
{
    if (!m_payload.empty())
        return;
    std::ostringstream stream(std::ios::binary);
    Archive archive(stream, kWriteMode);
    int version = kPayloadVersion;
    archive.writeInt(version);
    auto count = static_cast<unsigned int>(m_names.size());
    archive.transfer(count);
    for (const String& name : m_names)
        archive.writeString(name);
    m_payload = stream.str();
}

bool NameListClipboardData::readPayload()
{
    try {
        std::istringstream stream(m_payload, std::ios::binary);
        Archive archive(stream, kReadMode);
        int version = 0;
        archive.readInt(version);
        if (version > kPayloadVersion) {
            logWarning("Name list of a later version ignored: version ", version);
            return false;
        }
        unsigned int count = 0;
        archive.transfer(count);
        // The count comes from outside: it never sizes an allocation, and a count beyond the data fails at the
        // end of the stream.
        std::vector<String> names;
        for (unsigned int i = 0; i < count; ++i) {
            String name;
            archive.readString(name);
            names.push_back(std::move(name));
        }
        m_names = std::move(names);
        return true;
    } catch (const std::exception& e) {
        logWarning("Damaged name list ignored: ", String::FromUTF8(e.what()));
        return false;
    }
}

wxDataFormat NameListClipboardData::GetPreferredFormat(Direction /*direction*/) const
{
    return format();
}

size_t NameListClipboardData::GetFormatCount(Direction /*direction*/) const
{
    return 3;
}

void NameListClipboardData::GetAllFormats(wxDataFormat* formats, Direction /*direction*/) const
{
    formats[0] = format();
    formats[1] = latin1Format();
    formats[2] = utf8Format();
}

size_t NameListClipboardData::GetDataSize(const wxDataFormat& requested) const
{
    if (requested == format())
        return m_payload.size();
    if (requested == latin1Format())
        return toNarrow(m_text, CP_ISO_8859_1).size();
    if (requested == utf8Format())
        return toUtf8(m_text).size();
    return 0;
}

bool NameListClipboardData::GetDataHere(const wxDataFormat& requested, void* buffer) const
{
    std::string bytes;
    if (requested == format()) {
        if (m_payload.empty())
            return false;
        bytes = m_payload;
    } else if (requested == latin1Format()) {
        bytes = toNarrow(m_text, CP_ISO_8859_1);
    } else if (requested == utf8Format()) {
        bytes = toUtf8(m_text);
    } else {
        return false;
    }
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
}

bool NameListClipboardData::SetData(const wxDataFormat& given, size_t length, const void* buffer)
{
    const char* bytes = static_cast<const char*>(buffer);
    if (!bytes) {
        bytes = "";
        length = 0;
    }
    m_payload.clear();
    if (given == format()) {
        m_payload.assign(bytes, length);
        if (!readPayload()) {
            m_payload.clear();
            return false;
        }
        // The text forms follow the names read, so that every format of the object gives the same list.
        m_text = joinNames(m_names);
        return true;
    }
    if (given == latin1Format())
        m_text = String(toWide(bytes, withoutTrailingNuls(bytes, length), CP_ISO_8859_1));
    else if (given == utf8Format())
        m_text = String(toWide(bytes, withoutTrailingNuls(bytes, length), CP_UTF8));
    else
        m_text.clear();
    m_names = splitNames(m_text);
    return true;
}

} // namespace quor::gui::wx
