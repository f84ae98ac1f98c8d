// File type codes of logs, setups and descriptors: the extension tables and detection from a file's first bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/String.h"

namespace quor {
class TStream;
class TFileStream;
} // namespace quor

namespace zel {

// File type codes (0 = nothing recognised).
enum LogFileType : int {
    FileTypeNone = 0,
    FileTypeStf = 2,
    FileTypeStfKaz = 3,
    FileTypeQlo = 4,
    FileTypeITLog = 5,
    FileTypeQuorLog = 6,
    FileTypeQuorLogVorn = 7,
    FileTypeQuorLogKaz = 8,
    FileTypeQloKaz = 9,
    FileTypeQloTovpc = 11,
    FileTypeCsv = 12,
    FileTypeStu = 15,
    FileTypeStuKaz = 16,
    FileTypeQlsSetup = 17,
    FileTypeQlsSetupKaz = 18,
    FileTypeQlsSetupVorn = 19,
    FileTypeQlsDescriptor = 22
};

// One row of the file type tables: extensions are lower case without the dot.
struct FileTypeRecord {
    int code = 0;
    quor::String extension;
    quor::String description;
};

// The three tables, built once: logs (2, 6, 4, 12), setups (15, 17) and descriptors (22).
const std::vector<FileTypeRecord>& logFileTypes();
const std::vector<FileTypeRecord>& setupFileTypes();
const std::vector<FileTypeRecord>& descriptorFileTypes();

// The record with that code (tables searched in the order above), or code 0 with empty texts.
FileTypeRecord fileTypeInfo(int code);

// The text after the last dot of the path's last component (either slash separates), as written; empty when none.
quor::String fileExtensionOf(const quor::String& path);

// The code of the lower-cased extension in the tables, in table order; 0 when it is not listed.
int logFileTypeFromExtension(const quor::String& path);

// A read-only view of an opened data-store document: enough of its item tree to tell what the document is.
class IStoreDocument {
public:
    using Item = const void*;
    virtual ~IStoreDocument() = default;
    virtual Item root() const = 0;
    // The type ids present among the item's children, in the store's order.
    virtual std::vector<uint16_t> typeList(Item item) const = 0;
    virtual int itemCount(Item parent, uint16_t tid) const = 0;
    // The child of that type at index; null when there is none.
    virtual Item item(Item parent, uint16_t tid, int index) const = 0;
    virtual bool isDetached(Item item) const = 0;
    // The value's bytes; false when the item has no such value.
    virtual bool value(Item item, uint32_t vid, std::vector<uint8_t>& bytes) const = 0;
};

// Opens data-store documents for detection; the store binding installs one at start-up.
class IStoreDocumentOpener {
public:
    virtual ~IStoreDocumentOpener() = default;
    // The store's 7-byte magic at the start of every document.
    virtual std::string magic() const = 0;
    // Opens the document over the already open file, positioned at offset 0 (open for reading); null when the
    // store refuses the file.
    virtual std::unique_ptr<IStoreDocument> openForReading(quor::TFileStream& file) = 0;
};

// Installs (or with null removes) the process-wide opener; detection without one treats store documents as
// unrecognised.
void setStoreDocumentOpener(std::shared_ptr<IStoreDocumentOpener> opener);
std::shared_ptr<IStoreDocumentOpener> storeDocumentOpener();

// What a file's head says about it.
struct LogFileInfo {
    int type = 0;           // the file type code; 0 when nothing was recognised
    uint16_t storeKind = 0; // the store document's kind; 0 for other files
    uint8_t hasData = 0;    // kind 33: log runs present; other kinds: the document item has data items
    std::string loggerName; // kind 33: value 1002 of the document item
    std::string loggerText; // kind 33: value 1003 of the document item
    std::string vendor;     // value 2020 of the document item
    int32_t version = 0;    // root value 10057
    uint8_t oldVersion = 0; // kind 33: version below 7; other kinds: version 0

    // Reads the first 64 bytes of the file and classifies it. A file that cannot be opened or is shorter than 64
    // bytes raises the stream's error.
    static LogFileInfo read(const quor::String& path);
};

// Fills the store part of the record from an opened store document (kind, version, vendor, data, code).
void readStoreIdentity(LogFileInfo& info, const IStoreDocument& document);

// Whether the stream holds comma-separated text: rewinds, reads at most 1 MiB; more than 128 lines ending in a
// line feed, more than half of them with a comma, and no control or non-ASCII byte other than CR, LF, TAB, VT.
bool looksLikeCsv(quor::TStream& stream);

// The extension's code when it is listed, else the code read from the file's content.
int detectLogFileType(const quor::String& path);

} // namespace zel
