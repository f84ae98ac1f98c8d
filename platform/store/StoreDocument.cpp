#include "platform/store/StoreDocument.h"

#include "platform/store/TextCodec.h"

#include <algorithm>
#include <cstring>

using ox5::fail;
using ox5::ItemState;

void OX5_Value::assign(const uint8_t* bytes, uint64_t size)
{
    if (size <= sizeof(m_inline)) {
        // Copy before releasing: bytes may point into the old block.
        if (bytes && size)
            std::memmove(m_inline, bytes, size);
        else
            std::memset(m_inline, 0, sizeof(m_inline));
        m_heap.reset();
    } else {
        // Allocate before releasing: bytes may point into the old block.
        std::unique_ptr<uint8_t[]> block(bytes ? new uint8_t[size] : new uint8_t[size]());
        if (bytes)
            std::memcpy(block.get(), bytes, size);
        m_heap = std::move(block);
    }
    dropFile();
    m_size = size;
    m_present = true;
    ++m_item->m_doc->m_dataGeneration;
}

void OX5_Value::assignFile(std::shared_ptr<ox5::FileRef> file, uint64_t offset, uint64_t size)
{
    dropFile();
    m_heap.reset();
    m_file = std::move(file);
    m_fileOffset = offset;
    m_size = size;
    m_present = true;
    ++m_item->m_doc->m_fileValues;
    ++m_item->m_doc->m_dataGeneration;
}

void OX5_Value::adoptHeap(std::unique_ptr<uint8_t[]> bytes)
{
    dropFile();
    if (m_size <= sizeof(m_inline)) {
        std::memcpy(m_inline, bytes.get(), m_size);
        m_heap.reset();
    } else {
        m_heap = std::move(bytes);
    }
    ++m_item->m_doc->m_dataGeneration;
}

void OX5_Value::release()
{
    dropFile();
    m_heap.reset();
    m_size = 0;
    m_present = false;
    ++m_item->m_doc->m_dataGeneration;
}

void OX5_Value::dropFile()
{
    if (!m_file)
        return;
    // Spill extents belong to this value alone: their space goes back at once.
    if (m_file->writable())
        m_file->discard(m_fileOffset, m_size);
    m_file.reset();
    m_fileOffset = 0;
    --m_item->m_doc->m_fileValues;
}

OX5_Value* OX5_Item::findValue(uint16_t vid) const
{
    for (OX5_Value* value : m_values)
        if (value->m_vid == vid)
            return value;
    return nullptr;
}

OX5_Group* OX5_Item::findGroup(uint16_t tid) const
{
    for (OX5_Group* group : m_groups)
        if (group->m_tid == tid)
            return group;
    return nullptr;
}

OX5_Session::OX5_Session()
{
    m_root = &m_items.emplace_back();
    m_root->m_doc = this;
}

void OX5_Session::setError(int32_t code, std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_lastError = code;
    m_lastErrorText.assign(text);
}

void OX5_Session::clearError()
{
    // Most changes follow other successes: skip the lock when there is nothing to clear.
    if (m_lastError.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard lock(m_mutex);
    m_lastError = 0;
    m_lastErrorText.clear();
}

namespace ox5 {

void fail(int32_t code, std::string text)
{
    throw Failure{code, std::move(text)};
}

std::string vidText(uint16_t vid)
{
    return "VID " + std::to_string(vid);
}

// ---- checks ----

OX5_Item& liveItem(OX5_Item* item, const char* what)
{
    if (!item)
        fail(OX5_E_ARG, std::string(what) + ": no item given");
    if (item->m_state == ItemState::Deleted)
        fail(OX5_E_ITEM, std::string(what) + ": the item was deleted");
    return *item;
}

OX5_Item& childItem(OX5_Item* item, const char* what)
{
    OX5_Item& checked = liveItem(item, what);
    if (checked.isRoot())
        fail(OX5_E_ARG, std::string(what) + ": not allowed on the root item");
    return checked;
}

OX5_Session& liveSession(OX5_Session* session, const char* what)
{
    if (!session)
        fail(OX5_E_ARG, std::string(what) + ": no document given");
    return *session;
}

VidInfo knownVid(uint16_t vid)
{
    VidInfo info = vidInfo(vid);
    if (info.storage == StorageClass::Unknown)
        fail(OX5_E_VID, "Unknown value id " + std::to_string(vid));
    return info;
}

void checkTid(uint16_t tid)
{
    if (tid < 1 || tid > 999)
        fail(OX5_E_TID, "Type id " + std::to_string(tid) + " is outside 1 to 999");
}

bool isAbsent(const OX5_Item& item)
{
    for (const OX5_Item* at = &item; at; at = at->m_parent)
        if (at->m_state != ItemState::Attached)
            return true;
    return false;
}

// ---- tree ----

OX5_Item* newItem(OX5_Session& doc, uint16_t tid)
{
    OX5_Item& item = doc.m_items.emplace_back();
    item.m_doc = &doc;
    item.m_tid = tid;
    return &item;
}

OX5_Group& groupFor(OX5_Item& parent, uint16_t tid)
{
    if (OX5_Group* group = parent.findGroup(tid))
        return *group;
    OX5_Group& group = parent.m_doc->m_groups.emplace_back();
    group.m_parent = &parent;
    group.m_tid = tid;
    parent.m_groups.push_back(&group);
    return group;
}

int32_t attachedCount(const OX5_Item& parent, uint16_t tid)
{
    const OX5_Group* group = parent.findGroup(tid);
    return group ? static_cast<int32_t>(group->m_items.size()) : 0;
}

namespace {

void renumber(OX5_Group& group, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < group.m_items.size(); ++i)
        group.m_items[i]->m_index = static_cast<uint32_t>(i);
}

void checkRoom(const OX5_Group& group, size_t adding)
{
    if (group.m_items.size() + adding > kMaxGroupItems)
        fail(OX5_E_LIMIT, "More than 65535 children of type id " + std::to_string(group.m_tid));
}

void requireAttachedSelf(const OX5_Item& item, const char* what)
{
    if (item.m_state != ItemState::Attached)
        fail(OX5_E_ARG, std::string(what) + ": the item is detached");
}

// Builds an unlinked copy of the attached subtree of source in doc.
OX5_Item* cloneSubtree(OX5_Session& doc, const OX5_Item& source)
{
    OX5_Item* top = newItem(doc, source.m_tid);
    std::vector<std::pair<const OX5_Item*, OX5_Item*>> work{{&source, top}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        to->m_values.reserve(from->m_values.size());
        for (const OX5_Value* value : from->m_values)
            storeCopy(*to, *value);
        for (const OX5_Group* group : from->m_typeList) {
            OX5_Group& copyGroup = groupFor(*to, group->m_tid);
            copyGroup.m_items.reserve(group->m_items.size());
            for (const OX5_Item* child : group->m_items) {
                OX5_Item* copy = newItem(doc, child->m_tid);
                linkItem(*copy, copyGroup, static_cast<uint32_t>(copyGroup.m_items.size()));
                work.emplace_back(child, copy);
            }
        }
    }
    return top;
}

// Keeps 1066 equal to the size of 1063 while 1063 exists; a new 1066 goes right before 1063.
void syncDataBlockSize(OX5_Item& item)
{
    OX5_Value* block = item.findValue(OX5_VID_DATA);
    if (!block)
        return;
    uint32_t size = static_cast<uint32_t>(block->m_size);
    uint8_t bytes[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    if (item.findValue(OX5_VID_DATA_SIZE)) {
        storeRaw(item, OX5_VID_DATA_SIZE, bytes, 4);
        return;
    }
    OX5_Value& sizeValue = storeRaw(item, OX5_VID_DATA_SIZE, bytes, 4);
    auto at = std::find(item.m_values.begin(), item.m_values.end(), block);
    item.m_values.pop_back();
    item.m_values.insert(at, &sizeValue);
}

uint32_t readU32(const OX5_Value& value)
{
    const uint8_t* b = value.data();
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

// An item without values and children, or a reference record without children, is no candidate of reference
// resolution: linking or unlinking it leaves the key indexes valid (appends and reference records are frequent).
static bool carriesKeys(const OX5_Item& item)
{
    return !item.m_typeList.empty() || (item.m_tid != OX5_TID_REFERENCE && !item.m_values.empty());
}

void linkItem(OX5_Item& item, OX5_Group& group, uint32_t index)
{
    OX5_Item& parent = *group.m_parent;
    group.m_items.insert(group.m_items.begin() + index, &item);
    item.m_parent = &parent;
    item.m_group = &group;
    item.m_state = ItemState::Attached;
    item.m_index = index;
    if (index + 1 < group.m_items.size())
        renumber(group, index, group.m_items.size());
    if (!group.m_listed) {
        parent.m_typeList.push_back(&group);
        group.m_listed = true;
    }
    if (carriesKeys(item))
        parent.m_doc->structureChanged();
}

void unlinkItem(OX5_Item& item)
{
    OX5_Group& group = *item.m_group;
    group.m_items.erase(group.m_items.begin() + item.m_index);
    renumber(group, item.m_index, group.m_items.size());
    if (group.m_items.empty() && group.m_listed) {
        auto& list = group.m_parent->m_typeList;
        list.erase(std::find(list.begin(), list.end(), &group));
        group.m_listed = false;
    }
    if (carriesKeys(item))
        item.m_doc->structureChanged();
}

void appendItems(OX5_Item& parent, uint16_t tid, int32_t count)
{
    checkTid(tid);
    if (count < 0)
        fail(OX5_E_ARG, "appendItems: negative count");
    OX5_Group* existing = parent.findGroup(tid);
    if (existing)
        checkRoom(*existing, count);
    else if (static_cast<uint32_t>(count) > kMaxGroupItems)
        fail(OX5_E_LIMIT, "More than 65535 children of type id " + std::to_string(tid));
    if (count == 0)
        return;
    OX5_Group& group = groupFor(parent, tid);
    for (int32_t i = 0; i < count; ++i)
        linkItem(*newItem(*parent.m_doc, tid), group, static_cast<uint32_t>(group.m_items.size()));
}

void detachItem(OX5_Item& item)
{
    requireAttachedSelf(item, "detachItem");
    unlinkItem(item);
    item.m_state = ItemState::Detached;
}

void restoreItem(OX5_Item& item)
{
    if (item.m_state != ItemState::Detached)
        fail(OX5_E_ARG, "restoreItem: the item is not detached");
    if (item.m_parent->m_state == ItemState::Deleted)
        fail(OX5_E_ITEM, "restoreItem: the former parent was deleted");
    OX5_Group& group = *item.m_group;
    checkRoom(group, 1);
    linkItem(item, group, std::min<uint32_t>(item.m_index, static_cast<uint32_t>(group.m_items.size())));
}

void deleteForGood(OX5_Item& item)
{
    if (item.m_state == ItemState::Attached)
        unlinkItem(item);
    std::vector<OX5_Item*> work{&item};
    while (!work.empty()) {
        OX5_Item* at = work.back();
        work.pop_back();
        at->m_state = ItemState::Deleted;
        at->m_clientPtr = nullptr;
        for (OX5_Value* value : at->m_values)
            value->release();
        at->m_values.clear();
        at->m_values.shrink_to_fit();
        for (OX5_Group* group : at->m_groups) {
            work.insert(work.end(), group->m_items.begin(), group->m_items.end());
            group->m_items.clear();
            group->m_items.shrink_to_fit();
            group->m_listed = false;
        }
        at->m_typeList.clear();
    }
}

void deleteItem(OX5_Item& item)
{
    if (item.m_doc->m_deleteOn)
        deleteForGood(item);
    else if (item.m_state == ItemState::Attached)
        detachItem(item);
}

void deleteItems(OX5_Item& parent, uint16_t tid)
{
    checkTid(tid);
    OX5_Group* group = parent.findGroup(tid);
    if (!group)
        return;
    std::vector<OX5_Item*> items = group->m_items;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        deleteItem(**it);
}

void moveItem(OX5_Item& item, int32_t index)
{
    requireAttachedSelf(item, "moveItem");
    OX5_Group& group = *item.m_group;
    if (index < 0 || static_cast<size_t>(index) >= group.m_items.size())
        fail(OX5_E_RANGE, "moveItem: index " + std::to_string(index) + " is outside the group of " +
                              std::to_string(group.m_items.size()));
    size_t from = item.m_index;
    size_t to = static_cast<size_t>(index);
    if (from == to)
        return;
    auto begin = group.m_items.begin();
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
    renumber(group, std::min(from, to), std::max(from, to) + 1);
    item.m_doc->structureChanged();
}

void moveGroupIndex(OX5_Group& group, int32_t index)
{
    if (!group.m_listed)
        fail(OX5_E_ARG, "moveGroupIndex: the group has no attached items");
    auto& list = group.m_parent->m_typeList;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        fail(OX5_E_RANGE, "moveGroupIndex: index " + std::to_string(index) + " is outside the type list");
    list.erase(std::find(list.begin(), list.end(), &group));
    list.insert(list.begin() + index, &group);
    group.m_parent->m_doc->structureChanged();
}

void changeTid(OX5_Item& item, uint16_t tid)
{
    checkTid(tid);
    requireAttachedSelf(item, "changeTid");
    if (tid == item.m_tid)
        return;
    OX5_Item& parent = *item.m_parent;
    if (OX5_Group* existing = parent.findGroup(tid))
        checkRoom(*existing, 1);
    OX5_Group& target = groupFor(parent, tid);
    unlinkItem(item);
    item.m_tid = tid;
    linkItem(item, target, static_cast<uint32_t>(target.m_items.size()));
}

OX5_Item* copyItem(const OX5_Item& source, OX5_Item& parent)
{
    if (OX5_Group* existing = parent.findGroup(source.m_tid))
        checkRoom(*existing, 1);
    OX5_Item* copy = cloneSubtree(*parent.m_doc, source);
    OX5_Group& group = groupFor(parent, source.m_tid);
    linkItem(*copy, group, static_cast<uint32_t>(group.m_items.size()));
    return copy;
}

void copyContents(const OX5_Item& source, OX5_Item& destination)
{
    for (const OX5_Group* group : source.m_typeList)
        if (OX5_Group* existing = destination.findGroup(group->m_tid))
            checkRoom(*existing, group->m_items.size());
    std::vector<OX5_Item*> copies;
    for (const OX5_Group* group : source.m_typeList)
        for (const OX5_Item* child : group->m_items)
            copies.push_back(cloneSubtree(*destination.m_doc, *child));
    copyValues(source, destination);
    for (OX5_Item* copy : copies) {
        OX5_Group& group = groupFor(destination, copy->m_tid);
        linkItem(*copy, group, static_cast<uint32_t>(group.m_items.size()));
    }
}

// ---- values ----

namespace {

// Finds or appends the value vid of item and fills it, keeping the key indexes right.
template <typename Fill> OX5_Value& storeWith(OX5_Item& item, uint16_t vid, Fill&& fill)
{
    OX5_Session& doc = *item.m_doc;
    OX5_Value* value = item.findValue(vid);
    if (!value) {
        value = &doc.m_values.emplace_back();
        value->m_item = &item;
        value->m_vid = vid;
        fill(*value);
        if (item.m_values.empty())
            item.m_values.reserve(4); // items carry a few values: one allocation instead of three
        item.m_values.push_back(value);
    } else {
        doc.beforeValueChange(item, vid);
        try {
            fill(*value);
        } catch (...) {
            doc.structureChanged();
            throw;
        }
    }
    doc.afterValueChange(item, vid);
    return *value;
}

void checkBlockSize(uint64_t size)
{
    if (size > kDataBlockLimit)
        fail(OX5_E_SIZE, "Data block of " + std::to_string(size) + " bytes is larger than 4 GiB - 1");
}

} // namespace

OX5_Value& storeRaw(OX5_Item& item, uint16_t vid, const uint8_t* bytes, uint64_t size)
{
    return storeWith(item, vid, [&](OX5_Value& value) { value.assign(bytes, size); });
}

OX5_Value& storeExtent(OX5_Item& item, uint16_t vid, std::shared_ptr<FileRef> file, uint64_t offset, uint64_t size)
{
    return storeWith(item, vid, [&](OX5_Value& value) { value.assignFile(std::move(file), offset, size); });
}

void setDataBlock(OX5_Item& item, const uint8_t* bytes, uint64_t size)
{
    checkBlockSize(size);
    if (!bytes && size >= kSpillThreshold)
        return allocSpillBlock(item, size);
    storeRaw(item, OX5_VID_DATA, bytes, size);
    syncDataBlockSize(item);
}

void setDataBlockFile(OX5_Item& item, std::shared_ptr<FileRef> file, uint64_t offset, uint64_t size)
{
    checkBlockSize(size);
    storeExtent(item, OX5_VID_DATA, std::move(file), offset, size);
    syncDataBlockSize(item);
}

void setValue(OX5_Item& item, uint16_t vid, const void* data, uint32_t size)
{
    VidInfo info = knownVid(vid);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    switch (info.storage) {
    case StorageClass::Fixed: {
        if (size == 0)
            size = info.width;
        if (size != info.width)
            fail(OX5_E_SIZE,
                 vidText(vid) + " holds " + std::to_string(info.width) + " bytes, not " + std::to_string(size));
        if (!bytes)
            fail(OX5_E_ARG, "setValue: no data given");
        if (vid == OX5_VID_DATA_SIZE) {
            OX5_Value* block = item.findValue(OX5_VID_DATA);
            uint32_t wanted =
                uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            if (block && block->m_size != wanted)
                fail(OX5_E_SIZE, "VID 1066 must equal the size of the data block");
        }
        storeRaw(item, vid, bytes, size);
        return;
    }
    case StorageClass::ShortText:
    case StorageClass::LongText: {
        if (!bytes)
            fail(OX5_E_ARG, "setValue: no data given");
        uint32_t limit = info.storage == StorageClass::ShortText ? kShortTextLimit : kLongTextLimit;
        uint64_t length = size ? size : std::strlen(static_cast<const char*>(data)) + 1;
        storeRaw(item, vid, bytes, std::min<uint64_t>(length, limit));
        return;
    }
    case StorageClass::DataBlock:
        if (!bytes && size)
            fail(OX5_E_ARG, "setValue: no data given");
        setDataBlock(item, bytes ? bytes : reinterpret_cast<const uint8_t*>(""), size);
        return;
    case StorageClass::Unknown:
        break;
    }
}

void setText(OX5_Item& item, uint16_t vid, std::string_view utf8)
{
    VidInfo info = knownVid(vid);
    std::string bytes;
    if (isFixedTextVid(vid))
        bytes = encodeFixedText(utf8, info.width);
    else if (info.storage == StorageClass::ShortText)
        bytes = encodeStoredText(utf8, kShortTextLimit);
    else if (info.storage == StorageClass::LongText)
        bytes = encodeStoredText(utf8, kLongTextLimit);
    else
        fail(OX5_E_VID, vidText(vid) + " is not a text value");
    storeRaw(item, vid, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void deleteValue(OX5_Item& item, uint16_t vid)
{
    knownVid(vid);
    if (vid == OX5_VID_DATA_SIZE && item.findValue(OX5_VID_DATA))
        fail(OX5_E_SIZE, "VID 1066 cannot be deleted while the data block exists");
    OX5_Value* value = item.findValue(vid);
    if (!value)
        return;
    item.m_doc->beforeValueChange(item, vid);
    item.m_values.erase(std::find(item.m_values.begin(), item.m_values.end(), value));
    value->release();
}

void writeValue(OX5_Value& value, uint64_t offset, const void* data, uint32_t length)
{
    if (!value.m_present || value.m_item->m_state == ItemState::Deleted)
        fail(OX5_E_ITEM, "writeValue: the value was deleted");
    if (!data && length)
        fail(OX5_E_ARG, "writeValue: no data given");
    if (offset > value.m_size || length > value.m_size - offset)
        fail(OX5_E_RANGE, "writeValue: " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                              " exceed the value of " + std::to_string(value.m_size) + " bytes");
    if (value.m_vid == OX5_VID_DATA_SIZE && value.m_item->findValue(OX5_VID_DATA)) {
        uint8_t next[4];
        std::memcpy(next, value.data(), 4);
        std::memcpy(next + offset, data, length);
        if (std::memcmp(next, value.data(), 4) != 0)
            fail(OX5_E_SIZE, "VID 1066 must equal the size of the data block");
    }
    OX5_Item& item = *value.m_item;
    item.m_doc->beforeValueChange(item, value.m_vid);
    if (length)
        writeValueBytes(value, offset, data, length);
    item.m_doc->afterValueChange(item, value.m_vid);
}

void copyValues(const OX5_Item& source, OX5_Item& destination)
{
    if (&source == &destination)
        return;
    for (const OX5_Value* value : source.m_values)
        storeCopy(destination, *value);
    syncDataBlockSize(destination);
}

void copyValue(uint16_t vid, const OX5_Item& source, OX5_Item& destination)
{
    knownVid(vid);
    if (&source == &destination)
        return;
    const OX5_Value* value = source.findValue(vid);
    if (!value) {
        deleteValue(destination, vid);
    } else if (vid == OX5_VID_DATA) {
        storeCopy(destination, *value);
        syncDataBlockSize(destination);
    } else {
        if (vid == OX5_VID_DATA_SIZE) {
            OX5_Value* block = destination.findValue(OX5_VID_DATA);
            if (block && (value->m_size != 4 || block->m_size != readU32(*value)))
                fail(OX5_E_SIZE, "VID 1066 must equal the size of the data block");
        }
        storeRaw(destination, vid, value->data(), value->m_size);
    }
}

bool readText(const OX5_Item& item, uint16_t vid, std::string& out)
{
    VidInfo info = knownVid(vid);
    if (!isTextVid(vid))
        fail(OX5_E_VID, vidText(vid) + " is not a text value");
    const OX5_Value* value = item.findValue(vid);
    if (!value)
        return false;
    if (isFixedTextVid(vid) || info.storage == StorageClass::Fixed) {
        const uint8_t* bytes = value->data();
        size_t length = 0;
        while (length < value->m_size && bytes[length])
            ++length;
        out = cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length));
    } else {
        out = decodeStoredText(value->data(), value->m_size);
    }
    return true;
}

bool valuesEqual(const OX5_Value* a, const OX5_Value* b)
{
    if (!a || !b)
        return !a && !b;
    return sameBytes(*a, *b);
}

} // namespace ox5
