// Project tree items: the flag names, the archive form with its children and class names, copies, folder icons and
// the per-column answers of the generic items.
#include "app/project/ProjectItem.h"

#include <gtest/gtest.h>

#include "app/project/ProjectItemLog.h"
#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"

#include <wx/bitmap.h>

using quor::String;

namespace {

String writeItem(AbstractProjectItem& item)
{
    quor::ArchiveXml out(quor::Archive::Saving);
    out.beginElement(L"item");
    item.serialize(out);
    out.endElement();
    String text;
    out.toString(text);
    return text.AfterFirst(L'>');
}

void readItem(AbstractProjectItem& item, const String& text)
{
    quor::ArchiveXml in(quor::Archive::Loading);
    in.fromString(text);
    ASSERT_TRUE(in.beginElement(L"item"));
    item.serialize(in);
    in.endElement();
}

ProjectItemPtr folderWithChildren()
{
    ProjectItemPtr folder(new ProjectItemFolder(L"Runs"));
    folder->setFlags(ProjectItemFlags::CanRename | ProjectItemFlags::CanAddChildren);
    ProjectItemPtr first(new ProjectItem(L"first"));
    first->setFlags(ProjectItemFlags::NonUser);
    folder->addChild(first);
    ProjectItemPtr inner(new ProjectItemFolder(L"inner"));
    inner->addChild(ProjectItemPtr(new ProjectItem(L"deep")));
    folder->addChild(inner);
    return folder;
}

} // namespace

TEST(ProjectItemFlags, NamesJoinedInBitOrderAndReadBackTolerantly)
{
    struct Case {
        uint32_t flags;
        const wchar_t* text;
    };
    const Case written[] = {
        {0, L""},
        {5, L"NonUser|CanRename"},
        {6, L"CanDelete|CanRename"},
        {13, L"NonUser|CanRename|CanAddChildren"},
        {0x10 | 2, L"CanDelete"}, // bits without a name are dropped
    };
    for (const Case& c : written)
        EXPECT_EQ(ProjectItemFlags::toText(c.flags), c.text) << c.flags;

    const Case read[] = {
        {4, L"  CanRename |Bogus"}, {0, L""}, {0, L"|"}, {15, L"CanAddChildren|NonUser|CanDelete|CanRename"},
        {0, L"canrename"}, // names are matched exactly
    };
    for (const Case& c : read)
        EXPECT_EQ(ProjectItemFlags::fromText(c.text), c.flags) << c.text;
}

TEST(ProjectItem, ArchiveFormRoundTripsATreeOfRegisteredItems)
{
    ProjectItemPtr folder = folderWithChildren();
    const String text = writeItem(*folder);
    EXPECT_NE(text.find(L"name=\"Runs\""), String::npos) << text;
    EXPECT_NE(text.find(L"flags=\"CanRename|CanAddChildren\""), String::npos) << text;
    EXPECT_NE(text.find(L"class=\"ProjectItemFolder\""), String::npos) << text;
    EXPECT_NE(text.find(L"class=\"ProjectItem\""), String::npos) << text;
    EXPECT_NE(text.find(L"length=\"2\""), String::npos) << text;

    ProjectItemPtr read(new ProjectItemFolder());
    readItem(*read, text);
    EXPECT_EQ(read->name(), L"Runs");
    EXPECT_EQ(read->flags(), 12u);
    ASSERT_EQ(read->childCount(), 2u);
    EXPECT_EQ(read->childAt(0)->name(), L"first");
    EXPECT_EQ(read->childAt(0)->flags(), 1u);
    EXPECT_EQ(read->childAt(0)->parent(), read.get());
    EXPECT_NE(dynamic_cast<ProjectItem*>(read->childAt(0).get()), nullptr);
    auto* inner = dynamic_cast<ProjectItemFolder*>(read->childAt(1).get());
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->childCount(), 1u);
    EXPECT_EQ(inner->childAt(0)->name(), L"deep");
    EXPECT_EQ(inner->childAt(0)->parent(), inner);
}

TEST(ProjectItem, ItemWithoutChildrenWritesNoItemsElementAndReadingKeepsNoChildren)
{
    ProjectItemPtr leaf(new ProjectItem(L"leaf"));
    const String text = writeItem(*leaf);
    EXPECT_EQ(text.find(L"items"), String::npos) << text;
    EXPECT_NE(text.find(L"flags=\"\""), String::npos) << text; // written always

    ProjectItemPtr read(new ProjectItem(L"old"));
    read->setFlags(2);
    readItem(*read, L"<item name=\"n\"/>");
    EXPECT_EQ(read->name(), L"n");
    EXPECT_EQ(read->flags(), 2u); // a missing "flags" leaves them
    EXPECT_EQ(read->childCount(), 0u);
}

TEST(ProjectItem, UnknownOrMissingClassNamesAreLeftOutOnReading)
{
    ProjectItemPtr read(new ProjectItemFolder());
    readItem(*read, L"<item name=\"f\" flags=\"CanDelete\"><items length=\"4\">"
                    L"<item class=\"ProjectItemLog\" name=\"log\"/>"
                    L"<item class=\"ProjectItem\" name=\"kept\"/>"
                    L"<item name=\"no class\"/>"
                    L"<other class=\"ProjectItem\" name=\"not an item\"/>"
                    L"</items></item>");
    ASSERT_EQ(read->childCount(), 1u);
    EXPECT_EQ(read->childAt(0)->name(), L"kept");
}

TEST(ProjectItem, WritingAnUnregisteredChildThrowsWithItsTypeName)
{
    ProjectItemPtr folder(new ProjectItemFolder(L"f"));
    folder->addChild(ProjectItemPtr(new ProjectItemLog(L"run.qlo", nullptr)));
    try {
        writeItem(*folder);
        FAIL() << "no exception";
    } catch (const quor::ArchiveException& error) {
        EXPECT_TRUE(error.message().StartsWith(L"Unrecognized type when writing, '")) << error.message();
        EXPECT_NE(error.message().find(L"ProjectItemLog"), String::npos) << error.message();
    }
}

TEST(ProjectItem, CloneIsDeepWithNewParentsAndLeavesTheSource)
{
    ProjectItemPtr folder = folderWithChildren();
    ProjectItemPtr outer(new ProjectItemFolder(L"outer"));
    outer->addChild(folder);
    folder->setExpanded(false);

    ProjectItemPtr copy = folder->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(dynamic_cast<ProjectItemFolder*>(copy.get()), nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->name(), L"Runs");
    EXPECT_EQ(copy->flags(), folder->flags());
    EXPECT_FALSE(copy->isExpanded());
    ASSERT_EQ(copy->childCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy->childAt(i).get(), folder->childAt(i).get());
        EXPECT_EQ(copy->childAt(i)->parent(), copy.get());
        EXPECT_EQ(folder->childAt(i)->parent(), folder.get());
    }
    EXPECT_EQ(copy->childAt(1)->childAt(0)->parent(), copy->childAt(1).get());
    EXPECT_FALSE(ProjectItemRoot(nullptr).clone());
}

TEST(ProjectItem, ChildrenMoveBetweenParentsAndRowsFollow)
{
    ProjectItemPtr a(new ProjectItemFolder(L"a"));
    ProjectItemPtr b(new ProjectItemFolder(L"b"));
    ProjectItemPtr child(new ProjectItem(L"c"));
    a->addChild(child);
    a->addChild(child); // already ours: nothing
    EXPECT_EQ(a->childCount(), 1u);
    b->addChild(ProjectItemPtr(new ProjectItem(L"first")));
    b->addChild(child);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_EQ(child->parent(), b.get());
    EXPECT_EQ(child->row(), 1);
    EXPECT_EQ(a->row(), -1);
    EXPECT_FALSE(b->childAt(2));
    b->removeChild(child.get());
    EXPECT_EQ(b->childCount(), 1u);
    b->removeChild(child.get()); // absent: nothing
    EXPECT_EQ(b->childCount(), 1u);
    EXPECT_EQ(child->root(), nullptr);
}

TEST(ProjectItem, GenericAnswersPerColumnAndPlaceholders)
{
    ProjectItemFolder folder(L"f");
    ProjectItem item(L"i");
    ProjectItemLoading loading(L"Load Failed", quor::gui::wx::Icon(), L"bad header");
    for (const AbstractProjectItem* each :
         {static_cast<const AbstractProjectItem*>(&folder), static_cast<const AbstractProjectItem*>(&item),
          static_cast<const AbstractProjectItem*>(&loading)}) {
        EXPECT_EQ(each->columnSpan(0), 2);
        EXPECT_EQ(each->columnSpan(1), 0);
        EXPECT_EQ(each->lapIndex(), -6);
        EXPECT_EQ(each->timeSegment(), zel::TimeRange{});
        EXPECT_EQ(each->logFile(), nullptr);
        EXPECT_TRUE(each->isExpanded());
    }
    EXPECT_EQ(folder.text(0), L"f");
    EXPECT_EQ(folder.text(1), L"");
    EXPECT_EQ(loading.text(0), L"Load Failed");
    EXPECT_EQ(loading.text(1), L"Load Failed");
    EXPECT_EQ(loading.toolTip(), L"bad header");
    EXPECT_EQ(ProjectItemLoading().text(0), L"Loading...");
}

TEST(ProjectItem, FolderIconsFallBackToTheFolderPicturesButNotToTheOwnIcon)
{
    // The test program registers no pictures: the themed defaults are empty icons here, so the own icon is a
    // bitmap icon that is told apart by its source.
    ProjectItemFolder plain(L"f");
    const quor::gui::wx::Icon own = quor::gui::wx::Icon::fromBitmap(wxBitmap(16, 16));
    ASSERT_TRUE(own.source());

    ProjectItemFolder withOwn(L"g");
    withOwn.setIcon(own);
    EXPECT_EQ(withOwn.icon().source(), own.source());
    EXPECT_EQ(withOwn.columnIcon(0, nullptr).source(), own.source());
    // Expanded, a folder shows the open folder even with an own icon.
    EXPECT_NE(withOwn.expandedIcon().source(), own.source());
    EXPECT_EQ(withOwn.expandedIcon().source(), plain.expandedIcon().source());
    EXPECT_EQ(withOwn.columnExpandedIcon(0, nullptr).source(), plain.expandedIcon().source());
    withOwn.setExpandedIcon(own);
    EXPECT_EQ(withOwn.expandedIcon().source(), own.source());

    // Plain items: the expanded icon falls back to the own icon; other columns have none.
    ProjectItem item(L"i");
    item.setIcon(own);
    EXPECT_EQ(item.columnExpandedIcon(0, nullptr).source(), own.source());
    EXPECT_TRUE(item.columnIcon(1, nullptr).isEmpty());
    EXPECT_TRUE(item.columnExpandedIcon(1, nullptr).isEmpty());
}
