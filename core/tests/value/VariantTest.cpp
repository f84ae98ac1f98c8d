#include "core/value/Variant.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "core/gui/Icon.h"
#include "core/tests/support/TestText.h"
#include "core/text/NumberText.h"
#include "core/value/VariantJson.h"
#include "tools/testmain/TestSupport.h"

namespace quor {

void PrintTo(const Variant& value, std::ostream* out)
{
    bool ok = false;
    const String text = value.toString(&ok);
    *out << "kind " << static_cast<uint32_t>(value.type()) << " \"" << text.ToStdString(wxConvUTF8) << "\"";
}

namespace {

using T = Variant::Type;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using quor::test::narrow;

using quor::test::bytes;

Variant listOf(std::initializer_list<Variant> items)
{
    return Variant(VariantList(items));
}

TEST(Variant, KindsOfConstruction)
{
    const struct {
        Variant value;
        T kind;
    } rows[] = {
        {Variant(), T::Null},
        {Variant(true), T::Bool},
        {Variant(-1), T::Int},
        {Variant(1u), T::UInt},
        {Variant(int64_t(-1)), T::Int64},
        {Variant(-1LL), T::Int64},
        {Variant(uint64_t(1)), T::UInt64},
        {Variant(1ULL), T::UInt64},
        {Variant(1.0), T::Double},
        {Variant(1.0f), T::Float},
        {Variant(static_cast<short>(2)), T::Int},
        {Variant(String(L"x")), T::String},
        {Variant(wxString(L"x")), T::String},
        {Variant(L"x"), T::String},
        {Variant("x"), T::StdString}, // a narrow literal is UTF-8 text, never a Bool
        {Variant(std::string("x")), T::StdString},
        {bytes("x"), T::Bytes},
        {Variant(VariantMap()), T::Map},
        {Variant(VariantList()), T::List},
        {Variant::fromColour(0xFF332211), T::Colour},
        {Variant::fromUIntHex(1), T::UIntHex},
        {Variant::fromPointer(nullptr), T::Pointer},
        {Variant::fromOpaqueA(1), T::OpaqueA},
        {Variant::fromOpaqueB(1), T::OpaqueB},
        {Variant::fromIcon(gui::wx::Icon()), T::Icon},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].value.type(), rows[i].kind) << "row " << i;

    Variant v(String(L"text"));
    v.setInt(5);
    EXPECT_EQ(v.type(), T::Int);
    v.setList({Variant(1)});
    EXPECT_EQ(v.type(), T::List);
    v.setColour(0x11223344);
    EXPECT_EQ(v.toUInt(), 0x11443322u);
    v.setMap({{String(L"a"), Variant(1)}});
    EXPECT_EQ(v.type(), T::Map);
    v.setNull();
    EXPECT_TRUE(v.isNull());
    v.setString(String(L"s"));
    v.reset();
    EXPECT_EQ(v.type(), T::Invalid);
    EXPECT_FALSE(v.isValid());
}

TEST(Variant, ToString)
{
    const struct {
        Variant value;
        const char* text;
        bool ok;
    } rows[] = {
        {Variant(true), "1", true},
        {Variant(false), "0", true},
        {Variant(-5), "-5", true},
        {Variant(4000000000u), "4000000000", true},
        {Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808", true},
        {Variant(std::numeric_limits<uint64_t>::max()), "18446744073709551615", true},
        {Variant(3.0), "3", true},
        {Variant(3.5), "3.5", true},
        {Variant(-0.0), "0", true},
        {Variant(2.0), "2", true},
        {Variant(1e10), "10000000000", true},
        {Variant(0.1), "0.1", true},
        {Variant(1234567.5), "1.23457e+06", true},
        {Variant(1e300), "1e+300", true},
        {Variant(9223372036854775808.0), "9.22337e+18", true}, // outside the 64-bit range: stream form
        {Variant(0.25f), "0.25", true},
        {Variant(16777216.0f), "16777216", true},
        {Variant::fromPointer(nullptr), "0", true},
        {Variant::fromOpaqueA(0xABCDEF), "ABCDEF", true},
        {Variant::fromOpaqueB(~0ULL), "FFFFFFFFFFFFFFFF", true},
        {Variant::fromColour(0xFF332211), "#FF112233\"", true},
        {Variant::fromColour(0), "#00000000\"", true},
        {Variant(String(L"Z\u00fcrich")), "Z\u00fcrich", true},
        {Variant("Z\xc3\xbcrich"), "Z\u00fcrich", true},
        {bytes(std::string("ab\0c", 4)), "ab", true},
        {bytes("Z\xc3\xbc"), "Z\u00fc", true},
        {Variant::fromUIntHex(0), "0x0", true},
        {Variant::fromUIntHex(4096), "0x1000", true},
        {Variant::fromUIntHex(255), "0xFF", true},
        {listOf({Variant(1), Variant(L"x")}), "[1,\"x\"]", true},
        {listOf({Variant(1), Variant::fromPointer(nullptr)}), "", false}, // a pointer has no JSON form
        {Variant(), "", false},
        {Variant::fromIcon(gui::wx::Icon()), "", false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        bool ok = !rows[i].ok;
        EXPECT_EQ(narrow(rows[i].value.toString(&ok)), rows[i].text) << "row " << i;
        EXPECT_EQ(ok, rows[i].ok) << "row " << i;
    }
    Variant invalid;
    invalid.reset();
    bool ok = true;
    EXPECT_EQ(narrow(invalid.toString(&ok)), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(narrow(Variant(kNaN).toString()), "nan");
}

TEST(Variant, ToBool)
{
    const struct {
        Variant value;
        bool result;
        bool ok;
    } rows[] = {
        {Variant(true), true, true},
        {Variant(0), false, true},
        {Variant(-3), true, true},
        {Variant::fromUIntHex(2), true, true},
        {Variant(uint64_t(1) << 40), true, true},
        {Variant(0.0), false, true},
        {Variant(-0.0), false, true},
        {Variant(kNaN), true, true},
        {Variant(0.5f), true, true},
        {Variant(L" YES "), true, true},
        {Variant(L"f"), false, true},
        {Variant(L"12"), true, true},
        {Variant(L"0"), false, true},
        {Variant(L"maybe"), false, false},
        {Variant(L""), false, false},
        {Variant("no"), false, true},
        {bytes(std::string("1\0garbage", 9)), true, true},
        {Variant(), false, false},
        {Variant::fromColour(0xFFFFFFFF), false, false},
        {listOf({}), false, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        bool ok = !rows[i].ok;
        EXPECT_EQ(rows[i].value.toBool(&ok), rows[i].result) << "row " << i;
        EXPECT_EQ(ok, rows[i].ok) << "row " << i;
        EXPECT_NO_THROW(rows[i].value.toBool()) << "row " << i;
    }
}

TEST(Variant, ColourBytesAndHex)
{
    using Rgba = Variant::Rgba;
    const struct {
        Variant value;
        Rgba rgba;
        bool ok;
    } rows[] = {
        {Variant::fromColour(0xFF332211), {0x11, 0x22, 0x33, 0xFF}, true},
        {Variant(L"#80FF0000"), {0xFF, 0, 0, 0x80}, true},
        {Variant("#80FF0000"), {0xFF, 0, 0, 0x80}, true},
        {Variant(L"FF0000"), {0, 0, 0, 0}, true},
        {Variant(L"#FF112233\""), {0x11, 0x22, 0x33, 0xFF}, true}, // the colour's own text form reads back
        {Variant(L"#zz"), {0, 0, 0, 0}, false},
        {Variant(0x80FF0000u), {0xFF, 0, 0, 0x80}, true},
        {Variant(), {0, 0, 0, 0}, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        bool ok = !rows[i].ok;
        EXPECT_EQ(rows[i].value.toRgba(&ok), rows[i].rgba) << "row " << i;
        EXPECT_EQ(ok, rows[i].ok) << "row " << i;
    }

    const struct {
        Variant value;
        uint32_t result;
        bool ok;
    } hexRows[] = {
        {Variant::fromUIntHex(0xDEADBEEF), 0xDEADBEEF, true},
        {Variant(7u), 7, true},
        {Variant(3.9), 3, true},
        {Variant(-1.5), 0xFFFFFFFF, true},
        {Variant(kNaN), 0, false},
        {Variant(L"0x10"), 16, true},
        {Variant(L"-2"), 0xFFFFFFFE, true},
        {Variant(true), 1, true},
        {Variant(L"zz"), 0, false},
        {Variant(), 0, false},
    };
    for (size_t i = 0; i < std::size(hexRows); ++i) {
        bool ok = !hexRows[i].ok;
        EXPECT_EQ(hexRows[i].value.toUIntHex(&ok), hexRows[i].result) << "row " << i;
        EXPECT_EQ(ok, hexRows[i].ok) << "row " << i;
    }
}

TEST(Variant, NumberConversions)
{
    enum Flag { Set, Cleared, Untouched };
    const struct {
        Variant value;
        int64_t toInt64;
        int32_t toInt;
        Flag flag;
    } rows[] = {
        {Variant(true), 1, 1, Set},
        {Variant(-7), -7, -7, Set},
        {Variant(4000000000u), 4000000000, -294967296, Set},
        {Variant(int64_t(4294967297)), 4294967297, 1, Set}, // 32-bit forms keep the low 32 bits
        {Variant(-3.7), -3, -3, Set},
        {Variant(3.7f), 3, 3, Set},
        {Variant(kNaN), 0, 0, Cleared},
        {Variant::fromColour(0x000000FF), 0xFF0000, 0xFF0000, Set}, // red, stored as 0xAARRGGBB
        {Variant::fromUIntHex(0x10), 16, 16, Set},
        {Variant(L"0x10"), 16, 16, Set},
        {Variant(L"$ff"), 255, 255, Set},
        {Variant(L"FFh"), 255, 255, Set},
        {Variant(L"b101"), 5, 5, Set},
        {Variant(L"0b11"), 3, 3, Set},
        {Variant(L"-42"), -42, -42, Set},
        {Variant(L"12abc"), 12, 12, Set},
        {Variant("99"), 99, 99, Set},
        {bytes(std::string("17\0zz", 5)), 17, 17, Set},
        {Variant(L""), 0, 0, Untouched},
        {bytes(""), 0, 0, Untouched},
        {Variant(VariantMap()), 0, 0, Untouched},
        {listOf({Variant(1)}), 0, 0, Untouched},
        {Variant(L"abc"), 0, 0, Cleared},
        {Variant(L"-abc"), 0, 0, Cleared},
        {Variant(), 0, 0, Cleared},
        {Variant::fromPointer(&rows), 0, 0, Cleared},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Variant& v = rows[i].value;
        const bool expectedFlag = rows[i].flag == Set;
        bool ok64 = rows[i].flag == Untouched ? true : !expectedFlag;
        bool ok32 = ok64;
        EXPECT_EQ(v.toInt64(&ok64), rows[i].toInt64) << "row " << i;
        EXPECT_EQ(v.toInt(&ok32), rows[i].toInt) << "row " << i;
        EXPECT_EQ(ok64, rows[i].flag == Untouched ? true : expectedFlag) << "row " << i;
        EXPECT_EQ(ok32, rows[i].flag == Untouched ? true : expectedFlag) << "row " << i;
    }

    // Unsigned forms and the range edges.
    EXPECT_EQ(Variant(-1).toUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(Variant(L"-1").toUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(Variant(1e19).toUInt64(), 10000000000000000000ULL); // above 2^63 through the unsigned range
    EXPECT_EQ(Variant(L"18446744073709551615").toUInt64(), std::numeric_limits<uint64_t>::max());
    bool ok = true;
    // Out of range: the nearest limit, reported through the flag.
    EXPECT_EQ(Variant(L"18446744073709551616").toUInt64(&ok), std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Variant(L"4294967295").toUInt(), 4294967295u);
    EXPECT_EQ(Variant(L"4294967296").toUInt(&ok), 4294967295u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Variant(1e30).toInt64(&ok), 0);
    EXPECT_FALSE(ok);

    // Without an ok flag an unreadable text throws; a kind without a number does not.
    EXPECT_THROW(Variant(L"abc").toInt64(), BadStringConversion);
    EXPECT_THROW(Variant(L"abc").toDouble(), BadStringConversion);
    EXPECT_NO_THROW(Variant().toInt64());
    try {
        Variant(L"abc").toUInt();
        ADD_FAILURE();
    } catch (const BadStringConversion& e) {
        EXPECT_EQ(narrow(e.message()), "Unknown base (0) for conversion of \"\"");
    }
    try {
        Variant(L"-x").toUInt();
        ADD_FAILURE();
    } catch (const BadStringConversion& e) {
        EXPECT_EQ(narrow(e.message()), "Converting: \"-x\" to type: unsigned int");
    }

    const struct {
        Variant value;
        double result;
        bool ok;
    } reals[] = {
        {Variant(true), 1.0, true},
        {Variant(-2), -2.0, true},
        {Variant(2.5f), 2.5, true},
        {Variant(L"2.5"), 2.5, true},
        {Variant(L" -1e3x"), -1000.0, true},
        {Variant("0.125"), 0.125, true},
        {Variant(L"inf"), INFINITY, true},
        {Variant(L"abc"), 0.0, false},
        {Variant(), 0.0, false},
        {Variant::fromUIntHex(16), 16.0, true},
    };
    for (size_t i = 0; i < std::size(reals); ++i) {
        bool flag = !reals[i].ok;
        EXPECT_EQ(reals[i].value.toDouble(&flag), reals[i].result) << "row " << i;
        EXPECT_EQ(flag, reals[i].ok) << "row " << i;
    }
    EXPECT_TRUE(std::isnan(Variant(L"NaN(IND)").toDouble()));
    EXPECT_TRUE(std::signbit(Variant(L"-nan").toDouble()));
}

TEST(Variant, Equality)
{
    VariantMap mapA{{String(L"a"), Variant(1)}, {String(L"b"), Variant(L"x")}};
    VariantMap mapB{{String(L"a"), Variant(1.0)}, {String(L"b"), Variant("x")}};
    VariantMap mapC{{String(L"a"), Variant(2)}, {String(L"b"), Variant(L"x")}};
    Variant invalid;
    invalid.reset();
    int target = 0;
    const Variant listWithNull = listOf({Variant(1), Variant()});
    const struct {
        Variant a;
        Variant b;
        bool equal;
    } rows[] = {
        {Variant(1), Variant(true), true},
        {Variant(1), Variant(1.0), true},
        {Variant(1.0f), Variant(uint64_t(1)), true},
        {Variant(std::numeric_limits<uint64_t>::max()), Variant(-1), true}, // both as unsigned 64-bit
        {Variant(kNaN), Variant(kNaN), false},
        {Variant(0.1f), Variant(0.1), false},
        {Variant(L"x"), Variant("x"), true},
        {Variant(L"x"), Variant(L"X"), false},
        {Variant(L"x"), Variant(std::string("x\0y", 3)), false}, // length first
        {Variant(5), Variant(L"5"), true},
        {Variant(2.0), Variant(L"2"), true},
        {Variant(L"5"), Variant(5.5), false},
        {Variant::fromColour(0xFF332211), Variant(L"#FF112233\""), true},
        {Variant::fromColour(0xFF332211), Variant::fromColour(0xFF332211), true},
        {Variant::fromColour(0xFF332211), Variant::fromColour(0xFE332211), false},
        {Variant::fromPointer(&target), Variant::fromPointer(&target), true},
        {Variant::fromPointer(&target), Variant::fromPointer(&target + 1), false},
        {Variant(), Variant(), false}, // Null equals nothing
        {invalid, invalid, true},
        {invalid, Variant(), false},
        {Variant(), invalid, false},
        {Variant(0), invalid, false},
        {listWithNull, listWithNull, false},
        {listOf({}), listOf({}), true},
        {listOf({Variant(1), Variant(L"a")}), listOf({Variant(true), Variant("a")}), true},
        {listOf({Variant(1)}), listOf({Variant(1), Variant(1)}), false},
        {Variant(mapA), Variant(mapB), true},
        {Variant(mapA), Variant(mapC), false},
        {Variant(mapA), Variant(VariantMap{{String(L"a"), Variant(1)}}), false},
        {bytes("ab"), bytes("ab"), true},
        {bytes("ab"), bytes("abc"), false},
        {bytes("ab"), Variant("ab"), false},
        {Variant::fromUIntHex(16), Variant::fromUIntHex(16), true},
        {Variant::fromUIntHex(16), Variant(16), false}, // by text: "0x10" against "16"
        {Variant::fromUIntHex(16), Variant(L"0x10"), true},
        {Variant::fromIcon(gui::wx::Icon()), Variant::fromIcon(gui::wx::Icon()), false},
        {Variant(VariantMap()), Variant(L"{}"), true},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].a.equals(rows[i].b), rows[i].equal) << "row " << i;
        EXPECT_EQ(rows[i].a == rows[i].b, rows[i].equal) << "row " << i;
    }

    EXPECT_FALSE(Variant(1).equalsSameType(Variant(1.0)));
    EXPECT_TRUE(Variant(1).equalsSameType(Variant(1)));
    EXPECT_FALSE(Variant().equalsSameType(Variant()));
}

TEST(Variant, CopyMoveAndSelfAssignment)
{
    Variant text(String(L"payload"));
    Variant& alias = text;
    text = alias;
    EXPECT_EQ(narrow(text.toString()), "payload");
    text = std::move(alias);
    EXPECT_EQ(narrow(text.toString()), "payload");

    Variant nested = listOf({Variant(L"a"), Variant(VariantMap{{String(L"k"), bytes("xyz")}})});
    Variant copy(nested);
    EXPECT_TRUE(copy.equals(nested));
    copy.setList({Variant(1)}); // replacing the copy leaves the original intact
    EXPECT_EQ(narrow(nested.toString()), "[\"a\",{\"k\":\"xyz\"}]");

    Variant moved(std::move(nested));
    EXPECT_EQ(moved.type(), T::List);
    EXPECT_TRUE(nested.isNull());
    Variant target(L"old");
    target = moved;
    EXPECT_EQ(target.type(), T::List);
    EXPECT_EQ(moved.type(), T::List);
    target = Variant(7);
    EXPECT_EQ(target.toInt(), 7);
}

TEST(Variant, ListsAndMaps)
{
    VariantList list{Variant(L"stale")};
    EXPECT_TRUE(listOf({Variant(1), Variant(L"x")}).toList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(narrow(list[1].toString()), "x");

    EXPECT_TRUE(Variant(L"[1, \"two\", [3]]").toList(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type(), T::UInt64);
    EXPECT_EQ(list[2].type(), T::List);
    EXPECT_TRUE(Variant("[\"\xc3\xbc\"]").toList(list));
    EXPECT_EQ(narrow(list[0].toString()), "\u00fc");

    // Failures leave the output empty.
    list = {Variant(1)};
    EXPECT_FALSE(Variant(L"[1,").toList(list));
    EXPECT_TRUE(list.empty());
    list = {Variant(1)};
    EXPECT_FALSE(Variant(L"{\"a\":1}").toList(list));
    EXPECT_TRUE(list.empty());
    list = {Variant(1)};
    EXPECT_FALSE(Variant(5).toList(list));
    EXPECT_TRUE(list.empty());
    bool ok = true;
    EXPECT_TRUE(Variant(VariantMap()).toList(&ok).empty());
    EXPECT_FALSE(ok);

    VariantMap map;
    EXPECT_TRUE(Variant(L"{\"b\": 2, a: true}").toMap(map));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_TRUE(map[String(L"a")].toBool());
    EXPECT_EQ(map[String(L"b")].toInt(), 2);
    const VariantMap copied = Variant(map).toMap(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_FALSE(Variant(L"[]").toMap(map));
    EXPECT_TRUE(map.empty());
}

TEST(Variant, ToolkitObjectsAndIcons)
{
    gui::wx::Icon icon(nullptr, String(L"folder-open"));
    const Variant iconValue = Variant::fromIcon(icon);
    EXPECT_EQ(narrow(iconValue.toIcon().name()), "folder-open");
    gui::wx::Icon out;
    EXPECT_TRUE(iconValue.getIcon(out));
    EXPECT_EQ(narrow(out.name()), "folder-open");
    gui::wx::Icon untouched(nullptr, String(L"keep"));
    EXPECT_FALSE(Variant(1).getIcon(untouched));
    EXPECT_EQ(narrow(untouched.name()), "keep");
    EXPECT_TRUE(Variant(1).toIcon().isEmpty());
    const Variant iconCopy = iconValue;
    EXPECT_EQ(narrow(iconCopy.toIcon().name()), "folder-open");

    wxBitmap none;
    EXPECT_FALSE(Variant(1).getBitmap(none));
    EXPECT_FALSE(Variant(1).toBitmap().IsOk());
    EXPECT_FALSE(Variant(1).toFont().IsOk());
    EXPECT_EQ(Variant(1).pointer(), nullptr);
    int target = 0;
    EXPECT_EQ(Variant::fromPointer(&target).pointer(), &target);
    EXPECT_EQ(Variant::fromOpaqueA(42).pointer(), reinterpret_cast<void*>(42));

    if (!test::haveGui())
        return; // bitmaps and fonts need the toolkit's GUI side
    const wxBitmap bitmap(8, 8);
    const Variant bitmapValue(bitmap);
    EXPECT_EQ(bitmapValue.type(), T::Bitmap);
    EXPECT_TRUE(bitmapValue.toBitmap().IsSameAs(bitmap)); // shares the image data
    wxBitmap got;
    EXPECT_TRUE(bitmapValue.getBitmap(got));
    EXPECT_TRUE(got.IsSameAs(bitmap));
    const Variant bitmapCopy = bitmapValue;
    EXPECT_TRUE(bitmapCopy.toBitmap().IsSameAs(bitmap));
    EXPECT_FALSE(bitmapValue.equals(bitmapCopy)); // bitmaps equal nothing
    bool ok = true;
    EXPECT_EQ(narrow(bitmapValue.toString(&ok)), "");
    EXPECT_FALSE(ok);

    const wxFont font(wxFontInfo(11).Family(wxFONTFAMILY_SWISS).Bold());
    const Variant fontValue(font);
    EXPECT_EQ(fontValue.type(), T::Font);
    EXPECT_TRUE(fontValue.toFont() == font);
    EXPECT_TRUE(fontValue.equals(Variant(font)));
    EXPECT_FALSE(fontValue.equals(Variant(wxFont(wxFontInfo(12)))));
    EXPECT_FALSE(fontValue.equals(Variant(L"font")));
}

TEST(Variant, Ordering)
{
    Variant invalid;
    invalid.reset();
    EXPECT_TRUE(Variant(-1) < Variant(uint64_t(5)));
    EXPECT_TRUE(Variant(std::numeric_limits<int64_t>::max()) < Variant(uint64_t(1) << 63));
    EXPECT_FALSE(Variant(uint64_t(1) << 63) < Variant(std::numeric_limits<int64_t>::max()));
    EXPECT_TRUE(Variant(1) < Variant(1.5));
    EXPECT_TRUE(Variant(kNaN) < Variant(-1e300)); // NaN first
    EXPECT_FALSE(Variant(kNaN) < Variant(kNaN));
    EXPECT_TRUE(invalid < Variant());
    EXPECT_TRUE(Variant(L"a") < Variant("b"));
    EXPECT_FALSE(Variant::fromColour(0x00332211) < Variant::fromColour(0xFF332211)); // alpha does not count
    EXPECT_FALSE(Variant::fromColour(0xFF332211) < Variant::fromColour(0x00332211));
    EXPECT_TRUE(listOf({Variant(1)}) < listOf({Variant(1), Variant(0)}));
    EXPECT_TRUE(listOf({Variant(1), Variant(9)}) < listOf({Variant(2)}));
    EXPECT_TRUE(bytes("ab") < bytes("b"));
    EXPECT_TRUE(bytes("\x7f") < bytes("\x80")); // unsigned bytes

    // A mixed collection sorts without breaking the ordering's rules.
    std::vector<Variant> values;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        switch (random() % 8) {
        case 0:
            values.emplace_back(static_cast<int>(random() % 20) - 10);
            break;
        case 1:
            values.emplace_back(static_cast<double>(random() % 20) / 3);
            break;
        case 2:
            values.emplace_back(String::Format(L"%d", static_cast<int>(random() % 20)));
            break;
        case 3:
            values.emplace_back();
            break;
        case 4:
            values.push_back(listOf({Variant(static_cast<int>(random() % 3))}));
            break;
        case 5:
            values.push_back(Variant::fromColour(static_cast<uint32_t>(random())));
            break;
        case 6:
            values.push_back(bytes(std::string(1, static_cast<char>(random()))));
            break;
        default:
            values.emplace_back(kNaN);
            break;
        }
    }
    std::stable_sort(values.begin(), values.end());
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_FALSE(values[i] < values[i - 1]) << "position " << i;
}

TEST(Variant, CheckedComparison)
{
    Variant invalid;
    invalid.reset();
    const Variant icon = Variant::fromIcon(gui::wx::Icon());
    const struct {
        Variant a;
        Variant b;
        int expected;
    } rows[] = {
        {Variant(-1), Variant(uint64_t(5)), -1},
        {Variant(uint64_t(1) << 63), Variant(std::numeric_limits<int64_t>::max()), 1},
        {Variant(true), Variant(1u), 0},
        {Variant(2), Variant(1.5), 1},
        {Variant(L"b"), Variant("a"), 1},
        {Variant::fromColour(0x00332211), Variant::fromColour(0xFF332211), 0}, // alpha does not count
        // Blue weighs most, then green, then red (fromColour takes red in the low byte).
        {Variant::fromColour(0xFF000001), Variant::fromColour(0x00010000), -1},
        {Variant::fromColour(0xFF000200), Variant::fromColour(0x00000001), 1},
        {invalid, invalid, 0},
        {invalid, Variant(0), -1},
        {icon, invalid, 1}, // no value orders before even a reference
        {bytes("ab"), bytes("abc"), -1},
        {bytes("\x80"), bytes("\x7f"), 1},
        {Variant::fromUIntHex(0xFFFFFFFF), Variant::fromUIntHex(1), 1},
        {listOf({Variant(1), Variant(2)}), listOf({Variant(1)}), 1},
        {Variant(VariantMap{{String(L"a"), Variant(2)}}), Variant(VariantMap{{String(L"b"), Variant(1)}}), -1},
        {Variant(VariantMap{{String(L"a"), Variant(2)}}), Variant(VariantMap{{String(L"a"), Variant(1)}}), 1},
        // A container against another kind compares its JSON text.
        {listOf({Variant(1)}), Variant(L"[1]"), 0},
        {listOf({Variant(1)}), Variant(L"[2]"), -1},
        {Variant(7), Variant(L"10"), 1}, // a number against a text: by text
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].a.compare(rows[i].b), rows[i].expected) << "row " << i;
        EXPECT_EQ(rows[i].b.compare(rows[i].a), -rows[i].expected) << "row " << i << " reversed";
    }

    // References, a byte vector against another kind and references inside containers cannot be ordered.
    const std::pair<Variant, Variant> unordered[] = {
        {icon, icon},
        {icon, Variant(1)},
        {bytes("a"), Variant(L"a")},
        {listOf({Variant(1), icon}), listOf({Variant(1), Variant(2)})},
    };
    for (size_t i = 0; i < std::size(unordered); ++i) {
        EXPECT_THROW(unordered[i].first.compare(unordered[i].second), ComparisonException) << "pair " << i;
        EXPECT_THROW(unordered[i].second.compare(unordered[i].first), ComparisonException) << "pair " << i;
    }
}

TEST(VariantJson, Writing)
{
    const struct {
        Variant value;
        const char* json;
        bool ok;
    } rows[] = {
        {Variant(), "null", true},
        {Variant(true), "true", true},
        {Variant(-3), "-3", true},
        {Variant(7u), "7", true},
        {Variant(2.0), "2", true},
        {Variant(0.1), "0.1", true},
        {Variant(0.123456789), "0.123456789", true}, // reals keep their precision
        {Variant(1e300), "1e+300", true},
        {Variant(0.25f), "0.25", true},
        {Variant(kNaN), "", false},
        {Variant(INFINITY), "", false},
        {Variant::fromUIntHex(255), "255", true},
        {Variant(int64_t(-5)), "\"-5\"", true},
        {Variant(uint64_t(5)), "\"5\"", true},
        {Variant::fromColour(0xFF332211), "\"#FF112233\\\"\"", true},
        {Variant(L"a\"b\\c\td\ne\rf\x01g\x7fh"), "\"a\\\"b\\\\c\\td\\ne\\rf\\u0001g\x7fh\"", true},
        {Variant(L"Z\u00fcrich"), "\"Z\\u00FCrich\"", true},
        {Variant(L"\U0001F600"), "\"\\uD83D\\uDE00\"", true},
        {bytes("xy"), "\"xy\"", true},
        {Variant(VariantMap{{String(L"b"), Variant(1u)}, {String(L"a"), Variant(true)}}), "{\"a\":true,\"b\":1}", true},
        {listOf({Variant(1), listOf({}), Variant(VariantMap())}), "[1,[],{}]", true},
        {listOf({Variant(1), Variant::fromOpaqueA(1)}), "", false},
        {Variant(VariantMap{{String(L"k"), Variant::fromIcon(gui::wx::Icon())}}), "", false},
        {Variant::fromPointer(nullptr), "", false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        bool ok = !rows[i].ok;
        EXPECT_EQ(narrow(variantToJson(rows[i].value, &ok)), rows[i].json) << "row " << i;
        EXPECT_EQ(ok, rows[i].ok) << "row " << i;
    }
}

TEST(VariantJson, Reading)
{
    bool ok = false;
    const Variant list = variantFromJson(String(L"[1,-1,-3000000000,2.5,\"x\",null,true,1e400,-1e-400]"), &ok);
    ASSERT_TRUE(ok);
    const VariantList items = list.toList();
    ASSERT_EQ(items.size(), 9u);
    const T kinds[] = {T::UInt64, T::Int, T::Int64, T::Double, T::String, T::Invalid, T::Bool, T::Double, T::Double};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].type(), kinds[i]) << "element " << i;
    EXPECT_EQ(items[2].toInt64(), -3000000000LL);
    EXPECT_EQ(items[7].toDouble(), INFINITY);
    EXPECT_EQ(items[8].toDouble(), 0.0);

    // Texts written by the writer read back unchanged.
    const Variant original(VariantMap{{String(L"name"), Variant(L"Z\u00fcrich \U0001F600 \"q\"\t\\")},
                                      {String(L"list"), listOf({Variant(0.1), Variant(-2), Variant(true)})}});
    const Variant back = variantFromJson(variantToJson(original), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(back.equals(original));

    const struct {
        const char* text;
        bool ok;
    } rows[] = {
        {"[1,2", false},
        {"[1,2]]", false},
        {"[1,]", false},
        {"{\"a\" 1}", false},
        {"{\"a\":1,}", false},
        {"", false},
        {"   ", false},
        {"[01]", false},
        {"[1.]", false},
        {"[-]", false},
        {"[.5]", false},
        {"[\"\\x41\"]", false},
        {"[\"\\u12\"]", false},
        {"[\"a\nb\"]", false}, // raw control character
        {"[\"unterminated]", false},
        {"[tru]", false},
        {"[1] /* open", false},
        {"{a-b:1}", false},
        {"// note\n[1, /* two */ 2] // end", true},
        {"{a_1 : [ ] , \"b\":{}}", true},
        {" [ \"\\u00e9\\/\\b\\f\" ] ", true},
        {"\"plain\"", true},
        {"-0", true},
        {"123456789012345678901234567890", true},
    };
    for (const auto& row : rows) {
        bool read = !row.ok;
        const Variant v = variantFromJson(std::string(row.text), &read);
        EXPECT_EQ(read, row.ok) << row.text;
        if (!read) {
            EXPECT_EQ(v.type(), T::Invalid) << row.text;
        }
    }
    EXPECT_EQ(variantFromJson(std::string("123456789012345678901234567890")).type(), T::Double);
    EXPECT_EQ(narrow(variantFromJson(std::string("[\"\\ud800x\"]")).toList()[0].toString()), "\ufffdx");
    EXPECT_EQ(narrow(variantFromJson(std::string("[\"\\ud83d\\ude00\"]")).toList()[0].toString()), "\U0001F600");
    EXPECT_EQ(narrow(variantFromJson(std::string("{\"k\":1,\"k\":2}")).toMap()[String(L"k")].toString()), "2");
}

TEST(VariantJson, RootKindAndNesting)
{
    VariantList list{Variant(1)};
    VariantMap map{{String(L"x"), Variant(1)}};
    bool ok = true;
    variantFromJson(String(L"{\"a\":1}"), list, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(list.empty());
    variantFromJson(std::string("[1]"), map, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(map.empty());
    variantFromJson(std::string("{\"a\":[1]}"), map, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map.size(), 1u);
    variantFromJson(String(L"[[]]"), list, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.size(), 1u);

    // At most 64 nested arrays and objects; far deeper input fails without exhausting the stack.
    auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    variantFromJson(nested(64), list, &ok);
    EXPECT_TRUE(ok);
    variantFromJson(nested(65), list, &ok);
    EXPECT_FALSE(ok);
    variantFromJson(nested(1000000), list, &ok);
    EXPECT_FALSE(ok);
    std::string objects;
    for (int i = 0; i < 65; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(65, '}');
    variantFromJson(objects, map, &ok);
    EXPECT_FALSE(ok);
}

TEST(VariantJson, GarbageNeverCrashes)
{
    std::mt19937 random(99);
    const char alphabet[] = "[]{}\":,\\/*-+.eE0123456789tfnulrsab \n\x01\xc3\xbc\xff";
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        const size_t length = random() % 48;
        for (size_t k = 0; k < length; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        bool ok = false;
        const Variant v = variantFromJson(text, &ok);
        if (ok) // whatever was read writes out again
            variantToJson(v);
        Variant(text).toList();
        Variant(text).toMap();
        Variant(text).toBool();
        Variant(text).toUIntHex();
        Variant(text).toRgba();
    }
}

} // namespace
} // namespace quor
