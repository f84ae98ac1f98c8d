#include "platform/store/Ox5.h"
#include "platform/store/VidSchema.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

using namespace ox5test;

namespace {

// The system's value-size table, typed in separately from the library's schema: size of a value of vid for a text
// of n bytes.
uint32_t tableValueSize(uint16_t vid, uint32_t n)
{
    auto in = [vid](std::initializer_list<std::pair<int, int>> ranges) {
        for (auto [first, last] : ranges)
            if (vid >= first && vid <= last)
                return true;
        return false;
    };
    if (in({{1000, 1001}, {1005, 1006}, {1011, 1012}, {1026, 1026}, {1031, 1031}, {1035, 1035}, {1045, 1047},
            {1056, 1056}, {1078, 1081}, {1087, 1088}, {1098, 1103}, {1114, 1115}, {1118, 1119}, {1121, 1122},
            {1126, 1129}, {1140, 1140}, {1146, 1146}, {1148, 1150}, {1158, 1161}, {1500, 1999}, {12000, 13999}}))
        return 8;
    if (in({{1002, 1002},
            {1004, 1004},
            {1007, 1007},
            {1016, 1016},
            {1027, 1027},
            {1037, 1037},
            {1039, 1039},
            {1064, 1064},
            {1151, 1155},
            {1165, 1165},
            {2000, 3999}}))
        return n + 1;
    if (vid == 1003)
        return 5;
    if (in({{1008, 1010}, {1014, 1014}, {1017, 1017}, {1050, 1050}, {1057, 1058}, {1062, 1062},
            {1068, 1072}, {1074, 1074}, {1082, 1083}, {1085, 1086}, {1090, 1097}, {1104, 1107},
            {1110, 1113}, {1116, 1117}, {1120, 1120}, {1123, 1123}, {1125, 1125}, {1130, 1130},
            {1132, 1132}, {1136, 1136}, {1138, 1139}, {1141, 1142}, {1164, 1164}, {6000, 7999}}))
        return 1;
    if (in({{1013, 1013},
            {1015, 1015},
            {1019, 1025},
            {1029, 1030},
            {1032, 1034},
            {1036, 1036},
            {1038, 1038},
            {1040, 1044},
            {1048, 1049},
            {1051, 1055},
            {1059, 1061},
            {1067, 1067},
            {1073, 1073},
            {1076, 1077},
            {1084, 1084},
            {1089, 1089},
            {1124, 1124},
            {1137, 1137},
            {8000, 9999}}))
        return 2;
    if (in({{1018, 1018},
            {1065, 1066},
            {1075, 1075},
            {1108, 1109},
            {1131, 1131},
            {1133, 1134},
            {1143, 1145},
            {1147, 1147},
            {1156, 1157},
            {1162, 1163},
            {1166, 1168},
            {10000, 11999}}))
        return 4;
    if (vid == 1028)
        return 3;
    if (vid == 1063)
        return n;
    if (vid == 1135 || (vid >= 4000 && vid <= 5999))
        return n + 2;
    return 0;
}

} // namespace

TEST(StoreSchema, StorageClassOfEveryVidAgreesWithTheValueSizeTable)
{
    using ox5::StorageClass;
    for (uint32_t vid = 0; vid <= 0xFFFF; ++vid) {
        SCOPED_TRACE("VID " + std::to_string(vid));
        ox5::VidInfo info = ox5::vidInfo(static_cast<uint16_t>(vid));
        uint32_t size10 = tableValueSize(static_cast<uint16_t>(vid), 10);
        uint32_t size0 = tableValueSize(static_cast<uint16_t>(vid), 0);
        switch (info.storage) {
        case StorageClass::Unknown:
            ASSERT_EQ(size10, 0u);
            break;
        case StorageClass::Fixed:
            ASSERT_EQ(size10, info.width);
            ASSERT_EQ(size0, info.width);
            break;
        case StorageClass::ShortText:
            ASSERT_EQ(size10, 11u);
            break;
        case StorageClass::LongText:
            ASSERT_EQ(size10, 12u);
            break;
        case StorageClass::DataBlock:
            ASSERT_EQ(vid, 1063u);
            break;
        }
        ASSERT_EQ(OX5_isVariableSize(static_cast<uint16_t>(vid)), info.storage == StorageClass::ShortText ? 1 : 0);
        ASSERT_EQ(OX5_isLongVariableSize(static_cast<uint16_t>(vid)), info.storage == StorageClass::LongText ? 1 : 0);
    }
}

TEST(StoreValues, FixedValuesTakeTheirWidthAndRefuseOtherSizes)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Row {
        uint16_t vid;
        uint32_t size;
        int32_t result;
        uint64_t stored;
    } rows[] = {
        {1008, 0, OX5_OK, 1},     {1008, 1, OX5_OK, 1}, {1008, 2, OX5_E_SIZE, 0}, {8000, 0, OX5_OK, 2},
        {8000, 4, OX5_E_SIZE, 0}, {1028, 0, OX5_OK, 3}, {1003, 5, OX5_OK, 5},     {10000, 3, OX5_E_SIZE, 0},
        {13999, 8, OX5_OK, 8},    {1500, 0, OX5_OK, 8}, {999, 1, OX5_E_VID, 0},   {14000, 8, OX5_E_VID, 0},
        {1169, 1, OX5_E_VID, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("VID " + std::to_string(row.vid) + " size " + std::to_string(row.size));
        OX5_deleteValue(item, row.vid);
        EXPECT_EQ(OX5_setValue(item, row.vid, bytes, row.size), row.result);
        EXPECT_EQ(OX5_lastError(doc.session()), row.result);
        EXPECT_EQ(row.result == OX5_E_VID ? 0 : OX5_getValueSize(item, row.vid), row.stored);
    }
}

TEST(StoreValues, GetValueAnswersTheStoredSizeAndCopiesAPrefix)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    ASSERT_EQ(setU32(item, 10000, 0x11223344), OX5_OK);

    uint16_t narrow = 0xAAAA;
    EXPECT_EQ(OX5_getValue(item, 10000, &narrow, 2), 4u); // callers treat "not 2" as absent
    EXPECT_EQ(narrow, 0x3344);
    uint64_t wide = 0;
    EXPECT_EQ(OX5_getValue(item, 10000, &wide, 8), 4u);
    EXPECT_EQ(wide, 0x11223344u);

    uint32_t preset = 77;
    EXPECT_EQ(OX5_getValue(item, 10001, &preset, 4), 0u);
    EXPECT_EQ(preset, 77u) << "an absent value leaves the buffer alone";
    EXPECT_EQ(OX5_valueHandle(item, 10001), nullptr);
    EXPECT_NE(OX5_valueHandle(item, 10000), nullptr);
}

TEST(StoreValues, ValueListKeepsInsertionOrderAndReplacementsKeepTheirPlace)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    setU16(item, 8001, 1);
    OX5_setUtf8(item, 1002, "name");
    setU32(item, 10000, 5);
    setU16(item, 8001, 2); // replaced in place
    EXPECT_EQ(valueList(item), (std::vector<uint16_t>{8001, 1002, 10000}));
    EXPECT_EQ(OX5_deleteValue(item, 1002), OX5_OK);
    EXPECT_EQ(OX5_deleteValue(item, 1002), OX5_OK) << "deleting an absent value succeeds";
    OX5_setUtf8(item, 1002, "again");
    EXPECT_EQ(valueList(item), (std::vector<uint16_t>{8001, 10000, 1002}));
    EXPECT_EQ(OX5_getValueListItem(item, 2), 1002);
    EXPECT_EQ(OX5_getValueListItem(item, 3), 0);
}

TEST(StoreValues, RawTextValuesUseTheirSizeOrTheirTerminatorAndAreCut)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    EXPECT_EQ(OX5_setValue(item, 2005, "0123456789ABCDEF0123456789ABCDEF", 0), OX5_OK);
    EXPECT_EQ(OX5_getValueSize(item, 2005), 33u);
    std::string longText(300, 'x');
    EXPECT_EQ(OX5_setValue(item, 1002, longText.c_str(), 0), OX5_OK);
    EXPECT_EQ(OX5_getValueSize(item, 1002), 255u);
    std::string veryLong(70000, 'y');
    EXPECT_EQ(OX5_setValue(item, 1135, veryLong.c_str(), 0), OX5_OK);
    EXPECT_EQ(OX5_getValueSize(item, 1135), 65535u);
}

TEST(StoreText, RoundTripsAndStoredForms)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    struct Row {
        const char* name;
        uint16_t vid;
        std::string written;
        std::vector<uint8_t> stored;
        std::string read;
    } rows[] = {
        {"ascii", 1002, "Engine", {'E', 'n', 'g', 'i', 'n', 'e', 0}, "Engine"},
        {"empty", 1002, "", {0}, ""},
        {"marked utf-8", 2001, "T\xC3\xA9", {'T', 0xC3, 0xA9, 0, 3}, "T\xC3\xA9"},
        {"long text", 1135, "\xE2\x82\xAC", {0xE2, 0x82, 0xAC, 0, 3}, "\xE2\x82\xAC"},
        {"invalid utf-8", 1002, "a\xFF", {'a', 0xEF, 0xBF, 0xBD, 0, 3}, "a\xEF\xBF\xBD"},
        {"fixed version", 1003, "1.2.3.4", {'1', '.', '2', '.', '3'}, "1.2.3"},
        {"fixed padded", 1028, "\xC3\xA9", {0xE9, 0, 0}, "\xC3\xA9"},
        {"fixed unmappable", 1028, "\xE4\xB8\xAD", {'?', 0, 0}, "?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(OX5_setUtf8(item, row.vid, row.written.c_str()), OX5_OK);
        EXPECT_EQ(rawValue(item, row.vid), row.stored);
        EXPECT_EQ(getText(item, row.vid), row.read);
    }
}

TEST(StoreText, Utf16AndWindows1252Reads)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    const char16_t text[] = {u'a', 0xD83D, 0xDE00, u'\u00E9', 0};
    ASSERT_EQ(OX5_setUtf16(item, 4001, text), OX5_OK);
    char16_t back[8] = {};
    EXPECT_EQ(OX5_getUtf16(item, 4001, back, 8), 5);
    EXPECT_EQ(std::u16string(back), std::u16string(text));
    EXPECT_EQ(getText(item, 4001), "a\xF0\x9F\x98\x80\xC3\xA9");

    // A capacity that would split the surrogate pair stops before it.
    char16_t small[3] = {1, 1, 1};
    EXPECT_EQ(OX5_getUtf16(item, 4001, small, 3), 5);
    EXPECT_EQ(small[0], u'a');
    EXPECT_EQ(small[1], 0);

    // Unmarked 8-bit text reads as Windows-1252 up to the first NUL.
    ASSERT_EQ(OX5_setValue(item, 1002, "\x80 \x9F\xE9\0tail", 10), OX5_OK);
    EXPECT_EQ(getText(item, 1002), "\xE2\x82\xAC \xC5\xB8\xC3\xA9");
    char16_t wide[8] = {};
    OX5_getUtf16(item, 1002, wide, 8);
    EXPECT_EQ(std::u16string(wide), u"\u20AC \u0178\u00E9");

    // Lone surrogates become U+FFFD.
    const char16_t lone[] = {0xDC00, u'x', 0};
    ASSERT_EQ(OX5_setUtf16(item, 1002, lone), OX5_OK);
    EXPECT_EQ(getText(item, 1002), "\xEF\xBF\xBDx");

    EXPECT_EQ(OX5_setUtf8(item, 10000, "12"), OX5_E_VID);
    EXPECT_EQ(OX5_getUtf8(item, 10000, nullptr, 0), 0);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_VID);
}

TEST(StoreText, CutsFallOnCodePointBoundaries)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9"; // 400 bytes
    ASSERT_EQ(OX5_setUtf8(item, 1002, accents.c_str()), OX5_OK);
    std::vector<uint8_t> stored = rawValue(item, 1002);
    ASSERT_LE(stored.size(), 255u);
    EXPECT_EQ(stored.size(), 252u + 2) << "126 whole characters, NUL and marker";
    EXPECT_EQ(stored[stored.size() - 2], 0);
    EXPECT_EQ(stored.back(), 3);

    // ASCII that only turns non-ASCII beyond the limit keeps the plain form and 254 characters.
    std::string mostlyAscii(300, 'a');
    mostlyAscii += "\xC3\xA9";
    ASSERT_EQ(OX5_setUtf8(item, 1002, mostlyAscii.c_str()), OX5_OK);
    EXPECT_EQ(OX5_getValueSize(item, 1002), 255u);
    EXPECT_EQ(rawValue(item, 1002).back(), 0);

    // getUtf8 writes at most capacity-1 bytes and never half a character.
    ASSERT_EQ(OX5_setUtf8(item, 1002, "a\xC3\xA9z"), OX5_OK);
    char buffer[3] = {1, 1, 1};
    EXPECT_EQ(OX5_getUtf8(item, 1002, buffer, 3), 5);
    EXPECT_STREQ(buffer, "a");
}

TEST(StoreDataBlock, SizeValueFollowsTheBlock)
{
    Doc doc;
    OX5_Item* item = doc.add(135);
    setU16(item, 8000, 1);
    ASSERT_EQ(OX5_setValue(item, 1063, "abcdef", 6), OX5_OK);
    EXPECT_EQ(valueList(item), (std::vector<uint16_t>{8000, 1066, 1063}));
    EXPECT_EQ(getU32(item, 1066), 6u);

    EXPECT_EQ(setU32(item, 1066, 7), OX5_E_SIZE) << "1066 contradicting the block";
    EXPECT_EQ(setU32(item, 1066, 6), OX5_OK);
    EXPECT_EQ(OX5_deleteValue(item, 1066), OX5_E_SIZE);
    EXPECT_EQ(getU32(item, 1066), 6u);

    // allocData: zero bytes, filled through the value handle.
    ASSERT_EQ(OX5_allocData(item, 100), OX5_OK);
    EXPECT_EQ(getU32(item, 1066), 100u);
    OX5_Value* handle = OX5_valueHandle(item, 1063);
    ASSERT_EQ(OX5_writeValue(doc.session(), handle, 96, "WXYZ", 4), OX5_OK);
    EXPECT_EQ(OX5_writeValue(doc.session(), handle, 97, "WXYZ", 4), OX5_E_RANGE);
    EXPECT_EQ(OX5_writeValue(doc.session(), handle, ~0ull, "W", 1), OX5_E_RANGE);
    const uint8_t* bytes = static_cast<const uint8_t*>(OX5_getValuePtr(item, 1063));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(std::memcmp(bytes + 96, "WXYZ", 4), 0);

    // readValue: the missing tail is zero-filled and reported.
    char read[8];
    std::memset(read, 'q', sizeof read);
    EXPECT_EQ(OX5_readValue(doc.session(), handle, 96, read, 4), OX5_OK);
    EXPECT_EQ(std::memcmp(read, "WXYZ", 4), 0);
    EXPECT_EQ(OX5_readValue(doc.session(), handle, 98, read, 8), OX5_E_RANGE);
    EXPECT_EQ(std::memcmp(read, "YZ\0\0\0\0\0\0", 8), 0);

    // insertData from memory replaces the block; an empty source leaves an empty block.
    OX5_Source source{OX5_SOURCE_MEMORY, 0, 3, "xyz", 0, nullptr};
    ASSERT_EQ(OX5_insertData(item, &source, 0), OX5_OK);
    EXPECT_EQ(rawValue(item, 1063), (std::vector<uint8_t>{'x', 'y', 'z'}));
    EXPECT_EQ(getU32(item, 1066), 3u);
    EXPECT_EQ(OX5_insertData(item, &source, 1), OX5_E_UNSUPPORTED);
    OX5_Source empty{OX5_SOURCE_MEMORY, 0, 0, nullptr, 0, nullptr};
    ASSERT_EQ(OX5_insertData(item, &empty, 0), OX5_OK);
    EXPECT_NE(OX5_valueHandle(item, 1063), nullptr);
    EXPECT_EQ(getU32(item, 1066), 0u);
    OX5_Source missing{OX5_SOURCE_PATH, 0, 0, "/nonexistent/block.bin", 0, nullptr};
    EXPECT_EQ(OX5_insertData(item, &missing, 0), OX5_E_NOFILE);

    EXPECT_EQ(OX5_allocData(item, 0x100000000ull), OX5_E_SIZE);
    EXPECT_EQ(getU32(item, 1066), 0u) << "a refused block changes nothing";

    // Deleting the block leaves 1066, which may then go.
    ASSERT_EQ(OX5_deleteValue(item, 1063), OX5_OK);
    EXPECT_EQ(valueList(item), (std::vector<uint16_t>{8000, 1066}));
    EXPECT_EQ(OX5_deleteValue(item, 1066), OX5_OK);
    // A stale handle of the deleted block is refused, not read.
    EXPECT_EQ(OX5_readValue(doc.session(), handle, 0, read, 1), OX5_E_ITEM);
    EXPECT_EQ(OX5_writeValue(doc.session(), handle, 0, "a", 1), OX5_E_ITEM);
}

TEST(StoreValues, Equality)
{
    Doc doc;
    OX5_Item* a = doc.add(100);
    OX5_Item* b = doc.add(100);
    EXPECT_EQ(OX5_isValueEqual(1002, a, b), 1) << "both absent";
    EXPECT_EQ(OX5_areValuesEqual(a, b), 1);
    OX5_setUtf8(a, 1002, "x");
    setU16(a, 8000, 3);
    EXPECT_EQ(OX5_isValueEqual(1002, a, b), 0);
    setU16(b, 8000, 3);
    OX5_setUtf8(b, 1002, "x");
    EXPECT_EQ(OX5_isValueEqual(1002, a, b), 1);
    EXPECT_EQ(OX5_areValuesEqual(a, b), 1) << "order is ignored";
    setU16(b, 8001, 3);
    EXPECT_EQ(OX5_areValuesEqual(a, b), 0);
}

TEST(StoreValues, AValueMayBeRewrittenFromItsOwnBytes)
{
    Doc doc;
    OX5_Item* item = doc.add(100);
    std::string text(40, 'k');
    ASSERT_EQ(OX5_setValue(item, 1002, text.c_str(), 0), OX5_OK);
    const char* own = static_cast<const char*>(OX5_getValuePtr(item, 1002));
    ASSERT_EQ(OX5_setValue(item, 1002, own + 30, 0), OX5_OK); // shrinks onto the inline buffer
    EXPECT_EQ(getText(item, 1002), std::string(10, 'k'));
    ASSERT_EQ(OX5_setValue(item, 1063, OX5_getValuePtr(item, 1002), 11), OX5_OK);
    ASSERT_EQ(OX5_setValue(item, 1063, static_cast<const char*>(OX5_getValuePtr(item, 1063)) + 1, 10), OX5_OK);
    EXPECT_EQ(OX5_getValueSize(item, 1063), 10u);
}
