#include "logdata/source/LogFileType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "core/diag/Exception.h"
#include "core/io/FileStream.h"
#include "core/io/Stream.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

using quor::String;

namespace {

using quor::test::pathText;

std::filesystem::path writeFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = folder / name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string compoundHead(size_t size = 64)
{
    std::string bytes(size, '\0');
    const char magic[] = "QUOR COMPOUND FILE";
    std::memcpy(&bytes[36], magic, sizeof magic - 1);
    return bytes;
}

std::string csvText(int lines, int withComma, const std::string& lineEnd = "\n")
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += (i < withComma ? "1.5,2,abc" : "1.5 2 abc") + lineEnd;
    return text;
}

// A small in-memory item tree standing in for a store document.
struct Node {
    uint16_t tid = 0;
    bool detached = false;
    std::map<uint32_t, std::vector<uint8_t>> values;
    std::vector<std::shared_ptr<Node>> children;

    Node& add(uint16_t childTid)
    {
        children.push_back(std::make_shared<Node>());
        children.back()->tid = childTid;
        return *children.back();
    }
    Node& text(uint32_t vid, const std::string& value)
    {
        values[vid] = std::vector<uint8_t>(value.begin(), value.end());
        values[vid].push_back(0);
        return *this;
    }
};

class FakeDocument : public zel::IStoreDocument {
public:
    explicit FakeDocument(std::shared_ptr<Node> root) : m_root(std::move(root)) {}
    Item root() const override { return m_root.get(); }
    std::vector<uint16_t> typeList(Item item) const override
    {
        std::vector<uint16_t> types;
        for (const auto& child : node(item)->children)
            if (std::find(types.begin(), types.end(), child->tid) == types.end())
                types.push_back(child->tid);
        return types;
    }
    int itemCount(Item parent, uint16_t tid) const override
    {
        int count = 0;
        for (const auto& child : node(parent)->children)
            count += child->tid == tid ? 1 : 0;
        return count;
    }
    Item item(Item parent, uint16_t tid, int index) const override
    {
        for (const auto& child : node(parent)->children)
            if (child->tid == tid && index-- == 0)
                return child.get();
        return nullptr;
    }
    bool isDetached(Item item) const override { return node(item)->detached; }
    bool value(Item item, uint32_t vid, std::vector<uint8_t>& bytes) const override
    {
        const auto it = node(item)->values.find(vid);
        if (it == node(item)->values.end())
            return false;
        bytes = it->second;
        return true;
    }

private:
    static const Node* node(Item item) { return static_cast<const Node*>(item); }
    std::shared_ptr<Node> m_root;
};

const std::string kStoreMagic("STORE5\x01", 7);

class FakeOpener : public zel::IStoreDocumentOpener {
public:
    std::string magic() const override { return kStoreMagic; }
    std::unique_ptr<zel::IStoreDocument> openForReading(quor::TFileStream& file) override
    {
        positionAtOpen = file.position();
        return root ? std::make_unique<FakeDocument>(root) : nullptr;
    }
    std::shared_ptr<Node> root;
    int64_t positionAtOpen = -1;
};

// Installs an opener for one test and removes it again.
class OpenerScope {
public:
    explicit OpenerScope(std::shared_ptr<FakeOpener> opener) { zel::setStoreDocumentOpener(std::move(opener)); }
    ~OpenerScope() { zel::setStoreDocumentOpener(nullptr); }
};

std::vector<uint8_t> int32Bytes(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// A document of kind 33 with a vendor and a number of log runs.
std::shared_ptr<Node> qlsDocument(const std::string& vendor, int runs, int32_t version = 9)
{
    auto root = std::make_shared<Node>();
    root->values[10057] = int32Bytes(version);
    root->add(5);
    root->add(33).text(2020, vendor).text(1002, "Logger").text(1003, "Logger text");
    for (int i = 0; i < runs; ++i)
        root->add(272);
    return root;
}

// A document of another kind with or without data items and kind tags.
std::shared_ptr<Node> plainDocument(uint16_t kind, bool data, int tag, const std::string& vendor = "")
{
    auto root = std::make_shared<Node>();
    Node& document = root->add(kind);
    if (!vendor.empty())
        document.text(2020, vendor);
    if (data)
        document.add(135);
    if (tag != 0) {
        Node& tagItem = root->add(227).text(2005, "21c9dd287038401590ad853002161777");
        tagItem.detached = tag < 0;
    }
    return root;
}

} // namespace

TEST(LogFileType, ExtensionTable)
{
    const struct {
        const wchar_t* path;
        int code;
    } rows[] = {
        {L"run.qlo", 4},   {L"RUN.QLO", 4},     {L"a/b/run.Stf", 2},  {L"x.quorlog", 6},
        {L"x.csv", 12},    {L"x.stu", 15},      {L"x.qlsetup", 17},   {L"x.qldesc", 22},
        {L"x.tar.qlo", 4}, {L"x.kazvlog", 0},   {L"dir.qlo/file", 0}, {L"dir.qlo\\file", 0},
        {L"file.", 0},     {L"noextension", 0}, {L"x.qlo.bak", 0},    {L".qlo", 4},
    };
    for (const auto& row : rows)
        EXPECT_EQ(zel::logFileTypeFromExtension(row.path), row.code) << String(row.path).ToStdString();

    EXPECT_EQ(zel::fileTypeInfo(12).description, L"Comma Separated Values (CSV)");
    EXPECT_EQ(zel::fileTypeInfo(22).extension, L"qldesc");
    EXPECT_EQ(zel::fileTypeInfo(9).code, 0);
    EXPECT_EQ(zel::fileTypeInfo(9).extension, L"");
    ASSERT_EQ(zel::logFileTypes().size(), 4u);
    EXPECT_EQ(zel::logFileTypes()[1].code, 6); // table order: 2, 6, 4, 12
}

TEST(LogFileType, KnownExtensionIsNotRead)
{
    // The file does not exist: a listed extension answers without opening it.
    EXPECT_EQ(zel::detectLogFileType(L"/nonexistent/folder/run.QLO"), 4);
    EXPECT_THROW(zel::detectLogFileType(L"/nonexistent/folder/run.bin"), quor::Exception);
}

TEST(LogFileType, ContentTable)
{
    const auto folder = quor::test::makeTempFolder("detect");
    std::string itlogBig = std::string("EL-L") + std::string(60, '\x01');
    std::string itlogLittle = std::string("L-LE") + std::string(100, '\x02');
    std::string shiftedMagic = compoundHead(80).substr(1) + std::string(1, '\0');
    std::string highByteCsv = csvText(200, 150);
    highByteCsv[500] = static_cast<char>(0xC3);
    std::string nulCsv = csvText(200, 150);
    nulCsv[10] = '\0';
    std::string tabbedCsv = csvText(200, 150);
    tabbedCsv[3] = '\t';
    tabbedCsv[20] = '\v';
    const struct {
        const char* name;
        std::string bytes;
        int code;
    } rows[] = {
        {"compound.bin", compoundHead(), 4},
        {"compound_long.dat", compoundHead(4096), 4},
        {"compound.kazvlog", compoundHead(), 9},
        {"compound.KAZVLOG", compoundHead(), 4}, // the content path compares the extension as written
        {"compound.tovpclog", compoundHead(), 11},
        {"compound_shifted.bin", shiftedMagic, 0},
        {"itlog_big.bin", itlogBig, 5},
        {"itlog_little.bin", itlogLittle, 5},
        {"table.txt", csvText(200, 150), 12},
        {"table_crlf.txt", csvText(200, 150, "\r\n"), 12},
        {"table_tabs.txt", tabbedCsv, 12},
        {"half_commas.txt", csvText(200, 100), 0},
        {"few_commas.txt", csvText(200, 90), 0},
        {"short_128.txt", csvText(128, 128), 0},
        {"short_129.txt", csvText(129, 129), 12},
        {"non_ascii.txt", highByteCsv, 0},
        {"nul.txt", nulCsv, 0},
        {"binary.bin", std::string(64, '\x7f'), 0},
        {"commas.csv", csvText(3, 0), 12}, // listed extension, content not read
    };
    for (const auto& row : rows) {
        const auto path = writeFile(folder, row.name, row.bytes);
        EXPECT_EQ(zel::detectLogFileType(pathText(path)), row.code) << row.name;
    }
}

TEST(LogFileType, ShortEmptyAndMissingFilesRaiseTheStreamError)
{
    const auto folder = quor::test::makeTempFolder("detect");
    for (const size_t size : {size_t(0), size_t(7), size_t(63)}) {
        const auto path = writeFile(folder, "short" + std::to_string(size) + ".bin", compoundHead(64).substr(0, size));
        try {
            zel::LogFileInfo::read(pathText(path));
            FAIL() << size << " bytes: no exception";
        } catch (const quor::EReadError& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to read from stream: End of stream") << size;
        }
    }
    EXPECT_THROW(zel::LogFileInfo::read(pathText(folder / "missing.bin")), quor::Exception);
}

TEST(LogFileType, StoreIdentity)
{
    const struct {
        const char* name;
        std::shared_ptr<Node> root;
        int code;
        uint16_t kind;
    } rows[] = {
        {"kaz log", qlsDocument("Kaz", 1), 8, 33},
        {"other vendor", qlsDocument("other", 1), 0, 33},
        {"no vendor log", qlsDocument("", 2), 6, 33},
        {"quor log", qlsDocument("QUOR", 1), 6, 33},
        {"vorn log", qlsDocument("vorn", 1), 7, 33},
        {"sarnel setup", qlsDocument("sarnel", 0), 17, 33},
        {"kaz setup", qlsDocument("kaz", 0), 18, 33},
        {"vorn setup", qlsDocument("VORN", 0), 19, 33},
        {"stf log", plainDocument(12, true, 0), 2, 12},
        {"stf log tagged", plainDocument(12, true, 1), 3, 12},
        {"stf log detached tag", plainDocument(12, true, -1), 2, 12},
        {"stf log kaz vendor", plainDocument(12, true, 0, "KAZ"), 3, 12},
        {"stf log quor vendor", plainDocument(12, true, 0, "quor"), 2, 12},
        {"stu setup", plainDocument(12, false, 0), 15, 12},
        {"stu setup tagged", plainDocument(12, false, 1), 16, 12},
        {"excluded kind 9", plainDocument(9, true, 0), 0, 0},
        {"kind beyond 33", plainDocument(40, true, 0), 0, 0},
    };
    for (const auto& row : rows) {
        zel::LogFileInfo info;
        zel::readStoreIdentity(info, FakeDocument(row.root));
        EXPECT_EQ(info.type, row.code) << row.name;
        EXPECT_EQ(info.storeKind, row.kind) << row.name;
    }

    // Types 5 and 33 listed: kind 33; otherwise the last listed kind (9 never counts).
    auto mixed = plainDocument(5, true, 0);
    mixed->add(9);
    mixed->add(14);
    zel::LogFileInfo info;
    zel::readStoreIdentity(info, FakeDocument(mixed));
    EXPECT_EQ(info.storeKind, 14);

    zel::LogFileInfo qls;
    zel::readStoreIdentity(qls, FakeDocument(qlsDocument("quor", 1, 6)));
    EXPECT_EQ(qls.version, 6);
    EXPECT_EQ(qls.oldVersion, 1);
    EXPECT_EQ(qls.hasData, 1);
    EXPECT_EQ(qls.loggerName, "Logger");
    EXPECT_EQ(qls.loggerText, "Logger text");
    EXPECT_EQ(qls.vendor, "quor");

    // A version value of the wrong size reads as 0.
    auto odd = plainDocument(12, true, 0);
    odd->values[10057] = {1, 0, 0};
    zel::LogFileInfo oddInfo;
    zel::readStoreIdentity(oddInfo, FakeDocument(odd));
    EXPECT_EQ(oddInfo.version, 0);
    EXPECT_EQ(oddInfo.oldVersion, 1);
}

TEST(LogFileType, StoreDocumentsAreOpenedThroughTheInstalledOpener)
{
    const auto folder = quor::test::makeTempFolder("detect");
    const std::string head = kStoreMagic + std::string(100, '\0');
    const auto path = writeFile(folder, "document.bin", head);

    // No opener: nothing recognised.
    EXPECT_EQ(zel::detectLogFileType(pathText(path)), 0);

    auto opener = std::make_shared<FakeOpener>();
    OpenerScope scope(opener);
    opener->root = qlsDocument("kaz", 1);
    zel::LogFileInfo info = zel::LogFileInfo::read(pathText(path));
    EXPECT_EQ(info.type, 8);
    EXPECT_EQ(opener->positionAtOpen, 0); // rewound after the head was read

    opener->root = nullptr; // the store refuses the file
    EXPECT_EQ(zel::detectLogFileType(pathText(path)), 0);

    // The store magic wins over the other checks; a listed extension still wins over the content.
    opener->root = plainDocument(12, false, 0);
    EXPECT_EQ(zel::detectLogFileType(pathText(writeFile(folder, "setup.bin", head))), 15);
    EXPECT_EQ(zel::detectLogFileType(pathText(writeFile(folder, "setup.qlo", head))), 4);
}
