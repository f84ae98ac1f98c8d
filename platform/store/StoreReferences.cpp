// References: a reference is a child item of TID 112 of the referring item holding its slot (1052), the target's TID
// (1024), the key VID (1053) and the key value copied from the target. It resolves to the first attached item in
// document order that carries an equal key (texts compared decoded, numbers raw) and the recorded TID.
#include "platform/store/StoreDocument.h"

#include "platform/store/TextCodec.h"

#include <algorithm>

namespace ox5 {

namespace {

uint16_t readU16(const OX5_Value* value)
{
    if (!value || value->m_size != 2)
        return 0;
    return uint16_t(value->data()[0] | value->data()[1] << 8);
}

void storeU16(OX5_Item& item, uint16_t vid, uint16_t number)
{
    uint8_t bytes[2] = {uint8_t(number), uint8_t(number >> 8)};
    storeRaw(item, vid, bytes, 2);
}

// The attached reference records of item for slot, in order.
std::vector<OX5_Item*> recordsOf(const OX5_Item& item, uint16_t slot)
{
    std::vector<OX5_Item*> records;
    if (const OX5_Group* group = item.findGroup(OX5_TID_REFERENCE))
        for (OX5_Item* record : group->m_items)
            if (readU16(record->findValue(OX5_VID_REF_SLOT)) == slot)
                records.push_back(record);
    return records;
}

OX5_Item* firstRecord(const OX5_Item& item, uint16_t slot)
{
    if (const OX5_Group* group = item.findGroup(OX5_TID_REFERENCE))
        for (OX5_Item* record : group->m_items)
            if (readU16(record->findValue(OX5_VID_REF_SLOT)) == slot)
                return record;
    return nullptr;
}

// The key VID of a record: 1053, or for records made elsewhere the first present of the usual key VIDs.
uint16_t recordKeyVid(const OX5_Item& record)
{
    if (uint16_t vid = readU16(record.findValue(OX5_VID_REF_KEY_VID)))
        return vid;
    for (uint16_t vid : {uint16_t(9998), uint16_t(11998), uint16_t(2005), uint16_t(1002)})
        if (record.findValue(vid))
            return vid;
    return 0;
}

std::string keyOf(const OX5_Value& value)
{
    const char* bytes = reinterpret_cast<const char*>(value.data());
    if (isTextVid(value.m_vid) && !isFixedTextVid(value.m_vid)) {
        // ASCII up to the terminator reads the same in every stored form.
        size_t length = 0;
        while (length < value.m_size && bytes[length] && static_cast<uint8_t>(bytes[length]) < 0x80)
            ++length;
        if (length == value.m_size || bytes[length] == 0)
            return std::string(bytes, length);
        return decodeStoredText(value.data(), value.m_size);
    }
    return std::string(bytes, value.m_size);
}

// True when the item is attached all the way up to its document's root.
bool inDocument(const OX5_Item& item)
{
    const OX5_Item* root = item.m_doc->m_root;
    for (const OX5_Item* at = &item; at; at = at->m_parent) {
        if (at == root)
            return true;
        if (at->m_state != ItemState::Attached)
            return false;
    }
    return false;
}

bool isCandidate(const OX5_Item& item)
{
    return item.m_tid != OX5_TID_REFERENCE && inDocument(item);
}

size_t groupPosition(const OX5_Item& item)
{
    const auto& list = item.m_parent->m_typeList;
    return static_cast<size_t>(std::find(list.begin(), list.end(), item.m_group) - list.begin());
}

// Document (pre-)order of two attached items of one document.
bool precedes(const OX5_Item* a, const OX5_Item* b)
{
    std::vector<const OX5_Item*> pathA;
    std::vector<const OX5_Item*> pathB;
    for (; a; a = a->m_parent)
        pathA.push_back(a);
    for (; b; b = b->m_parent)
        pathB.push_back(b);
    auto itA = pathA.rbegin();
    auto itB = pathB.rbegin();
    while (itA != pathA.rend() && itB != pathB.rend() && *itA == *itB)
        ++itA, ++itB;
    if (itA == pathA.rend() || itB == pathB.rend())
        return itA == pathA.rend() && itB != pathB.rend(); // an ancestor comes first
    const OX5_Item* x = *itA;
    const OX5_Item* y = *itB;
    if (x->m_group != y->m_group)
        return groupPosition(*x) < groupPosition(*y);
    return x->m_index < y->m_index;
}

bool isWithin(const OX5_Item* item, const OX5_Item* scope)
{
    for (; item; item = item->m_parent)
        if (item == scope)
            return true;
    return false;
}

// The target of a record, or null. Takes the document mutex: the key index is built lazily by readers.
OX5_Item* resolveRecord(const OX5_Item& record, const OX5_Item* scope)
{
    uint16_t keyVid = recordKeyVid(record);
    const OX5_Value* keyValue = keyVid ? record.findValue(keyVid) : nullptr;
    if (!keyValue)
        return nullptr;
    const OX5_Value* tidValue = record.findValue(OX5_VID_REF_TID);
    bool filterTid = tidValue && tidValue->m_size == 2;
    uint16_t tid = readU16(tidValue);
    std::string key = keyOf(*keyValue);

    OX5_Session& doc = *record.m_doc;
    std::lock_guard lock(doc.m_mutex);
    auto index = doc.m_keyIndex.find(keyVid);
    if (index == doc.m_keyIndex.end()) {
        index = doc.m_keyIndex.try_emplace(keyVid).first;
        auto& table = index->second;
        table.reserve(doc.m_items.size() / 4 + 16);
        forEachAttached(*doc.m_root, [&](OX5_Item& item) {
            if (item.m_tid != OX5_TID_REFERENCE)
                if (const OX5_Value* value = item.findValue(keyVid))
                    table[keyOf(*value)].push_back(&item);
            return true;
        });
    }
    auto candidates = index->second.find(key);
    if (candidates == index->second.end())
        return nullptr;
    for (OX5_Item* candidate : candidates->second)
        if ((!filterTid || candidate->m_tid == tid) && (!scope || isWithin(candidate, scope)))
            return candidate;
    return nullptr;
}

} // namespace

} // namespace ox5

using ox5::ItemState;

void OX5_Session::dropKeyIndex()
{
    std::lock_guard lock(m_mutex);
    m_keyIndex.clear();
}

void OX5_Session::unindexValue(OX5_Item& item, uint16_t vid)
{
    std::lock_guard lock(m_mutex);
    auto table = m_keyIndex.find(vid);
    const OX5_Value* value = item.findValue(vid);
    if (table == m_keyIndex.end() || !value || !ox5::isCandidate(item))
        return;
    auto entry = table->second.find(ox5::keyOf(*value));
    if (entry == table->second.end())
        return;
    auto& items = entry->second;
    items.erase(std::remove(items.begin(), items.end(), &item), items.end());
    if (items.empty())
        table->second.erase(entry);
}

void OX5_Session::indexValue(OX5_Item& item, uint16_t vid)
{
    std::lock_guard lock(m_mutex);
    auto table = m_keyIndex.find(vid);
    const OX5_Value* value = item.findValue(vid);
    if (table == m_keyIndex.end() || !value || !ox5::isCandidate(item))
        return;
    auto& items = table->second[ox5::keyOf(*value)];
    items.insert(std::upper_bound(items.begin(), items.end(), &item, ox5::precedes), &item);
}

namespace ox5 {

OX5_Item* createReference(OX5_Item& item, uint16_t slot, uint16_t keyVid, OX5_Item& target)
{
    if (target.m_doc != item.m_doc)
        fail(OX5_E_ITEM, "createReference: the target belongs to another document");
    VidInfo info = knownVid(keyVid);
    if (info.storage == StorageClass::DataBlock || keyVid == OX5_VID_REF_SLOT || keyVid == OX5_VID_REF_TID ||
        keyVid == OX5_VID_REF_KEY_VID)
        fail(OX5_E_VID, vidText(keyVid) + " cannot be a reference key");
    if (target.isRoot() || target.m_tid == OX5_TID_REFERENCE)
        fail(OX5_E_ARG, "createReference: the root and reference records cannot be targets");
    const OX5_Value* key = target.findValue(keyVid);
    if (!key)
        fail(OX5_E_NOT_FOUND, "createReference: the target has no " + vidText(keyVid));

    std::vector<OX5_Item*> replaced = recordsOf(item, slot);
    if (OX5_Group* group = item.findGroup(OX5_TID_REFERENCE))
        if (group->m_items.size() - replaced.size() + 1 > kMaxGroupItems)
            fail(OX5_E_LIMIT, "createReference: too many reference records");

    OX5_Item* record = newItem(*item.m_doc, OX5_TID_REFERENCE);
    storeU16(*record, OX5_VID_REF_SLOT, slot);
    storeU16(*record, OX5_VID_REF_TID, target.m_tid);
    storeU16(*record, OX5_VID_REF_KEY_VID, keyVid);
    storeRaw(*record, keyVid, key->data(), key->m_size);
    for (OX5_Item* old : replaced)
        deleteForGood(*old);
    OX5_Group& group = groupFor(item, OX5_TID_REFERENCE);
    linkItem(*record, group, static_cast<uint32_t>(group.m_items.size()));
    return record;
}

void removeReference(OX5_Item& item, uint16_t slot)
{
    std::vector<OX5_Item*> records = recordsOf(item, slot);
    if (records.empty())
        fail(OX5_E_NOT_FOUND, "No reference in slot " + std::to_string(slot));
    for (OX5_Item* record : records)
        deleteForGood(*record);
}

OX5_Item* resolveReference(OX5_Item& item, uint16_t slot, OX5_Item* scope)
{
    OX5_Item* record = firstRecord(item, slot);
    if (!record)
        fail(OX5_E_NOT_FOUND, "No reference in slot " + std::to_string(slot));
    OX5_Item* target = resolveRecord(*record, scope);
    if (!target)
        fail(OX5_E_NOT_FOUND, "The target of reference slot " + std::to_string(slot) + " was not found");
    return target;
}

uint16_t referenceKeyVid(OX5_Item& item, uint16_t slot)
{
    OX5_Item* record = firstRecord(item, slot);
    return record ? recordKeyVid(*record) : 0;
}

int32_t findAllReferences(OX5_Item& target, OX5_Item** buffer, int32_t capacity, OX5_Item* scope)
{
    int32_t count = 0;
    forEachAttached(scope ? *scope : *target.m_doc->m_root, [&](OX5_Item& item) {
        if (item.m_tid == OX5_TID_REFERENCE && resolveRecord(item, nullptr) == &target) {
            if (buffer && count < capacity)
                buffer[count] = &item;
            ++count;
        }
        return true;
    });
    return count;
}

} // namespace ox5
