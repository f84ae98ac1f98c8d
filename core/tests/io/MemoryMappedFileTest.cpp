// Mappings taken from an open file handle, and copies out of views whose file is cut short under them.
#include "core/io/MemoryMappedFile.h"
#include "core/io/FileHandle.h"

#include "core/tests/support/TestFiles.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

namespace quor {
namespace {

namespace fs = std::filesystem;

using quor::test::pathText;

// A file of a few pages whose every byte differs from its neighbours.
std::string pagesOf(uint32_t pageSize, uint32_t pages, uint32_t extra)
{
    std::string content(static_cast<size_t>(pageSize) * pages + extra, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(1 + i % 251);
    return content;
}

TEST(MemoryMappedFile, MapsTheFileAnOpenHandleHas)
{
    const fs::path folder = test::makeTempFolder("mmaph");
    const fs::path path = folder / "data";
    const uint32_t page = MemoryMappedFile().granularity();
    const std::string content = pagesOf(page, 2, 10);
    test::writeFile(path, content);

    FileHandle handle;
    handle.open(pathText(path), FileHandle::Read | FileHandle::ShareAll);
    MemoryMappedFile file;
    file.open(handle);
    // The mapping keeps the file that was open, even when the handle closes and the name leads elsewhere.
    handle.close();
    fs::remove(path);
    test::writeFile(path, "another file");
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.path(), pathText(path));
    EXPECT_EQ(file.fileSize(), content.size());
    const auto* view = static_cast<const char*>(file.mapAll());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, content.size()), content);
    file.close();
    EXPECT_FALSE(file.isOpen());

    FileHandle closed;
    try {
        file.open(closed);
        ADD_FAILURE() << "opened a closed handle";
    } catch (const InternalException& e) {
        EXPECT_EQ(e.message(), L"MemoryMappedFile::open: File is not open");
    }
    EXPECT_FALSE(file.isOpen());

    test::writeFile(folder / "empty", "");
    FileHandle empty(pathText(folder / "empty"), FileHandle::Read | FileHandle::ShareAll);
    file.open(empty);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.fileSize(), 0u);
    EXPECT_THROW(file.mapAll(), Exception);
}

TEST(MemoryMappedFile, CopiesOutOfAViewSurviveTheFileBeingCutShort)
{
    const fs::path folder = test::makeTempFolder("mmapcut");
    const fs::path path = folder / "data";
    MemoryMappedFile file;
    const uint32_t page = file.granularity();
    const std::string content = pagesOf(page, 3, 100);
    test::writeFile(path, content);
    file.open(pathText(path));
    const auto* view = static_cast<const char*>(file.mapAll());
    ASSERT_NE(view, nullptr);
    std::string out(content.size(), '\0');
    ASSERT_TRUE(MemoryMappedFile::copyOut(out.data(), view, content.size()));
    EXPECT_EQ(out, content);

    // Cut inside the second page: the first page keeps its bytes, the rest of the second reads as zeros, and the
    // pages after it are gone.
    fs::resize_file(path, page + 10);
    struct Row {
        size_t offset;
        size_t length;
        bool copies;
    };
    const Row rows[] = {
        {0, page, true},         {page, 10, true},       {page + 10, page - 10, true}, {2 * page, 1, false},
        {page, page + 1, false}, {3 * page, 100, false}, {2 * page + 7, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        std::string bytes(row.length, '\x55');
        // Twice: the first fault leaves everything ready for the next.
        for (int round = 0; round < 2; ++round)
            ASSERT_EQ(MemoryMappedFile::copyOut(bytes.data(), view + row.offset, row.length), row.copies);
        if (row.copies && row.offset < page) {
            EXPECT_EQ(bytes, content.substr(row.offset, row.length));
        }
        if (row.copies && row.offset >= page + 10) {
            EXPECT_EQ(bytes, std::string(row.length, '\0'));
        }
    }
    // On another thread as well.
    bool copied = true;
    std::thread([&] { copied = MemoryMappedFile::copyOut(out.data(), view + 2 * page, 16); }).join();
    EXPECT_FALSE(copied);

    // The file grows back: the pages are there again, zeros past the cut.
    fs::resize_file(path, content.size());
    ASSERT_TRUE(MemoryMappedFile::copyOut(out.data(), view, content.size()));
    EXPECT_EQ(out.substr(0, page + 10), content.substr(0, page + 10));
    EXPECT_EQ(out.substr(page + 10), std::string(content.size() - page - 10, '\0'));
}

// Work that reads a view under the guard: it ends where a read finds the bytes gone, keeping what it stored before
// that read, and a copy out of a view inside the work keeps its own answer without ending the work.
TEST(MemoryMappedFile, GuardedReadsEndWhereTheFileWasCutShort)
{
    const fs::path folder = test::makeTempFolder("mmapguard");
    const fs::path path = folder / "data";
    MemoryMappedFile file;
    const uint32_t page = file.granularity();
    const std::string content = pagesOf(page, 4, 0);
    test::writeFile(path, content);
    file.open(pathText(path));
    const auto* view = static_cast<const char*>(file.mapAll());
    ASSERT_NE(view, nullptr);

    // Sums the pages one by one, recording each page's sum before the next is read.
    struct PageSums {
        const char* view;
        uint32_t page;
        uint32_t pages;
        uint32_t done = 0;
        uint64_t sums[4] = {};
        bool innerCopied = true;
    };
    const auto sumPages = [](void* context) {
        auto& work = *static_cast<PageSums*>(context);
        for (uint32_t p = 0; p < work.pages; ++p) {
            uint64_t sum = 0;
            for (uint32_t i = 0; i < work.page; ++i)
                sum += static_cast<uint8_t>(work.view[static_cast<size_t>(p) * work.page + i]);
            work.sums[p] = sum;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            work.done = p + 1;
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    };
    const auto expectedSum = [&](uint32_t p) {
        uint64_t sum = 0;
        for (uint32_t i = 0; i < page; ++i)
            sum += static_cast<uint8_t>(content[static_cast<size_t>(p) * page + i]);
        return sum;
    };
    PageSums whole{view, page, 4};
    ASSERT_TRUE(MemoryMappedFile::readGuarded(view, content.size(), sumPages, &whole));
    EXPECT_EQ(whole.done, 4u);

    fs::resize_file(path, 2 * page + 5);
    for (int round = 0; round < 2; ++round) {
        PageSums cut{view, page, 4};
        EXPECT_FALSE(MemoryMappedFile::readGuarded(view, content.size(), sumPages, &cut));
        ASSERT_EQ(cut.done, 3u) << "the third page is there in part, the fourth is gone";
        EXPECT_EQ(cut.sums[0], expectedSum(0));
        EXPECT_EQ(cut.sums[1], expectedSum(1));
    }

    // A copy that fails inside guarded work answers false to the work, which goes on.
    PageSums nested{view, page, 2};
    const auto copyThenSum = [](void* context) {
        auto& work = *static_cast<PageSums*>(context);
        char byte;
        work.innerCopied = MemoryMappedFile::copyOut(&byte, work.view + 3 * work.page, 1);
        work.done = 100;
    };
    EXPECT_TRUE(MemoryMappedFile::readGuarded(view, content.size(), copyThenSum, &nested));
    EXPECT_FALSE(nested.innerCopied);
    EXPECT_EQ(nested.done, 100u);
    // And the guard still holds after it.
    PageSums after{view, page, 4};
    EXPECT_FALSE(MemoryMappedFile::readGuarded(view, content.size(), sumPages, &after));
    EXPECT_EQ(after.done, 3u);
}

// Only copies out of views are let off: any other bus error ends the process as before.
TEST(MemoryMappedFile, OtherBusErrorsStillEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path folder = test::makeTempFolder("mmapbus");
    const fs::path path = folder / "data";
    EXPECT_DEATH(
        {
            MemoryMappedFile file;
            const uint32_t page = file.granularity();
            test::writeFile(path, pagesOf(page, 2, 0));
            file.open(pathText(path));
            const auto* view = static_cast<const volatile char*>(file.mapAll());
            char byte;
            MemoryMappedFile::copyOut(&byte, const_cast<const char*>(view), 1);
            fs::resize_file(path, 0);
            byte = view[page];
            std::_Exit(0); // still alive: the fault was swallowed
        },
        "");
}

} // namespace
} // namespace quor
