// The in-memory model behind the OX5_* handles: documents own pools of items, groups and values that live as long as
// the document, so a handle never dangles while its document does; deletion releases only the payload.
#pragma once

#include "platform/store/Ox5.h"
#include "platform/store/StoreData.h"
#include "platform/store/VidSchema.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ox5 {

// A refused operation: thrown inside the library, turned into the result code and last error at the entry point.
struct Failure {
    int32_t code;
    std::string text;
};

[[noreturn]] void fail(int32_t code, std::string text);

enum class ItemState : uint8_t { Attached, Detached, Deleted };

inline constexpr uint32_t kMaxGroupItems = 65535;

// Storage of one kind of handle object: elements never move and live until the pool goes. Chunks of 256 keep
// allocations few when documents of hundreds of thousands of items are built.
template <typename T> class Pool {
public:
    T& emplace_back()
    {
        if (m_used == kChunk * m_chunks.size())
            m_chunks.push_back(std::make_unique<T[]>(kChunk));
        T& element = m_chunks.back()[m_used % kChunk];
        ++m_used;
        return element;
    }
    size_t size() const { return m_used; }
    template <typename Visit> void forEach(Visit&& visit)
    {
        for (size_t i = 0; i < m_used; ++i)
            visit(m_chunks[i / kChunk][i % kChunk]);
    }

private:
    static constexpr size_t kChunk = 256;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_used = 0;
};

} // namespace ox5

// One value of one item. The bytes live inline up to 16 bytes, on the heap beyond, or in a file (data blocks of a
// streamed document and large new data).
struct OX5_Value {
    OX5_Item* m_item = nullptr;
    uint16_t m_vid = 0;
    bool m_present = false;
    uint64_t m_size = 0;
    uint8_t m_inline[16] = {};
    std::unique_ptr<uint8_t[]> m_heap;
    std::shared_ptr<ox5::FileRef> m_file; // set while the bytes live in this file at m_fileOffset
    uint64_t m_fileOffset = 0;

    bool inFile() const { return m_file != nullptr; }
    // The bytes in memory; null while they live in a file.
    const uint8_t* data() const { return m_file ? nullptr : m_heap ? m_heap.get() : m_inline; }
    uint8_t* data() { return m_file ? nullptr : m_heap ? m_heap.get() : m_inline; }
    // Replaces the bytes; bytes may be null for zero-filled content.
    void assign(const uint8_t* bytes, uint64_t size);
    // Replaces the bytes by size bytes of file at offset.
    void assignFile(std::shared_ptr<ox5::FileRef> file, uint64_t offset, uint64_t size);
    // Takes a loaded copy of an in-file value's bytes.
    void adoptHeap(std::unique_ptr<uint8_t[]> bytes);
    void release();

private:
    void dropFile();
};

// The children of one TID under one parent; listed while it has attached children.
struct OX5_Group {
    OX5_Item* m_parent = nullptr;
    uint16_t m_tid = 0;
    bool m_listed = false;
    std::vector<OX5_Item*> m_items; // attached children in order
};

struct OX5_Item {
    OX5_Session* m_doc = nullptr;
    OX5_Item* m_parent = nullptr; // a detached item keeps its former parent, group and index
    OX5_Group* m_group = nullptr;
    uint16_t m_tid = 0;
    ox5::ItemState m_state = ox5::ItemState::Attached;
    uint32_t m_index = 0;
    void* m_clientPtr = nullptr;
    std::vector<OX5_Value*> m_values;   // present values in stored order
    std::vector<OX5_Group*> m_groups;   // every group ever made under this item
    std::vector<OX5_Group*> m_typeList; // listed groups in type-list order

    bool isRoot() const { return m_tid == 0 && m_parent == nullptr && m_state != ox5::ItemState::Deleted; }
    OX5_Value* findValue(uint16_t vid) const;
    OX5_Group* findGroup(uint16_t tid) const;
};

struct OX5_Session {
    OX5_Session();
    OX5_Session(const OX5_Session&) = delete;
    OX5_Session& operator=(const OX5_Session&) = delete;

    std::atomic<int32_t> m_refCount{0};
    ox5::Pool<OX5_Item> m_items;
    ox5::Pool<OX5_Group> m_groups;
    ox5::Pool<OX5_Value> m_values;
    OX5_Item* m_root = nullptr;
    bool m_undoOn = true;
    bool m_deleteOn = true;
    OX5_UndoHook* m_hook = nullptr;
    uint16_t m_fileType = OX5_FILETYPE_NONE;
    // Values whose bytes live in a file; the document is streamed while there are any.
    uint64_t m_fileValues = 0;
    // Changes with every change of value bytes: read-ahead buffers of streams compare it.
    uint64_t m_dataGeneration = 0;
    // The spill file of large new data, made on first use.
    std::shared_ptr<ox5::FileRef> m_spill;

    // Last error, bookmarks and the lazy key indexes are behind the mutex: concurrent readers may touch them.
    std::mutex m_mutex;
    std::atomic<int32_t> m_lastError{0};
    std::string m_lastErrorText;
    std::unordered_map<int32_t, OX5_Item*> m_bookmarks;
    int32_t m_nextBookmark = 0;
    // Candidates of reference resolution per key VID: key -> attached non-record items in document order. Built
    // lazily by readers; value changes update it in place, changes of the tree that can move a key drop it.
    std::unordered_map<uint16_t, std::unordered_map<std::string, std::vector<OX5_Item*>>> m_keyIndex;

    bool hooked() const { return m_undoOn && m_hook != nullptr; }
    void setError(int32_t code, std::string_view text);
    void clearError();

    void structureChanged()
    {
        if (!m_keyIndex.empty())
            dropKeyIndex();
    }
    // Called around every change of a value's bytes.
    void beforeValueChange(OX5_Item& item, uint16_t vid)
    {
        if (!m_keyIndex.empty())
            unindexValue(item, vid);
    }
    void afterValueChange(OX5_Item& item, uint16_t vid)
    {
        if (!m_keyIndex.empty())
            indexValue(item, vid);
    }

private:
    void dropKeyIndex();
    void unindexValue(OX5_Item& item, uint16_t vid);
    void indexValue(OX5_Item& item, uint16_t vid);
};

namespace ox5 {

std::string vidText(uint16_t vid);

// ---- checks shared by the entry points (each throws Failure) ----
OX5_Item& liveItem(OX5_Item* item, const char* what);  // not null, not deleted
OX5_Item& childItem(OX5_Item* item, const char* what); // live and not the root
OX5_Session& liveSession(OX5_Session* session, const char* what);
VidInfo knownVid(uint16_t vid);
void checkTid(uint16_t tid);
bool isAbsent(const OX5_Item& item); // the item or an ancestor is detached or deleted

// ---- tree ----
OX5_Item* newItem(OX5_Session& doc, uint16_t tid);
OX5_Group& groupFor(OX5_Item& parent, uint16_t tid); // made when missing (not listed)
int32_t attachedCount(const OX5_Item& parent, uint16_t tid);
void linkItem(OX5_Item& item, OX5_Group& group, uint32_t index);
void unlinkItem(OX5_Item& item);
void appendItems(OX5_Item& parent, uint16_t tid, int32_t count);
void detachItem(OX5_Item& item);
void restoreItem(OX5_Item& item);
void deleteItem(OX5_Item& item); // honours the delete switch
void deleteItems(OX5_Item& parent, uint16_t tid);
void deleteForGood(OX5_Item& item);
void moveItem(OX5_Item& item, int32_t index);
void moveGroupIndex(OX5_Group& group, int32_t index);
void changeTid(OX5_Item& item, uint16_t tid);
OX5_Item* copyItem(const OX5_Item& source, OX5_Item& parent);
void copyContents(const OX5_Item& source, OX5_Item& destination);
template <typename Visit> void forEachAttached(OX5_Item& from, Visit&& visit);

// ---- values ----
void setValue(OX5_Item& item, uint16_t vid, const void* data, uint32_t size);
void setText(OX5_Item& item, uint16_t vid, std::string_view utf8);
void deleteValue(OX5_Item& item, uint16_t vid);
void setDataBlock(OX5_Item& item, const uint8_t* bytes, uint64_t size);
// The data block of item becomes size bytes of file at offset.
void setDataBlockFile(OX5_Item& item, std::shared_ptr<FileRef> file, uint64_t offset, uint64_t size);
void writeValue(OX5_Value& value, uint64_t offset, const void* data, uint32_t length);
void copyValues(const OX5_Item& source, OX5_Item& destination);
void copyValue(uint16_t vid, const OX5_Item& source, OX5_Item& destination);
// Text of a text value as UTF-8; false when absent.
bool readText(const OX5_Item& item, uint16_t vid, std::string& out);
bool valuesEqual(const OX5_Value* a, const OX5_Value* b);
// Writes the bytes, appending a new value or replacing in place, with no data-block rules.
OX5_Value& storeRaw(OX5_Item& item, uint16_t vid, const uint8_t* bytes, uint64_t size);
// The same for bytes that stay in a file.
OX5_Value& storeExtent(OX5_Item& item, uint16_t vid, std::shared_ptr<FileRef> file, uint64_t offset, uint64_t size);

// Pre-order walk over the attached items below and including from; visit returns false to stop.
template <typename Visit> void forEachAttached(OX5_Item& from, Visit&& visit)
{
    std::vector<OX5_Item*> stack{&from};
    while (!stack.empty()) {
        OX5_Item* item = stack.back();
        stack.pop_back();
        if (!visit(*item))
            return;
        for (auto group = item->m_typeList.rbegin(); group != item->m_typeList.rend(); ++group)
            for (auto child = (*group)->m_items.rbegin(); child != (*group)->m_items.rend(); ++child)
                stack.push_back(*child);
    }
}

// ---- references ----
OX5_Item* createReference(OX5_Item& item, uint16_t slot, uint16_t keyVid, OX5_Item& target);
void removeReference(OX5_Item& item, uint16_t slot);
OX5_Item* resolveReference(OX5_Item& item, uint16_t slot, OX5_Item* scope);
uint16_t referenceKeyVid(OX5_Item& item, uint16_t slot);
int32_t findAllReferences(OX5_Item& target, OX5_Item** buffer, int32_t capacity, OX5_Item* scope);

} // namespace ox5
