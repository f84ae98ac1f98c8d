#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ox5test;

namespace {

struct Row {
    const char* name;           // the entry point: its name appears in the error text of calls without a document
    bool onDocument;            // error recorded on the document (else on the calling thread)
    int32_t code;               // the expected result code and last error
    std::function<bool()> call; // true when the call answered its failure value
};

} // namespace

// Every entry point answers bad input with its failure value and the library's error code and text.
TEST(StoreBadInput, EveryEntryPointRefusesBadInput)
{
    Doc doc;
    Doc other;
    OX5_Session* d = doc.session();
    OX5_Item* root = doc.root();
    OX5_Item* i = doc.add(107);
    OX5_Item* j = doc.add(107);
    OX5_setUtf8(i, 1002, "item");
    OX5_allocData(i, 8);
    OX5_Value* v = OX5_valueHandle(i, 1063);
    OX5_Group* g = OX5_getGroup(root, 107);
    OX5_Item* x = doc.add(108);
    OX5_deleteItem(x);
    OX5_Item* o = other.add(107);
    OX5_allocData(o, 8);
    OX5_Value* ov = OX5_valueHandle(o, 1063);
    OX5_Item* n = nullptr;
    OX5_Session* ns = nullptr;
    char buffer[16] = {};
    char16_t wide[4] = {};
    uint16_t ids[4] = {};
    OX5_Source memory{OX5_SOURCE_MEMORY, 0, 2, "ab", 0, nullptr};
    OX5_Source badKind{0, 0, 2, "ab", 0, nullptr};
    const uint32_t six = 6;

    const Row rows[] = {
        // no handle at all
        {"addRefCount", false, OX5_E_ARG, [&] { return OX5_addRefCount(ns) == -1; }},
        {"remRefCount", false, OX5_E_ARG, [&] { return OX5_remRefCount(ns) == -1; }},
        {"open", false, OX5_E_ARG, [&] { return OX5_open(ns, &memory) == OX5_E_ARG; }},
        {"save", false, OX5_E_ARG, [&] { return OX5_save(ns, &memory) == OX5_E_ARG; }},
        {"saveSize", false, OX5_E_ARG, [&] { return OX5_saveSize(ns, &memory) == 0; }},
        {"fileType", false, OX5_E_ARG, [&] { return OX5_fileType(ns) == 0; }},
        {"getRoot", false, OX5_E_ARG, [&] { return OX5_getRoot(ns) == nullptr; }},
        {"getItemSession", false, OX5_E_ARG, [&] { return OX5_getItemSession(n) == nullptr; }},
        {"isStreamed", false, OX5_E_ARG, [&] { return OX5_isStreamed(ns) == 0; }},
        {"moveToRam", false, OX5_E_ARG, [&] { return OX5_moveToRam(ns) == OX5_E_ARG; }},
        {"setGlobalTempDir", false, OX5_E_ARG, [&] { return OX5_setGlobalTempDir(nullptr) == OX5_E_ARG; }},
        {"setUndoHook", false, OX5_E_ARG, [&] { return OX5_setUndoHook(ns, nullptr) == OX5_E_ARG; }},
        {"isUndoEnabled", false, OX5_E_ARG, [&] { return OX5_isUndoEnabled(ns) == 0; }},
        {"enableUndo", false, OX5_E_ARG, [&] { return OX5_enableUndo(ns, 1) == OX5_E_ARG; }},
        {"enableDeleteItems", false, OX5_E_ARG, [&] { return OX5_enableDeleteItems(ns, 1) == OX5_E_ARG; }},
        {"getParent", false, OX5_E_ARG, [&] { return OX5_getParent(n) == nullptr; }},
        {"getTid", false, OX5_E_ARG, [&] { return OX5_getTid(n, nullptr) == 0; }},
        {"getItemCount", false, OX5_E_ARG, [&] { return OX5_getItemCount(n, 1) == 0; }},
        {"getItem", false, OX5_E_ARG, [&] { return OX5_getItem(n, 1, 0) == nullptr; }},
        {"getTypeList", false, OX5_E_ARG, [&] { return OX5_getTypeList(n, ids, 4) == 0; }},
        {"getTypeListItem", false, OX5_E_ARG, [&] { return OX5_getTypeListItem(n, 0) == 0; }},
        {"getGroup", false, OX5_E_ARG, [&] { return OX5_getGroup(n, 1) == nullptr; }},
        {"itemParentGroup", false, OX5_E_ARG, [&] { return OX5_itemParentGroup(n) == nullptr; }},
        {"groupTid", false, OX5_E_ARG, [&] { return OX5_groupTid(nullptr) == 0; }},
        {"groupIndex", false, OX5_E_ARG, [&] { return OX5_groupIndex(nullptr) == -1; }},
        {"groupItem", false, OX5_E_ARG, [&] { return OX5_groupItem(nullptr, 0) == nullptr; }},
        {"groupParentItem", false, OX5_E_ARG, [&] { return OX5_groupParentItem(nullptr) == nullptr; }},
        {"moveGroupIndex", false, OX5_E_ARG, [&] { return OX5_moveGroupIndex(nullptr, 0) == OX5_E_ARG; }},
        {"valueHandle", false, OX5_E_ARG, [&] { return OX5_valueHandle(n, 1002) == nullptr; }},
        {"getValueSize", false, OX5_E_ARG, [&] { return OX5_getValueSize(n, 1002) == 0; }},
        {"getValue", false, OX5_E_ARG, [&] { return OX5_getValue(n, 1002, buffer, 16) == 0; }},
        {"getValuePtr", false, OX5_E_ARG, [&] { return OX5_getValuePtr(n, 1002) == nullptr; }},
        {"getUtf8", false, OX5_E_ARG, [&] { return OX5_getUtf8(n, 1002, buffer, 16) == 0; }},
        {"getUtf16", false, OX5_E_ARG, [&] { return OX5_getUtf16(n, 1002, wide, 4) == 0; }},
        {"getValueList", false, OX5_E_ARG, [&] { return OX5_getValueList(n, ids, 4) == 0; }},
        {"getValueListItem", false, OX5_E_ARG, [&] { return OX5_getValueListItem(n, 0) == 0; }},
        {"isValueEqual", false, OX5_E_ARG, [&] { return OX5_isValueEqual(1002, n, n) == 0; }},
        {"areValuesEqual", false, OX5_E_ARG, [&] { return OX5_areValuesEqual(n, n) == 0; }},
        {"readValue", false, OX5_E_ARG, [&] { return OX5_readValue(ns, v, 0, buffer, 1) == OX5_E_ARG; }},
        {"createStream", false, OX5_E_ARG, [&] { return OX5_createStream(ns) == nullptr; }},
        {"readStream", false, OX5_E_ARG, [&] { return OX5_readStream(nullptr, v, 0, buffer, 1) == OX5_E_ARG; }},
        {"destroyStream", false, OX5_E_ARG, [&] { return OX5_destroyStream(nullptr) == OX5_E_ARG; }},
        {"setValue", false, OX5_E_ARG, [&] { return OX5_setValue(n, 8000, "ab", 2) == OX5_E_ARG; }},
        {"setUtf8", false, OX5_E_ARG, [&] { return OX5_setUtf8(n, 1002, "a") == OX5_E_ARG; }},
        {"setUtf16", false, OX5_E_ARG, [&] { return OX5_setUtf16(n, 1002, u"a") == OX5_E_ARG; }},
        {"deleteValue", false, OX5_E_ARG, [&] { return OX5_deleteValue(n, 1002) == OX5_E_ARG; }},
        {"allocData", false, OX5_E_ARG, [&] { return OX5_allocData(n, 4) == OX5_E_ARG; }},
        {"insertData", false, OX5_E_ARG, [&] { return OX5_insertData(n, &memory, 0) == OX5_E_ARG; }},
        {"writeValue", false, OX5_E_ARG, [&] { return OX5_writeValue(ns, v, 0, "a", 1) == OX5_E_ARG; }},
        {"appendItems", false, OX5_E_ARG, [&] { return OX5_appendItems(n, 100, 1) == OX5_E_ARG; }},
        {"deleteItem", false, OX5_E_ARG, [&] { return OX5_deleteItem(n) == OX5_E_ARG; }},
        {"deleteItems", false, OX5_E_ARG, [&] { return OX5_deleteItems(n, 100) == OX5_E_ARG; }},
        {"detachItem", false, OX5_E_ARG, [&] { return OX5_detachItem(n) == OX5_E_ARG; }},
        {"restoreItem", false, OX5_E_ARG, [&] { return OX5_restoreItem(n) == OX5_E_ARG; }},
        {"moveItem", false, OX5_E_ARG, [&] { return OX5_moveItem(n, 0) == OX5_E_ARG; }},
        {"copyItem", false, OX5_E_ARG, [&] { return OX5_copyItem(n, n) == nullptr; }},
        {"copyContents", false, OX5_E_ARG, [&] { return OX5_copyContents(n, n) == OX5_E_ARG; }},
        {"copyValues", false, OX5_E_ARG, [&] { return OX5_copyValues(n, n) == OX5_E_ARG; }},
        {"copyValue", false, OX5_E_ARG, [&] { return OX5_copyValue(1002, n, n) == OX5_E_ARG; }},
        {"changeTid", false, OX5_E_ARG, [&] { return OX5_changeTid(n, 100) == OX5_E_ARG; }},
        {"createReference", false, OX5_E_ARG, [&] { return OX5_createReference(n, 1, 1002, n) == nullptr; }},
        {"removeReference", false, OX5_E_ARG, [&] { return OX5_removeReference(n, 1) == OX5_E_ARG; }},
        {"findShallow", false, OX5_E_ARG, [&] { return OX5_findShallow(n, 100, 0, nullptr) == nullptr; }},
        {"findShallowUtf8", false, OX5_E_ARG, [&] { return OX5_findShallowUtf8(n, 100, 1002, "a") == nullptr; }},
        {"findShallowUtf16", false, OX5_E_ARG, [&] { return OX5_findShallowUtf16(n, 100, 1002, u"a") == nullptr; }},
        {"containsUtf8ForVid", false, OX5_E_ARG, [&] { return OX5_containsUtf8ForVid(ns, 1002, "a") == 0; }},
        {"getReference", false, OX5_E_ARG, [&] { return OX5_getReference(n, 1) == nullptr; }},
        {"getReferenceSubtree", false, OX5_E_ARG, [&] { return OX5_getReferenceSubtree(n, 1, n) == nullptr; }},
        {"getReferenceVid", false, OX5_E_ARG, [&] { return OX5_getReferenceVid(n, 1) == 0; }},
        {"findAllReferences", false, OX5_E_ARG, [&] { return OX5_findAllReferences(n, nullptr, 0, n) == 0; }},
        {"createBookmark", false, OX5_E_ARG, [&] { return OX5_createBookmark(n) == -1; }},
        {"getBookmark", false, OX5_E_ARG, [&] { return OX5_getBookmark(ns, 0) == nullptr; }},
        {"removeBookmark", false, OX5_E_ARG, [&] { return OX5_removeBookmark(ns, 0) == OX5_E_ARG; }},
        {"setClientPtr", false, OX5_E_ARG, [&] { return OX5_setClientPtr(n, buffer) == OX5_E_ARG; }},
        {"getClientPtr", false, OX5_E_ARG, [&] { return OX5_getClientPtr(n) == nullptr; }},

        // unknown VIDs
        {"valueHandle", true, OX5_E_VID, [&] { return OX5_valueHandle(i, 999) == nullptr; }},
        {"getValueSize", true, OX5_E_VID, [&] { return OX5_getValueSize(i, 14000) == 0; }},
        {"getValue", true, OX5_E_VID, [&] { return OX5_getValue(i, 1169, buffer, 16) == 0; }},
        {"getValuePtr", true, OX5_E_VID, [&] { return OX5_getValuePtr(i, 0) == nullptr; }},
        {"getUtf8", true, OX5_E_VID, [&] { return OX5_getUtf8(i, 10000, buffer, 16) == 0; }},
        {"getUtf16", true, OX5_E_VID, [&] { return OX5_getUtf16(i, 1499, wide, 4) == 0; }},
        {"setValue", true, OX5_E_VID, [&] { return OX5_setValue(i, 999, "a", 1) == OX5_E_VID; }},
        {"setUtf16", true, OX5_E_VID, [&] { return OX5_setUtf16(i, 8000, u"a") == OX5_E_VID; }},
        {"deleteValue", true, OX5_E_VID, [&] { return OX5_deleteValue(i, 14000) == OX5_E_VID; }},
        {"copyValue", true, OX5_E_VID, [&] { return OX5_copyValue(999, j, i) == OX5_E_VID; }},
        {"isValueEqual", true, OX5_E_VID, [&] { return OX5_isValueEqual(999, i, j) == 0; }},
        {"findShallow", true, OX5_E_VID, [&] { return OX5_findShallow(root, 107, 999, buffer) == nullptr; }},
        {"findShallowUtf8", true, OX5_E_VID, [&] { return OX5_findShallowUtf8(root, 107, 8000, "a") == nullptr; }},
        {"containsUtf8ForVid", true, OX5_E_VID, [&] { return OX5_containsUtf8ForVid(d, 8000, "a") == 0; }},
        {"createReference", true, OX5_E_VID, [&] { return OX5_createReference(j, 1, 999, i) == nullptr; }},

        // wrong sizes
        {"setValue", true, OX5_E_SIZE, [&] { return OX5_setValue(i, 8000, "abc", 3) == OX5_E_SIZE; }},
        {"setValue", true, OX5_E_SIZE, [&] { return OX5_setValue(i, 1066, &six, 4) == OX5_E_SIZE; }},
        {"allocData", true, OX5_E_SIZE, [&] { return OX5_allocData(i, 1ull << 40) == OX5_E_SIZE; }},
        {"deleteValue", true, OX5_E_SIZE, [&] { return OX5_deleteValue(i, 1066) == OX5_E_SIZE; }},

        // indexes and offsets out of range
        {"getItem", true, OX5_E_RANGE, [&] { return OX5_getItem(root, 107, 99) == nullptr; }},
        {"getItem", true, OX5_E_RANGE, [&] { return OX5_getItem(root, 107, -1) == nullptr; }},
        {"getTypeListItem", true, OX5_E_RANGE, [&] { return OX5_getTypeListItem(root, 5) == 0; }},
        {"groupItem", true, OX5_E_RANGE, [&] { return OX5_groupItem(g, 99) == nullptr; }},
        {"getValueListItem", true, OX5_E_RANGE, [&] { return OX5_getValueListItem(i, -1) == 0; }},
        {"moveItem", true, OX5_E_RANGE, [&] { return OX5_moveItem(i, 99) == OX5_E_RANGE; }},
        {"moveGroupIndex", true, OX5_E_RANGE, [&] { return OX5_moveGroupIndex(g, 9) == OX5_E_RANGE; }},
        {"readValue", true, OX5_E_RANGE, [&] { return OX5_readValue(d, v, 100, buffer, 4) == OX5_E_RANGE; }},
        {"writeValue", true, OX5_E_RANGE, [&] { return OX5_writeValue(d, v, 6, "abc", 3) == OX5_E_RANGE; }},

        // type ids outside 1..999
        {"appendItems", true, OX5_E_TID, [&] { return OX5_appendItems(root, 0, 1) == OX5_E_TID; }},
        {"getItemCount", true, OX5_E_TID, [&] { return OX5_getItemCount(root, 1000) == 0; }},
        {"getItem", true, OX5_E_TID, [&] { return OX5_getItem(root, 0, 0) == nullptr; }},
        {"getGroup", true, OX5_E_TID, [&] { return OX5_getGroup(root, 1000) == nullptr; }},
        {"changeTid", true, OX5_E_TID, [&] { return OX5_changeTid(i, 0) == OX5_E_TID; }},
        {"deleteItems", true, OX5_E_TID, [&] { return OX5_deleteItems(root, 0) == OX5_E_TID; }},
        {"findShallow", true, OX5_E_TID, [&] { return OX5_findShallow(root, 0, 0, nullptr) == nullptr; }},

        // missing arguments on a valid document
        {"setUtf8", true, OX5_E_ARG, [&] { return OX5_setUtf8(i, 1002, nullptr) == OX5_E_ARG; }},
        {"setUtf16", true, OX5_E_ARG, [&] { return OX5_setUtf16(i, 1002, nullptr) == OX5_E_ARG; }},
        {"setValue", true, OX5_E_ARG, [&] { return OX5_setValue(i, 8000, nullptr, 2) == OX5_E_ARG; }},
        {"setValue", true, OX5_E_ARG, [&] { return OX5_setValue(i, 1002, nullptr, 0) == OX5_E_ARG; }},
        {"insertData", true, OX5_E_ARG, [&] { return OX5_insertData(i, nullptr, 0) == OX5_E_ARG; }},
        {"insertData", true, OX5_E_ARG, [&] { return OX5_insertData(i, &badKind, 0) == OX5_E_ARG; }},
        {"writeValue", true, OX5_E_ARG, [&] { return OX5_writeValue(d, nullptr, 0, "a", 1) == OX5_E_ARG; }},
        {"writeValue", true, OX5_E_ARG, [&] { return OX5_writeValue(d, v, 0, nullptr, 1) == OX5_E_ARG; }},
        {"readValue", true, OX5_E_ARG, [&] { return OX5_readValue(d, v, 0, nullptr, 4) == OX5_E_ARG; }},
        {"appendItems", true, OX5_E_ARG, [&] { return OX5_appendItems(root, 100, -1) == OX5_E_ARG; }},
        {"findShallowUtf8", true, OX5_E_ARG, [&] { return OX5_findShallowUtf8(root, 107, 1002, nullptr) == nullptr; }},
        {"containsUtf8ForVid", true, OX5_E_ARG, [&] { return OX5_containsUtf8ForVid(d, 1002, nullptr) == 0; }},
        {"createReference", true, OX5_E_ARG, [&] { return OX5_createReference(j, 1, 1002, nullptr) == nullptr; }},

        // the root where a child is needed
        {"deleteItem", true, OX5_E_ARG, [&] { return OX5_deleteItem(root) == OX5_E_ARG; }},
        {"detachItem", true, OX5_E_ARG, [&] { return OX5_detachItem(root) == OX5_E_ARG; }},
        {"restoreItem", true, OX5_E_ARG, [&] { return OX5_restoreItem(root) == OX5_E_ARG; }},
        {"moveItem", true, OX5_E_ARG, [&] { return OX5_moveItem(root, 0) == OX5_E_ARG; }},
        {"changeTid", true, OX5_E_ARG, [&] { return OX5_changeTid(root, 5) == OX5_E_ARG; }},
        {"copyItem", true, OX5_E_ARG, [&] { return OX5_copyItem(root, i) == nullptr; }},
        {"createReference", true, OX5_E_ARG, [&] { return OX5_createReference(i, 1, 1002, root) == nullptr; }},

        // deleted items and values, handles of another document
        {"getItemCount", true, OX5_E_ITEM, [&] { return OX5_getItemCount(x, 100) == 0; }},
        {"setValue", true, OX5_E_ITEM, [&] { return OX5_setValue(x, 8000, "ab", 2) == OX5_E_ITEM; }},
        {"createBookmark", true, OX5_E_ITEM, [&] { return OX5_createBookmark(x) == -1; }},
        {"setClientPtr", true, OX5_E_ITEM, [&] { return OX5_setClientPtr(x, buffer) == OX5_E_ITEM; }},
        {"getReference", true, OX5_E_ITEM, [&] { return OX5_getReference(x, 1) == nullptr; }},
        {"copyItem", true, OX5_E_ITEM, [&] { return OX5_copyItem(x, root) == nullptr; }},
        {"detachItem", true, OX5_E_ITEM, [&] { return OX5_detachItem(x) == OX5_E_ITEM; }},
        {"readValue", true, OX5_E_ITEM, [&] { return OX5_readValue(d, ov, 0, buffer, 1) == OX5_E_ITEM; }},
        {"writeValue", true, OX5_E_ITEM, [&] { return OX5_writeValue(d, ov, 0, "a", 1) == OX5_E_ITEM; }},
        {"getReferenceSubtree", true, OX5_E_ITEM,
         [&] { return OX5_getReferenceSubtree(i, 1, other.root()) == nullptr; }},
        {"findAllReferences", true, OX5_E_ITEM,
         [&] { return OX5_findAllReferences(i, nullptr, 0, other.root()) == 0; }},
        {"createReference", true, OX5_E_ITEM, [&] { return OX5_createReference(i, 1, 1002, o) == nullptr; }},

        // nothing to find
        {"removeReference", true, OX5_E_NOT_FOUND, [&] { return OX5_removeReference(i, 77) == OX5_E_NOT_FOUND; }},
        {"getReference", true, OX5_E_NOT_FOUND, [&] { return OX5_getReference(i, 77) == nullptr; }},
        {"removeBookmark", true, OX5_E_NOT_FOUND, [&] { return OX5_removeBookmark(d, 12345) == OX5_E_NOT_FOUND; }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " (expected code " + std::to_string(row.code) + ")");
        // Prime both error records with something else, so that each row must write its own.
        OX5_enableUndo(d, 1);
        if (std::string(row.name) == "groupTid")
            OX5_setGlobalTempDir(nullptr);
        else
            OX5_groupTid(nullptr);

        EXPECT_TRUE(row.call()) << "the call did not answer its failure value";
        OX5_Session* errorDoc = row.onDocument ? d : nullptr;
        EXPECT_EQ(OX5_lastError(errorDoc), row.code);
        std::string text = OX5_lastErrorString(errorDoc);
        if (row.onDocument)
            EXPECT_FALSE(text.empty());
        else
            EXPECT_NE(text.find(row.name), std::string::npos) << text;
    }

    // Nothing above changed the document.
    EXPECT_EQ(OX5_getItemCount(root, 107), 2);
    EXPECT_EQ(getText(i, 1002), "item");
    EXPECT_EQ(OX5_getValueSize(i, 1063), 8u);
    EXPECT_EQ(OX5_isItemDetached(nullptr), 1);
}
