#include "app/settings/RecentFileList.h"
#include "app/settings/Settings.h"

#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quor::RecentFileList;
using quor::String;

namespace {

std::vector<std::wstring> entries(const RecentFileList& list)
{
    std::vector<std::wstring> out;
    for (const String& file : list.files())
        out.push_back(file.ToStdWstring());
    return out;
}

String listFile(const char* tag)
{
    return String((quor::test::makeTempFolder(tag) / "recent.xml").wstring());
}

} // namespace

TEST(RecentFileList, AddKeepsOneEntryPerFileNewestFirst)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> adds;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {"same file twice", {L"a", L"a"}, {L"a"}},
        {"third of five moves to the front", {L"e", L"d", L"c", L"b", L"a", L"c"}, {L"c", L"a", L"b", L"d", L"e"}},
        {"first entry stays", {L"b", L"a", L"a"}, {L"a", L"b"}},
        {"letter case makes another file", {L"A", L"a"}, {L"a", L"A"}},
        {"eleventh drops the oldest",
         {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"},
         {L"10", L"9", L"8", L"7", L"6", L"5", L"4", L"3", L"2", L"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecentFileList list;
        list.setPath(listFile("add"));
        int changes = 0;
        list.changed.connect([&changes] { ++changes; });
        for (const std::wstring& file : c.adds)
            list.add(file);
        EXPECT_EQ(entries(list), c.expected);
        EXPECT_EQ(list.lastFile(), String(c.adds.back()));
        EXPECT_EQ(changes, static_cast<int>(c.adds.size()));

        // Every addition saved the list.
        RecentFileList reread;
        reread.load(list.path());
        EXPECT_EQ(entries(reread), c.expected);
        EXPECT_EQ(reread.lastFile(), list.lastFile());
    }
}

TEST(RecentFileList, FileAtOutsideTheListIsEmpty)
{
    RecentFileList list;
    list.setPath(listFile("at"));
    EXPECT_EQ(list.fileAt(0), L"");
    list.add(L"/logs/a.qlo");
    for (int index : {-1, 1, 10})
        EXPECT_EQ(list.fileAt(index), L"") << index;
    EXPECT_EQ(list.fileAt(0), L"/logs/a.qlo");

    quor::Settings store;
    EXPECT_EQ(store.recentFile(L"never_registered", 0), L"");
}

TEST(RecentFileList, EmptyListIsWrittenWithoutLengthAndLoadsEmpty)
{
    RecentFileList untouched;
    const String path = listFile("empty");
    untouched.save(path);
    EXPECT_FALSE(quor::pathExists(path)) << "a list never added to is not written";

    // A list added to (so it is written from then on), then emptied by loading a file without entries.
    RecentFileList list;
    list.setPath(path);
    list.add(L"x");
    const std::string emptyDocument =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recent_files last_file=\"\"><files/></recent_files>\n";
    ASSERT_TRUE(quor::writeFileBytes(path, emptyDocument.data(), emptyDocument.size()));
    list.load(path);
    EXPECT_TRUE(list.files().empty());
    list.save(path);
    const std::string written = quor::readWholeFile(path);
    EXPECT_EQ(written.find("length"), std::string::npos) << written;
    RecentFileList reread;
    reread.load(path);
    EXPECT_TRUE(reread.files().empty());
}

// A list freshly loaded from its file (not modified yet) still writes a changed last file: the blank entry that
// guards a reopen must reach the file. The entries stay.
TEST(RecentFileList, SetLastFileOfALoadedListIsSaved)
{
    const String path = listFile("last");
    {
        RecentFileList writer;
        writer.setPath(path);
        writer.add(L"/p/b.zelp");
        writer.add(L"/p/a.zelp");
    }
    RecentFileList list;
    list.setPath(path);
    list.load(path);
    ASSERT_FALSE(list.isModified());
    list.setLastFile(String());
    list.save(path);

    RecentFileList reread;
    reread.load(path);
    EXPECT_EQ(reread.lastFile(), L"");
    EXPECT_EQ(entries(reread), (std::vector<std::wstring>{L"/p/a.zelp", L"/p/b.zelp"}));
}
