#include "core/archive/Archive.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <type_traits>

#include "core/text/CodePage.h"
#include "core/text/HexText.h"
#include "core/text/NumberText.h"

namespace quor {

static_assert(std::endian::native == std::endian::little, "raw archive values are written in machine order");

namespace {

// Largest byte count of a code-page string accepted on reading; a larger count means a corrupted stream.
constexpr uint32_t kMaxCodePageStringBytes = 0x8000000;
// Wide strings are read in chunks of this many units, so a corrupted length fails at the end of the stream
// instead of allocating the whole claimed size first.
constexpr uint32_t kStringChunkUnits = 0x10000;

[[noreturn]] void throwConversion(const String& text, const char* type)
{
    throw BadStringConversion(translate(L"Converting: \"%1\" to type: %2").arg(text).arg(type).str());
}

[[noreturn]] void throwUnknownBase(const String& digits, int base)
{
    throw BadStringConversion(translate(L"Unknown base (%1) for conversion of \"%2\"").arg(base).arg(digits).str());
}

// An integer text with an optional base marker, read into one of the 32- and 64-bit extraction types (the 8- and
// 16-bit values are read as 32-bit ones, so their bit strings have the 31- and 32-character caps of those).
template <class T> T parseInteger(const String& text, const char* type)
{
    if (text.empty())
        return 0;
    int base = 0;
    const String digits = stripNumberPrefix(text, base);
    if (base != 2 && base != 8 && base != 10 && base != 16)
        throwUnknownBase(digits, base);
    bool ok = false;
    T value;
    if constexpr (std::is_same_v<T, int32_t>)
        value = stringToInt(digits, &ok, base);
    else if constexpr (std::is_same_v<T, uint32_t>)
        value = stringToUInt(digits, &ok, base);
    else if constexpr (std::is_same_v<T, int64_t>)
        value = stringToInt64(digits, &ok, base);
    else
        value = stringToUInt64(digits, &ok, base);
    // An empty digit text (a bare marker such as "0x") reads as 0, as an empty text does.
    if (!ok && !digits.empty())
        throwConversion(text, type);
    return ok ? value : 0;
}

double parseReal(const String& text, const char* type)
{
    if (text.empty())
        return 0.0;
    bool ok = false;
    const double value = stringToDouble(text, &ok);
    if (!ok)
        throwConversion(text, type);
    return value;
}

bool parseBool(const String& text)
{
    if (text.empty())
        return false;
    return stringToBool(text);
}

void formatTo(String& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void formatTo(String& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out.clear();
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        out = String(std::wstring(buffer, buffer + length));
        return;
    }
    std::string big(static_cast<size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    big.resize(static_cast<size_t>(length));
    out = String(std::wstring(big.begin(), big.end()));
}

// Fixed notation with 14 decimals, then trailing zeros after the decimal point and a trailing point removed.
void formatFixedTrimmed(String& out, double value)
{
    formatTo(out, "%.14f", value);
    trimNumberZeros(out);
}

} // namespace

// ---- construction ----

Archive::Archive(std::istream& input, uint32_t mode)
    : m_mode(mode), m_loading((mode & Loading) != 0), m_rawValues((mode & TextValues) == 0), m_input(&input)
{
}

Archive::Archive(std::ostream& output, uint32_t mode)
    : m_mode(mode), m_loading((mode & Loading) != 0), m_rawValues((mode & TextValues) == 0), m_output(&output)
{
}

Archive::Archive(uint32_t mode, uint32_t codePageStrings)
    : m_mode(mode), m_loading((mode & Loading) != 0), m_rawValues((mode & TextValues) == 0),
      m_codePageStrings(codePageStrings)
{
}

Archive::Archive(const ArchiveMemento& memento)
{
    copyStateFrom(memento);
}

Archive::~Archive() = default;

void Archive::copyStateFrom(const Archive& source)
{
    m_mode = source.m_mode;
    m_loading = source.m_loading;
    m_rawValues = source.m_rawValues;
    m_codePage = source.m_codePage;
    // A stream the source opened itself dies with the source, so the copy must not point at it.
    if (source.m_ownedStream) {
        m_input = nullptr;
        m_output = nullptr;
    } else {
        m_input = source.m_input;
        m_output = source.m_output;
    }
    m_codePageStrings = source.m_codePageStrings;
    // A new signal that reaches the live listeners of the source.
    m_warningSignal.impl()->connectSlotsOf(*source.m_warningSignal.impl());
    m_fileName = source.m_fileName;
    m_wideStrings = source.m_wideStrings;
    m_documentOption = source.m_documentOption;
    m_contextStack.clear();
}

ArchiveMemento::ArchiveMemento(const Archive& source) : Archive(source.mode(), source.codePageStrings())
{
    copyStateFrom(source);
}

void ArchiveMemento::copyContentTo(Archive&)
{
}

RCPtr<ArchiveMemento> ArchiveMemento::clone()
{
    return nullptr;
}

String ArchiveMemento::toString()
{
    return String();
}

// ---- streams ----

std::istream& Archive::inputStream()
{
    if (!m_input)
        throw ArchiveException(translate(L"Attempted to get invalid input stream"));
    return *m_input;
}

std::ostream& Archive::outputStream()
{
    if (!m_output)
        throw ArchiveException(translate(L"Attempted to get invalid output stream"));
    return *m_output;
}

void Archive::openOutputFile(const String& path)
{
    auto stream = std::make_unique<std::ofstream>(toUtf8(path), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!stream->good()) {
        const int error = errno;
        throw ArchiveInvalidFileException(translate(L"Failed to open \"%1\" for writing. Win32 last error: %2")
                                              .arg(path)
                                              .arg(systemErrorText(static_cast<uint32_t>(error)))
                                              .str());
    }
    m_output = stream.get();
    m_ownedStream = std::move(stream);
}

void Archive::openInputFile(const String& path)
{
    auto stream = std::make_unique<std::ifstream>(toUtf8(path), std::ios::in | std::ios::binary);
    if (!stream->good())
        throw ArchiveInvalidFileException(translate(L"Failed to open \"%1\" for reading").arg(path).str());
    m_input = stream.get();
    m_ownedStream = std::move(stream);
}

void Archive::readBytes(char* data, int count)
{
    std::istream& input = inputStream();
    if (count <= 0)
        return;
    input.read(data, count);
    if (input.fail())
        throw ArchiveReadFailException(translate(L"Unexpected end of file or read failure"));
}

void Archive::writeBytes(const char* data, int count)
{
    std::ostream& output = outputStream();
    if (count <= 0)
        return;
    output.write(data, count);
    if (output.fail())
        throw ArchiveWriteFailException(translate(L"Failed writing to file"));
}

// ---- strings ----

void Archive::writeString(const String& value)
{
    if (m_codePageStrings != 0) {
        EncodeString(value, m_writeBuffer, static_cast<unsigned>(m_codePage));
        uint32_t byteCount = narrow_cast<uint32_t>(static_cast<uint64_t>(m_writeBuffer.size()));
        rawWrite(&byteCount, 4);
        if (byteCount != 0)
            rawWrite(m_writeBuffer.data(), static_cast<int>(byteCount));
        return;
    }

    // The length counts UTF-16 code units, which is also what the wide form carries.
    const std::u16string units = toUtf16(value);
    unsigned int length = narrow_cast<uint32_t>(static_cast<uint64_t>(units.size()));
    bool wide = m_wideStrings;
    transfer(length);
    transfer(wide);
    if (length == 0)
        return;
    if (wide) {
        m_writeBuffer.resize(size_t(length) * 2);
        for (size_t i = 0; i < units.size(); ++i) {
            m_writeBuffer[2 * i] = static_cast<char>(units[i] & 0xFF);
            m_writeBuffer[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        writeBytes(m_writeBuffer.data(), narrow_cast<int>(static_cast<uint64_t>(m_writeBuffer.size())));
    } else {
        // Exactly length bytes: a character outside the ANSI code page became one "?" per UTF-16 unit.
        std::string ansi = toNarrow(value, CP_ACP);
        ansi.resize(length, '?');
        writeBytes(ansi.data(), static_cast<int>(length));
    }
}

void Archive::readString(String& value)
{
    value.clear();
    if (m_codePageStrings != 0) {
        uint32_t byteCount = 0;
        rawRead(&byteCount, 4);
        if (byteCount > kMaxCodePageStringBytes)
            throw ArchiveException(translate(L"Archive appears to be corrupted"));
        // Read in chunks, so a count that the stream cannot back fails without the full allocation.
        m_readBuffer.clear();
        while (m_readBuffer.size() < byteCount) {
            const size_t at = m_readBuffer.size();
            const size_t chunk = std::min<size_t>(byteCount - at, kStringChunkUnits * 2);
            m_readBuffer.resize(at + chunk);
            rawRead(m_readBuffer.data() + at, static_cast<int>(chunk));
        }
        DecodeString(value, m_readBuffer.data(), byteCount, static_cast<unsigned>(m_codePage));
        return;
    }

    unsigned int length = 0;
    bool wide = false;
    transfer(length);
    transfer(wide);
    if (length == 0)
        return;
    if (wide) {
        std::u16string units;
        uint32_t done = 0;
        while (done < length) {
            const uint32_t chunk = std::min(length - done, kStringChunkUnits);
            m_readBuffer.resize(size_t(chunk) * 2);
            readBytes(m_readBuffer.data(), static_cast<int>(chunk * 2));
            for (uint32_t i = 0; i < chunk; ++i) {
                const auto low = static_cast<unsigned char>(m_readBuffer[2 * i]);
                const auto high = static_cast<unsigned char>(m_readBuffer[2 * i + 1]);
                units.push_back(static_cast<char16_t>(low | (high << 8)));
            }
            done += chunk;
        }
        value = fromUtf16(units);
    } else {
        std::string bytes;
        uint32_t done = 0;
        while (done < length) {
            const uint32_t chunk = std::min(length - done, kStringChunkUnits * 2);
            const size_t at = bytes.size();
            bytes.resize(at + chunk);
            readBytes(bytes.data() + at, static_cast<int>(chunk));
            done += chunk;
        }
        value = toWide(bytes, CP_ACP);
    }
}

void Archive::readWString(std::wstring& value)
{
    String text;
    readString(text);
    value.assign(text.wc_str(), text.length());
}

void Archive::writeWString(const std::wstring& value)
{
    writeString(String(value.data(), value.size()));
}

void Archive::readUtf8(std::string& value)
{
    String text;
    readString(text);
    value = toUtf8(text);
}

void Archive::writeUtf8(const std::string& value)
{
    writeString(String::fromMultiByte(CP_UTF8, value.data(), value.size()));
}

void Archive::writeComment(const String&)
{
}

// ---- typed values ----

void Archive::writeValueText()
{
    writeString(m_valueText);
}

void Archive::readValueText()
{
    readString(m_valueText);
}

void Archive::writeBool(bool value)
{
    if (m_rawValues) {
        const char byte = value ? 1 : 0;
        return rawWrite(&byte, 1);
    }
    m_valueText = value ? L"1" : L"0";
    writeValueText();
}

void Archive::writeChar(char value)
{
    if (m_rawValues)
        return rawWrite(&value, 1);
    m_valueText = String(1, static_cast<wchar_t>(static_cast<unsigned char>(value)));
    writeValueText();
}

void Archive::writeSignedChar(signed char value)
{
    if (m_rawValues)
        return rawWrite(&value, 1);
    formatTo(m_valueText, "%d", int(value));
    writeValueText();
}

void Archive::writeUnsignedChar(unsigned char value)
{
    if (m_rawValues)
        return rawWrite(&value, 1);
    formatTo(m_valueText, "%u", unsigned(value));
    writeValueText();
}

void Archive::writeShort(short value)
{
    if (m_rawValues)
        return rawWrite(&value, 2);
    formatTo(m_valueText, "%d", int(value));
    writeValueText();
}

void Archive::writeUnsignedShort(unsigned short value)
{
    if (m_rawValues)
        return rawWrite(&value, 2);
    formatTo(m_valueText, "%u", unsigned(value));
    writeValueText();
}

void Archive::writeInt(int value)
{
    if (m_rawValues)
        return rawWrite(&value, 4);
    formatTo(m_valueText, "%d", value);
    writeValueText();
}

void Archive::writeUnsignedInt(unsigned int value)
{
    if (m_rawValues)
        return rawWrite(&value, 4);
    formatTo(m_valueText, "%u", value);
    writeValueText();
}

void Archive::writeInt64(int64_t value)
{
    if (m_rawValues)
        return rawWrite(&value, 8);
    formatTo(m_valueText, "%lld", static_cast<long long>(value));
    writeValueText();
}

void Archive::writeUnsignedInt64(uint64_t value)
{
    if (m_rawValues)
        return rawWrite(&value, 8);
    formatTo(m_valueText, "%llu", static_cast<unsigned long long>(value));
    writeValueText();
}

// long is 32 bits in the stored forms, whatever the platform's width.
void Archive::writeLong(long value)
{
    if (m_rawValues) {
        const int32_t narrow = static_cast<int32_t>(value);
        return rawWrite(&narrow, 4);
    }
    formatTo(m_valueText, "%ld", value);
    writeValueText();
}

void Archive::writeUnsignedLong(unsigned long value)
{
    if (m_rawValues) {
        const uint32_t narrow = static_cast<uint32_t>(value);
        return rawWrite(&narrow, 4);
    }
    formatTo(m_valueText, "%lu", value);
    writeValueText();
}

void Archive::writeFloat(float value)
{
    if (m_rawValues)
        return rawWrite(&value, 4);
    formatTo(m_valueText, "%g", double(value));
    writeValueText();
}

void Archive::writeDouble(double value)
{
    if (m_rawValues)
        return rawWrite(&value, 8);
    formatTo(m_valueText, "%g", value);
    writeValueText();
}

// long double is stored as an IEEE double.
void Archive::writeLongDouble(long double value)
{
    writeDouble(static_cast<double>(value));
}

void Archive::readBool(bool& value)
{
    if (m_rawValues) {
        char byte = 0;
        rawRead(&byte, 1);
        value = byte != 0;
        return;
    }
    readValueText();
    value = parseBool(m_valueText);
}

// The text form of a char is read as a number, the same reader as signed char.
void Archive::readChar(char& value)
{
    if (m_rawValues)
        return rawRead(&value, 1);
    signed char c = 0;
    readSignedChar(c);
    value = static_cast<char>(c);
}

void Archive::readSignedChar(signed char& value)
{
    if (m_rawValues)
        return rawRead(&value, 1);
    readValueText();
    value = static_cast<signed char>(parseInteger<int32_t>(m_valueText, "int"));
}

void Archive::readUnsignedChar(unsigned char& value)
{
    if (m_rawValues)
        return rawRead(&value, 1);
    readValueText();
    value = static_cast<unsigned char>(parseInteger<uint32_t>(m_valueText, "unsigned int"));
}

void Archive::readShort(short& value)
{
    if (m_rawValues)
        return rawRead(&value, 2);
    readValueText();
    value = static_cast<short>(parseInteger<int32_t>(m_valueText, "int"));
}

void Archive::readUnsignedShort(unsigned short& value)
{
    if (m_rawValues)
        return rawRead(&value, 2);
    readValueText();
    value = static_cast<unsigned short>(parseInteger<uint32_t>(m_valueText, "unsigned int"));
}

void Archive::readInt(int& value)
{
    if (m_rawValues)
        return rawRead(&value, 4);
    readValueText();
    value = parseInteger<int32_t>(m_valueText, "int");
}

void Archive::readUnsignedInt(unsigned int& value)
{
    if (m_rawValues)
        return rawRead(&value, 4);
    readValueText();
    value = parseInteger<uint32_t>(m_valueText, "unsigned int");
}

void Archive::readInt64(int64_t& value)
{
    if (m_rawValues)
        return rawRead(&value, 8);
    readValueText();
    value = parseInteger<int64_t>(m_valueText, "__int64");
}

void Archive::readUnsignedInt64(uint64_t& value)
{
    if (m_rawValues)
        return rawRead(&value, 8);
    readValueText();
    value = parseInteger<uint64_t>(m_valueText, "unsigned __int64");
}

void Archive::readLong(long& value)
{
    if (m_rawValues) {
        int32_t narrow = 0;
        rawRead(&narrow, 4);
        value = narrow;
        return;
    }
    readValueText();
    value = parseInteger<int32_t>(m_valueText, "int");
}

void Archive::readUnsignedLong(unsigned long& value)
{
    if (m_rawValues) {
        uint32_t narrow = 0;
        rawRead(&narrow, 4);
        value = narrow;
        return;
    }
    readValueText();
    value = parseInteger<uint32_t>(m_valueText, "unsigned int");
}

void Archive::readFloat(float& value)
{
    if (m_rawValues)
        return rawRead(&value, 4);
    readValueText();
    value = static_cast<float>(parseReal(m_valueText, "float"));
}

void Archive::readDouble(double& value)
{
    if (m_rawValues)
        return rawRead(&value, 8);
    readValueText();
    value = parseReal(m_valueText, "double");
}

void Archive::readLongDouble(long double& value)
{
    double d = 0.0;
    readDouble(d);
    value = d;
}

// ---- structural defaults of the flat form ----

bool Archive::isStructured() const
{
    return false;
}
bool Archive::beginElement(const wchar_t*)
{
    return false;
}
void Archive::endElement()
{
}
bool Archive::hasElement(const wchar_t*)
{
    return true;
}
bool Archive::beginCData()
{
    return false;
}
void Archive::endCData()
{
}
bool Archive::beginAttribute(const wchar_t*)
{
    return false;
}
bool Archive::inAttribute() const
{
    return false;
}
void Archive::endAttribute()
{
}
bool Archive::hasAttribute(const wchar_t*)
{
    return true;
}
void Archive::warning(String& text)
{
    m_warningSignal.emit(text);
}
RCPtr<ArchiveMemento> Archive::createMemento()
{
    return nullptr;
}
bool Archive::beginFirstChild()
{
    return false;
}
bool Archive::beginNextChild()
{
    return false;
}
String Archive::elementName()
{
    return String();
}
void Archive::setDocumentOption(int value)
{
    m_documentOption = value;
}

// ---- direction-neutral helpers ----

void Archive::transfer(bool& value)
{
    if (m_rawValues) {
        char byte = value ? 1 : 0;
        if (m_loading) {
            rawRead(&byte, 1);
            value = byte != 0;
        } else {
            rawWrite(&byte, 1);
        }
    } else if (m_mode & TypedSlots) {
        m_loading ? readBool(value) : writeBool(value);
    } else if (m_loading) {
        readValueText();
        value = parseBool(m_valueText);
    } else {
        m_valueText = value ? L"1" : L"0";
        writeValueText();
    }
}

void Archive::transfer(int& value)
{
    if (m_rawValues) {
        m_loading ? rawRead(&value, 4) : rawWrite(&value, 4);
    } else if (m_mode & TypedSlots) {
        m_loading ? readInt(value) : writeInt(value);
    } else if (m_loading) {
        readValueText();
        value = parseInteger<int32_t>(m_valueText, "int");
    } else {
        formatTo(m_valueText, "%d", value);
        writeValueText();
    }
}

void Archive::transfer(unsigned int& value)
{
    if (m_rawValues) {
        m_loading ? rawRead(&value, 4) : rawWrite(&value, 4);
    } else if (m_mode & TypedSlots) {
        m_loading ? readUnsignedInt(value) : writeUnsignedInt(value);
    } else if (m_loading) {
        readValueText();
        value = parseInteger<uint32_t>(m_valueText, "unsigned int");
    } else {
        formatTo(m_valueText, "%u", value);
        writeValueText();
    }
}

void Archive::serializeUInt64(uint64_t& value)
{
    if (m_rawValues) {
        m_loading ? rawRead(&value, 8) : rawWrite(&value, 8);
    } else if (m_mode & TypedSlots) {
        m_loading ? readUnsignedInt64(value) : writeUnsignedInt64(value);
    } else if (m_loading) {
        readValueText();
        value = parseInteger<uint64_t>(m_valueText, "unsigned __int64");
    } else {
        formatTo(m_valueText, "%llu", static_cast<unsigned long long>(value));
        writeValueText();
    }
}

void Archive::transfer(double& value)
{
    if (m_rawValues) {
        m_loading ? rawRead(&value, 8) : rawWrite(&value, 8);
    } else if (m_mode & TypedSlots) {
        m_loading ? readDouble(value) : writeDouble(value);
    } else if (m_loading) {
        readValueText();
        value = parseReal(m_valueText, "double");
    } else {
        formatFixedTrimmed(m_valueText, value);
        writeValueText();
    }
}

void Archive::serializeValue(String& value)
{
    m_loading ? readString(value) : writeString(value);
}

void Archive::serializeUtf8(std::string& value)
{
    m_loading ? readUtf8(value) : writeUtf8(value);
}

bool Archive::attribute(const wchar_t* name, String& value)
{
    const ArchiveAttributeScope scope(*this, name);
    if (!scope.isOpen())
        return false;
    serializeValue(value);
    return true;
}

bool Archive::attribute(const wchar_t* name, int& value)
{
    const ArchiveAttributeScope scope(*this, name);
    if (!scope.isOpen())
        return false;
    transfer(value);
    return true;
}

bool Archive::serialize(const wchar_t* name, String& value)
{
    ArchiveElementScope scope(*this);
    if (!scope.begin(name))
        return false;
    serializeValue(value);
    return true;
}

bool Archive::serializeText(const wchar_t* name, String& value)
{
    ArchiveElementScope scope(*this);
    if (!scope.begin(name))
        return false;
    const ArchiveCDataScope cdata(*this);
    serializeValue(value);
    return true;
}

// ---- context stack ----

void Archive::pushContext(wxWindow* window)
{
    m_contextStack.push_back(Variant::fromOpaqueA(reinterpret_cast<uintptr_t>(window)));
}

void Archive::pushContext(GuardedObject* object)
{
    m_contextStack.push_back(Variant::fromOpaqueB(reinterpret_cast<uintptr_t>(object)));
}

void Archive::popContext()
{
    if (!m_contextStack.empty())
        m_contextStack.pop_back();
}

wxWindow* Archive::contextWindowAt(size_t index) const
{
    const Variant& entry = m_contextStack.at(index);
    return entry.type() == Variant::Type::OpaqueA ? static_cast<wxWindow*>(entry.pointer()) : nullptr;
}

GuardedObject* Archive::contextObjectAt(size_t index) const
{
    const Variant& entry = m_contextStack.at(index);
    return entry.type() == Variant::Type::OpaqueB ? static_cast<GuardedObject*>(entry.pointer()) : nullptr;
}

// ---- scopes ----

ArchiveChildScope::~ArchiveChildScope()
{
    if (m_begun)
        m_archive.endElement();
}

bool ArchiveChildScope::next()
{
    if (m_begun) {
        m_begun = false;
        m_archive.endElement();
    }
    const bool begun = m_archive.beginElement(m_name.wc_str());
    if (begun) {
        m_begun = true;
        ++m_count;
    } else {
        m_archive.endElement();
    }
    return begun;
}

ArchiveContextScope::ArchiveContextScope(Archive& archive, wxWindow* window)
    : m_archive(archive), m_window(window), m_object(nullptr)
{
    m_archive.pushContext(window);
}

ArchiveContextScope::ArchiveContextScope(Archive& archive, GuardedObject* object)
    : m_archive(archive), m_window(nullptr), m_object(object)
{
    m_archive.pushContext(object);
}

ArchiveContextScope::~ArchiveContextScope()
{
    const size_t depth = m_archive.contextDepth();
    if (depth == 0)
        return;
    const bool onTop =
        m_object ? m_archive.contextObjectAt(depth - 1) == m_object
                 : m_archive.contextWindowAt(depth - 1) == m_window && m_archive.contextObjectAt(depth - 1) == nullptr;
    if (onTop)
        m_archive.popContext();
}

} // namespace quor
