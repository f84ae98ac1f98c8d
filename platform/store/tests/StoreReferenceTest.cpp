#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ox5test;

namespace {

std::vector<OX5_Item*> allReferences(OX5_Item* target, OX5_Item* scope = nullptr)
{
    std::vector<OX5_Item*> records(OX5_findAllReferences(target, nullptr, 0, scope));
    OX5_findAllReferences(target, records.data(), static_cast<int32_t>(records.size()), scope);
    return records;
}

} // namespace

TEST(StoreReference, RecordsReplaceTheirSlotAndCarryTheKey)
{
    Doc doc;
    OX5_Item* channel = doc.add(107);
    OX5_setUtf8(channel, 1002, "RPM");
    OX5_Item* other = doc.add(107);
    OX5_setUtf8(other, 1002, "Speed");
    OX5_Item* user = doc.add(130);

    OX5_Item* record = OX5_createReference(user, 1, 1002, channel);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(OX5_getParent(record), user);
    EXPECT_EQ(OX5_getTid(record, nullptr), OX5_TID_REFERENCE);
    uint16_t number = 0;
    EXPECT_EQ(OX5_getValue(record, 1052, &number, 2), 2u);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(OX5_getValue(record, 1024, &number, 2), 2u);
    EXPECT_EQ(number, 107);
    EXPECT_EQ(getText(record, 1002), "RPM");
    EXPECT_EQ(OX5_getReferenceVid(user, 1), 1002);
    EXPECT_EQ(OX5_getReference(user, 1), channel);

    OX5_Item* replacement = OX5_createReference(user, 1, 1002, other);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(OX5_getItemCount(user, OX5_TID_REFERENCE), 1) << "one record per slot";
    EXPECT_EQ(OX5_isItemDetached(record), 1);
    EXPECT_EQ(OX5_getReference(user, 1), other);
    EXPECT_NE(OX5_createReference(user, 2, 1002, channel), nullptr);
    EXPECT_EQ(OX5_getItemCount(user, OX5_TID_REFERENCE), 2);

    ASSERT_EQ(OX5_removeReference(user, 1), OX5_OK);
    EXPECT_EQ(OX5_getReference(user, 1), nullptr);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_NOT_FOUND);
    EXPECT_EQ(OX5_removeReference(user, 1), OX5_E_NOT_FOUND);
    EXPECT_EQ(OX5_getReferenceVid(user, 1), 0);
    EXPECT_EQ(OX5_getReference(user, 2), channel);

    EXPECT_EQ(OX5_createReference(user, 3, 2005, channel), nullptr) << "the target lacks the key";
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_NOT_FOUND);
    EXPECT_EQ(OX5_createReference(user, 3, 1063, channel), nullptr);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_VID);
    Doc foreign;
    OX5_Item* outsider = foreign.add(107);
    OX5_setUtf8(outsider, 1002, "RPM");
    EXPECT_EQ(OX5_createReference(user, 3, 1002, outsider), nullptr);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_ITEM);
}

TEST(StoreReference, KeysByNameTextIdAndUniqueId)
{
    Doc doc;
    OX5_Item* user = doc.add(130);
    struct Row {
        const char* name;
        uint16_t keyVid;
        std::function<void(OX5_Item*, int)> key; // gives the n-th target its key
    } rows[] = {
        {"name", 1002, [](OX5_Item* i, int n) { OX5_setUtf8(i, 1002, ("n\xC3\xA9" + std::to_string(n)).c_str()); }},
        {"text id", 2005,
         [](OX5_Item* i, int n) {
             OX5_setUtf8(i, 2005, ("0000000000000000000000000000000" + std::to_string(n)).c_str());
         }},
        {"unique id", 9998, [](OX5_Item* i, int n) { setU16(i, 9998, uint16_t(100 + n)); }},
        {"large unique id", 11998, [](OX5_Item* i, int n) { setU32(i, 11998, 70000u + n); }},
    };
    uint16_t slot = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OX5_Item* targets[3];
        for (int n = 0; n < 3; ++n) {
            targets[n] = doc.add(static_cast<uint16_t>(200 + slot));
            row.key(targets[n], n);
        }
        ASSERT_NE(OX5_createReference(user, slot, row.keyVid, targets[1]), nullptr);
        EXPECT_EQ(OX5_getReference(user, slot), targets[1]);
        EXPECT_EQ(OX5_getReferenceVid(user, slot), row.keyVid);
        ++slot;
    }

    // A plain stored text key matches the same text in marked form (texts compare decoded).
    OX5_Item* plain = doc.add(240);
    OX5_setValue(plain, 1002, "caf\xE9", 0); // Windows-1252
    OX5_Item* marked = doc.add(241);
    OX5_setUtf8(marked, 1002, "caf\xC3\xA9");
    OX5_Item* record = OX5_createReference(user, 50, 1002, marked);
    ASSERT_NE(record, nullptr);
    OX5_setValue(record, 1002, "caf\xE9", 0);
    EXPECT_EQ(OX5_getReference(user, 50), marked);
}

TEST(StoreReference, RenameBreaksAndRecreatingRestores)
{
    Doc doc;
    OX5_Item* sensor = doc.add(101);
    OX5_setUtf8(sensor, 1002, "Oil");
    OX5_Item* user = doc.add(107);
    ASSERT_NE(OX5_createReference(user, 65, 1002, sensor), nullptr);
    ASSERT_EQ(OX5_getReference(user, 65), sensor);

    OX5_setUtf8(sensor, 1002, "Oil pressure");
    EXPECT_EQ(OX5_getReference(user, 65), nullptr) << "a name-keyed reference follows the name";
    ASSERT_NE(OX5_createReference(user, 65, 1002, sensor), nullptr);
    EXPECT_EQ(OX5_getReference(user, 65), sensor);

    // An item of another TID with the same name is no candidate; a retyped target breaks the reference.
    OX5_Item* sameName = doc.add(102);
    OX5_setUtf8(sameName, 1002, "Oil pressure");
    EXPECT_EQ(OX5_getReference(user, 65), sensor);
    ASSERT_EQ(OX5_changeTid(sensor, 103), OX5_OK);
    EXPECT_EQ(OX5_getReference(user, 65), nullptr);
    ASSERT_EQ(OX5_changeTid(sensor, 101), OX5_OK);
    EXPECT_EQ(OX5_getReference(user, 65), sensor);

    // Detached targets are absent; the first attached candidate in document order wins.
    OX5_Item* twin = doc.add(101);
    OX5_setUtf8(twin, 1002, "Oil pressure");
    EXPECT_EQ(OX5_getReference(user, 65), sensor);
    ASSERT_EQ(OX5_detachItem(sensor), OX5_OK);
    EXPECT_EQ(OX5_getReference(user, 65), twin);
    ASSERT_EQ(OX5_restoreItem(sensor), OX5_OK);
    EXPECT_EQ(OX5_getReference(user, 65), sensor);

    // Reference records themselves are never targets.
    OX5_Item* recordUser = doc.add(108);
    OX5_Item* record = OX5_createReference(recordUser, 1, 1002, sensor);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(OX5_createReference(user, 2, 1002, record), nullptr);
    OX5_deleteItem(sensor);
    OX5_deleteItem(twin);
    EXPECT_EQ(OX5_getReference(recordUser, 1), nullptr) << "the record's own copy of the key does not resolve";
}

TEST(StoreReference, SubtreeScopeAndFindAll)
{
    Doc doc;
    OX5_Item* left = doc.add(33);
    OX5_Item* right = doc.add(33);
    OX5_Item* inLeft = doc.add(107, left);
    OX5_Item* inRight = doc.add(107, right);
    OX5_setUtf8(inLeft, 1002, "Lap");
    OX5_setUtf8(inRight, 1002, "Lap");
    OX5_Item* user = doc.add(130, right);
    ASSERT_NE(OX5_createReference(user, 1, 1002, inRight), nullptr);
    EXPECT_EQ(OX5_getReference(user, 1), inLeft) << "the first candidate in document order";
    EXPECT_EQ(OX5_getReferenceSubtree(user, 1, right), inRight);
    EXPECT_EQ(OX5_getReferenceSubtree(user, 1, left), inLeft);
    OX5_Item* elsewhere = doc.add(34);
    EXPECT_EQ(OX5_getReferenceSubtree(user, 1, elsewhere), nullptr);

    OX5_Item* a = doc.add(131, left);
    OX5_Item* b = doc.add(131, right);
    OX5_Item* recordA = OX5_createReference(a, 7, 1002, inLeft);
    OX5_Item* recordB = OX5_createReference(b, 9, 1002, inLeft);
    OX5_Item* recordUser = OX5_getItem(user, OX5_TID_REFERENCE, 0);
    EXPECT_EQ(allReferences(inLeft), (std::vector<OX5_Item*>{recordA, recordUser, recordB}));
    EXPECT_EQ(allReferences(inLeft, right), (std::vector<OX5_Item*>{recordUser, recordB}));
    EXPECT_TRUE(allReferences(inRight).empty());
    OX5_Item* one = nullptr;
    EXPECT_EQ(OX5_findAllReferences(inLeft, &one, 1, nullptr), 3) << "the count beyond the capacity";
    EXPECT_EQ(one, recordA);
}

TEST(StoreSearch, FindShallowAndContains)
{
    Doc doc;
    OX5_Item* root = doc.root();
    OX5_Item* first = doc.add(109);
    OX5_Item* second = doc.add(109);
    setU16(first, 1019, 10);
    setU16(second, 1019, 30);
    OX5_setUtf8(second, 1002,
                "Br\xC3\xBC"
                "cke");
    OX5_setValue(first, 1002, "caf\xE9", 0); // Windows-1252

    uint16_t key = 30;
    EXPECT_EQ(OX5_findShallow(root, 109, 1019, &key), second);
    key = 31;
    EXPECT_EQ(OX5_findShallow(root, 109, 1019, &key), nullptr);
    EXPECT_EQ(OX5_findShallow(root, 109, 0, nullptr), first) << "no key: the first child of the TID";
    EXPECT_EQ(OX5_findShallow(root, 110, 0, nullptr), nullptr);
    EXPECT_EQ(OX5_findShallowUtf8(root, 109, 1002, "caf\xC3\xA9"), first);
    EXPECT_EQ(OX5_findShallowUtf16(root, 109, 1002, u"Br\u00FCcke"), second);
    EXPECT_EQ(OX5_findShallowUtf16(root, 109, 1002, u"Brucke"), nullptr);

    OX5_Item* deep = doc.add(120, second);
    OX5_setUtf8(deep, 2005, "ID");
    EXPECT_EQ(OX5_containsUtf8ForVid(doc.session(), 2005, "ID"), 1);
    EXPECT_EQ(OX5_containsUtf8ForVid(doc.session(), 1002, "caf\xC3\xA9"), 1);
    ASSERT_EQ(OX5_detachItem(second), OX5_OK);
    EXPECT_EQ(OX5_containsUtf8ForVid(doc.session(), 2005, "ID"), 0) << "detached subtrees are absent";
    ASSERT_EQ(OX5_restoreItem(second), OX5_OK);

    // A stale reference record keeps a copy of an old name; the name is free all the same.
    OX5_Item* user = doc.add(130);
    ASSERT_NE(OX5_createReference(user, 1, 2005, deep), nullptr);
    OX5_setUtf8(deep, 2005, "NEW");
    EXPECT_EQ(OX5_containsUtf8ForVid(doc.session(), 2005, "ID"), 0);
}

namespace {

// Resolution by brute force over the public calls: the first attached non-record item in document order with the
// record's target TID and an equal key.
OX5_Item* resolveByWalk(OX5_Item* root, OX5_Item* user, uint16_t slot)
{
    OX5_Item* record = nullptr;
    for (int32_t i = 0; i < OX5_getItemCount(user, OX5_TID_REFERENCE) && !record; ++i) {
        OX5_Item* candidate = OX5_getItem(user, OX5_TID_REFERENCE, i);
        uint16_t number = 0;
        if (OX5_getValue(candidate, 1052, &number, 2) == 2 && number == slot)
            record = candidate;
    }
    if (!record)
        return nullptr;
    uint16_t keyVid = OX5_getReferenceVid(user, slot);
    uint16_t tid = 0;
    OX5_getValue(record, 1024, &tid, 2);
    bool text = keyVid == 1002;
    std::string key = text ? getText(record, keyVid) : std::string();
    std::vector<uint8_t> raw = text ? std::vector<uint8_t>() : rawValue(record, keyVid);

    std::vector<OX5_Item*> stack{root};
    while (!stack.empty()) {
        OX5_Item* item = stack.back();
        stack.pop_back();
        if (item != root && OX5_getTid(item, nullptr) == tid && OX5_valueHandle(item, keyVid) &&
            (text ? getText(item, keyVid) == key : rawValue(item, keyVid) == raw))
            return item;
        std::vector<uint16_t> tids = typeList(item);
        for (auto t = tids.rbegin(); t != tids.rend(); ++t)
            for (int32_t i = OX5_getItemCount(item, *t) - 1; i >= 0; --i)
                if (*t != OX5_TID_REFERENCE)
                    stack.push_back(OX5_getItem(item, *t, i));
    }
    return nullptr;
}

} // namespace

// The key index is kept up to date across edits: after every step of a long pseudo-random edit sequence, every
// reference resolves to what a full walk finds.
TEST(StoreReference, IndexFollowsEditsLikeAFullWalk)
{
    Doc doc;
    OX5_Item* root = doc.root();
    std::vector<OX5_Item*> items; // every item made, attached or not
    std::vector<OX5_Item*> users;
    const char* names[] = {"a", "b", "c", "d\xC3\xA9"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 30; ++i) {
        OX5_Item* parent = items.empty() || next(3) == 0 ? root : items[next(items.size())];
        OX5_Item* item = doc.add(static_cast<uint16_t>(101 + next(2)), parent);
        OX5_setUtf8(item, 1002, names[next(4)]);
        setU16(item, 9998, static_cast<uint16_t>(next(4)));
        items.push_back(item);
    }
    for (int i = 0; i < 6; ++i)
        users.push_back(doc.add(130));

    for (int step = 0; step < 1500; ++step) {
        OX5_Item* item = items[next(items.size())];
        switch (next(12)) {
        case 0:
            OX5_setUtf8(item, 1002, names[next(4)]);
            break;
        case 1:
            setU16(item, 9998, static_cast<uint16_t>(next(4)));
            break;
        case 2:
            OX5_deleteValue(item, next(2) ? 1002 : 9998);
            if (next(2))
                OX5_deleteValue(item, next(2) ? 1002 : 9998); // items without values may still hold keyed children
            break;
        case 3:
            OX5_detachItem(item);
            break;
        case 4:
            OX5_restoreItem(item);
            break;
        case 5:
            OX5_moveItem(item, static_cast<int32_t>(next(3)));
            break;
        case 6:
            OX5_changeTid(item, static_cast<uint16_t>(101 + next(2)));
            break;
        case 7: {
            OX5_Item* added = doc.add(static_cast<uint16_t>(101 + next(2)), next(2) ? root : item);
            if (added) {
                OX5_setUtf8(added, 1002, names[next(4)]);
                items.push_back(added);
            }
            break;
        }
        case 8: {
            OX5_Item* copy = OX5_copyItem(item, next(2) ? root : items[next(items.size())]);
            if (copy)
                items.push_back(copy);
            break;
        }
        case 9: {
            uint16_t value = static_cast<uint16_t>(next(4));
            if (OX5_Value* handle = OX5_valueHandle(item, 9998))
                OX5_writeValue(doc.session(), handle, 0, &value, 2);
            break;
        }
        case 10:
            if (next(8) == 0)
                OX5_deleteItem(item);
            else
                OX5_copyValues(items[next(items.size())], item);
            break;
        default:
            OX5_createReference(users[next(users.size())], static_cast<uint16_t>(1 + next(2)), next(2) ? 1002 : 9998,
                                item);
            break;
        }
        for (OX5_Item* user : users)
            for (uint16_t slot : {uint16_t(1), uint16_t(2)}) {
                OX5_Item* expected = resolveByWalk(root, user, slot);
                ASSERT_EQ(OX5_getReference(user, slot), expected) << "step " << step << " slot " << slot;
            }
    }
}
