// The OX5_* entry points: argument checks, dispatch of the twenty change calls to the undo hook, and the last error.
// Internal operations throw ox5::Failure before they change anything; the entry points turn it into the result code
// and the document's last error (or this thread's, when no document is known). Exceptions thrown by the hook pass
// through untouched: the library has changed nothing before it calls the hook.
#include "platform/store/Ox5.h"

#include "platform/store/StoreDocument.h"
#include "platform/store/StoreFile.h"
#include "platform/store/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <type_traits>

using namespace ox5;

struct OX5_Stream {
    OX5_Session* m_doc = nullptr;
    ox5::StreamBuffer m_buffer;
};

namespace {

thread_local int32_t t_lastError = 0;
thread_local std::string t_lastErrorText;
thread_local std::string t_errorCopy;

OX5_Session* docOf(const OX5_Item* item)
{
    return item ? item->m_doc : nullptr;
}

OX5_Session* docOf(const OX5_Group* group)
{
    return group ? group->m_parent->m_doc : nullptr;
}

int32_t report(OX5_Session* doc, int32_t code, const std::string& text)
{
    if (doc) {
        doc->setError(code, text);
    } else {
        t_lastError = code;
        t_lastErrorText = text;
    }
    return code;
}

// Runs a call that answers a value; failures set the last error and answer fallback. A change that succeeds
// (clearOnSuccess) resets the last error.
// A status result (isStatus) answers the failure's code instead of fallback.
template <typename T, typename Call>
T guarded(OX5_Session* doc, T fallback, bool clearOnSuccess, bool isStatus, Call&& call)
{
    int32_t code = OX5_E_FAILED;
    try {
        T result = call();
        if (clearOnSuccess && doc)
            doc->clearError();
        return result;
    } catch (const Failure& failure) {
        code = report(doc, failure.code, failure.text);
    } catch (const std::bad_alloc&) {
        code = report(doc, OX5_E_MEMORY, "Out of memory");
    } catch (const std::length_error&) {
        code = report(doc, OX5_E_MEMORY, "Out of memory");
    }
    if constexpr (std::is_same_v<T, int32_t>)
        if (isStatus)
            return code;
    return fallback;
}

// A change: 0 on success, which resets the document's last error.
template <typename Call> int32_t change(OX5_Session* doc, Call&& call)
{
    return guarded<int32_t>(doc, OX5_E_FAILED, true, true, [&] {
        call();
        return OX5_OK;
    });
}

// A read that answers a status: failures set the last error, successes leave it.
template <typename Call> int32_t readStatus(OX5_Session* doc, Call&& call)
{
    return guarded<int32_t>(doc, OX5_E_FAILED, false, true, std::forward<Call>(call));
}

// A read: failures set the last error, successes leave it.
template <typename T, typename Call> T lookup(OX5_Session* doc, T fallback, Call&& call)
{
    return guarded<T>(doc, fallback, false, false, std::forward<Call>(call));
}

// Bytes of a text argument as well-formed UTF-8.
std::string utf8Argument(const char* text, const char* what)
{
    if (!text)
        fail(OX5_E_ARG, std::string(what) + ": no text given");
    return sanitizeUtf8(text);
}

std::string utf16Argument(const char16_t* text, const char* what)
{
    if (!text)
        fail(OX5_E_ARG, std::string(what) + ": no text given");
    return utf16ToUtf8(std::u16string_view(text));
}

OX5_Value& valueOf(OX5_Session& doc, OX5_Value* value, const char* what)
{
    if (!value)
        fail(OX5_E_ARG, std::string(what) + ": no value given");
    if (value->m_item->m_doc != &doc)
        fail(OX5_E_ITEM, std::string(what) + ": the value belongs to another document");
    if (!value->m_present || value->m_item->m_state == ItemState::Deleted)
        fail(OX5_E_ITEM, std::string(what) + ": the value was deleted");
    return *value;
}

// Reads through stream's buffer when one is given, straight from memory or the file otherwise.
int32_t readInto(OX5_Session* doc, OX5_Value* handle, uint64_t offset, void* buffer, uint32_t length,
                 StreamBuffer* stream, const char* what)
{
    return readStatus(doc, [&] {
        OX5_Value& value = valueOf(liveSession(doc, what), handle, what);
        if (!buffer && length)
            fail(OX5_E_ARG, std::string(what) + ": no buffer given");
        uint64_t available = offset < value.m_size ? std::min<uint64_t>(value.m_size - offset, length) : 0;
        if (stream)
            stream->read(*doc, value, offset, buffer, available);
        else
            readValueBytes(value, offset, buffer, available);
        if (available < length) {
            std::memset(static_cast<uint8_t*>(buffer) + available, 0, length - available);
            fail(OX5_E_RANGE, std::string(what) + ": " + std::to_string(length) + " bytes at offset " +
                                  std::to_string(offset) + " exceed the value of " + std::to_string(value.m_size) +
                                  " bytes");
        }
        return OX5_OK;
    });
}

const OX5_Item* findChild(OX5_Item* parent, uint16_t tid, const char* what,
                          const std::function<bool(const OX5_Item&)>& matches)
{
    OX5_Item& item = liveItem(parent, what);
    checkTid(tid);
    if (const OX5_Group* group = item.findGroup(tid))
        for (const OX5_Item* child : group->m_items)
            if (matches(*child))
                return child;
    return nullptr;
}

OX5_Item* findTextChild(OX5_Item* parent, uint16_t tid, uint16_t vid, const std::string& text, const char* what)
{
    knownVid(vid);
    if (!isTextVid(vid))
        fail(OX5_E_VID, vidText(vid) + " is not a text value");
    std::string stored;
    return const_cast<OX5_Item*>(findChild(
        parent, tid, what, [&](const OX5_Item& child) { return readText(child, vid, stored) && stored == text; }));
}

} // namespace

// ---- Documents ----

OX5_Session* OX5_newSession()
{
    try {
        return new OX5_Session();
    } catch (const std::bad_alloc&) {
        report(nullptr, OX5_E_MEMORY, "Out of memory");
        return nullptr;
    }
}

int32_t OX5_addRefCount(OX5_Session* session)
{
    if (!session)
        return report(nullptr, OX5_E_ARG, "addRefCount: no document given"), -1;
    return session->m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t OX5_remRefCount(OX5_Session* session)
{
    if (!session)
        return report(nullptr, OX5_E_ARG, "remRefCount: no document given"), -1;
    int32_t previous = session->m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (previous <= 1) {
        delete session;
        return 0;
    }
    return previous - 1;
}

int32_t OX5_open(OX5_Session* session, const OX5_Source* source)
{
    return change(session, [&] {
        OX5_Session& doc = liveSession(session, "open");
        if (!source)
            fail(OX5_E_ARG, "open: no source given");
        bool streamed = (source->kind & OX5_SOURCE_STREAMED) != 0;
        switch (source->kind & ~uint32_t(OX5_SOURCE_STREAMED)) {
        case OX5_SOURCE_MEMORY: // the caller's bytes are copied, so a streamed open of memory is a plain one
            openFromMemory(doc, source->data, source->size);
            return;
        case OX5_SOURCE_PATH:
            openFromPath(doc, static_cast<const char*>(source->data), streamed);
            return;
        case OX5_SOURCE_FD:
            openFromDescriptor(doc, source->fd, streamed);
            return;
        default:
            fail(OX5_E_ARG, "open: bad source kind " + std::to_string(source->kind));
        }
    });
}

int32_t OX5_save(OX5_Session* session, const OX5_Source* target)
{
    return change(session, [&] {
        OX5_Session& doc = liveSession(session, "save");
        if (!target)
            fail(OX5_E_ARG, "save: no target given");
        bool protect = protectRequested(target->options);
        switch (target->kind) {
        case OX5_SOURCE_MEMORY:
            saveToMemory(doc, const_cast<void*>(target->data), target->size, protect);
            return;
        case OX5_SOURCE_PATH:
            saveToPath(doc, static_cast<const char*>(target->data), protect);
            return;
        case OX5_SOURCE_FD:
            fail(OX5_E_UNSUPPORTED, "Saving to a file descriptor is not supported");
        default:
            fail(OX5_E_ARG, "save: bad target kind " + std::to_string(target->kind));
        }
    });
}

uint64_t OX5_saveSize(OX5_Session* session, const OX5_Source* /*target: the size does not depend on it*/)
{
    return lookup<uint64_t>(session, 0, [&] { return serialisedSize(liveSession(session, "saveSize")); });
}

uint16_t OX5_fileType(OX5_Session* session)
{
    return lookup<uint16_t>(session, 0, [&] { return liveSession(session, "fileType").m_fileType; });
}

int32_t OX5_lastError(OX5_Session* session)
{
    if (!session)
        return t_lastError;
    std::lock_guard lock(session->m_mutex);
    return session->m_lastError;
}

const char* OX5_lastErrorString(OX5_Session* session)
{
    if (!session) {
        t_errorCopy = t_lastErrorText;
    } else {
        std::lock_guard lock(session->m_mutex);
        t_errorCopy = session->m_lastErrorText;
    }
    return t_errorCopy.c_str();
}

OX5_Item* OX5_getRoot(OX5_Session* session)
{
    return lookup<OX5_Item*>(session, nullptr, [&] { return liveSession(session, "getRoot").m_root; });
}

OX5_Session* OX5_getItemSession(OX5_Item* item)
{
    if (!item)
        return report(nullptr, OX5_E_ARG, "getItemSession: no item given"), nullptr;
    return item->m_doc;
}

int32_t OX5_isStreamed(OX5_Session* session)
{
    return lookup<int32_t>(session, 0, [&] { return liveSession(session, "isStreamed").m_fileValues > 0 ? 1 : 0; });
}

int32_t OX5_moveToRam(OX5_Session* session)
{
    return change(session, [&] { moveToRam(liveSession(session, "moveToRam")); });
}

int32_t OX5_setGlobalTempDir(const char* utf8Path)
{
    if (!utf8Path)
        return report(nullptr, OX5_E_ARG, "setGlobalTempDir: no path given");
    setTempFolder(utf8Path);
    return OX5_OK;
}

// ---- Undo hook and switches ----

int32_t OX5_setUndoHook(OX5_Session* session, OX5_UndoHook* hook)
{
    return change(session, [&] { liveSession(session, "setUndoHook").m_hook = hook; });
}

int32_t OX5_isUndoEnabled(OX5_Session* session)
{
    return lookup<int32_t>(session, 0, [&] { return liveSession(session, "isUndoEnabled").m_undoOn ? 1 : 0; });
}

int32_t OX5_enableUndo(OX5_Session* session, int32_t on)
{
    return change(session, [&] { liveSession(session, "enableUndo").m_undoOn = on != 0; });
}

int32_t OX5_enableDeleteItems(OX5_Session* session, int32_t on)
{
    return change(session, [&] { liveSession(session, "enableDeleteItems").m_deleteOn = on != 0; });
}

// ---- Tree and groups ----

OX5_Item* OX5_getParent(OX5_Item* item)
{
    return lookup<OX5_Item*>(docOf(item), nullptr, [&]() -> OX5_Item* {
        if (!item)
            fail(OX5_E_ARG, "getParent: no item given");
        return item->m_state == ItemState::Deleted ? nullptr : item->m_parent;
    });
}

uint16_t OX5_getTid(OX5_Item* item, int32_t* indexOut)
{
    if (indexOut)
        *indexOut = -1;
    return lookup<uint16_t>(docOf(item), 0, [&]() -> uint16_t {
        if (!item)
            fail(OX5_E_ARG, "getTid: no item given");
        if (item->m_state == ItemState::Deleted || item->isRoot())
            return 0;
        if (indexOut)
            *indexOut = static_cast<int32_t>(item->m_index);
        return item->m_tid;
    });
}

int32_t OX5_isItemDetached(OX5_Item* item)
{
    return !item || isAbsent(*item) ? 1 : 0;
}

int32_t OX5_getItemCount(OX5_Item* item, uint16_t tid)
{
    return lookup<int32_t>(docOf(item), 0, [&] {
        OX5_Item& parent = liveItem(item, "getItemCount");
        checkTid(tid);
        return attachedCount(parent, tid);
    });
}

OX5_Item* OX5_getItem(OX5_Item* item, uint16_t tid, int32_t index)
{
    return lookup<OX5_Item*>(docOf(item), nullptr, [&]() -> OX5_Item* {
        OX5_Item& parent = liveItem(item, "getItem");
        checkTid(tid);
        const OX5_Group* group = parent.findGroup(tid);
        size_t count = group ? group->m_items.size() : 0;
        if (index == OX5_INDEX_LAST && count)
            return group->m_items.back();
        if (index < 0 || static_cast<size_t>(index) >= count)
            fail(OX5_E_RANGE, "getItem: index " + std::to_string(index) + " of type id " + std::to_string(tid) +
                                  " is outside 0 to " + std::to_string(static_cast<int64_t>(count) - 1));
        return group->m_items[index];
    });
}

int32_t OX5_getTypeList(OX5_Item* item, uint16_t* buffer, int32_t capacity)
{
    return lookup<int32_t>(docOf(item), 0, [&] {
        OX5_Item& parent = liveItem(item, "getTypeList");
        int32_t count = static_cast<int32_t>(parent.m_typeList.size());
        if (buffer)
            for (int32_t i = 0; i < std::min(count, capacity); ++i)
                buffer[i] = parent.m_typeList[i]->m_tid;
        return count;
    });
}

uint16_t OX5_getTypeListItem(OX5_Item* item, int32_t n)
{
    return lookup<uint16_t>(docOf(item), 0, [&] {
        OX5_Item& parent = liveItem(item, "getTypeListItem");
        if (n < 0 || static_cast<size_t>(n) >= parent.m_typeList.size())
            fail(OX5_E_RANGE, "getTypeListItem: position " + std::to_string(n) + " is outside the type list");
        return parent.m_typeList[n]->m_tid;
    });
}

OX5_Group* OX5_getGroup(OX5_Item* item, uint16_t tid)
{
    return lookup<OX5_Group*>(docOf(item), nullptr, [&]() -> OX5_Group* {
        OX5_Item& parent = liveItem(item, "getGroup");
        checkTid(tid);
        OX5_Group* group = parent.findGroup(tid);
        return group && group->m_listed ? group : nullptr;
    });
}

OX5_Group* OX5_itemParentGroup(OX5_Item* item)
{
    return lookup<OX5_Group*>(docOf(item), nullptr, [&]() -> OX5_Group* {
        if (!item)
            fail(OX5_E_ARG, "itemParentGroup: no item given");
        return item->m_state == ItemState::Deleted ? nullptr : item->m_group;
    });
}

int32_t OX5_groupItemCount(OX5_Group* group)
{
    return group ? static_cast<int32_t>(group->m_items.size()) : 0;
}

uint16_t OX5_groupTid(OX5_Group* group)
{
    if (!group)
        return report(nullptr, OX5_E_ARG, "groupTid: no group given"), 0;
    return group->m_tid;
}

int32_t OX5_groupIndex(OX5_Group* group)
{
    if (!group)
        return report(nullptr, OX5_E_ARG, "groupIndex: no group given"), -1;
    if (!group->m_listed)
        return -1;
    const auto& list = group->m_parent->m_typeList;
    return static_cast<int32_t>(std::find(list.begin(), list.end(), group) - list.begin());
}

OX5_Item* OX5_groupItem(OX5_Group* group, int32_t n)
{
    return lookup<OX5_Item*>(docOf(group), nullptr, [&] {
        if (!group)
            fail(OX5_E_ARG, "groupItem: no group given");
        if (n < 0 || static_cast<size_t>(n) >= group->m_items.size())
            fail(OX5_E_RANGE, "groupItem: index " + std::to_string(n) + " is outside the group");
        return group->m_items[n];
    });
}

OX5_Item* OX5_groupParentItem(OX5_Group* group)
{
    if (!group)
        return report(nullptr, OX5_E_ARG, "groupParentItem: no group given"), nullptr;
    return group->m_parent;
}

int32_t OX5_moveGroupIndex(OX5_Group* group, int32_t index)
{
    return change(docOf(group), [&] {
        if (!group)
            fail(OX5_E_ARG, "moveGroupIndex: no group given");
        if (group->m_parent->m_state == ItemState::Deleted)
            fail(OX5_E_ITEM, "moveGroupIndex: the parent item was deleted");
        moveGroupIndex(*group, index);
    });
}

// ---- Values: reading ----

OX5_Value* OX5_valueHandle(OX5_Item* item, uint16_t vid)
{
    return lookup<OX5_Value*>(docOf(item), nullptr, [&] {
        OX5_Item& owner = liveItem(item, "valueHandle");
        knownVid(vid);
        return owner.findValue(vid);
    });
}

uint64_t OX5_getValueSize(OX5_Item* item, uint16_t vid)
{
    return lookup<uint64_t>(docOf(item), 0, [&]() -> uint64_t {
        OX5_Item& owner = liveItem(item, "getValueSize");
        knownVid(vid);
        const OX5_Value* value = owner.findValue(vid);
        return value ? value->m_size : 0;
    });
}

uint64_t OX5_getValue(OX5_Item* item, uint16_t vid, void* buffer, uint64_t size)
{
    return lookup<uint64_t>(docOf(item), 0, [&]() -> uint64_t {
        OX5_Item& owner = liveItem(item, "getValue");
        knownVid(vid);
        const OX5_Value* value = owner.findValue(vid);
        if (!value)
            return 0;
        if (buffer && size)
            readValueBytes(*value, 0, buffer, std::min(size, value->m_size));
        return value->m_size;
    });
}

const void* OX5_getValuePtr(OX5_Item* item, uint16_t vid)
{
    return lookup<const void*>(docOf(item), nullptr, [&]() -> const void* {
        OX5_Item& owner = liveItem(item, "getValuePtr");
        knownVid(vid);
        const OX5_Value* value = owner.findValue(vid);
        return value ? value->data() : nullptr;
    });
}

int32_t OX5_getUtf8(OX5_Item* item, uint16_t vid, char* buffer, int32_t capacity)
{
    return lookup<int32_t>(docOf(item), 0, [&] {
        std::string text;
        if (!readText(liveItem(item, "getUtf8"), vid, text))
            return 0;
        if (buffer && capacity > 0) {
            size_t length = utf8CutLength(text, static_cast<size_t>(capacity) - 1);
            std::memcpy(buffer, text.data(), length);
            buffer[length] = 0;
        }
        return static_cast<int32_t>(text.size() + 1);
    });
}

int32_t OX5_getUtf16(OX5_Item* item, uint16_t vid, char16_t* buffer, int32_t capacity)
{
    return lookup<int32_t>(docOf(item), 0, [&] {
        std::string text;
        if (!readText(liveItem(item, "getUtf16"), vid, text))
            return 0;
        std::u16string wide = utf8ToUtf16(text);
        if (buffer && capacity > 0) {
            size_t length = utf16CutLength(wide, static_cast<size_t>(capacity) - 1);
            std::copy_n(wide.data(), length, buffer);
            buffer[length] = 0;
        }
        return static_cast<int32_t>(wide.size() + 1);
    });
}

int32_t OX5_getValueList(OX5_Item* item, uint16_t* buffer, int32_t capacity)
{
    return lookup<int32_t>(docOf(item), 0, [&] {
        OX5_Item& owner = liveItem(item, "getValueList");
        int32_t count = static_cast<int32_t>(owner.m_values.size());
        if (buffer)
            for (int32_t i = 0; i < std::min(count, capacity); ++i)
                buffer[i] = owner.m_values[i]->m_vid;
        return count;
    });
}

uint16_t OX5_getValueListItem(OX5_Item* item, int32_t n)
{
    return lookup<uint16_t>(docOf(item), 0, [&] {
        OX5_Item& owner = liveItem(item, "getValueListItem");
        if (n < 0 || static_cast<size_t>(n) >= owner.m_values.size())
            fail(OX5_E_RANGE, "getValueListItem: position " + std::to_string(n) + " is outside the value list");
        return owner.m_values[n]->m_vid;
    });
}

int32_t OX5_isVariableSize(uint16_t vid)
{
    return vidInfo(vid).storage == StorageClass::ShortText ? 1 : 0;
}

int32_t OX5_isLongVariableSize(uint16_t vid)
{
    return vidInfo(vid).storage == StorageClass::LongText ? 1 : 0;
}

int32_t OX5_isValueEqual(uint16_t vid, OX5_Item* a, OX5_Item* b)
{
    return lookup<int32_t>(docOf(a), 0, [&] {
        OX5_Item& first = liveItem(a, "isValueEqual");
        OX5_Item& second = liveItem(b, "isValueEqual");
        knownVid(vid);
        return valuesEqual(first.findValue(vid), second.findValue(vid)) ? 1 : 0;
    });
}

int32_t OX5_areValuesEqual(OX5_Item* a, OX5_Item* b)
{
    return lookup<int32_t>(docOf(a), 0, [&] {
        OX5_Item& first = liveItem(a, "areValuesEqual");
        OX5_Item& second = liveItem(b, "areValuesEqual");
        if (first.m_values.size() != second.m_values.size())
            return 0;
        for (const OX5_Value* value : first.m_values)
            if (!valuesEqual(value, second.findValue(value->m_vid)))
                return 0;
        return 1;
    });
}

int32_t OX5_readValue(OX5_Session* session, OX5_Value* value, uint64_t offset, void* buffer, uint32_t length)
{
    return readInto(session, value, offset, buffer, length, nullptr, "readValue");
}

OX5_Stream* OX5_createStream(OX5_Session* session)
{
    return lookup<OX5_Stream*>(session, nullptr, [&] {
        OX5_Stream* stream = new OX5_Stream{&liveSession(session, "createStream"), {}};
        OX5_addRefCount(session);
        return stream;
    });
}

int32_t OX5_readStream(OX5_Stream* stream, OX5_Value* value, uint64_t offset, void* buffer, uint32_t length)
{
    if (!stream)
        return report(nullptr, OX5_E_ARG, "readStream: no stream given");
    return readInto(stream->m_doc, value, offset, buffer, length, &stream->m_buffer, "readStream");
}

int32_t OX5_destroyStream(OX5_Stream* stream)
{
    if (!stream)
        return report(nullptr, OX5_E_ARG, "destroyStream: no stream given");
    OX5_remRefCount(stream->m_doc);
    delete stream;
    return OX5_OK;
}

// ---- Changes: each goes to the hook while the document has undo on and a hook ----

int32_t OX5_setValue(OX5_Item* item, uint16_t vid, const void* data, uint32_t size)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->setValue(item, vid, data, size);
    return change(doc, [&] { setValue(liveItem(item, "setValue"), vid, data, size); });
}

int32_t OX5_setUtf8(OX5_Item* item, uint16_t vid, const char* text)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->setUtf8(item, vid, text);
    return change(doc, [&] {
        OX5_Item& owner = liveItem(item, "setUtf8");
        setText(owner, vid, utf8Argument(text, "setUtf8"));
    });
}

int32_t OX5_setUtf16(OX5_Item* item, uint16_t vid, const char16_t* text)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->setUtf16(item, vid, text);
    return change(doc, [&] {
        OX5_Item& owner = liveItem(item, "setUtf16");
        setText(owner, vid, utf16Argument(text, "setUtf16"));
    });
}

int32_t OX5_deleteValue(OX5_Item* item, uint16_t vid)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->deleteValue(item, vid);
    return change(doc, [&] { deleteValue(liveItem(item, "deleteValue"), vid); });
}

int32_t OX5_allocData(OX5_Item* item, uint64_t size)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->allocData(item, size);
    return change(doc, [&] { setDataBlock(liveItem(item, "allocData"), nullptr, size); });
}

int32_t OX5_insertData(OX5_Item* item, const OX5_Source* source, uint64_t position)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->insertData(item, source, position);
    return change(doc, [&] {
        OX5_Item& owner = liveItem(item, "insertData");
        if (!source)
            fail(OX5_E_ARG, "insertData: no source given");
        if (position != 0)
            fail(OX5_E_UNSUPPORTED, "insertData: inserting at a position other than 0 is not supported");
        if (source->kind & OX5_SOURCE_MEMORY) {
            if (!source->data && source->size)
                fail(OX5_E_ARG, "insertData: no data given");
            setDataBlock(
                owner, source->size ? static_cast<const uint8_t*>(source->data) : reinterpret_cast<const uint8_t*>(""),
                source->size);
        } else if (source->kind & OX5_SOURCE_PATH) {
            insertFile(owner, static_cast<const char*>(source->data), source->size);
        } else {
            fail(OX5_E_ARG, "insertData: unknown source kind " + std::to_string(source->kind));
        }
    });
}

int32_t OX5_writeValue(OX5_Session* session, OX5_Value* value, uint64_t offset, const void* data, uint32_t length)
{
    if (session && session->hooked())
        return session->m_hook->writeValue(session, value, offset, data, length);
    return change(session, [&] {
        writeValue(valueOf(liveSession(session, "writeValue"), value, "writeValue"), offset, data, length);
    });
}

int32_t OX5_appendItems(OX5_Item* item, uint16_t tid, int32_t count)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->appendItems(item, tid, count);
    return change(doc, [&] { appendItems(liveItem(item, "appendItems"), tid, count); });
}

int32_t OX5_deleteItem(OX5_Item* item)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->deleteItem(item);
    return change(doc, [&] { deleteItem(childItem(item, "deleteItem")); });
}

int32_t OX5_deleteItems(OX5_Item* item, uint16_t tid)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->deleteItems(item, tid);
    return change(doc, [&] { deleteItems(liveItem(item, "deleteItems"), tid); });
}

int32_t OX5_detachItem(OX5_Item* item)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->detachItem(item);
    return change(doc, [&] { detachItem(childItem(item, "detachItem")); });
}

int32_t OX5_restoreItem(OX5_Item* item)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->restoreItem(item);
    return change(doc, [&] { restoreItem(childItem(item, "restoreItem")); });
}

int32_t OX5_moveItem(OX5_Item* item, int32_t index)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->moveItem(item, index);
    return change(doc, [&] { moveItem(childItem(item, "moveItem"), index); });
}

OX5_Item* OX5_copyItem(OX5_Item* source, OX5_Item* parent)
{
    OX5_Session* doc = docOf(parent);
    if (doc && doc->hooked())
        return doc->m_hook->copyItem(source, parent);
    return guarded<OX5_Item*>(doc, nullptr, true, false, [&] {
        OX5_Item& from = childItem(source, "copyItem");
        return copyItem(from, liveItem(parent, "copyItem"));
    });
}

int32_t OX5_copyContents(OX5_Item* source, OX5_Item* destination)
{
    OX5_Session* doc = docOf(destination);
    if (doc && doc->hooked())
        return doc->m_hook->copyContents(source, destination);
    return change(doc, [&] {
        OX5_Item& from = liveItem(source, "copyContents");
        copyContents(from, liveItem(destination, "copyContents"));
    });
}

int32_t OX5_copyValues(OX5_Item* source, OX5_Item* destination)
{
    OX5_Session* doc = docOf(destination);
    if (doc && doc->hooked())
        return doc->m_hook->copyValues(source, destination);
    return change(doc, [&] {
        OX5_Item& from = liveItem(source, "copyValues");
        copyValues(from, liveItem(destination, "copyValues"));
    });
}

int32_t OX5_copyValue(uint16_t vid, OX5_Item* source, OX5_Item* destination)
{
    OX5_Session* doc = docOf(destination);
    if (doc && doc->hooked())
        return doc->m_hook->copyValue(vid, source, destination);
    return change(doc, [&] {
        OX5_Item& from = liveItem(source, "copyValue");
        copyValue(vid, from, liveItem(destination, "copyValue"));
    });
}

int32_t OX5_changeTid(OX5_Item* item, uint16_t tid)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->changeTid(item, tid);
    return change(doc, [&] { changeTid(childItem(item, "changeTid"), tid); });
}

OX5_Item* OX5_createReference(OX5_Item* item, uint16_t slot, uint16_t keyVid, OX5_Item* target)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->createReference(item, slot, keyVid, target);
    return guarded<OX5_Item*>(doc, nullptr, true, false, [&] {
        OX5_Item& owner = liveItem(item, "createReference");
        return createReference(owner, slot, keyVid, liveItem(target, "createReference"));
    });
}

int32_t OX5_removeReference(OX5_Item* item, uint16_t slot)
{
    OX5_Session* doc = docOf(item);
    if (doc && doc->hooked())
        return doc->m_hook->removeReference(item, slot);
    return change(doc, [&] { removeReference(liveItem(item, "removeReference"), slot); });
}

// ---- Search, references, bookmarks, client pointer ----

OX5_Item* OX5_findShallow(OX5_Item* parent, uint16_t tid, uint16_t vid, const void* key)
{
    return lookup<OX5_Item*>(docOf(parent), nullptr, [&]() -> OX5_Item* {
        if (vid == 0 || !key)
            return const_cast<OX5_Item*>(findChild(parent, tid, "findShallow", [](const OX5_Item&) { return true; }));
        VidInfo info = knownVid(vid);
        if (info.storage == StorageClass::DataBlock)
            fail(OX5_E_VID, "findShallow: the data block cannot be a search key");
        if (info.storage != StorageClass::Fixed)
            return findTextChild(parent, tid, vid, sanitizeUtf8(static_cast<const char*>(key)), "findShallow");
        return const_cast<OX5_Item*>(findChild(parent, tid, "findShallow", [&](const OX5_Item& child) {
            const OX5_Value* value = child.findValue(vid);
            return value && value->m_size == info.width && std::memcmp(value->data(), key, info.width) == 0;
        }));
    });
}

OX5_Item* OX5_findShallowUtf8(OX5_Item* parent, uint16_t tid, uint16_t vid, const char* text)
{
    return lookup<OX5_Item*>(docOf(parent), nullptr, [&] {
        return findTextChild(parent, tid, vid, utf8Argument(text, "findShallowUtf8"), "findShallowUtf8");
    });
}

OX5_Item* OX5_findShallowUtf16(OX5_Item* parent, uint16_t tid, uint16_t vid, const char16_t* text)
{
    return lookup<OX5_Item*>(docOf(parent), nullptr, [&] {
        return findTextChild(parent, tid, vid, utf16Argument(text, "findShallowUtf16"), "findShallowUtf16");
    });
}

int32_t OX5_containsUtf8ForVid(OX5_Session* session, uint16_t vid, const char* text)
{
    return lookup<int32_t>(session, 0, [&] {
        OX5_Session& doc = liveSession(session, "containsUtf8ForVid");
        knownVid(vid);
        if (!isTextVid(vid))
            fail(OX5_E_VID, vidText(vid) + " is not a text value");
        std::string wanted = utf8Argument(text, "containsUtf8ForVid");
        bool found = false;
        std::string stored;
        // Reference records hold copies of their targets' keys; they are not holders of the text.
        forEachAttached(*doc.m_root, [&](OX5_Item& item) {
            found = item.m_tid != OX5_TID_REFERENCE && readText(item, vid, stored) && stored == wanted;
            return !found;
        });
        return found ? 1 : 0;
    });
}

OX5_Item* OX5_getReference(OX5_Item* item, uint16_t slot)
{
    return lookup<OX5_Item*>(docOf(item), nullptr,
                             [&] { return resolveReference(liveItem(item, "getReference"), slot, nullptr); });
}

OX5_Item* OX5_getReferenceSubtree(OX5_Item* item, uint16_t slot, OX5_Item* root)
{
    return lookup<OX5_Item*>(docOf(item), nullptr, [&] {
        OX5_Item& owner = liveItem(item, "getReferenceSubtree");
        if (root && root->m_doc != owner.m_doc)
            fail(OX5_E_ITEM, "getReferenceSubtree: the root belongs to another document");
        return resolveReference(owner, slot, root);
    });
}

uint16_t OX5_getReferenceVid(OX5_Item* item, uint16_t slot)
{
    return lookup<uint16_t>(docOf(item), 0, [&] { return referenceKeyVid(liveItem(item, "getReferenceVid"), slot); });
}

int32_t OX5_findAllReferences(OX5_Item* target, OX5_Item** buffer, int32_t capacity, OX5_Item* scope)
{
    return lookup<int32_t>(docOf(target), 0, [&] {
        OX5_Item& wanted = liveItem(target, "findAllReferences");
        if (scope && (scope->m_doc != wanted.m_doc || scope->m_state == ItemState::Deleted))
            fail(OX5_E_ITEM, "findAllReferences: the scope is not an item of the target's document");
        return findAllReferences(wanted, buffer, capacity, scope);
    });
}

int32_t OX5_createBookmark(OX5_Item* item)
{
    return guarded<int32_t>(docOf(item), -1, false, false, [&] {
        OX5_Item& marked = liveItem(item, "createBookmark");
        OX5_Session& doc = *marked.m_doc;
        std::lock_guard lock(doc.m_mutex);
        if (doc.m_nextBookmark == INT32_MAX)
            fail(OX5_E_LIMIT, "createBookmark: no bookmark numbers left");
        int32_t number = doc.m_nextBookmark++;
        doc.m_bookmarks.emplace(number, &marked);
        return number;
    });
}

OX5_Item* OX5_getBookmark(OX5_Session* session, int32_t number)
{
    return lookup<OX5_Item*>(session, nullptr, [&]() -> OX5_Item* {
        OX5_Session& doc = liveSession(session, "getBookmark");
        std::lock_guard lock(doc.m_mutex);
        auto found = doc.m_bookmarks.find(number);
        return found == doc.m_bookmarks.end() ? nullptr : found->second;
    });
}

int32_t OX5_removeBookmark(OX5_Session* session, int32_t number)
{
    return readStatus(session, [&] {
        OX5_Session& doc = liveSession(session, "removeBookmark");
        std::unique_lock lock(doc.m_mutex);
        if (doc.m_bookmarks.erase(number) == 0) {
            lock.unlock();
            fail(OX5_E_NOT_FOUND, "No bookmark " + std::to_string(number));
        }
        return OX5_OK;
    });
}

int32_t OX5_setClientPtr(OX5_Item* item, void* pointer)
{
    return change(docOf(item), [&] { liveItem(item, "setClientPtr").m_clientPtr = pointer; });
}

void* OX5_getClientPtr(OX5_Item* item)
{
    return lookup<void*>(docOf(item), nullptr, [&] { return liveItem(item, "getClientPtr").m_clientPtr; });
}
