#include "gui/wx/NameListClipboardData.h"

#include "core/archive/Archive.h"
#include "core/tests/support/CapturedLog.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace namelist_test {

using quor::String;
using quor::gui::wx::NameListClipboardData;
using Names = std::vector<String>;
using namespace std::string_literals;

std::string bytesOf(const NameListClipboardData& data, const wxDataFormat& format)
{
    std::string bytes(data.GetDataSize(format), '\0');
    EXPECT_TRUE(data.GetDataHere(format, bytes.data()));
    return bytes;
}

// A payload written by hand: version, count, then the strings (the count may disagree with the strings).
std::string payload(int version, unsigned count, const Names& names)
{
    std::ostringstream stream(std::ios::binary);
    quor::Archive archive(stream, quor::Archive::Saving | quor::Archive::Clipboard);
    archive.writeInt(version);
    archive.transfer(count);
    for (const String& name : names)
        archive.writeString(name);
    return stream.str();
}

TEST(NameListClipboardData, OffersTheCustomFormatFirstThenBothTextForms)
{
    NameListClipboardData data;
    for (auto direction : {wxDataObject::Get, wxDataObject::Set}) {
        ASSERT_EQ(data.GetFormatCount(direction), 3u);
        wxDataFormat formats[3];
        data.GetAllFormats(formats, direction);
        EXPECT_EQ(formats[0].GetId(), "QuorNameListClipboardDataFormat");
        EXPECT_EQ(formats[1], wxDataFormat(wxDF_TEXT));
        EXPECT_EQ(formats[2], wxDataFormat(wxDF_UNICODETEXT));
        EXPECT_EQ(data.GetPreferredFormat(direction), NameListClipboardData::format());
    }
    // An empty list still has its payload: version 0 and count 0.
    EXPECT_EQ(data.payload(), std::string(8, '\0'));
    EXPECT_EQ(data.GetDataSize(wxDataFormat(wxDF_BITMAP)), 0u);
    char unused[4];
    EXPECT_FALSE(data.GetDataHere(wxDataFormat(wxDF_BITMAP), unused));
}

TEST(NameListClipboardData, TextFormsAreTheNamesOnLinesInUtf8AndLatin1WithoutTerminator)
{
    const struct {
        Names names;
        std::string utf8;
        std::string latin1;
    } cases[] = {
        // 3 + 2 + 8 characters: 13, and no terminating NUL.
        {{L"Rpm", L"WheelSpd"}, "Rpm\r\nWheelSpd", "Rpm\r\nWheelSpd"},
        {{L"\u00D6lTemp", L"Gear"}, "\xC3\x96lTemp\r\nGear", "\xD6lTemp\r\nGear"},
        // Outside ISO 8859-1 the STRING form has '?'; the UTF-8 form keeps everything.
        {{L"\u20AC"}, "\xE2\x82\xAC", "?"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        NameListClipboardData data(c.names);
        EXPECT_EQ(bytesOf(data, wxDataFormat(wxDF_UNICODETEXT)), c.utf8) << c.utf8;
        EXPECT_EQ(bytesOf(data, wxDataFormat(wxDF_TEXT)), c.latin1) << c.utf8;
    }
    NameListClipboardData two({L"Rpm", L"WheelSpd"});
    EXPECT_EQ(two.text().length(), 13u);
}

TEST(NameListClipboardData, PayloadCarriesTheNamesToAnotherObject)
{
    const Names names{L"Speed", L"", L"\u00D6l Temp", String(300, L'x')};
    NameListClipboardData source(names);
    EXPECT_EQ(source.payload(), payload(0, 4, names));

    NameListClipboardData target;
    const std::string bytes = bytesOf(source, NameListClipboardData::format());
    ASSERT_TRUE(target.SetData(NameListClipboardData::format(), bytes.size(), bytes.data()));
    EXPECT_EQ(target.names(), names);
    EXPECT_EQ(target.text(), source.text());
}

TEST(NameListClipboardData, TextSetIsSplitIntoTrimmedNames)
{
    const struct {
        std::string bytes;
        bool utf8;
        Names names;
    } cases[] = {
        {" Speed ,Rpm\r\n\r\nGear,", true, {L"Speed", L"Rpm", L"Gear"}},
        {"a\tb\nc\rd", true, {L"a", L"b", L"c", L"d"}},
        {",,a,,", true, {L"a"}},
        {"a,   ,b", true, {L"a", L"", L"b"}}, // a piece of spaces stays as an empty name
        {"", true, {}},
        {"\xC3\x96l\0"s, true, {L"\u00D6l"}}, // a terminating NUL from the other program is dropped
        {"\xD6l", false, {L"\u00D6l"}},
    };
    for (const auto& c : cases) {
        NameListClipboardData data({L"old"});
        const wxDataFormat format(c.utf8 ? wxDF_UNICODETEXT : wxDF_TEXT);
        EXPECT_TRUE(data.SetData(format, c.bytes.size(), c.bytes.data())) << c.bytes;
        EXPECT_EQ(data.names(), c.names) << c.bytes;
        // Text in, no payload out.
        EXPECT_TRUE(data.payload().empty());
        EXPECT_EQ(data.GetDataSize(NameListClipboardData::format()), 0u);
        char unused[4];
        EXPECT_FALSE(data.GetDataHere(NameListClipboardData::format(), unused)) << c.bytes;
    }

    NameListClipboardData data({L"old"});
    EXPECT_TRUE(data.SetData(wxDataFormat(wxDF_BITMAP), 3, "abc"));
    EXPECT_TRUE(data.names().empty());
    EXPECT_TRUE(data.text().empty());
}

TEST(NameListClipboardData, DamagedOrNewerPayloadLeavesTheNamesAndIsLogged)
{
    const std::string good = payload(0, 2, {L"Speed", L"Rpm"});
    std::string hugeString = payload(0, 1, {});
    hugeString += std::string("\xFF\xFF\xFF\x7F\x01", 5) + "abcd"; // a string of 2^31 units, then 4 bytes
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"later version", payload(1, 2, {L"Speed", L"Rpm"})},
        {"cut inside a string", good.substr(0, good.size() - 3)},
        {"count beyond the strings", payload(0, 0xFFFFFFFFu, {L"Speed"})},
        {"huge string length", hugeString},
        {"empty", std::string()},
        {"three bytes", std::string("\0\0\0", 3)},
    };
    for (const auto& c : cases) {
        quor::test::CapturedLog log;
        NameListClipboardData data({L"kept"});
        const String textBefore = data.text();
        EXPECT_FALSE(data.SetData(NameListClipboardData::format(), c.bytes.size(), c.bytes.data())) << c.what;
        EXPECT_EQ(data.names(), Names{L"kept"}) << c.what;
        EXPECT_EQ(data.text(), textBefore) << c.what;
        EXPECT_TRUE(data.payload().empty()) << c.what;
        bool logged = false;
        for (const std::string& line : log.texts())
            logged = logged || line.find("ame list") != std::string::npos;
        EXPECT_TRUE(logged) << c.what;
    }
}

TEST(NameListClipboardData, ClipboardGivesTheNamesToTextReadersAsUtf8)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the clipboard needs the display";
    const Names names{L"\u00D6lTemp", L"Rpm"};
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new NameListClipboardData(names));
    wxTheClipboard->Close();

    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(NameListClipboardData::format()));
    wxTextDataObject text;
    EXPECT_TRUE(wxTheClipboard->GetData(text));
    NameListClipboardData back;
    EXPECT_TRUE(wxTheClipboard->GetData(back));
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    EXPECT_EQ(text.GetText(), wxString(L"\u00D6lTemp\r\nRpm"));
    EXPECT_EQ(back.names(), names);
}

} // namespace namelist_test
