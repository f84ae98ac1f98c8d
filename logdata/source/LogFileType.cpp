#include "logdata/source/LogFileType.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/io/FileHandle.h"
#include "core/io/FileStream.h"
#include "core/io/Stream.h"

namespace zel {

namespace {

constexpr size_t kHeadSize = 64;
constexpr size_t kCompoundMagicOffset = 36;
constexpr char kCompoundMagic[] = "QUOR COMPOUND FILE";
constexpr size_t kCompoundMagicSize = sizeof kCompoundMagic - 1;
constexpr size_t kCsvReadLimit = 1048576;

// Store item types and value ids that identify a document.
constexpr uint16_t kTidQls = 33;
constexpr uint16_t kTidExcluded = 9;
constexpr uint16_t kTidLogRun = 272;
constexpr uint16_t kTidDataItem = 135;
constexpr uint16_t kTidKindTag = 227;
constexpr uint32_t kVidVersion = 10057;
constexpr uint32_t kVidVendor = 2020;
constexpr uint32_t kVidLoggerName = 1002;
constexpr uint32_t kVidLoggerText = 1003;
constexpr uint32_t kVidGuid = 2005;
constexpr char kKazKindTag[] = "21C9DD287038401590AD853002161777";

std::mutex s_openerLock;
std::shared_ptr<IStoreDocumentOpener> s_opener;

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A text value as stored: its bytes up to the first zero byte.
std::string textValue(const IStoreDocument& document, IStoreDocument::Item item, uint32_t vid)
{
    std::vector<uint8_t> bytes;
    if (!item || !document.value(item, vid, bytes))
        return {};
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return std::string(bytes.begin(), end);
}

} // namespace

const std::vector<FileTypeRecord>& logFileTypes()
{
    static const std::vector<FileTypeRecord> table{{FileTypeStf, L"stf", L"STF Log"},
                                                   {FileTypeQuorLog, L"quorlog", L"QUOR Log"},
                                                   {FileTypeQlo, L"qlo", L"QLO Log"},
                                                   {FileTypeCsv, L"csv", L"Comma Separated Values (CSV)"}};
    return table;
}

const std::vector<FileTypeRecord>& setupFileTypes()
{
    static const std::vector<FileTypeRecord> table{{FileTypeStu, L"stu", L"QUOR STU Setup"},
                                                   {FileTypeQlsSetup, L"qlsetup", L"QUOR QLS Logger Setup"}};
    return table;
}

const std::vector<FileTypeRecord>& descriptorFileTypes()
{
    static const std::vector<FileTypeRecord> table{{FileTypeQlsDescriptor, L"qldesc", L"QUOR QLS Logger Descriptor"}};
    return table;
}

namespace {

template <class Match> const FileTypeRecord* findRecord(Match match)
{
    for (const auto* table : {&logFileTypes(), &setupFileTypes(), &descriptorFileTypes()})
        for (const FileTypeRecord& record : *table)
            if (match(record))
                return &record;
    return nullptr;
}

} // namespace

FileTypeRecord fileTypeInfo(int code)
{
    const FileTypeRecord* record = findRecord([code](const FileTypeRecord& r) { return r.code == code; });
    return record ? *record : FileTypeRecord{};
}

quor::String fileExtensionOf(const quor::String& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t nameStart = slash == quor::String::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    if (dot == quor::String::npos || dot < nameStart)
        return {};
    return path.substring(dot + 1);
}

int logFileTypeFromExtension(const quor::String& path)
{
    quor::String extension = fileExtensionOf(path);
    if (extension.empty())
        return 0;
    for (size_t i = 0; i < extension.length(); ++i) {
        const wchar_t c = extension[i];
        if (c >= L'A' && c <= L'Z')
            extension[i] = static_cast<wchar_t>(c - L'A' + L'a');
    }
    const FileTypeRecord* record =
        findRecord([&extension](const FileTypeRecord& r) { return r.extension == extension; });
    return record ? record->code : 0;
}

void setStoreDocumentOpener(std::shared_ptr<IStoreDocumentOpener> opener)
{
    std::lock_guard<std::mutex> lock(s_openerLock);
    s_opener = std::move(opener);
}

std::shared_ptr<IStoreDocumentOpener> storeDocumentOpener()
{
    std::lock_guard<std::mutex> lock(s_openerLock);
    return s_opener;
}

void readStoreIdentity(LogFileInfo& info, const IStoreDocument& document)
{
    const IStoreDocument::Item root = document.root();
    if (!root)
        return;

    // Kind: type 33 wins at once; otherwise the last of the types 1 to 33 (other than 9) in the list.
    uint16_t kind = 0;
    for (uint16_t tid : document.typeList(root)) {
        if (tid == kTidQls) {
            kind = kTidQls;
            break;
        }
        if (tid >= 1 && tid <= 33 && tid != kTidExcluded)
            kind = tid;
    }
    info.storeKind = kind;
    if (kind == 0) {
        info.type = 0;
        return;
    }

    std::vector<uint8_t> bytes;
    int32_t version = 0;
    if (document.value(root, kVidVersion, bytes) && bytes.size() == sizeof version)
        std::memcpy(&version, bytes.data(), sizeof version);
    info.version = version;

    const IStoreDocument::Item documentItem = document.item(root, kind, 0);
    info.vendor = textValue(document, documentItem, kVidVendor);
    const std::string vendor = lowerAscii(info.vendor);

    if (kind == kTidQls) {
        const int runs = document.itemCount(root, kTidLogRun);
        info.hasData = runs > 0 ? 1 : 0;
        info.oldVersion = version < 7 ? 1 : 0;
        info.loggerName = textValue(document, documentItem, kVidLoggerName);
        info.loggerText = textValue(document, documentItem, kVidLoggerText);
        const bool withRuns = runs > 0;
        if (vendor.empty() || vendor == "quor" || vendor == "sarnel")
            info.type = withRuns ? FileTypeQuorLog : FileTypeQlsSetup;
        else if (vendor == "kaz")
            info.type = withRuns ? FileTypeQuorLogKaz : FileTypeQlsSetupKaz;
        else if (vendor == "vorn")
            info.type = withRuns ? FileTypeQuorLogVorn : FileTypeQlsSetupVorn;
        else
            info.type = 0;
        return;
    }

    info.oldVersion = version == 0 ? 1 : 0;
    info.hasData = documentItem && document.itemCount(documentItem, kTidDataItem) > 0 ? 1 : 0;
    bool kaz = false;
    const int tags = document.itemCount(root, kTidKindTag);
    for (int i = 0; i < tags && !kaz; ++i) {
        const IStoreDocument::Item tag = document.item(root, kTidKindTag, i);
        if (tag && !document.isDetached(tag))
            kaz = lowerAscii(textValue(document, tag, kVidGuid)) == lowerAscii(kKazKindTag);
    }
    if (!kaz && !vendor.empty() && vendor != "quor")
        kaz = vendor == "kaz";
    info.type = FileTypeStf + (kaz ? 1 : 0) + (info.hasData ? 0 : 13);
}

bool looksLikeCsv(quor::TStream& stream)
{
    if (!stream.seek(0, quor::SeekFromStart))
        return false;
    const int64_t available = stream.size();
    if (available <= 0)
        return false;
    const size_t count = static_cast<size_t>(std::min<int64_t>(available, kCsvReadLimit));
    std::vector<unsigned char> buffer(count);
    stream.read(buffer.data(), count);

    size_t lines = 0;
    size_t linesWithComma = 0;
    bool comma = false;
    for (unsigned char c : buffer) {
        if (c == '\n') {
            ++lines;
            if (comma)
                ++linesWithComma;
            comma = false;
            continue;
        }
        if (c == ',')
            comma = true;
        else if ((c < 0x20 || c >= 0x80) && c != '\r' && c != '\t' && c != '\v')
            return false;
    }
    return lines > 128 && linesWithComma * 2 > lines;
}

LogFileInfo LogFileInfo::read(const quor::String& path)
{
    LogFileInfo info;
    quor::TFileStream file(path, quor::FileHandle::Read | quor::FileHandle::ShareAll);
    unsigned char head[kHeadSize];
    file.read(head, kHeadSize);

    if (std::shared_ptr<IStoreDocumentOpener> opener = storeDocumentOpener()) {
        const std::string magic = opener->magic();
        if (magic.size() == 7 && std::memcmp(head, magic.data(), magic.size()) == 0) {
            file.seek(0, quor::SeekFromStart);
            if (std::unique_ptr<IStoreDocument> document = opener->openForReading(file))
                readStoreIdentity(info, *document);
            return info;
        }
    }
    if (std::memcmp(head + kCompoundMagicOffset, kCompoundMagic, kCompoundMagicSize) == 0) {
        const quor::String extension = fileExtensionOf(path);
        if (extension == L"kazvlog")
            info.type = FileTypeQloKaz;
        else if (extension == L"tovpclog")
            info.type = FileTypeQloTovpc;
        else
            info.type = FileTypeQlo;
        return info;
    }
    if (std::memcmp(head, "EL-L", 4) == 0 || std::memcmp(head, "L-LE", 4) == 0) {
        info.type = FileTypeITLog;
        return info;
    }
    if (looksLikeCsv(file))
        info.type = FileTypeCsv;
    return info;
}

int detectLogFileType(const quor::String& path)
{
    const int code = logFileTypeFromExtension(path);
    if (code != 0)
        return code;
    return LogFileInfo::read(path).type;
}

} // namespace zel
