#include "core/archive/ArchiveXml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "core/archive/ArchiveClassRegistry.h"
#include "core/archive/ArchiveXmlMemento.h"
#include "core/tests/support/TestText.h"
#include "core/text/CodePage.h"
#include "tools/testmain/TestSupport.h"

using namespace quor;

namespace {

const wchar_t* const kDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using quor::test::pathText;

size_t fileCount(const std::filesystem::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// Texts that must survive a save and a load wherever they are stored.
const wchar_t* const kTexts[] = {
    L"a < b & c > \"d\" 'e'",
    L"&lt; is written, not <; &amp; &cr; &#65;",
    L"line1\r\nline2\n\tindented\ttab",
    L"  leading, double  and trailing  ",
    L" ",
    L"\t",
    L"\n",
    L"Z\u00fcrich \u20ac \u65e5\u672c \U0001F600 \u00a0nbsp",
    L"]]> and <![CDATA[",
    L"bell\x07 and del\x7f",
};

// One object of every kind the archive stores: typed values, texts in attributes, elements and CDATA sections,
// a nested object and a collection of objects.
struct Leaf {
    String name;
    int count = 0;
    double ratio = 0;

    void serialize(Archive& archive)
    {
        archive.attribute(L"name", name);
        archive.attribute(L"count", count);
        ArchiveElementScope scope(archive);
        if (scope.begin(L"ratio"))
            archive.transfer(ratio);
    }
    bool operator==(const Leaf&) const = default;
};

struct Record {
    bool flag = false;
    int number = 0;
    unsigned int unsignedNumber = 0;
    uint64_t big = 0;
    double real = 0;
    float single = 0;
    short shortNumber = 0;
    unsigned char byte = 0;
    int64_t signed64 = 0;
    std::vector<String> attributeTexts;
    std::vector<String> elementTexts;
    std::vector<String> cdataTexts;
    std::string utf8;
    Leaf nested;
    std::vector<Leaf> leaves;

    template <class T, class Read, class Write>
    void typed(Archive& archive, const wchar_t* name, T& value, Read read, Write write)
    {
        ArchiveElementScope scope(archive);
        if (scope.begin(name))
            archive.isLoading() ? (archive.*read)(value) : (archive.*write)(value);
    }

    void texts(Archive& archive, const wchar_t* name, std::vector<String>& values, int where)
    {
        ArchiveElementScope list(archive);
        if (!list.begin(name))
            return;
        ArchiveChildScope items(archive, L"item");
        if (archive.isLoading()) {
            values.clear();
            while (items.next()) {
                values.emplace_back();
                if (where == 0)
                    archive.attribute(L"v", values.back());
                else
                    archive.serializeValue(values.back());
            }
            return;
        }
        for (String& value : values) {
            items.next();
            if (where == 0) {
                archive.attribute(L"v", value);
            } else if (where == 1) {
                archive.serializeValue(value);
            } else {
                archive.beginCData();
                archive.serializeValue(value);
                archive.endCData();
            }
        }
    }

    void serialize(Archive& archive)
    {
        ArchiveElementScope scope(archive);
        if (!scope.begin(L"record"))
            return;
        {
            ArchiveElementScope e(archive);
            if (e.begin(L"flag"))
                archive.transfer(flag);
        }
        {
            ArchiveElementScope e(archive);
            if (e.begin(L"number"))
                archive.transfer(number);
        }
        {
            ArchiveElementScope e(archive);
            if (e.begin(L"unsigned"))
                archive.transfer(unsignedNumber);
        }
        {
            ArchiveElementScope e(archive);
            if (e.begin(L"big"))
                archive.serializeUInt64(big);
        }
        {
            ArchiveElementScope e(archive);
            if (e.begin(L"real"))
                archive.transfer(real);
        }
        typed(archive, L"single", single, &Archive::readFloat, &Archive::writeFloat);
        typed(archive, L"short", shortNumber, &Archive::readShort, &Archive::writeShort);
        typed(archive, L"byte", byte, &Archive::readUnsignedChar, &Archive::writeUnsignedChar);
        typed(archive, L"signed64", signed64, &Archive::readInt64, &Archive::writeInt64);
        texts(archive, L"attributes", attributeTexts, 0);
        texts(archive, L"elements", elementTexts, 1);
        texts(archive, L"sections", cdataTexts, 2);
        {
            ArchiveElementScope e(archive);
            if (e.begin(L"utf8"))
                archive.serializeUtf8(utf8);
        }
        archive.serializeElement(L"nested", nested);

        ArchiveElementScope list(archive);
        if (!list.begin(L"leaves"))
            return;
        unsigned int length = static_cast<unsigned int>(leaves.size());
        if (archive.beginAttribute(L"length"))
            archive.transfer(length);
        archive.endAttribute();
        ArchiveChildScope items(archive, L"item");
        if (archive.isLoading()) {
            leaves.clear();
            leaves.reserve(length);
            while (items.next()) {
                leaves.emplace_back();
                leaves.back().serialize(archive);
            }
        } else {
            for (Leaf& leaf : leaves) {
                items.next();
                leaf.serialize(archive);
            }
        }
    }
    bool operator==(const Record&) const = default;
};

Record sampleRecord()
{
    Record r;
    r.flag = true;
    r.number = -2147483647 - 1;
    r.unsignedNumber = 4294967295u;
    r.big = 18446744073709551615ull;
    r.real = -1234.0625;
    r.single = 1.5f;
    r.shortNumber = -32768;
    r.byte = 255;
    r.signed64 = -9223372036854775807ll - 1;
    for (const wchar_t* text : kTexts) {
        r.attributeTexts.emplace_back(text);
        r.elementTexts.emplace_back(text);
        r.cdataTexts.emplace_back(text);
    }
    r.attributeTexts.emplace_back(L""); // an empty attribute value is still a value
    r.utf8 = "gr\xc3\xbc\xc3\x9f dich \xe2\x82\xac";
    r.nested = Leaf{L"inner <one>", 7, 0.5};
    for (int i = 0; i < 50; ++i)
        r.leaves.push_back(Leaf{String(L"leaf\t") + String::Format(L"%d", i), i, i / 4.0});
    return r;
}

} // namespace

TEST(ArchiveXml, FileRoundTripKeepsEveryValue)
{
    const auto folder = quor::test::makeTempFolder("xmlarch");
    const Record written = sampleRecord();
    for (const bool lineBreaks : {false, true}) {
        const String file = pathText(folder / (lineBreaks ? "broken.xml" : "flat.xml"));
        {
            ArchiveXml saving(file, Archive::Saving);
            if (lineBreaks)
                saving.enableLineBreaks();
            Record copy = written;
            copy.serialize(saving);
        }
        const std::string bytes = readFile(toUtf8(file));
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
        // Breaks and tabs in texts and attribute values are written as references.
        EXPECT_NE(bytes.find("line1&#13;&#10;line2&#10;&#9;indented&#9;tab"), std::string::npos);

        ArchiveXml loading(file, Archive::Loading);
        Record read;
        read.serialize(loading);
        EXPECT_EQ(read.attributeTexts, written.attributeTexts) << lineBreaks;
        EXPECT_EQ(read.elementTexts, written.elementTexts) << lineBreaks;
        EXPECT_EQ(read.cdataTexts, written.cdataTexts) << lineBreaks;
        EXPECT_EQ(read.leaves.size(), written.leaves.size());
        EXPECT_TRUE(read == written) << lineBreaks;
    }
    // Only the two documents are left: every temporary file was removed.
    EXPECT_EQ(fileCount(folder), 2u);
}

TEST(ArchiveXml, WritesTheDocumentTheCallsDescribe)
{
    ArchiveXml saving(Archive::Saving);
    saving.beginElement(L"a");
    saving.beginAttribute(L"x");
    saving.writeString(L"1");
    saving.endAttribute();
    saving.writeString(L"t");
    saving.beginElement(L"b");
    saving.endElement();
    saving.beginCData();
    saving.writeString(L"u");
    saving.writeString(L"v");
    saving.endCData();
    saving.writeComment(L"not written");
    saving.endElement();
    String out;
    saving.toString(out);
    const String text = String(kDeclaration) + L"<a x=\"1\">t<b/><![CDATA[uv]]></a>";
    EXPECT_EQ(out, text);

    ArchiveXml loading(Archive::Loading);
    loading.fromString(text);
    ASSERT_TRUE(loading.beginElement(L"a"));
    String value;
    ASSERT_TRUE(loading.beginAttribute(L"x"));
    loading.readString(value);
    loading.endAttribute();
    EXPECT_EQ(value, L"1");
    loading.readString(value);
    EXPECT_EQ(value, L"t"); // the first child counts
    loading.beginCData();
    loading.readString(value);
    loading.endCData();
    EXPECT_EQ(value, L"t"); // reading does not look at the CDATA mark
    loading.endElement();

    // Typed values travel as text; a double given to transfer keeps at most 14 decimals.
    ArchiveXml typed(Archive::Saving);
    typed.beginElement(L"v");
    bool flag = true;
    double half = 2.5;
    double whole = 3.0;
    typed.transfer(flag);
    typed.transfer(half);
    typed.transfer(whole);
    typed.endElement();
    typed.toString(out);
    EXPECT_EQ(out, String(kDeclaration) + L"<v>12.53</v>");
}

TEST(ArchiveXml, ReadingOrderOfNamedChildren)
{
    ArchiveXml archive(Archive::Loading);
    archive.fromString(L"<r><item>1</item><x>9</x><item>2</item><deep><a><b>in</b></a></deep></r>");
    ASSERT_TRUE(archive.beginElement(L"r"));
    String value;
    ASSERT_TRUE(archive.beginElement(L"item"));
    archive.readString(value);
    EXPECT_EQ(value, L"1");
    archive.endElement();
    // Another name between two reads of "item" does not disturb the sequence.
    EXPECT_TRUE(archive.serialize(L"x", value));
    EXPECT_EQ(value, L"9");
    ASSERT_TRUE(archive.beginElement(L"item"));
    archive.readString(value);
    EXPECT_EQ(value, L"2");
    archive.endElement();
    EXPECT_FALSE(archive.beginElement(L"item")); // used up
    archive.endElement();
    EXPECT_FALSE(archive.beginElement(L"item")); // and it stays used up
    archive.endElement();

    // Inside a missing element everything is missing; the same number of ends comes back to "r".
    EXPECT_FALSE(archive.beginElement(L"none"));
    EXPECT_FALSE(archive.hasElement(L"x"));
    EXPECT_FALSE(archive.hasAttribute(L"y"));
    EXPECT_FALSE(archive.beginElement(L"deep"));
    EXPECT_FALSE(archive.beginElement(L"a"));
    archive.endElement();
    archive.endElement();
    archive.endElement();
    EXPECT_EQ(archive.elementName(), L"r");
    EXPECT_TRUE(archive.hasElement(L"deep"));
    ASSERT_TRUE(archive.beginElement(L"deep"));
    ASSERT_TRUE(archive.beginElement(L"a"));
    EXPECT_TRUE(archive.serialize(L"b", value));
    EXPECT_EQ(value, L"in");
    archive.endElement();
    archive.endElement();
    archive.endElement();
    // Unbalanced ends never leave the document, whose only "r" is used up.
    archive.endElement();
    archive.endElement();
    EXPECT_EQ(archive.elementName(), L"");
    EXPECT_FALSE(archive.beginElement(L"r"));
    archive.endElement();
    EXPECT_TRUE(archive.hasElement(L"r"));
}

TEST(ArchiveXml, ReadingOrderOfNamedChildrenInALongList)
{
    // Lists long enough to have their names indexed read as short ones do: any order of names, repeated names in
    // document order with other names between them, a used-up name stays used up, a missing name is missing.
    for (const int count : {3, 60}) {
        SCOPED_TRACE(count);
        String text = L"<r>";
        for (int i = 0; i < count; ++i)
            text += String::Format(L"<n%d>%d</n%d><item>%d</item>", i, i, i, i);
        text += L"<!-- note --><n0>again</n0></r>";
        ArchiveXml archive(Archive::Loading);
        archive.fromString(text);
        ASSERT_TRUE(archive.beginElement(L"r"));
        String value;
        for (int i = count - 1; i >= 0; --i) {
            EXPECT_TRUE(archive.serialize(String::Format(L"n%d", i).wc_str(), value));
            EXPECT_EQ(value, String::Format(L"%d", i));
        }
        EXPECT_TRUE(archive.serialize(L"n0", value));
        EXPECT_EQ(value, L"again");
        EXPECT_FALSE(archive.serialize(L"n0", value));
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(archive.serialize(L"item", value));
            EXPECT_EQ(value, String::Format(L"%d", i));
        }
        EXPECT_FALSE(archive.serialize(L"item", value));
        EXPECT_FALSE(archive.serialize(L"item", value));
        EXPECT_FALSE(archive.serialize(L"missing", value));
        EXPECT_FALSE(archive.serialize(L"n1", value)); // read once, and there is no other after it
        archive.endElement();
    }
}

TEST(ArchiveXml, ValuesAndStructuralRules)
{
    ArchiveXml archive(Archive::Loading);
    archive.fromString(L"<r><a/><c><![CDATA[t]]></c><m>x<b/>y</m></r>");
    ASSERT_TRUE(archive.beginElement(L"r"));
    String value = L"kept";
    EXPECT_TRUE(archive.serialize(L"a", value));
    EXPECT_EQ(value, L"kept"); // an element without children leaves the target alone
    EXPECT_TRUE(archive.serialize(L"c", value));
    EXPECT_EQ(value, L"t");
    EXPECT_TRUE(archive.serialize(L"m", value));
    EXPECT_EQ(value, L"x");
    int number = 5;
    EXPECT_FALSE(archive.attribute(L"missing", number));
    EXPECT_EQ(number, 5);
    EXPECT_FALSE(archive.inAttribute());

    ASSERT_TRUE(archive.beginAttribute(L"x") == false);
    archive.endAttribute();

    // Children of any kind, in order, without names.
    ASSERT_TRUE(archive.beginFirstChild());
    std::vector<String> names;
    do {
        names.push_back(archive.elementName());
        archive.endElement();
    } while (archive.beginNextChild());
    EXPECT_EQ(names, (std::vector<String>{L"a", L"c", L"m"}));
    EXPECT_EQ(archive.elementName(), L"r");

    // An attribute may not have children, in either direction; CDATA sections do not nest.
    ArchiveXml attributes(Archive::Loading);
    attributes.fromString(L"<r k=\"1\"/>");
    ASSERT_TRUE(attributes.beginElement(L"r"));
    ASSERT_TRUE(attributes.beginAttribute(L"k"));
    EXPECT_THROW(attributes.beginElement(L"z"), ArchiveException);
    ArchiveXml saving(Archive::Saving);
    EXPECT_TRUE(saving.hasElement(L"anything"));
    EXPECT_TRUE(saving.hasAttribute(L"anything"));
    saving.beginAttribute(L"k");
    try {
        saving.beginElement(L"z");
        ADD_FAILURE() << "no exception";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.message(), L"Attribute 'k' may not have children");
    }
    saving.endAttribute();
    saving.beginCData();
    EXPECT_THROW(saving.beginCData(), ArchiveException);
    saving.endCData();

    // An empty text reads as an empty document; malformed text raises nothing.
    ArchiveXml empty(Archive::Loading);
    empty.fromString(L"");
    EXPECT_FALSE(empty.beginElement(L"a"));
    empty.endElement();
    empty.fromString(L"<a><b>x</b><c");
    EXPECT_TRUE(empty.beginElement(L"a"));
    EXPECT_TRUE(empty.serialize(L"b", value));
    EXPECT_EQ(value, L"x");
}

TEST(ArchiveXml, SpacesAreUnprotectedOnRequest)
{
    ArchiveXml saving(Archive::Saving);
    saving.setDocumentOption(0);
    String text = L"a  b";
    saving.serialize(L"e", text);
    String out;
    saving.toString(out);
    EXPECT_EQ(out, String(kDeclaration) + L"<e>a  b</e>");
}

TEST(ArchiveXml, MalformedFilesAreReportedWithTheirPlace)
{
    const auto folder = quor::test::makeTempFolder("xmlbad");
    struct Row {
        const char* bytes;
        int line;
        int column;
    };
    const Row rows[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a><b>", 1, 62}, // unclosed
        {"<a>\n  <b c=\"1\"", 2, 10},                                                    // truncated
        {"<a>\n< b/></a>", 2, 1},
        {"\xef\xbb\xbf<a><b></a>", 1, 10}, // after a byte-order mark
    };
    for (const Row& r : rows) {
        const auto path = folder / "bad.xml";
        writeFile(path, r.bytes);
        try {
            ArchiveXml archive(pathText(path), Archive::Loading);
            ADD_FAILURE() << r.bytes;
        } catch (const ArchiveCorruptedException& e) {
            const String expected = String(L"Corrupted XML Archive:\n\n\"") + pathText(path) + L"\"\n\n" +
                                    String::Format(L"Parse failed at line: %d, column: %d", r.line, r.column);
            EXPECT_EQ(e.message(), expected) << toUtf8(e.message());
        }
    }

    // Deep nesting and unknown entities: located error, or the text as written; never a crash.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<d>";
    writeFile(folder / "deep.xml", deep);
    EXPECT_THROW(ArchiveXml(pathText(folder / "deep.xml"), Archive::Loading), ArchiveCorruptedException);
    writeFile(folder / "entity.xml", "<a>&bogus; &#xFFFFFFFFF; &</a>");
    ArchiveXml entities(pathText(folder / "entity.xml"), Archive::Loading);
    String value;
    EXPECT_TRUE(entities.serialize(L"a", value));
    EXPECT_EQ(value, L"&bogus; &#xFFFFFFFFF; &");

    EXPECT_THROW(ArchiveXml(pathText(folder / "missing.xml"), Archive::Loading), ArchiveInvalidFileException);
    // A folder opens but does not read: a failure, not an empty document.
    EXPECT_THROW(ArchiveXml(pathText(folder), Archive::Loading), ArchiveInvalidFileException);

    // An empty file is an empty document, and so is a file of a byte-order mark alone.
    for (const char* bytes : {"", "\xef\xbb\xbf"}) {
        writeFile(folder / "empty.xml", bytes);
        ArchiveXml empty(pathText(folder / "empty.xml"), Archive::Loading);
        EXPECT_FALSE(empty.beginElement(L"a"));
        empty.endElement();
    }
}

TEST(ArchiveXml, SavingReplacesTheTargetOnlyWithACompleteDocument)
{
    const auto folder = quor::test::makeTempFolder("xmlsave");
    const auto target = folder / "doc.xml";
    writeFile(target, "old content");
    ::chmod(target.c_str(), 0640);

    {
        ArchiveXml saving(pathText(target), Archive::Saving);
        String text = L"new";
        saving.serialize(L"a", text);
        // Until the archive is destroyed the target keeps its content.
        EXPECT_EQ(readFile(target), "old content");
        EXPECT_EQ(fileCount(folder), 2u);
    }
    EXPECT_EQ(readFile(target), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a>new</a>");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Permissions the process's file creation mask would take away are kept too.
    for (const mode_t mode : {mode_t(0666), mode_t(0604), mode_t(0640)}) {
        ::chmod(target.c_str(), mode);
        {
            ArchiveXml saving(pathText(target), Archive::Saving);
            String text = L"new";
            saving.serialize(L"a", text);
        }
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }

    // Serialise code that throws leaves the old document in place and no temporary file behind.
    try {
        ArchiveXml saving(pathText(target), Archive::Saving);
        String text = L"half";
        saving.serialize(L"a", text);
        throw std::runtime_error("serialise failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readFile(target), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a>new</a>");
    EXPECT_EQ(fileCount(folder), 1u);

    // A saving archive without any element still writes the declaration; a missing target is created.
    const auto fresh = folder / "fresh.xml";
    {
        ArchiveXml saving(pathText(fresh), Archive::Saving | Archive::Loading);
    }
    EXPECT_EQ(readFile(fresh), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>");
    // A save that does not complete removes the target it created, and only that.
    const auto never = folder / "never.xml";
    try {
        ArchiveXml saving(pathText(never), Archive::Saving);
        throw std::runtime_error("serialise failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(std::filesystem::exists(never));
    writeFile(never, "");
    try {
        ArchiveXml saving(pathText(never), Archive::Saving);
        throw std::runtime_error("serialise failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(std::filesystem::exists(never));
    std::filesystem::remove(never);

    // A target in a folder that does not exist cannot be opened.
    try {
        ArchiveXml saving(pathText(folder / "no" / "doc.xml"), Archive::Saving);
        ADD_FAILURE();
    } catch (const ArchiveInvalidFileException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Failed to open \"")) << e.message();
    }
    // When the target cannot be written, nothing is left behind (root may write anywhere).
    if (::geteuid() != 0) {
        ::chmod(target.c_str(), 0440);
        EXPECT_THROW(ArchiveXml(pathText(target), Archive::Saving), ArchiveInvalidFileException);
        EXPECT_EQ(fileCount(folder), 2u);
    }
}

TEST(ArchiveXml, SavingThroughASymbolicLinkReplacesTheFileItNames)
{
    const auto folder = quor::test::makeTempFolder("xmllink");
    std::filesystem::create_directory(folder / "real");
    const auto real = folder / "real" / "doc.xml";
    const auto link = folder / "doc.xml";
    writeFile(real, "old content");
    std::filesystem::create_symlink(real, link);
    {
        ArchiveXml saving(pathText(link), Archive::Saving);
        String text = L"new";
        saving.serialize(L"a", text);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(real), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a>new</a>");
    EXPECT_EQ(fileCount(folder / "real"), 1u);

    // A link whose file does not exist yet, through a second link: the save creates the file at the end of the
    // chain and leaves both links as they are.
    const auto missing = folder / "real" / "new.xml";
    const auto first = folder / "first.xml";
    std::filesystem::create_symlink("real/new.xml", folder / "second.xml");
    std::filesystem::create_symlink("second.xml", first);
    {
        ArchiveXml saving(pathText(first), Archive::Saving);
        String text = L"made";
        saving.serialize(L"a", text);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(first));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "second.xml"));
    EXPECT_EQ(readFile(missing), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a>made</a>");
    EXPECT_EQ(fileCount(folder / "real"), 2u);

    // Links that name each other never end: the save fails and leaves nothing behind.
    std::filesystem::create_symlink("loop-b.xml", folder / "loop-a.xml");
    std::filesystem::create_symlink("loop-a.xml", folder / "loop-b.xml");
    const size_t before = fileCount(folder);
    EXPECT_THROW(ArchiveXml(pathText(folder / "loop-a.xml"), Archive::Saving), ArchiveInvalidFileException);
    EXPECT_EQ(fileCount(folder), before);
}

namespace {

// What the data sync of a save saw: the file it was given, that file's content and the target's at that moment.
struct SaveSyncRecord {
    std::vector<std::string> files;
    std::string syncedContent;
    std::string targetContent;
    std::filesystem::path target;
    bool result = true;
};
SaveSyncRecord* s_saveSyncRecord = nullptr;

bool recordSaveSync(const String& path)
{
    SaveSyncRecord& record = *s_saveSyncRecord;
    record.files.push_back(toUtf8(path));
    record.syncedContent = readFile(toUtf8(path));
    record.targetContent = readFile(record.target);
    return record.result;
}

} // namespace

TEST(ArchiveXml, SavingSyncsTheTemporaryFileBeforeItReplacesTheTarget)
{
    const auto folder = quor::test::makeTempFolder("xmlsync");
    const auto target = folder / "doc.xml";
    writeFile(target, "old content");
    SaveSyncRecord record;
    record.target = target;
    s_saveSyncRecord = &record;
    const ArchiveXml::FileDataSync previous = ArchiveXml::setFileDataSync(&recordSaveSync);
    const std::string written = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a>new</a>";
    {
        ArchiveXml saving(pathText(target), Archive::Saving);
        String text = L"new";
        saving.serialize(L"a", text);
    }
    // One sync of the closed, complete temporary file while the target still held the old document.
    ASSERT_EQ(record.files.size(), 1u);
    EXPECT_NE(record.files[0], target.string());
    EXPECT_EQ(record.syncedContent, written);
    EXPECT_EQ(record.targetContent, "old content");
    EXPECT_EQ(readFile(target), written);

    // A sync that fails keeps the old target and leaves no temporary file.
    record = SaveSyncRecord{};
    record.target = target;
    record.result = false;
    {
        ArchiveXml saving(pathText(target), Archive::Saving);
        String text = L"lost";
        saving.serialize(L"a", text);
    }
    EXPECT_EQ(record.files.size(), 1u);
    EXPECT_EQ(readFile(target), written);
    EXPECT_EQ(fileCount(folder), 1u);

    ArchiveXml::setFileDataSync(previous);
    s_saveSyncRecord = nullptr;
}

TEST(ArchiveXml, Utf8TextsAndByteOrderMarks)
{
    const auto folder = quor::test::makeTempFolder("xmlbom");
    ArchiveXml saving(Archive::Saving);
    std::string bytes = "\xce\xbb \xf0\x9f\x98\x80";
    {
        ArchiveElementScope scope(saving);
        scope.begin(L"u");
        saving.writeUtf8(bytes);
    }
    String text;
    saving.toString(text);
    ArchiveXml loading(Archive::Loading);
    loading.fromString(text);
    std::string back = "untouched";
    ASSERT_TRUE(loading.beginElement(L"u"));
    loading.readUtf8(back);
    EXPECT_EQ(back, bytes);

    // A UTF-16 file with its mark is read by the mark's encoding.
    std::string utf16 = "\xff\xfe";
    for (const wchar_t c : std::wstring(L"<a>\u00e9</a>")) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    writeFile(folder / "wide.xml", utf16);
    ArchiveXml wide(pathText(folder / "wide.xml"), Archive::Loading);
    EXPECT_EQ(wide.codePage(), 1200);
    String value;
    EXPECT_TRUE(wide.serialize(L"a", value));
    EXPECT_EQ(value, L"\u00e9");
}

TEST(ArchiveXml, Utf8TextsInCDataSectionsWriteAsTheWideFormDoes)
{
    // Each case is written once as bytes and once as a String into a CDATA section of <c>; the documents match and
    // read back the same text. A section made of one ASCII write keeps its bytes in the tree, never a String.
    struct Case {
        std::vector<std::string> writes;
        bool keptAsBytes;
    };
    std::vector<Case> cases = {
        {{"{\"a\":[1,\"x]]>y\"]}"}, true}, {{""}, true}, {{"\xce\xbb"}, false}, {{"first", "second"}, false},
        {{std::string(100, 'a')}, true},
    };
    // A non-ASCII character in each eight-byte word of the 32-byte blocks the check reads, and in the tail after them.
    for (const size_t at : {0, 9, 18, 27, 37, 70}) {
        std::string text(72, 'a');
        text.replace(at, 2, "\xce\xbb");
        cases.push_back({{text}, false});
    }
    for (const Case& c : cases) {
        ArchiveXml bytes(Archive::Saving);
        ArchiveXml wide(Archive::Saving);
        for (ArchiveXml* archive : {&bytes, &wide}) {
            ArchiveElementScope scope(*archive);
            scope.begin(L"c");
            const ArchiveCDataScope cdata(*archive);
            for (const std::string& write : c.writes) {
                if (archive == &bytes) {
                    archive->writeUtf8(write);
                } else {
                    String text = String::fromMultiByte(CP_UTF8, write.data(), write.size());
                    archive->serializeValue(text);
                }
            }
        }
        String bytesText;
        String wideText;
        bytes.toString(bytesText);
        wide.toString(wideText);
        EXPECT_EQ(bytesText, wideText) << c.writes.front();
        const DomNode* element = bytes.document()->documentRoot()->firstChild();
        const DomNode* section = element && element->asComposite() ? element->asComposite()->firstChild() : nullptr;
        ASSERT_TRUE(section && section->asCDATA()) << c.writes.front();
        if (c.keptAsBytes)
            EXPECT_EQ(section->asCDATA()->textData().stringForm(), nullptr) << c.writes.front();

        ArchiveXml loading(Archive::Loading);
        loading.fromString(bytesText);
        String back;
        EXPECT_TRUE(loading.serializeText(L"c", back));
        std::string joined;
        for (const std::string& write : c.writes)
            joined += write;
        EXPECT_EQ(toUtf8(back), joined);
    }
}

// ---- mementos ----

TEST(ArchiveXmlMemento, ReadsOnFromWhereItWasMade)
{
    RCPtr<ArchiveMemento> atA;
    RCPtr<ArchiveMemento> afterFirstB;
    RCPtr<ArchiveMemento> inMissing;
    {
        ArchiveXml archive(Archive::Loading);
        archive.fromString(L"<r><a x=\"1\"><b>1</b><b>2</b></a></r>");
        archive.beginElement(L"r");
        archive.beginElement(L"a");
        atA = archive.createMemento();
        String value;
        archive.serialize(L"b", value);
        afterFirstB = archive.createMemento();
        archive.beginElement(L"none");
        inMissing = archive.createMemento();
        archive.endElement();
    } // the source is gone; the document lives on in the mementos

    RCPtr<ArchiveMemento> second = atA->clone();
    String value;
    ASSERT_TRUE(atA->serialize(L"b", value));
    EXPECT_EQ(value, L"1");
    ASSERT_TRUE(afterFirstB->serialize(L"b", value));
    EXPECT_EQ(value, L"2");

    // Clones move independently.
    RCPtr<ArchiveMemento> clone = afterFirstB->clone();
    EXPECT_FALSE(afterFirstB->beginElement(L"b"));
    afterFirstB->endElement();
    EXPECT_FALSE(clone->beginElement(L"b"));
    clone->endElement();
    ASSERT_TRUE(second->serialize(L"b", value));
    EXPECT_EQ(value, L"1");

    EXPECT_FALSE(inMissing->beginElement(L"b"));
    inMissing->endElement();
    EXPECT_EQ(inMissing->createMemento().get(), nullptr);

    // copyContentTo replays attributes and children, not the node's own tag.
    ArchiveXml target(Archive::Saving);
    target.beginElement(L"c");
    RCPtr<ArchiveMemento> fresh = atA->clone();
    fresh->copyContentTo(target);
    target.endElement();
    inMissing->copyContentTo(target); // off any node: nothing
    String out;
    target.toString(out);
    EXPECT_EQ(out, String(kDeclaration) + L"<c x=\"1\"><b>1</b><b>2</b></c>");

    // toString gives the whole document, broken into lines and indented with tabs.
    EXPECT_EQ(atA->toString(),
              String(kDeclaration) + L"\n<r>\n\t<a x=\"1\">\n\t\t<b>1</b>\n\t\t<b>2</b>\n\t</a>\n</r>\n");
}

TEST(ArchiveXmlMemento, KeptRecordWithEmptyValuesIsWrittenBackUnchanged)
{
    ArchiveXml written(Archive::Saving);
    written.beginElement(L"r");
    written.beginElement(L"a");
    String empty;
    String full = L"x";
    written.serialize(L"note", empty);
    written.serialize(L"name", full);
    written.endElement();
    written.endElement();
    String first;
    written.toString(first);
    EXPECT_NE(first.find(L"<note/>"), String::npos);

    ArchiveXml read(Archive::Loading);
    read.fromString(first);
    read.beginElement(L"r");
    read.beginElement(L"a");
    RCPtr<ArchiveMemento> kept = read.createMemento();
    String value;
    EXPECT_TRUE(read.serialize(L"note", value));
    EXPECT_TRUE(value.empty());

    ArchiveXml again(Archive::Saving);
    again.beginElement(L"r");
    again.beginElement(L"a");
    kept->copyContentTo(again);
    again.endElement();
    again.endElement();
    String second;
    again.toString(second);
    EXPECT_EQ(second, first);
}

TEST(ArchiveXmlMemento, SharesTheDocumentButNotTheCursor)
{
    ArchiveXml archive(Archive::Saving);
    archive.beginElement(L"r");
    RCPtr<ArchiveMemento> memento = archive.createMemento();
    String text = L"from the archive";
    archive.serialize(L"a", text);
    text = L"from the memento";
    memento->serialize(L"b", text);
    archive.endElement();
    String out;
    archive.toString(out);
    EXPECT_EQ(out, String(kDeclaration) + L"<r><a>from the archive</a><b>from the memento</b></r>");

    // Reading a new text into the archive leaves the memento's document alone.
    ArchiveXml loading(Archive::Loading);
    loading.fromString(L"<r><b>1</b></r>");
    loading.beginElement(L"r");
    RCPtr<ArchiveMemento> kept = loading.createMemento();
    loading.fromString(L"<other/>");
    ASSERT_TRUE(kept->serialize(L"b", text));
    EXPECT_EQ(text, L"1");
}

// ---- polymorphic objects ----

namespace {

class XmlTestPanel : public wxPanel {
public:
    explicit XmlTestPanel(wxWindow* parent) : wxPanel(parent) {}
    String label;
    int value = 0;
};

class XmlOtherPanel : public XmlTestPanel {
public:
    using XmlTestPanel::XmlTestPanel;
};

wxWindow* createXmlTestPanel(wxWindow* parent)
{
    return new XmlTestPanel(parent);
}
wxWindow* createXmlOtherPanel(wxWindow* parent)
{
    return new XmlOtherPanel(parent);
}

bool serializeXmlPanel(Archive& archive, wxWindow& window)
{
    auto* panel = dynamic_cast<XmlTestPanel*>(&window);
    if (!panel)
        return false;
    archive.attribute(L"value", panel->value);
    archive.serialize(L"label", panel->label);
    return true;
}

const ArchiveClassRegistration s_xmlPanel(typeid(XmlTestPanel), L"XmlTestPanel", &createXmlTestPanel);
const ArchiveClassRegistration s_xmlOther(typeid(XmlOtherPanel), L"XmlOtherPanel", &createXmlOtherPanel);

} // namespace

TEST(ArchiveXml, PolymorphicWindowsComeBackAsTheirClass)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "needs a display";
    const ArchiveClassRegistry::WindowSerializer previous = ArchiveClassRegistry::instance().windowSerializer();
    ArchiveClassRegistry::instance().setWindowSerializer(&serializeXmlPanel);
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"xml");

    const auto folder = quor::test::makeTempFolder("xmlpoly");
    const String file = pathText(folder / "windows.xml");
    {
        ArchiveXml saving(file, Archive::Saving);
        auto* first = new XmlTestPanel(frame);
        first->value = 3;
        first->label = L"first <panel>";
        auto* second = new XmlOtherPanel(frame);
        second->value = 4;
        second->label = L"second\tpanel";
        ArchiveChildScope windows(saving, L"window");
        for (wxWindow* window : {static_cast<wxWindow*>(first), static_cast<wxWindow*>(second)}) {
            windows.next();
            saving.writeObject(window, frame);
        }
    }
    EXPECT_NE(readFile(toUtf8(file)).find("<window class=\"XmlOtherPanel\" value=\"4\">"), std::string::npos);

    ArchiveXml loading(file, Archive::Loading);
    std::vector<wxWindow*> windows;
    ArchiveChildScope scope(loading, L"window");
    while (scope.next()) {
        wxWindow* window = nullptr;
        loading.writeObject(window, frame);
        windows.push_back(window);
    }
    ASSERT_EQ(windows.size(), 2u);
    auto* first = dynamic_cast<XmlTestPanel*>(windows[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(typeid(*first), typeid(XmlTestPanel));
    EXPECT_EQ(first->value, 3);
    EXPECT_EQ(first->label, L"first <panel>");
    auto* second = dynamic_cast<XmlOtherPanel*>(windows[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 4);
    EXPECT_EQ(second->label, L"second\tpanel");

    frame->Destroy();
    quor::test::pumpFor(std::chrono::milliseconds(10));
    ArchiveClassRegistry::instance().setWindowSerializer(previous);
}
