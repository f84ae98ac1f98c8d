// The data-store library: documents of typed items and values addressed by type id (TID) and value id (VID),
// called by the rest of the system through the OX5_* functions. Handles are opaque and stay valid for the lifetime
// of their document. No toolkit dependency: this library is used by worker threads and by tools.
#pragma once

#include <cstdint>

struct OX5_Session; // a document (reference-counted)
struct OX5_Item;    // an item of a document
struct OX5_Group;   // the children of one TID under one parent item
struct OX5_Value;   // one value of one item
struct OX5_Stream;  // a read stream over a document's values

// Result codes. 0 is success; 4 is deliberately unused (the setup session gives it a meaning of its own).
enum : int32_t {
    OX5_OK = 0,
    OX5_E_FAILED = 1,
    OX5_E_ARG = 2,
    OX5_E_IO = 3,
    OX5_E_ITEM = 5,
    OX5_E_FORMAT = 7,
    OX5_E_CHECKSUM = 8,
    OX5_E_NOFILE = 9,
    OX5_E_NOT_FOUND = 10,
    OX5_E_VID = 11,
    OX5_E_TID = 12,
    OX5_E_SIZE = 13,
    OX5_E_LIMIT = 14,
    OX5_E_MEMORY = 16,
    OX5_E_RANGE = 17,
    OX5_E_UNSUPPORTED = 18,
};

// Source / target kinds of open, save and insertData (bit field).
enum : uint32_t {
    OX5_SOURCE_PATH = 0x02,
    OX5_SOURCE_FD = 0x04,
    OX5_SOURCE_MEMORY = 0x08,
    OX5_SOURCE_STREAMED = 0x20,
};

// Option kinds of an options record.
enum : uint32_t {
    OX5_OPTION_CREDENTIAL = 2, // credential bytes (length, data)
    OX5_OPTION_PROTECT = 3,    // value = protect-on-save switch
};

// File types answered by OX5_fileType.
enum : uint16_t {
    OX5_FILETYPE_NONE = 0,
    OX5_FILETYPE_PLAIN = 1,
    OX5_FILETYPE_PROTECTED = 21,
};

// Fixed ids the library itself gives a meaning.
enum : uint16_t {
    OX5_TID_REFERENCE = 112,    // reference record (child of the referring item)
    OX5_VID_DATA = 1063,        // data block bytes
    OX5_VID_DATA_SIZE = 1066,   // data block size (u32), always equal to the size of 1063 while it exists
    OX5_VID_REF_SLOT = 1052,    // reference record: slot (u16)
    OX5_VID_REF_TID = 1024,     // reference record: target TID (u16)
    OX5_VID_REF_KEY_VID = 1053, // reference record: VID of the key value copied from the target (u16)
    OX5_INDEX_LAST = 0xFFFF,    // OX5_getItem index meaning "the last child"
};

// The library's 7-byte magic and the 19-byte signature that begins a serialised document.
inline constexpr char OX5_MAGIC[] = "ORVEXDB";
inline constexpr unsigned char OX5_SIGNATURE[19] = {'O', 'R', 'V', 'E', 'X', 'D', 'B', ' ', 'v', '5',
                                                    '.', '0', '0', ' ', 'f', 'i', 'l', 'e', 0x1A};

struct OX5_Option {
    uint32_t kind;
    uint32_t length;
    const void* data;
    uint64_t value;
};

struct OX5_Options {
    uint32_t count;
    uint32_t pad;
    const OX5_Option* items;
};

// Where a document is opened from or saved to, or where the bytes of insertData come from.
struct OX5_Source {
    uint32_t kind; // OX5_SOURCE_* bits
    uint32_t pad;
    uint64_t size;              // memory: byte count / capacity; file source of insertData: byte count (0 = all)
    const void* data;           // memory: the bytes; path: NUL-terminated UTF-8 path
    int64_t fd;                 // OX5_SOURCE_FD: file descriptor (duplicated by the library)
    const OX5_Options* options; // open/save: access options or null
};

// The undo hook. While a document has undo enabled and a hook installed, each of the twenty change calls is handed to
// the operation of the same name with the same arguments and its result returned; the hook makes the change itself
// by calling the same OX5_* function with the document's undo switched off. The slot order is fixed; the library
// never calls reservedHook. The destructor is not virtual on purpose: the owner destroys its hook, the library never
// does, and a virtual destructor would shift the slots.
class OX5_UndoHook {
public:
    virtual int32_t reservedHook() = 0;
    virtual int32_t setValue(OX5_Item* item, uint16_t vid, const void* data, uint32_t size) = 0;
    virtual int32_t setUtf8(OX5_Item* item, uint16_t vid, const char* text) = 0;
    virtual int32_t setUtf16(OX5_Item* item, uint16_t vid, const char16_t* text) = 0;
    virtual int32_t allocData(OX5_Item* item, uint64_t size) = 0;
    virtual int32_t insertData(OX5_Item* item, const OX5_Source* source, uint64_t position) = 0;
    virtual int32_t deleteValue(OX5_Item* item, uint16_t vid) = 0;
    virtual int32_t deleteItem(OX5_Item* item) = 0;
    virtual int32_t deleteItems(OX5_Item* item, uint16_t tid) = 0;
    virtual int32_t moveItem(OX5_Item* item, int32_t index) = 0;
    virtual int32_t appendItems(OX5_Item* item, uint16_t tid, int32_t count) = 0;
    virtual OX5_Item* copyItem(OX5_Item* source, OX5_Item* destination) = 0;
    virtual int32_t copyContents(OX5_Item* source, OX5_Item* destination) = 0;
    virtual int32_t copyValues(OX5_Item* source, OX5_Item* destination) = 0;
    virtual int32_t copyValue(uint16_t vid, OX5_Item* source, OX5_Item* destination) = 0;
    virtual int32_t changeTid(OX5_Item* item, uint16_t tid) = 0;
    virtual OX5_Item* createReference(OX5_Item* item, uint16_t slot, uint16_t keyVid, OX5_Item* target) = 0;
    virtual int32_t removeReference(OX5_Item* item, uint16_t slot) = 0;
    virtual int32_t writeValue(OX5_Session* session, OX5_Value* value, uint64_t offset, const void* data,
                               uint32_t length) = 0;
    virtual int32_t detachItem(OX5_Item* item) = 0;
    virtual int32_t restoreItem(OX5_Item* item) = 0;

protected:
    ~OX5_UndoHook() = default;
};

// ---- Documents ----
OX5_Session* OX5_newSession();
int32_t OX5_addRefCount(OX5_Session* session);
int32_t OX5_remRefCount(OX5_Session* session);
int32_t OX5_open(OX5_Session* session, const OX5_Source* source);
int32_t OX5_save(OX5_Session* session, const OX5_Source* target);
uint64_t OX5_saveSize(OX5_Session* session, const OX5_Source* target);
uint16_t OX5_fileType(OX5_Session* session);
// The last status of the document; with a null session, the last failure of this thread that had no document.
int32_t OX5_lastError(OX5_Session* session);
const char* OX5_lastErrorString(OX5_Session* session);
OX5_Item* OX5_getRoot(OX5_Session* session);
OX5_Session* OX5_getItemSession(OX5_Item* item);
int32_t OX5_isStreamed(OX5_Session* session);
int32_t OX5_moveToRam(OX5_Session* session);
int32_t OX5_setGlobalTempDir(const char* utf8Path);

// ---- Undo hook and switches ----
int32_t OX5_setUndoHook(OX5_Session* session, OX5_UndoHook* hook);
int32_t OX5_isUndoEnabled(OX5_Session* session);
int32_t OX5_enableUndo(OX5_Session* session, int32_t on);
int32_t OX5_enableDeleteItems(OX5_Session* session, int32_t on);

// ---- Tree and groups ----
OX5_Item* OX5_getParent(OX5_Item* item);
uint16_t OX5_getTid(OX5_Item* item, int32_t* indexOut);
int32_t OX5_isItemDetached(OX5_Item* item);
int32_t OX5_getItemCount(OX5_Item* item, uint16_t tid);
OX5_Item* OX5_getItem(OX5_Item* item, uint16_t tid, int32_t index);
int32_t OX5_getTypeList(OX5_Item* item, uint16_t* buffer, int32_t capacity);
uint16_t OX5_getTypeListItem(OX5_Item* item, int32_t n);
OX5_Group* OX5_getGroup(OX5_Item* item, uint16_t tid);
OX5_Group* OX5_itemParentGroup(OX5_Item* item);
int32_t OX5_groupItemCount(OX5_Group* group);
uint16_t OX5_groupTid(OX5_Group* group);
int32_t OX5_groupIndex(OX5_Group* group);
OX5_Item* OX5_groupItem(OX5_Group* group, int32_t n);
OX5_Item* OX5_groupParentItem(OX5_Group* group);
int32_t OX5_moveGroupIndex(OX5_Group* group, int32_t index);

// ---- Values: reading ----
OX5_Value* OX5_valueHandle(OX5_Item* item, uint16_t vid);
uint64_t OX5_getValueSize(OX5_Item* item, uint16_t vid);
uint64_t OX5_getValue(OX5_Item* item, uint16_t vid, void* buffer, uint64_t size);
const void* OX5_getValuePtr(OX5_Item* item, uint16_t vid);
int32_t OX5_getUtf8(OX5_Item* item, uint16_t vid, char* buffer, int32_t capacity);
int32_t OX5_getUtf16(OX5_Item* item, uint16_t vid, char16_t* buffer, int32_t capacity);
int32_t OX5_getValueList(OX5_Item* item, uint16_t* buffer, int32_t capacity);
uint16_t OX5_getValueListItem(OX5_Item* item, int32_t n);
int32_t OX5_isVariableSize(uint16_t vid);
int32_t OX5_isLongVariableSize(uint16_t vid);
int32_t OX5_isValueEqual(uint16_t vid, OX5_Item* a, OX5_Item* b);
int32_t OX5_areValuesEqual(OX5_Item* a, OX5_Item* b);
int32_t OX5_readValue(OX5_Session* session, OX5_Value* value, uint64_t offset, void* buffer, uint32_t length);
OX5_Stream* OX5_createStream(OX5_Session* session);
int32_t OX5_readStream(OX5_Stream* stream, OX5_Value* value, uint64_t offset, void* buffer, uint32_t length);
int32_t OX5_destroyStream(OX5_Stream* stream);

// ---- Changes (the twenty hooked calls) ----
int32_t OX5_setValue(OX5_Item* item, uint16_t vid, const void* data, uint32_t size);
int32_t OX5_setUtf8(OX5_Item* item, uint16_t vid, const char* text);
int32_t OX5_setUtf16(OX5_Item* item, uint16_t vid, const char16_t* text);
int32_t OX5_deleteValue(OX5_Item* item, uint16_t vid);
int32_t OX5_allocData(OX5_Item* item, uint64_t size);
int32_t OX5_insertData(OX5_Item* item, const OX5_Source* source, uint64_t position);
int32_t OX5_writeValue(OX5_Session* session, OX5_Value* value, uint64_t offset, const void* data, uint32_t length);
int32_t OX5_appendItems(OX5_Item* item, uint16_t tid, int32_t count);
int32_t OX5_deleteItem(OX5_Item* item);
int32_t OX5_deleteItems(OX5_Item* item, uint16_t tid);
int32_t OX5_detachItem(OX5_Item* item);
int32_t OX5_restoreItem(OX5_Item* item);
int32_t OX5_moveItem(OX5_Item* item, int32_t index);
OX5_Item* OX5_copyItem(OX5_Item* source, OX5_Item* parent);
int32_t OX5_copyContents(OX5_Item* source, OX5_Item* destination);
int32_t OX5_copyValues(OX5_Item* source, OX5_Item* destination);
int32_t OX5_copyValue(uint16_t vid, OX5_Item* source, OX5_Item* destination);
int32_t OX5_changeTid(OX5_Item* item, uint16_t tid);
OX5_Item* OX5_createReference(OX5_Item* item, uint16_t slot, uint16_t keyVid, OX5_Item* target);
int32_t OX5_removeReference(OX5_Item* item, uint16_t slot);

// ---- Search, references, bookmarks, client pointer ----
OX5_Item* OX5_findShallow(OX5_Item* parent, uint16_t tid, uint16_t vid, const void* key);
OX5_Item* OX5_findShallowUtf8(OX5_Item* parent, uint16_t tid, uint16_t vid, const char* text);
OX5_Item* OX5_findShallowUtf16(OX5_Item* parent, uint16_t tid, uint16_t vid, const char16_t* text);
int32_t OX5_containsUtf8ForVid(OX5_Session* session, uint16_t vid, const char* text);
OX5_Item* OX5_getReference(OX5_Item* item, uint16_t slot);
OX5_Item* OX5_getReferenceSubtree(OX5_Item* item, uint16_t slot, OX5_Item* root);
uint16_t OX5_getReferenceVid(OX5_Item* item, uint16_t slot);
int32_t OX5_findAllReferences(OX5_Item* target, OX5_Item** buffer, int32_t capacity, OX5_Item* scope);
int32_t OX5_createBookmark(OX5_Item* item);
OX5_Item* OX5_getBookmark(OX5_Session* session, int32_t number);
int32_t OX5_removeBookmark(OX5_Session* session, int32_t number);
int32_t OX5_setClientPtr(OX5_Item* item, void* pointer);
void* OX5_getClientPtr(OX5_Item* item);
