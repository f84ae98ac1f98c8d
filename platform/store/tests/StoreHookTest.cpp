#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ox5test;

namespace {

// An undo hook that records each call and then either makes the change with the document's undo off (as the real
// hook does) or throws before changing anything.
class RecordingHook final : public OX5_UndoHook {
private:
    void record(std::string call) { calls.push_back(std::move(call)); }

    template <typename Call> auto run(std::string call, Call&& change)
    {
        record(std::move(call));
        if (throwing)
            throw std::runtime_error("refused by the hook");
        OX5_enableUndo(m_session, 0);
        auto result = change();
        OX5_enableUndo(m_session, 1);
        return result;
    }

    OX5_Session* m_session;

public:
    explicit RecordingHook(OX5_Session* session) : m_session(session) {}
    ~RecordingHook() = default;

    std::vector<std::string> calls;
    bool throwing = false;

    int32_t reservedHook() override { return record("reservedHook"), 0; }
    int32_t setValue(OX5_Item* i, uint16_t vid, const void* d, uint32_t s) override
    {
        return run("setValue " + std::to_string(vid) + " " + std::to_string(s),
                   [&] { return OX5_setValue(i, vid, d, s); });
    }
    int32_t setUtf8(OX5_Item* i, uint16_t vid, const char* t) override
    {
        return run("setUtf8 " + std::string(t), [&] { return OX5_setUtf8(i, vid, t); });
    }
    int32_t setUtf16(OX5_Item* i, uint16_t vid, const char16_t* t) override
    {
        return run("setUtf16", [&] { return OX5_setUtf16(i, vid, t); });
    }
    int32_t allocData(OX5_Item* i, uint64_t s) override
    {
        return run("allocData " + std::to_string(s), [&] { return OX5_allocData(i, s); });
    }
    int32_t insertData(OX5_Item* i, const OX5_Source* src, uint64_t p) override
    {
        return run("insertData " + std::to_string(src->size), [&] { return OX5_insertData(i, src, p); });
    }
    int32_t deleteValue(OX5_Item* i, uint16_t vid) override
    {
        return run("deleteValue " + std::to_string(vid), [&] { return OX5_deleteValue(i, vid); });
    }
    int32_t deleteItem(OX5_Item* i) override
    {
        return run("deleteItem", [&] { return OX5_deleteItem(i); });
    }
    int32_t deleteItems(OX5_Item* i, uint16_t tid) override
    {
        return run("deleteItems " + std::to_string(tid), [&] { return OX5_deleteItems(i, tid); });
    }
    int32_t moveItem(OX5_Item* i, int32_t index) override
    {
        return run("moveItem " + std::to_string(index), [&] { return OX5_moveItem(i, index); });
    }
    int32_t appendItems(OX5_Item* i, uint16_t tid, int32_t n) override
    {
        return run("appendItems " + std::to_string(tid) + " " + std::to_string(n),
                   [&] { return OX5_appendItems(i, tid, n); });
    }
    OX5_Item* copyItem(OX5_Item* s, OX5_Item* d) override
    {
        return run("copyItem", [&] { return OX5_copyItem(s, d); });
    }
    int32_t copyContents(OX5_Item* s, OX5_Item* d) override
    {
        return run("copyContents", [&] { return OX5_copyContents(s, d); });
    }
    int32_t copyValues(OX5_Item* s, OX5_Item* d) override
    {
        return run("copyValues", [&] { return OX5_copyValues(s, d); });
    }
    int32_t copyValue(uint16_t vid, OX5_Item* s, OX5_Item* d) override
    {
        return run("copyValue " + std::to_string(vid), [&] { return OX5_copyValue(vid, s, d); });
    }
    int32_t changeTid(OX5_Item* i, uint16_t tid) override
    {
        return run("changeTid " + std::to_string(tid), [&] { return OX5_changeTid(i, tid); });
    }
    OX5_Item* createReference(OX5_Item* i, uint16_t slot, uint16_t key, OX5_Item* t) override
    {
        return run("createReference " + std::to_string(slot) + " " + std::to_string(key),
                   [&] { return OX5_createReference(i, slot, key, t); });
    }
    int32_t removeReference(OX5_Item* i, uint16_t slot) override
    {
        return run("removeReference " + std::to_string(slot), [&] { return OX5_removeReference(i, slot); });
    }
    int32_t writeValue(OX5_Session* s, OX5_Value* v, uint64_t o, const void* d, uint32_t l) override
    {
        return run("writeValue " + std::to_string(o) + " " + std::to_string(l),
                   [&] { return OX5_writeValue(s, v, o, d, l); });
    }
    int32_t detachItem(OX5_Item* i) override
    {
        return run("detachItem", [&] { return OX5_detachItem(i); });
    }
    int32_t restoreItem(OX5_Item* i) override
    {
        return run("restoreItem", [&] { return OX5_restoreItem(i); });
    }
};

} // namespace

TEST(StoreHook, EveryChangeCallGoesToTheHookWhileUndoIsOn)
{
    Doc doc;
    Doc other;
    RecordingHook hook(doc.session());
    OX5_Item* item = doc.add(107);
    OX5_Item* second = doc.add(107);
    OX5_setUtf8(second, 1002, "target");
    OX5_Item* foreign = other.add(107);
    ASSERT_EQ(OX5_setUndoHook(doc.session(), &hook), OX5_OK);

    OX5_Source memory{OX5_SOURCE_MEMORY, 0, 2, "ab", 0, nullptr};
    const char16_t wide[] = u"w";
    OX5_Item* moving = nullptr;
    struct Row {
        const char* expected;
        std::function<bool()> call; // true when the call succeeded
    } rows[] = {
        {"setValue 8000 2", [&] { return OX5_setValue(item, 8000, "\1\0", 2) == 0; }},
        {"setUtf8 abc", [&] { return OX5_setUtf8(item, 1002, "abc") == 0; }},
        {"setUtf16", [&] { return OX5_setUtf16(item, 2001, wide) == 0; }},
        {"allocData 16", [&] { return OX5_allocData(item, 16) == 0; }},
        {"writeValue 2 1", [&] { return OX5_writeValue(doc.session(), OX5_valueHandle(item, 1063), 2, "x", 1) == 0; }},
        {"insertData 2", [&] { return OX5_insertData(item, &memory, 0) == 0; }},
        {"deleteValue 1063", [&] { return OX5_deleteValue(item, 1063) == 0; }},
        {"appendItems 100 2", [&] { return OX5_appendItems(item, 100, 2) == 0; }},
        {"moveItem 1", [&] { return OX5_moveItem(OX5_getItem(item, 100, 0), 1) == 0; }},
        {"copyItem", [&] { return OX5_copyItem(foreign, item) != nullptr; }},
        {"copyContents", [&] { return OX5_copyContents(foreign, item) == 0; }},
        {"copyValues", [&] { return OX5_copyValues(second, item) == 0; }},
        {"copyValue 1002", [&] { return OX5_copyValue(1002, second, item) == 0; }},
        {"createReference 5 1002", [&] { return OX5_createReference(item, 5, 1002, second) != nullptr; }},
        {"removeReference 5", [&] { return OX5_removeReference(item, 5) == 0; }},
        {"detachItem", [&] { return OX5_detachItem(moving = OX5_getItem(item, 100, 0)) == 0; }},
        {"restoreItem", [&] { return OX5_restoreItem(moving) == 0; }},
        {"changeTid 101", [&] { return OX5_changeTid(OX5_getItem(item, 100, 0), 101) == 0; }},
        {"deleteItems 101", [&] { return OX5_deleteItems(item, 101) == 0; }},
        {"deleteItem", [&] { return OX5_deleteItem(OX5_getItem(item, 100, 0)) == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        hook.calls.clear();
        EXPECT_TRUE(row.call());
        ASSERT_EQ(hook.calls, std::vector<std::string>{row.expected});
        EXPECT_EQ(OX5_isUndoEnabled(doc.session()), 1);
    }

    // Reads, the group move and calls on another document do not reach the hook.
    hook.calls.clear();
    OX5_getValueSize(item, 1002);
    OX5_moveGroupIndex(OX5_getGroup(doc.root(), 107), 0);
    OX5_setUtf8(foreign, 1002, "x");
    OX5_copyItem(item, other.root()); // the destination's document decides
    EXPECT_TRUE(hook.calls.empty());

    // With undo off the library makes the change itself.
    OX5_enableUndo(doc.session(), 0);
    EXPECT_EQ(OX5_setUtf8(item, 1002, "direct"), OX5_OK);
    EXPECT_TRUE(hook.calls.empty());
    EXPECT_EQ(getText(item, 1002), "direct");
    OX5_enableUndo(doc.session(), 1);
    OX5_setUndoHook(doc.session(), nullptr);
    EXPECT_EQ(OX5_setUtf8(item, 1002, "unhooked"), OX5_OK);
    EXPECT_TRUE(hook.calls.empty());
}

TEST(StoreHook, AnExceptionFromTheHookLeavesTheDocumentUnchanged)
{
    Doc doc;
    RecordingHook hook(doc.session());
    OX5_Item* item = doc.add(107);
    OX5_setUtf8(item, 1002, "before");
    doc.add(100, item);
    ASSERT_EQ(OX5_setUndoHook(doc.session(), &hook), OX5_OK);
    hook.throwing = true;

    EXPECT_THROW(OX5_setUtf8(item, 1002, "after"), std::runtime_error);
    EXPECT_THROW(OX5_deleteItem(item), std::runtime_error);
    EXPECT_THROW(OX5_appendItems(item, 100, 3), std::runtime_error);
    EXPECT_THROW(OX5_copyItem(item, doc.root()), std::runtime_error);
    EXPECT_EQ(hook.calls.size(), 4u);

    EXPECT_EQ(getText(item, 1002), "before");
    EXPECT_EQ(OX5_isItemDetached(item), 0);
    EXPECT_EQ(OX5_getItemCount(item, 100), 1);
    EXPECT_EQ(OX5_getItemCount(doc.root(), 107), 1);
    EXPECT_EQ(OX5_isUndoEnabled(doc.session()), 1);
}
