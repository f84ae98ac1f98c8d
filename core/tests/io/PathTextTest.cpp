#include "core/io/PathText.h"

#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

using quor::String;

using quor::test::pathText;

} // namespace

TEST(PathText, DecompositionAndPathTests)
{
    using Fn = std::function<String(const String&)>;
    auto b = [](bool v) { return String(v ? L"true" : L"false"); };
    const struct {
        const char* function;
        Fn fn;
        const wchar_t* input;
        const wchar_t* expected;
    } rows[] = {
        {"getFileExtension", quor::getFileExtension, L"/a/b.tar.gz", L".gz"},
        {"getFileExtension", quor::getFileExtension, L".profile", L""},
        {"getFileExtension", quor::getFileExtension, L"..", L""},
        {"getFileExtension", quor::getFileExtension, L"/x/a.", L"."},
        {"getFileExtension", quor::getFileExtension, L"dir.x/file", L""},
        {"getFileExtension", quor::getFileExtension, L"C:\\logs\\run.QLO", L".QLO"},
        {"getFileExtension", quor::getFileExtension, L"run 12:30.csv", L".csv"},
        {"getFileExtensionNoDot", quor::getFileExtensionNoDot, L"a.b.c", L"c"},
        {"getFileExtensionLower", quor::getFileExtensionLower, L"A.LoG", L"log"},
        {"getBareName", quor::getBareName, L"/a/b.tar.gz", L"b"},
        {"getBareName", quor::getBareName, L"..", L".."},
        {"getFileStem", quor::getFileStem, L".profile", L".profile"},
        {"getFileStem", quor::getFileStem, L"a.b.c", L"a.b"},
        {"getFileName", [](const String& p) { return quor::getFileName(p); }, L"/a/b", L"b"},
        {"getFileName", [](const String& p) { return quor::getFileName(p); }, L"/a/b/", L""},
        {"getFileName", [](const String& p) { return quor::getFileName(p); }, L"C:\\x\\y.txt", L"y.txt"},
        {"getParentPath", quor::getParentPath, L"/a/b", L"/a"},
        {"getParentPath", quor::getParentPath, L"/a", L"/"},
        {"getParentPath", quor::getParentPath, L"/", L"/"},
        {"getParentPath", quor::getParentPath, L"a", L""},
        {"getParentPath", quor::getParentPath, L"a/b/", L"a/b"},
        {"getParentPath", quor::getParentPath, L"//a//b", L"//a"},
        {"getPathWithoutExtension", quor::getPathWithoutExtension, L"/d/x.txt", L"/d/x"},
        {"getPathWithoutExtension", quor::getPathWithoutExtension, L"x.txt", L"x"},
        {"getRootPath", quor::getRootPath, L"/a/b", L"/"},
        {"getRootPath", quor::getRootPath, L"//server/x", L"//"},
        {"getRootPath", quor::getRootPath, L"a/b", L""},
        {"toBackslashes", quor::toBackslashes, L"C:\\x\\y", L"C:/x/y"},
        {"normalisePath", quor::normalisePath, L"  file:///home/a%20b.txt \n", L"/home/a b.txt"},
        {"normalisePath", quor::normalisePath, L"FILE://localhost/x/%C3%A9", L"/x/\u00e9"},
        {"normalisePath", quor::normalisePath, L"file://server/share/x", L""},
        {"normalisePath", quor::normalisePath, L"file:///bad%2", L""},
        {"normalisePath", quor::normalisePath, L" logs\\run1.qlo", L"logs/run1.qlo"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"/x", L"true"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"x/y", L"false"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"//server/share", L"true"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"", L"false"},
        {"isRootPath", [&](const String& p) { return b(quor::isRootPath(p)); }, L"/", L"true"},
        {"isRootPath", [&](const String& p) { return b(quor::isRootPath(p)); }, L"//", L"true"},
        {"isRootPath", [&](const String& p) { return b(quor::isRootPath(p)); }, L"/a", L"false"},
        {"isUncServerPath", [&](const String& p) { return b(quor::isUncServerPath(p)); }, L"//server", L"true"},
        {"isUncServerPath", [&](const String& p) { return b(quor::isUncServerPath(p)); }, L"//server/share", L"false"},
        {"isFileUrl", [&](const String& p) { return b(quor::isFileUrl(p)); }, L"File:///x", L"true"},
        {"isFileUrl", [&](const String& p) { return b(quor::isFileUrl(p)); }, L"http://x", L"false"},
        {"isFileUrl", [&](const String& p) { return b(quor::isFileUrl(p)); }, L"file:notes.txt", L"false"},
        {"hasFileExtension(.., LOG)", [&](const String& p) { return b(quor::hasFileExtension(p, L"LOG")); }, L"a.log",
         L"true"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(String(row.expected), row.fn(row.input)) << row.function << "(" << String(row.input) << ")";

    const struct {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* expected;
    } joins[] = {
        {L"/a", L"b", L"/a/b"}, {L"/a/", L"b", L"/a/b"}, {L"/a", L"/b", L"/b"},
        {L"", L"b", L"b"},      {L"a", L"", L"a/"},      {L"C:\\a\\", L"b", L"C:\\a\\b"},
    };
    for (const auto& row : joins)
        EXPECT_EQ(String(row.expected), quor::joinPath(row.a, row.b)) << String(row.a) << " + " << String(row.b);

    EXPECT_TRUE(quor::startsWithText(L"abc", L"ab"));
    EXPECT_FALSE(quor::startsWithText(L"abc", L"AB"));
}

TEST(PathText, AbsolutePathResolvesAgainstTheCurrentFolder)
{
    const fs::path folder = quor::test::makeTempFolder("abs");
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(pathText(folder / "x" / "z.txt"), quor::getAbsolutePath(L"x/./y/../z.txt"));
    EXPECT_EQ(pathText(folder / "x") + L"/", quor::getAbsolutePath(L"x\\"));
    EXPECT_EQ(String(L"/a"), quor::getAbsolutePath(L"/a/b/.."));
    EXPECT_EQ(String(L"/"), quor::getAbsolutePath(L"/../.."));
    fs::current_path(previous);
    EXPECT_THROW(quor::getAbsolutePath(L""), fs::filesystem_error);
}
