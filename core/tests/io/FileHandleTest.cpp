#include "core/io/FileHandle.h"
#include "core/io/FileStream.h"
#include "core/io/MemoryMappedFile.h"

#include "core/tests/support/TestFiles.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace quor {
namespace {

namespace fs = std::filesystem;

using quor::test::pathText;

using test::fileContent;
using test::writeFile;

// What one open mode does with an existing or a missing file.
TEST(FileHandle, ModeBitsChooseAccessAndDisposition)
{
    struct Row {
        uint32_t mode;
        bool exists;
        bool opens;
        bool canRead;
        bool canWrite;
        const char* contentAfterOpen; // null: no file
    };
    const Row rows[] = {
        {0x10, true, true, true, false, "old"}, // ReadMode alone reads an existing file
        {0x10, false, false, false, false, nullptr},  {0x1, true, true, true, false, "old"},
        {0x2, true, true, false, true, ""},         // write-only truncates an existing file...
        {0x2, false, false, false, false, nullptr}, // ...and fails when it is missing
        {0x3, false, true, true, true, ""},         // read and write creates a missing file
        {0x3, true, true, true, true, "old"},       // and keeps an existing one
        {0x8, true, true, false, true, ""},         // create truncates
        {0x8, false, true, false, true, ""},          {0x9, true, true, true, true, ""},
        {0xE, true, true, false, true, ""},           {0x15, true, true, true, false, "old"},
        {0x08000001, true, true, true, false, "old"},
    };
    const fs::path folder = test::makeTempFolder("modes");
    int index = 0;
    for (const Row& row : rows) {
        const fs::path path = folder / ("f" + std::to_string(index++));
        if (row.exists)
            writeFile(path, "old");
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << row.mode
                                        << (row.exists ? " existing" : " missing"));
        FileHandle handle;
        if (!row.opens) {
            try {
                handle.open(pathText(path), row.mode);
                ADD_FAILURE() << "opened";
            } catch (const WinApiException& e) {
                EXPECT_EQ(e.errorCode(), static_cast<uint32_t>(ENOENT));
                EXPECT_TRUE(e.message().StartsWith(L"Failed to open file '" + pathText(path) + L"'"));
            }
            EXPECT_FALSE(handle.isOpen());
            EXPECT_TRUE(handle.wideName().empty());
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        handle.open(pathText(path), row.mode);
        EXPECT_EQ(handle.wideName(), pathText(path));
        EXPECT_EQ(fileContent(path), row.contentAfterOpen);
        char byte;
        EXPECT_EQ(handle.readSome(&byte, 1) >= 0, row.canRead);
        EXPECT_EQ(handle.writeSome("w", 1) == 1, row.canWrite);
    }
}

// Whether a second handle opens while the first is open.
TEST(FileHandle, SharingBitsDecideWhoMayOpenAlongside)
{
    struct Row {
        uint32_t first;
        uint32_t second;
        bool secondOpens;
    };
    const Row rows[] = {
        {0x1, 0x1, false},                                           // no sharing at all
        {0x5, 0x5, true},                                            // both share everything
        {0x15, 0x3, false},                                          // an exclusive open cannot join shared holders
        {0x3, 0x15, false},                                          // nor can anybody join an exclusive holder
        {0x101, 0x101, true},                                        // readers that deny writing get along
        {0x101, 0x1, false},  {0x105, 0x5, true}, {0x25, 0x5, true}, // NoShareDelete still shares reading and writing
    };
    const fs::path folder = test::makeTempFolder("share");
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << row.first << " then 0x" << row.second);
        const fs::path path = folder / "shared";
        writeFile(path, "content");
        FileHandle first(pathText(path), row.first);
        FileHandle second;
        EXPECT_EQ(second.tryOpen(pathText(path), row.second), row.secondOpens);
        EXPECT_EQ(second.isOpen(), row.secondOpens);
    }
}

TEST(FileHandle, RefusedCreateLeavesTheHeldFileIntact)
{
    const fs::path path = test::makeTempFolder("held") / "held";
    writeFile(path, "precious");
    {
        FileHandle holder(pathText(path), FileHandle::Read);
        try {
            FileHandle{pathText(path), FileHandle::Create};
            ADD_FAILURE() << "create succeeded on a held file";
        } catch (const WinApiException& e) {
            EXPECT_EQ(e.errorCode(), static_cast<uint32_t>(EBUSY));
        }
        EXPECT_EQ(fileContent(path), "precious");
    }
    FileHandle after(pathText(path), FileHandle::Create);
    EXPECT_EQ(fileContent(path), "");
}

TEST(FileHandle, ShortAndFailedTransfersRaiseStreamErrors)
{
    const fs::path path = test::makeTempFolder("xfer") / "data";
    writeFile(path, "12345");
    FileHandle reader(pathText(path), FileHandle::Read | FileHandle::ShareAll);
    char buffer[8];
    try {
        reader.read(buffer, 6);
        ADD_FAILURE() << "short read accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.code(), 30);
        EXPECT_EQ(e.message(), L"Failed to read from stream: End of stream");
    }
    try {
        reader.write("x", 1);
        ADD_FAILURE() << "write through a read-only handle";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.code(), EBADF);
        EXPECT_TRUE(e.message().StartsWith(L"Failed to write to stream: " + systemErrorText(EBADF)));
    }
    EXPECT_EQ(reader.writeSome("x", 1), -1);

    FileHandle writer(pathText(path), FileHandle::Write | FileHandle::ShareAll);
    try {
        writer.read(buffer, 1);
        ADD_FAILURE() << "read through a write-only handle";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.code(), EBADF);
        EXPECT_EQ(e.message(), L"Failed to read from stream: " + systemErrorText(EBADF));
    }
    EXPECT_EQ(writer.readSome(buffer, 1), -1);

    FileHandle closed;
    try {
        closed.size();
        ADD_FAILURE() << "size of a closed handle";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.code(), EBADF);
        EXPECT_TRUE(e.message().StartsWith(L"Failed to get file size: "));
    }
    EXPECT_EQ(closed.position(), 0);
    EXPECT_FALSE(closed.truncate());
}

TEST(FileHandle, PointerSizeAndTruncation)
{
    const fs::path path = test::makeTempFolder("size") / "data";
    FileHandle handle(pathText(path), FileHandle::Read | FileHandle::Write);
    handle.write("abcdefgh", 8);
    EXPECT_EQ(handle.position(), 8);
    EXPECT_EQ(handle.size(), 8u);

    struct Row {
        int64_t offset;
        int origin;
        bool ok;
        int64_t position;
    };
    const Row rows[] = {{2, 0, true, 2},   {3, 1, true, 5},  {-1, 2, true, 7},
                        {-9, 2, false, 7}, {0, 7, false, 7}, {20, 0, true, 20}};
    for (const Row& row : rows) {
        EXPECT_EQ(handle.seek(row.offset, row.origin), row.ok) << row.offset << "/" << row.origin;
        EXPECT_EQ(handle.position(), row.position) << row.offset << "/" << row.origin;
    }

    EXPECT_TRUE(handle.setSize(100));
    EXPECT_EQ(handle.size(), 100u);
    EXPECT_EQ(handle.position(), 100);
    EXPECT_TRUE(handle.setSize(4));
    EXPECT_EQ(fileContent(path), "abcd");
    EXPECT_TRUE(handle.truncate());
    EXPECT_EQ(handle.size(), 0u);
    EXPECT_EQ(handle.position(), 0);
    EXPECT_TRUE(handle.flush());

    // A transfer larger than one system call moves the whole count.
    std::vector<uint8_t> big(3u << 20, 0xa5);
    handle.write(big.data(), big.size());
    handle.seek(0, 0);
    std::vector<uint8_t> back(big.size());
    handle.read(back.data(), back.size());
    EXPECT_EQ(back, big);
    EXPECT_EQ(handle.readSomeAt(big.size() - 2, back.data(), 10), 2);
}

TEST(FileHandle, OpeningAFolderFails)
{
    FileHandle handle;
    EXPECT_FALSE(handle.tryOpen(pathText(test::makeTempFolder("dir")), FileHandle::Read));
    EXPECT_FALSE(handle.isOpen());
}

TEST(FileHandle, CopiesReopenByStoredNameOrByTheOpenFile)
{
    const fs::path folder = test::makeTempFolder("copy");
    const fs::path path = folder / "data";
    writeFile(path, "0123456789");
    const uint32_t mode = FileHandle::Read | FileHandle::ShareAll;

    FileHandle byOpen;
    byOpen.open(pathText(path), mode);
    byOpen.seek(4, 0);
    FileHandle copy(byOpen);
    EXPECT_EQ(copy.wideName(), pathText(path));
    EXPECT_EQ(copy.mode(), mode);
    EXPECT_EQ(copy.position(), 0) << "the copy has its own file pointer";
    char c;
    copy.read(&c, 1);
    EXPECT_EQ(c, '0');
    EXPECT_EQ(byOpen.position(), 4);

    // Opened by the constructor no name is kept: the copy finds the file through the open handle, even after the
    // file was renamed.
    FileHandle byConstructor(pathText(path), mode);
    EXPECT_TRUE(byConstructor.wideName().empty());
    fs::rename(path, folder / "renamed");
    FileHandle copy2(byConstructor);
    ASSERT_TRUE(copy2.isOpen());
    EXPECT_TRUE(copy2.wideName().empty());
    copy2.read(&c, 1);
    EXPECT_EQ(c, '0');

    // A file whose name is gone has no name to reopen.
    fs::remove(folder / "renamed");
    EXPECT_THROW(FileHandle{byConstructor}, WinApiException);

    const FileHandle closed;
    const FileHandle closedCopy(closed);
    EXPECT_FALSE(closedCopy.isOpen());
}

TEST(FileHandle, CopyOfAWriterNeverTruncatesTheFile)
{
    const fs::path path = test::makeTempFolder("copyw") / "out";
    FileHandle writer;
    writer.open(pathText(path), FileHandle::Create | FileHandle::ShareAll | FileHandle::Write);
    writer.write("kept", 4);
    FileHandle copy(writer);
    ASSERT_TRUE(copy.isOpen());
    EXPECT_EQ(fileContent(path), "kept");
}

TEST(FileHandle, NarrowNameIsKeptForCopies)
{
    const fs::path path = test::makeTempFolder("narrow") / "n";
    writeFile(path, "n");
    FileHandle handle;
    handle.openNarrow(path.string(), FileHandle::Read | FileHandle::ShareAll);
    EXPECT_EQ(handle.narrowName(), path.string());
    EXPECT_TRUE(handle.wideName().empty());
    FileHandle copy(handle);
    EXPECT_EQ(copy.narrowName(), path.string());
    handle.close();
    EXPECT_TRUE(handle.narrowName().empty());
}

TEST(FileStream, StreamOverAFileAndItsClone)
{
    const fs::path path = test::makeTempFolder("fstream") / "s";
    TFileStream stream(pathText(path), FileHandle::Read | FileHandle::Write | FileHandle::ShareAll);
    stream.write32(0x04030201);
    stream.write("tail", 4);
    EXPECT_EQ(stream.size(), 8);
    EXPECT_TRUE(stream.seek(0, SeekFromStart));
    EXPECT_EQ(stream.read32(), 0x04030201u);

    auto clone = stream.clone();
    ASSERT_TRUE(clone->isOpen());
    EXPECT_EQ(clone->position(), 0);
    EXPECT_EQ(clone->read8(), 1);
    EXPECT_EQ(stream.position(), 4);
    std::string text;
    stream.readString(text, 4);
    EXPECT_EQ(text, "tail");
    EXPECT_THROW(stream.readString(text, 1), EReadError);

    stream.close();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_THROW((TFileStream{pathText(path.parent_path() / "missing"), FileHandle::Read}), WinApiException);
}

TEST(FileStream, TempFileStreamLeavesNoFileBehind)
{
    const fs::path folder = test::makeTempFolder("tempfs");
    const fs::path path = folder / "SampleCache.tmp";
    writeFile(path, "earlier file");
    {
        TempFileStream temp(pathText(path));
        EXPECT_EQ(temp.size(), 0) << "an earlier file is replaced";
        EXPECT_TRUE(temp.handle().setSize(1 << 20));
        EXPECT_EQ(temp.size(), 1 << 20);
        temp.seek(1000, SeekFromStart);
        temp.write("sample", 6);
        temp.seek(1000, SeekFromStart);
        std::string text;
        temp.readString(text, 6);
        EXPECT_EQ(text, "sample");
        try {
            temp.clone();
            ADD_FAILURE() << "temporary stream cloned";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), L"Can't clone a temporary file stream");
        }
        // Somebody else's file at the same path is not the stream's to delete.
        writeFile(path, "other");
    }
    EXPECT_EQ(fileContent(path), "other");
    fs::remove(path);
    {
        TempFileStream temp(pathText(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(MemoryMappedFileTest, ViewsOfAFile)
{
    const fs::path folder = test::makeTempFolder("mmap");
    const fs::path path = folder / "data";
    MemoryMappedFile probe;
    const uint32_t g = probe.granularity();
    ASSERT_GT(g, 0u);
    EXPECT_EQ(probe.alignDown(70000), 70000u - 70000u % g);
    EXPECT_EQ(probe.alignDown(3 * g), 3u * g);
    EXPECT_EQ(probe.alignDown(3 * g - 1), 2u * g);

    std::string content(2 * g + 100, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    writeFile(path, content);

    MemoryMappedFile file(pathText(path));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.fileSize(), content.size());
    EXPECT_EQ(file.path(), pathText(path));

    auto* all = static_cast<const char*>(file.mapAll());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(0, std::memcmp(all, content.data(), content.size()));

    auto* tail = static_cast<const char*>(file.map(g, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(0, std::memcmp(tail, content.data() + g, content.size() - g));

    EXPECT_EQ(file.map(0, content.size() + 1), nullptr) << "a view past the end is refused";
    EXPECT_EQ(file.map(3 * g, 0), nullptr);
    try {
        file.map(g + 1, 10);
        ADD_FAILURE() << "misaligned view";
    } catch (const InternalException& e) {
        EXPECT_EQ(e.message(), L"MemoryMappedFile::map: Invalid offset alignment");
    }

    // A copy-on-write view changes only the copy.
    auto* cow = static_cast<char*>(file.map(0, 16, MemoryMappedFile::CopyOnWrite));
    ASSERT_NE(cow, nullptr);
    cow[0] = 'X';
    EXPECT_EQ(all[0], content[0]);
    EXPECT_EQ(file.viewCount(), 3u);

    file.unmap(cow);
    try {
        file.unmap(cow);
        ADD_FAILURE() << "unmapped twice";
    } catch (const InternalException& e) {
        EXPECT_EQ(e.message(), L"Address is not mapped");
    }
    file.close();
    EXPECT_EQ(file.viewCount(), 0u);
    EXPECT_EQ(file.fileSize(), 0u);
    EXPECT_EQ(fileContent(path), content);
    try {
        file.map(0, 0);
        ADD_FAILURE() << "mapped a closed file";
    } catch (const InternalException& e) {
        EXPECT_EQ(e.message(), L"MemoryMappedFile::map: File is not open");
    }
}

TEST(MemoryMappedFileTest, EmptyAndMissingFiles)
{
    const fs::path folder = test::makeTempFolder("mmap0");
    writeFile(folder / "empty", "");
    MemoryMappedFile file;
    file.open(pathText(folder / "empty"));
    EXPECT_TRUE(file.isOpen());
    try {
        file.mapAll();
        ADD_FAILURE() << "mapped an empty file";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), L"MemoryMappedFile::map: File is zero size");
    }
    EXPECT_THROW(file.open(pathText(folder / "missing")), WinApiException);
    EXPECT_FALSE(file.isOpen());
    EXPECT_THROW(MemoryMappedFile{pathText(folder / "missing")}, WinApiException);
}

} // namespace
} // namespace quor
