#include "core/archive/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <sstream>
#include <string>

#include "core/tests/support/TreeTestArchive.h"
#include "core/text/NumberText.h"
#include "tools/testmain/TestSupport.h"

using namespace quor;
using quor::test::TreeNode;
using quor::test::TreeTestArchive;

namespace {

// A text archive whose strings go to and come from a queue, to watch the typed-value text rules.
class TextQueueArchive : public Archive {
public:
    explicit TextQueueArchive(bool loading, uint32_t extraMode = 0)
        : Archive((loading ? Loading : Saving) | TextValues | extraMode, 0)
    {
    }
    void writeString(const String& value) override { written.push_back(value.ToStdWstring()); }
    void readString(String& value) override
    {
        value = String(pending.front());
        pending.pop_front();
    }
    // Counts the calls of the typed operations that the helpers use in TypedSlots mode.
    void writeInt(int value) override
    {
        ++typedCalls;
        Archive::writeInt(value);
    }
    void readDouble(double& value) override
    {
        ++typedCalls;
        Archive::readDouble(value);
    }

    std::deque<std::wstring> pending;
    std::vector<std::wstring> written;
    int typedCalls = 0;
};

std::string bytesOf(const std::ostringstream& out)
{
    return out.str();
}

struct Item {
    int value = 0;
    void serialize(Archive& archive) { archive.attribute(L"value", value); }
};

} // namespace

// ---- flat (binary) form ----

TEST(ArchiveFlat, StringBytesAndRoundTrip)
{
    std::ostringstream out;
    {
        Archive archive(out, Archive::Saving | Archive::Clipboard);
        String empty;
        String ab(L"ab");
        archive.serializeValue(empty);
        archive.serializeValue(ab);
    }
    const std::string expected("\0\0\0\0\x01"
                               "\x02\0\0\0\x01"
                               "a\0b\0",
                               5 + 9);
    EXPECT_EQ(bytesOf(out), expected);

    std::istringstream in(out.str());
    Archive archive(in, Archive::Loading | Archive::Clipboard);
    String first(L"junk");
    String second;
    archive.serializeValue(first);
    archive.serializeValue(second);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, L"ab");
}

TEST(ArchiveFlat, AnsiAndSupplementaryStrings)
{
    std::ostringstream out;
    const String ansi(L"Gr\u00fc\u00dfe");
    const String astral(L"x\U0001F600y"); // two UTF-16 units for the emoji
    {
        Archive archive(out, Archive::Saving);
        archive.setWideStrings(false);
        archive.writeString(ansi);
        archive.setWideStrings(true);
        archive.writeString(astral);
    }
    const std::string bytes = out.str();
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x05\0\0\0\0", 5));
    EXPECT_EQ(bytes.substr(5, 5), std::string("Gr\xfc\xdf"
                                              "e"));
    EXPECT_EQ(bytes.substr(10, 5), std::string("\x04\0\0\0\x01", 5));

    std::istringstream in(bytes);
    Archive archive(in, Archive::Loading);
    String a, b;
    archive.readString(a);
    archive.readString(b);
    EXPECT_EQ(a, ansi);
    EXPECT_EQ(b, astral);
}

TEST(ArchiveFlat, RawValueWidthsAndRoundTrip)
{
    std::ostringstream out;
    {
        Archive a(out, Archive::Saving);
        bool flag = true;
        a.transfer(flag);
        EXPECT_EQ(out.str().size(), 1u);
        a.writeChar('z');
        a.writeShort(-2);
        a.writeLong(-7); // stored as 32 bits on every platform
        a.writeInt64(std::numeric_limits<int64_t>::min());
        a.writeFloat(1.5f);
        a.writeLongDouble(0.25L);
        unsigned int u = 0xDEADBEEF;
        a.transfer(u);
        double d = -2.75;
        a.transfer(d);
        uint64_t big = ~0ull;
        a.serializeUInt64(big);
    }
    EXPECT_EQ(out.str().size(), 1u + 1 + 2 + 4 + 8 + 4 + 8 + 4 + 8 + 8);

    std::istringstream in(out.str());
    Archive a(in, Archive::Loading);
    bool flag = false;
    char c = 0;
    short s = 0;
    long l = 0;
    int64_t i64 = 0;
    float f = 0;
    long double ld = 0;
    unsigned int u = 0;
    double d = 0;
    uint64_t big = 0;
    a.readBool(flag);
    a.readChar(c);
    a.readShort(s);
    a.readLong(l);
    a.readInt64(i64);
    a.readFloat(f);
    a.readLongDouble(ld);
    a.transfer(u);
    a.transfer(d);
    a.serializeUInt64(big);
    EXPECT_TRUE(flag);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, -7);
    EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(ld, 0.25L);
    EXPECT_EQ(u, 0xDEADBEEFu);
    EXPECT_EQ(d, -2.75);
    EXPECT_EQ(big, ~0ull);
}

TEST(ArchiveFlat, FailuresAndMissingStreams)
{
    // Past the end of the input, also inside a string whose length claims more than the stream holds.
    std::istringstream shortInput(std::string("\x01\x02", 2));
    Archive reader(shortInput, Archive::Loading);
    int value = 0;
    EXPECT_THROW(reader.transfer(value), ArchiveReadFailException);

    std::istringstream lying(std::string("\xff\xff\xff\x0f\x01xx", 7));
    Archive liar(lying, Archive::Loading);
    String text;
    EXPECT_THROW(liar.readString(text), ArchiveReadFailException);

    Archive noStreams(Archive::Saving, 0);
    EXPECT_THROW(noStreams.writeInt(1), ArchiveException);
    try {
        noStreams.inputStream();
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.message(), L"Attempted to get invalid input stream");
    }

    std::ostringstream failing;
    failing.setstate(std::ios::badbit);
    Archive writer(failing, Archive::Saving);
    EXPECT_THROW(writer.writeInt(1), ArchiveWriteFailException);
}

TEST(ArchiveFlat, StructureIsIgnoredAndContainersAreCounted)
{
    std::ostringstream out;
    Archive archive(out, Archive::Saving);
    String value(L"v");
    EXPECT_FALSE(archive.isStructured());
    EXPECT_FALSE(archive.serialize(L"name", value));
    EXPECT_FALSE(archive.serializeText(L"text", value));
    int x = 5;
    EXPECT_FALSE(archive.attribute(L"x", x));
    EXPECT_TRUE(archive.hasElement(L"anything"));
    EXPECT_TRUE(archive.hasAttribute(L"anything"));
    EXPECT_FALSE(archive.createMemento());
    EXPECT_TRUE(out.str().empty());

    ArchiveChildScope items(archive, L"item");
    EXPECT_FALSE(items.next());
    EXPECT_EQ(items.count(), 0u);
}

TEST(ArchiveFlat, CodePageStrings)
{
    struct CodePageArchive : Archive {
        CodePageArchive(uint32_t mode, std::istream* in, std::ostream* out) : Archive(mode, 1)
        {
            m_input = in;
            m_output = out;
        }
    };
    std::ostringstream out;
    {
        CodePageArchive archive(Archive::Saving, nullptr, &out);
        archive.setCodePage(65001);
        archive.writeString(String(L"\u00e9"));
        archive.writeString(String());
    }
    // UTF-8 bytes plus the encoder's terminating NUL, then an empty text as a zero count.
    EXPECT_EQ(out.str(), std::string("\x03\0\0\0\xc3\xa9\0\0\0\0\0", 11));

    std::istringstream in(out.str());
    CodePageArchive reader(Archive::Loading, &in, nullptr);
    reader.setCodePage(65001);
    String text, empty;
    reader.readString(text);
    reader.readString(empty);
    EXPECT_EQ(text.ToStdWstring().substr(0, 1), L"\u00e9");
    EXPECT_TRUE(empty.empty());

    // A count above the limit is refused before anything is allocated.
    std::istringstream corrupt(std::string("\x01\0\0\x08", 4));
    CodePageArchive bad(Archive::Loading, &corrupt, nullptr);
    EXPECT_THROW(bad.readString(text), ArchiveException);
    std::istringstream atLimit(std::string("\0\0\0\x08", 4));
    CodePageArchive limit(Archive::Loading, &atLimit, nullptr);
    EXPECT_THROW(limit.readString(text), ArchiveReadFailException);
}

TEST(ArchiveFlat, OwnedFiles)
{
    const auto folder = quor::test::makeTempFolder("archive");
    const String path((folder / "data.bin").wstring());
    {
        Archive writer(Archive::Saving, 0);
        writer.openOutputFile(path);
        int value = 42;
        writer.transfer(value);
    }
    Archive reader(Archive::Loading, 0);
    reader.openInputFile(path);
    int value = 0;
    reader.transfer(value);
    EXPECT_EQ(value, 42);

    Archive missing(Archive::Loading, 0);
    EXPECT_THROW(missing.openInputFile(String((folder / "nope.bin").wstring())), ArchiveInvalidFileException);
    Archive badFolder(Archive::Saving, 0);
    try {
        badFolder.openOutputFile(String((folder / "no" / "such.bin").wstring()));
        FAIL();
    } catch (const ArchiveInvalidFileException& e) {
        EXPECT_TRUE(e.message().Contains(L"for writing. Win32 last error: ")) << e.message();
    }
}

// ---- typed values as text ----

TEST(ArchiveText, ReadingIntegers)
{
    struct Row {
        const wchar_t* text;
        uint32_t expected;
    };
    const Row rows[] = {
        {L"", 0},      {L"17", 17},   {L"b101", 5}, {L"b101 ", 5}, {L"0b11", 3},
        {L"0x1F", 31}, {L"$ff", 255}, {L"1Fh", 31}, {L"017", 17},
    };
    for (const Row& row : rows) {
        TextQueueArchive archive(true);
        archive.pending.push_back(row.text);
        unsigned int value = 99;
        archive.transfer(value);
        EXPECT_EQ(value, row.expected) << row.text;
    }

    // Bit strings are capped per type: 32 characters for unsigned 32-bit, 31 for signed.
    const std::wstring bits40 = L"b" + std::wstring(32, L'1') + std::wstring(8, L'0');
    TextQueueArchive archive(true);
    archive.pending = {bits40, bits40, bits40, L"b" + std::wstring(70, L'1'), L"-5", L"b1x"};
    unsigned int u = 0;
    int i = 0;
    uint64_t u64 = 0;
    unsigned short us = 0;
    archive.transfer(u);
    archive.transfer(i);
    archive.readUnsignedShort(us);
    archive.serializeUInt64(u64);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_EQ(i, 0x7FFFFFFF);
    EXPECT_EQ(us, 0xFFFF);
    EXPECT_EQ(u64, ~0ull);
    archive.transfer(i);
    EXPECT_EQ(i, -5);
    EXPECT_THROW(archive.transfer(i), BadStringConversion);
}

TEST(ArchiveText, ReadingFailuresNameTheTextAndType)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* message;
    };
    const Row rows[] = {
        {L"-", L"Converting: \"-\" to type: int"},
        {L"99999999999", L"Converting: \"99999999999\" to type: int"},
        {L"abc", L"Unknown base (0) for conversion of \"\""},
    };
    for (const Row& row : rows) {
        TextQueueArchive archive(true);
        archive.pending.push_back(row.text);
        int value = 0;
        try {
            archive.readInt(value);
            ADD_FAILURE() << "no exception for " << String(row.text);
        } catch (const BadStringConversion& e) {
            EXPECT_EQ(e.message(), row.message);
        }
    }
}

TEST(ArchiveText, ReadingBoolsAndReals)
{
    TextQueueArchive archive(true);
    archive.pending = {L"1", L"0", L"yes", L"", L"2.5", L"-inf", L"NaN", L"", L"1e3", L"x"};
    bool b = false;
    archive.transfer(b);
    EXPECT_TRUE(b);
    archive.readBool(b);
    EXPECT_FALSE(b);
    archive.transfer(b);
    EXPECT_TRUE(b);
    archive.transfer(b);
    EXPECT_FALSE(b);
    double d = 0;
    archive.transfer(d);
    EXPECT_EQ(d, 2.5);
    archive.readDouble(d);
    EXPECT_TRUE(std::isinf(d) && d < 0);
    float f = 0;
    archive.readFloat(f);
    EXPECT_TRUE(std::isnan(f));
    archive.transfer(d);
    EXPECT_EQ(d, 0.0);
    archive.transfer(d);
    EXPECT_EQ(d, 1000.0);
    EXPECT_THROW(archive.readFloat(f), BadStringConversion);
}

TEST(ArchiveText, WritingValues)
{
    TextQueueArchive archive(false);
    bool t = true;
    double half = 2.5, three = 3.0, tenth = 0.1, negative = -1234.0625;
    archive.transfer(t);
    archive.writeBool(false);
    archive.transfer(half);
    archive.transfer(three);
    archive.transfer(tenth);
    archive.transfer(negative);
    archive.writeDouble(1.0 / 3.0);
    archive.writeFloat(2.5f);
    archive.writeDouble(1e20);
    archive.writeSignedChar(-3);
    archive.writeUnsignedChar(200);
    archive.writeChar('A');
    archive.writeInt64(-9000000000LL);
    archive.writeUnsignedLong(4000000000UL);
    const std::vector<std::wstring> expected = {L"1",          L"0",        L"2.5",         L"3",         L"0.1",
                                                L"-1234.0625", L"0.333333", L"2.5",         L"1e+20",     L"-3",
                                                L"200",        L"A",        L"-9000000000", L"4000000000"};
    EXPECT_EQ(archive.written, expected);
}

TEST(ArchiveText, TypedSlotsModeCallsTheVirtualOperations)
{
    TextQueueArchive saving(false, Archive::TypedSlots);
    int value = 7;
    saving.transfer(value);
    EXPECT_EQ(saving.typedCalls, 1);
    EXPECT_EQ(saving.written, std::vector<std::wstring>{L"7"});

    TextQueueArchive loading(true, Archive::TypedSlots);
    loading.pending.push_back(L"0.5");
    double d = 0;
    loading.transfer(d);
    EXPECT_EQ(loading.typedCalls, 1);
    EXPECT_EQ(d, 0.5);
}

// ---- structured forms ----

TEST(ArchiveStructured, MissingElementsAreCountedUntilTheirEnd)
{
    TreeNode root;
    root.add(L"a")->add(L"b")->text = L"12";

    TreeTestArchive archive(root, true);
    EXPECT_FALSE(archive.beginElement(L"x"));
    EXPECT_FALSE(archive.beginElement(L"a")); // exists at the top, but inside a missing element
    int inner = 5;
    EXPECT_FALSE(archive.attribute(L"v", inner));
    EXPECT_EQ(archive.missing(), 2);
    archive.endElement();
    archive.endElement();
    EXPECT_EQ(archive.missing(), 0);
    EXPECT_EQ(archive.depth(), 0u);
    EXPECT_EQ(inner, 5);

    // The archive is usable for the parts that are there.
    ArchiveElementScope a(archive);
    ASSERT_TRUE(a.begin(L"a"));
    String text;
    EXPECT_TRUE(archive.serialize(L"b", text));
    EXPECT_EQ(text, L"12");
    EXPECT_FALSE(archive.serialize(L"b", text)); // the only b was visited
    a.end();
    EXPECT_EQ(archive.depth(), 0u);
}

TEST(ArchiveStructured, AttributesAreAlwaysEnded)
{
    TreeNode root;
    root.attributes[L"x"] = L"3";
    TreeTestArchive archive(root, true);
    int x = 0, y = 9;
    String s(L"keep");
    EXPECT_TRUE(archive.attribute(L"x", x));
    EXPECT_FALSE(archive.attribute(L"y", y));
    EXPECT_FALSE(archive.attribute(L"s", s));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(s, L"keep");
    EXPECT_EQ(archive.attributeEnds(), 3);

    root.attributes[L"bad"] = L"zz";
    EXPECT_THROW(archive.attribute(L"bad", x), BadStringConversion);
    EXPECT_EQ(archive.attributeEnds(), 4);
    EXPECT_FALSE(archive.inAttribute());
}

TEST(ArchiveStructured, ContainersRoundTripThroughChildScopes)
{
    TreeNode root;
    std::vector<Item> items = {{1}, {-2}, {3}};
    {
        TreeTestArchive saving(root, false);
        ArchiveElementScope list(saving);
        list.begin(L"list");
        unsigned int length = static_cast<unsigned int>(items.size());
        int asInt = static_cast<int>(length);
        saving.attribute(L"length", asInt);
        {
            ArchiveChildScope child(saving, L"item");
            for (Item& item : items) {
                ASSERT_TRUE(child.next());
                item.serialize(saving);
            }
        }
        String note(L"a]]>b");
        list.end();
        saving.serializeText(L"note", note);
    }
    ASSERT_NE(root.child(L"list"), nullptr);
    EXPECT_EQ(root.child(L"list")->count(L"item"), 3u);
    EXPECT_EQ(root.child(L"note")->cdata, L"a]]>b");

    TreeTestArchive loading(root, true);
    std::vector<Item> read;
    {
        ArchiveElementScope list(loading);
        ASSERT_TRUE(list.begin(L"list"));
        int length = 0;
        loading.attribute(L"length", length);
        read.reserve(static_cast<size_t>(length));
        ArchiveChildScope child(loading, L"item");
        while (child.next()) {
            read.emplace_back();
            read.back().serialize(loading);
        }
        EXPECT_EQ(child.count(), 3u);
        EXPECT_EQ(loading.missing(), 0);
    }
    EXPECT_EQ(loading.depth(), 0u);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].value, -2);
    String note;
    EXPECT_TRUE(loading.serializeText(L"note", note));
    EXPECT_EQ(note, L"a]]>b");
}

TEST(ArchiveStructured, ElementsCloseWhenSerialiseCodeThrows)
{
    TreeNode root;
    root.add(L"item")->attributes[L"value"] = L"not a number";
    TreeTestArchive archive(root, true);
    Item item;
    EXPECT_THROW(archive.serializeElement(L"item", item), BadStringConversion);
    EXPECT_EQ(archive.depth(), 0u);
    EXPECT_EQ(archive.elementEnds(), 1);

    Item absent;
    EXPECT_FALSE(archive.serializeElement(L"other", absent));
    EXPECT_EQ(archive.missing(), 0);
}

// ---- state copies, warnings and the context stack ----

namespace {

class TestMemento : public ArchiveMemento {
public:
    explicit TestMemento(const Archive& source) : ArchiveMemento(source) {}
};

struct Owner : GuardedObject {};
struct OtherOwner : GuardedObject {};

} // namespace

TEST(ArchiveState, MementoCopiesStateAndReachesTheSameListeners)
{
    std::istringstream in(std::string("\x07\0\0\0", 4));
    Archive source(in, Archive::Loading | Archive::Clipboard);
    source.setFileName(L"f.xml");
    source.setDocumentOption(3);
    Owner owner;
    source.pushContext(&owner);
    std::vector<std::wstring> heard;
    source.warningSignal().connect([&heard](String& text) { heard.push_back(text.ToStdWstring()); });

    RCPtr<ArchiveMemento> memento(new TestMemento(source));
    EXPECT_EQ(memento->mode(), source.mode());
    EXPECT_EQ(memento->fileName(), L"f.xml");
    EXPECT_EQ(memento->documentOption(), 3);
    EXPECT_EQ(memento->contextDepth(), 0u);
    String text(L"careful");
    memento->warning(text);
    EXPECT_EQ(heard, std::vector<std::wstring>{L"careful"});

    Archive resumed(*memento);
    int value = 0;
    resumed.transfer(value);
    EXPECT_EQ(value, 7);

    // A stream the source opened itself is not handed on.
    const auto folder = quor::test::makeTempFolder("memento");
    Archive owning(Archive::Saving, 0);
    owning.openOutputFile(String((folder / "x.bin").wstring()));
    TestMemento copy(owning);
    EXPECT_THROW(copy.outputStream(), ArchiveException);
}

TEST(ArchiveState, ContextStack)
{
    Archive archive(Archive::Saving, 0);
    Owner owner;
    OtherOwner other;
    EXPECT_EQ(archive.findContext<Owner>(), nullptr);
    {
        ArchiveContextScope outer(archive, &owner);
        ArchiveContextScope inner(archive, &other);
        EXPECT_EQ(archive.findContext<Owner>(), &owner);
        EXPECT_EQ(archive.findContext<OtherOwner>(), &other);
        EXPECT_EQ(archive.findContext<GuardedObject>(), &other);
        EXPECT_EQ(archive.contextWindowAt(0), nullptr);
        // Someone else pushed on top and did not pop: the inner scope leaves that entry alone.
        archive.pushContext(&owner);
    }
    EXPECT_EQ(archive.contextDepth(), 2u);
}
