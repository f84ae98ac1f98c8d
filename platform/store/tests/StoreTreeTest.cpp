#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace ox5test;

namespace {

// Names the children of tid under parent in order, by VID 1002.
std::string childNames(OX5_Item* parent, uint16_t tid)
{
    std::string names;
    for (int32_t i = 0; i < OX5_getItemCount(parent, tid); ++i)
        names += (names.empty() ? "" : ",") + getText(OX5_getItem(parent, tid, i), 1002);
    return names;
}

std::vector<OX5_Item*> addNamed(const Doc& doc, uint16_t tid, std::initializer_list<const char*> names,
                                OX5_Item* parent = nullptr)
{
    std::vector<OX5_Item*> items;
    for (const char* name : names) {
        items.push_back(doc.add(tid, parent));
        OX5_setUtf8(items.back(), 1002, name);
    }
    return items;
}

} // namespace

TEST(StoreTree, AppendIndexesAndTypeList)
{
    Doc doc;
    OX5_Item* root = doc.root();
    EXPECT_EQ(OX5_getTid(root, nullptr), 0);
    EXPECT_EQ(indexOf(root), -1);
    EXPECT_EQ(OX5_getParent(root), nullptr);
    EXPECT_EQ(OX5_getItemSession(root), doc.session());

    ASSERT_EQ(OX5_appendItems(root, 107, 3), OX5_OK);
    ASSERT_EQ(OX5_appendItems(root, 33, 1), OX5_OK);
    ASSERT_EQ(OX5_appendItems(root, 107, 2), OX5_OK);
    EXPECT_EQ(typeList(root), (std::vector<uint16_t>{107, 33}));
    EXPECT_EQ(OX5_getTypeListItem(root, 1), 33);
    EXPECT_EQ(OX5_getItemCount(root, 107), 5);
    for (int32_t i = 0; i < 5; ++i) {
        OX5_Item* item = OX5_getItem(root, 107, i);
        int32_t index = -1;
        EXPECT_EQ(OX5_getTid(item, &index), 107);
        EXPECT_EQ(index, i);
        EXPECT_EQ(OX5_getParent(item), root);
    }
    EXPECT_EQ(OX5_getItem(root, 107, OX5_INDEX_LAST), OX5_getItem(root, 107, 4));
    EXPECT_EQ(OX5_getItem(root, 107, 5), nullptr);
    EXPECT_EQ(OX5_getItem(root, 108, OX5_INDEX_LAST), nullptr);

    OX5_Group* group = OX5_getGroup(root, 107);
    EXPECT_EQ(OX5_groupTid(group), 107);
    EXPECT_EQ(OX5_groupItemCount(group), 5);
    EXPECT_EQ(OX5_groupIndex(group), 0);
    EXPECT_EQ(OX5_groupItem(group, 2), OX5_getItem(root, 107, 2));
    EXPECT_EQ(OX5_groupParentItem(group), root);
    EXPECT_EQ(OX5_itemParentGroup(OX5_getItem(root, 107, 1)), group);

    EXPECT_EQ(OX5_appendItems(root, 0, 1), OX5_E_TID);
    EXPECT_EQ(OX5_appendItems(root, 1000, 1), OX5_E_TID);
    EXPECT_EQ(OX5_appendItems(root, 200, 65536), OX5_E_LIMIT);
    EXPECT_EQ(OX5_appendItems(root, 200, 65535), OX5_OK);
    EXPECT_EQ(OX5_appendItems(root, 200, 1), OX5_E_LIMIT);
    EXPECT_EQ(OX5_getItemCount(root, 200), 65535);
}

TEST(StoreTree, DetachAndRestorePutItemsBackAndGroupsVanishAndReturn)
{
    Doc doc;
    OX5_Item* root = doc.root();
    auto items = addNamed(doc, 107, {"a", "b", "c"});
    OX5_Item* logger = doc.add(33);
    OX5_Item* child = doc.add(100, items[1]);

    ASSERT_EQ(OX5_detachItem(items[1]), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "a,c");
    EXPECT_EQ(indexOf(items[2]), 1);
    EXPECT_EQ(OX5_isItemDetached(items[1]), 1);
    EXPECT_EQ(OX5_isItemDetached(child), 1) << "descendants of a detached item count as absent";
    EXPECT_EQ(OX5_getParent(items[1]), root) << "a detached item answers its former parent";
    EXPECT_EQ(indexOf(items[1]), 1) << "and its former index";
    EXPECT_EQ(getText(items[1], 1002), "b") << "and keeps its values";
    EXPECT_EQ(OX5_detachItem(items[1]), OX5_E_ARG);
    EXPECT_EQ(OX5_restoreItem(items[0]), OX5_E_ARG);
    EXPECT_EQ(childNames(root, 107), "a,c") << "refused calls change nothing";

    ASSERT_EQ(OX5_restoreItem(items[1]), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "a,b,c");
    EXPECT_EQ(OX5_isItemDetached(child), 0);

    // A group that empties leaves the type list; its handle stays usable and it comes back at the end.
    OX5_Group* group = OX5_getGroup(root, 107);
    for (int i = 2; i >= 0; --i)
        ASSERT_EQ(OX5_detachItem(items[i]), OX5_OK);
    EXPECT_EQ(typeList(root), (std::vector<uint16_t>{33}));
    EXPECT_EQ(OX5_getGroup(root, 107), nullptr);
    EXPECT_EQ(OX5_groupItemCount(group), 0);
    EXPECT_EQ(OX5_groupIndex(group), -1);
    EXPECT_EQ(OX5_groupTid(group), 107);
    EXPECT_EQ(OX5_itemParentGroup(items[0]), group);
    for (OX5_Item* item : items)
        ASSERT_EQ(OX5_restoreItem(item), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "a,b,c");
    EXPECT_EQ(typeList(root), (std::vector<uint16_t>{33, 107}));
    ASSERT_EQ(OX5_moveGroupIndex(group, 0), OX5_OK);
    EXPECT_EQ(typeList(root), (std::vector<uint16_t>{107, 33}));
    EXPECT_EQ(OX5_moveGroupIndex(group, 2), OX5_E_RANGE);

    // Restore goes to min(former index, count).
    ASSERT_EQ(OX5_detachItem(items[2]), OX5_OK);
    ASSERT_EQ(OX5_detachItem(items[0]), OX5_OK);
    ASSERT_EQ(OX5_restoreItem(items[2]), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "b,c");
    ASSERT_EQ(OX5_restoreItem(items[0]), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "a,b,c");
    EXPECT_EQ(OX5_getTid(logger, nullptr), 33);
}

TEST(StoreTree, DeletedItemsKeepSafeHandles)
{
    Doc doc;
    OX5_Item* root = doc.root();
    auto items = addNamed(doc, 107, {"a", "b"});
    OX5_Item* child = doc.add(100, items[0]);
    setU16(child, 8000, 5);
    OX5_Value* value = OX5_valueHandle(child, 8000);
    OX5_Group* group = OX5_getGroup(items[0], 100);

    ASSERT_EQ(OX5_deleteItem(items[0]), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "b");
    for (OX5_Item* gone : {items[0], child}) {
        EXPECT_EQ(OX5_isItemDetached(gone), 1);
        EXPECT_EQ(OX5_getParent(gone), nullptr);
        EXPECT_EQ(OX5_getTid(gone, nullptr), 0);
        EXPECT_EQ(indexOf(gone), -1);
        EXPECT_EQ(OX5_getValueSize(gone, 8000), 0u);
        EXPECT_EQ(OX5_setValue(gone, 8000, "\1\0", 2), OX5_E_ITEM);
        EXPECT_EQ(OX5_appendItems(gone, 100, 1), OX5_E_ITEM);
        EXPECT_EQ(OX5_restoreItem(gone), OX5_E_ITEM);
        EXPECT_EQ(OX5_deleteItem(gone), OX5_E_ITEM);
        EXPECT_EQ(OX5_getItemCount(gone, 100), 0);
    }
    EXPECT_EQ(OX5_groupItemCount(group), 0);
    EXPECT_EQ(OX5_groupParentItem(group), items[0]);
    char byte;
    EXPECT_EQ(OX5_readValue(doc.session(), value, 0, &byte, 1), OX5_E_ITEM);
    EXPECT_EQ(OX5_deleteItem(root), OX5_E_ARG);

    // Deleting a detached item deletes it for good; a detached child of a deleted parent cannot come back.
    OX5_Item* parent = doc.add(110);
    OX5_Item* orphan = doc.add(111, parent);
    ASSERT_EQ(OX5_detachItem(orphan), OX5_OK);
    ASSERT_EQ(OX5_deleteItem(parent), OX5_OK);
    EXPECT_EQ(OX5_restoreItem(orphan), OX5_E_ITEM);
    ASSERT_EQ(OX5_detachItem(items[1]), OX5_OK);
    ASSERT_EQ(OX5_deleteItem(items[1]), OX5_OK);
    EXPECT_EQ(OX5_restoreItem(items[1]), OX5_E_ITEM);
    EXPECT_EQ(OX5_getItemCount(root, 107), 0);
}

TEST(StoreTree, DeleteSwitchDeleteItemsMoveAndChangeTid)
{
    Doc doc;
    OX5_Item* root = doc.root();
    auto items = addNamed(doc, 107, {"a", "b", "c", "d"});

    ASSERT_EQ(OX5_enableDeleteItems(doc.session(), 0), OX5_OK);
    ASSERT_EQ(OX5_deleteItem(items[1]), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "a,c,d");
    EXPECT_EQ(OX5_restoreItem(items[1]), OX5_OK) << "with deletes off an item is only detached";
    ASSERT_EQ(OX5_enableDeleteItems(doc.session(), 1), OX5_OK);

    ASSERT_EQ(OX5_moveItem(items[0], 3), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "b,c,d,a");
    ASSERT_EQ(OX5_moveItem(items[3], 0), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "d,b,c,a");
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(indexOf(OX5_getItem(root, 107, i)), i);
    EXPECT_EQ(OX5_moveItem(items[0], 4), OX5_E_RANGE);
    EXPECT_EQ(OX5_moveItem(items[0], -1), OX5_E_RANGE);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_RANGE);
    EXPECT_STRNE(OX5_lastErrorString(doc.session()), "");

    // changeTid: to the end of the new group, values and children kept; the old group vanishes when empty.
    doc.add(100, items[2]);
    addNamed(doc, 108, {"x"});
    ASSERT_EQ(OX5_changeTid(items[2], 108), OX5_OK);
    EXPECT_EQ(childNames(root, 107), "d,b,a");
    EXPECT_EQ(childNames(root, 108), "x,c");
    EXPECT_EQ(OX5_getItemCount(items[2], 100), 1);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_OK) << "a successful change resets the last error";
    EXPECT_EQ(OX5_changeTid(items[2], 1000), OX5_E_TID);

    ASSERT_EQ(OX5_deleteItems(root, 107), OX5_OK);
    EXPECT_EQ(OX5_getItemCount(root, 107), 0);
    EXPECT_EQ(typeList(root), (std::vector<uint16_t>{108}));
    EXPECT_EQ(OX5_deleteItems(root, 107), OX5_OK) << "nothing to delete";
}

TEST(StoreCopy, CopiesWithinAndAcrossDocuments)
{
    Doc source;
    Doc target;
    OX5_Item* item = source.add(107);
    OX5_setUtf8(item, 1002, "channel");
    OX5_allocData(item, 40);
    OX5_Item* kept = source.add(100, item);
    setU16(kept, 8000, 9);
    OX5_Item* hidden = source.add(101, item);
    ASSERT_EQ(OX5_detachItem(hidden), OX5_OK);
    int tag = 0;
    OX5_setClientPtr(item, &tag);

    OX5_Item* copy = OX5_copyItem(item, target.root());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(OX5_getItemSession(copy), target.session());
    EXPECT_EQ(OX5_getParent(copy), target.root());
    EXPECT_EQ(OX5_areValuesEqual(copy, item), 1);
    EXPECT_EQ(OX5_getClientPtr(copy), nullptr) << "client pointers are not copied";
    EXPECT_EQ(typeList(copy), (std::vector<uint16_t>{100})) << "detached children are not copied";
    OX5_Item* copiedChild = OX5_getItem(copy, 100, 0);
    EXPECT_EQ(OX5_getItemSession(copiedChild), target.session());
    EXPECT_EQ(OX5_areValuesEqual(copiedChild, kept), 1);

    // The copy is independent of its source.
    OX5_setUtf8(item, 1002, "renamed");
    EXPECT_EQ(getText(copy, 1002), "channel");

    // Copying an item into its own subtree copies the subtree as it was.
    OX5_Item* nested = OX5_copyItem(item, kept);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(OX5_getItemCount(OX5_getItem(nested, 100, 0), 107), 0);

    // copyContents root to root: values, then the children appended.
    Doc clone;
    setU32(source.root(), 10057, 6);
    ASSERT_EQ(OX5_copyContents(source.root(), clone.root()), OX5_OK);
    EXPECT_EQ(getU32(clone.root(), 10057), 6u);
    EXPECT_EQ(OX5_getItemCount(clone.root(), 107), 1);
    EXPECT_EQ(OX5_getItemCount(OX5_getItem(OX5_getItem(clone.root(), 107, 0), 100, 0), 107), 1);

    // copyValues replaces in place and appends; copyValue of an absent value deletes the destination's.
    OX5_Item* dest = target.add(300);
    setU16(dest, 8001, 1);
    OX5_setUtf8(dest, 1002, "old");
    ASSERT_EQ(OX5_copyValues(item, dest), OX5_OK);
    EXPECT_EQ(valueList(dest), (std::vector<uint16_t>{8001, 1002, 1066, 1063}));
    EXPECT_EQ(getText(dest, 1002), "renamed");
    ASSERT_EQ(OX5_copyValue(8001, item, dest), OX5_OK);
    EXPECT_EQ(OX5_valueHandle(dest, 8001), nullptr);
    EXPECT_EQ(OX5_copyValue(1066, kept, dest), OX5_E_SIZE) << "the block's size value cannot be removed alone";
    EXPECT_EQ(getU32(dest, 1066), 40u);
    EXPECT_EQ(OX5_copyItem(source.root(), target.root()), nullptr);
    EXPECT_EQ(OX5_lastError(target.session()), OX5_E_ARG);
}

TEST(StoreSession, RefCountsSwitchesAndBookmarks)
{
    OX5_Session* session = OX5_newSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(OX5_addRefCount(session), 1);
    EXPECT_EQ(OX5_addRefCount(session), 2);
    EXPECT_EQ(OX5_remRefCount(session), 1);
    EXPECT_EQ(OX5_isUndoEnabled(session), 1) << "undo is on by default";
    EXPECT_EQ(OX5_isStreamed(session), 0);
    EXPECT_EQ(OX5_fileType(session), OX5_FILETYPE_NONE);

    OX5_Item* root = OX5_getRoot(session);
    OX5_appendItems(root, 100, 2);
    OX5_Item* first = OX5_getItem(root, 100, 0);
    int32_t mark = OX5_createBookmark(first);
    int32_t second = OX5_createBookmark(OX5_getItem(root, 100, 1));
    EXPECT_GE(mark, 0);
    EXPECT_NE(mark, second);
    OX5_detachItem(first);
    EXPECT_EQ(OX5_getBookmark(session, mark), first) << "a bookmark answers a detached item too";
    EXPECT_EQ(OX5_removeBookmark(session, mark), OX5_OK);
    EXPECT_EQ(OX5_removeBookmark(session, mark), OX5_E_NOT_FOUND);
    EXPECT_EQ(OX5_getBookmark(session, mark), nullptr);
    EXPECT_GT(OX5_createBookmark(first), second) << "numbers are never reused";

    OX5_Source memory{OX5_SOURCE_MEMORY, 0, 0, nullptr, 0, nullptr};
    EXPECT_EQ(OX5_open(session, &memory), OX5_E_FORMAT);
    EXPECT_STRNE(OX5_lastErrorString(session), "");
    EXPECT_EQ(OX5_save(session, &memory), OX5_E_ARG) << "no memory block given";
    EXPECT_EQ(OX5_moveToRam(session), OX5_OK) << "a document in memory has nothing to load";
    EXPECT_EQ(OX5_getItemCount(root, 100), 1) << "a refused open leaves the document as it was";

    OX5_Stream* stream = OX5_createStream(session);
    ASSERT_NE(stream, nullptr);
    OX5_allocData(OX5_getItem(root, 100, 0), 8);
    char bytes[8] = {1};
    EXPECT_EQ(OX5_readStream(stream, OX5_valueHandle(OX5_getItem(root, 100, 0), 1063), 0, bytes, 8), OX5_OK);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(OX5_remRefCount(session), 1) << "the stream holds the document";
    EXPECT_EQ(OX5_destroyStream(stream), OX5_OK); // last release frees (checked by the sanitizer)
}

TEST(StoreTree, DeepChainsNeedNoDeepStack)
{
    Doc doc;
    OX5_Item* top = doc.add(100);
    OX5_Item* at = top;
    for (int depth = 0; depth < 50000; ++depth)
        at = doc.add(100, at);
    OX5_setUtf8(at, 1002, "bottom");

    EXPECT_EQ(OX5_containsUtf8ForVid(doc.session(), 1002, "bottom"), 1);
    OX5_Item* copy = OX5_copyItem(top, doc.root());
    ASSERT_NE(copy, nullptr);
    OX5_Item* user = doc.add(130);
    ASSERT_NE(OX5_createReference(user, 1, 1002, at), nullptr);
    EXPECT_EQ(OX5_getReference(user, 1), at);
    int32_t found = OX5_findAllReferences(at, nullptr, 0, nullptr);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(OX5_deleteItem(top), OX5_OK);
    EXPECT_EQ(OX5_isItemDetached(at), 1);
    EXPECT_NE(OX5_getReference(user, 1), nullptr) << "the copy's bottom item carries the same name";
    ASSERT_EQ(OX5_deleteItem(copy), OX5_OK);
    EXPECT_EQ(OX5_getReference(user, 1), nullptr);
}
