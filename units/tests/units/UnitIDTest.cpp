#include "units/units/UnitID.h"
#include "core/text/CodePage.h"
#include "units/units/UnitConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace quor::units {
namespace {

TEST(UnitIDTest, ParsesTextForms)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* quantity;
        const wchar_t* unit;
        const wchar_t* group;
    };
    const Row rows[] = {
        {L"", L"", L"", L""},
        {L"km/h", L"", L"km/h", L""},
        {L"speed:km/h", L"speed", L"km/h", L""},
        {L"unitless:", L"unitless", L"", L""},
        {L":km/h", L"", L"km/h", L""},
        {L"a:b:c:d", L"a", L"b", L"c:d"},
        {L" speed : km/h ", L" speed ", L" km/h ", L""},
        {L"::", L"", L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toUtf8(String(row.text)));
        const UnitID id{String(row.text)};
        EXPECT_EQ(id.quantity, String(row.quantity));
        EXPECT_EQ(id.unit, String(row.unit));
        EXPECT_EQ(id.group, String(row.group));
    }
}

TEST(UnitIDTest, TextFormAndEquality)
{
    EXPECT_EQ(UnitID().toString(), String());
    EXPECT_EQ(UnitID(L"km/h", L"speed").toString(), String(L"speed:km/h"));
    EXPECT_EQ(UnitID(L"km/h", L"").toString(), String(L"km/h"));
    EXPECT_EQ(UnitID(L"", L"unitless").toString(), String(L"unitless:"));
    UnitID grouped(L"km/h", L"");
    grouped.group = L"x";
    EXPECT_EQ(grouped.toString(), String(L":km/h:x"));

    // Texts without colons survive the trip through the text form; a colon inside the unit text does not.
    for (const UnitID& id : {UnitID(L"km/h", L"speed"), UnitID(L"km/h", L""), UnitID(L"", L"unitless"), grouped})
        EXPECT_EQ(UnitID(id.toString()), id) << id.toString();
    const UnitID colon(L"a:b", L"q");
    EXPECT_FALSE(UnitID(colon.toString()) == colon);

    EXPECT_FALSE(UnitID(String(L"unitless:")) == UnitID());
    UnitID otherGroup(L"km/h", L"speed");
    otherGroup.group = L"g";
    EXPECT_FALSE(otherGroup == UnitID(L"km/h", L"speed"));
    EXPECT_FALSE(UnitID(L"KM/H", L"speed") == UnitID(L"km/h", L"speed"));
}

TEST(UnitConversionTest, InverseCompositionAndBlocks)
{
    EXPECT_TRUE(UnitConversion().isIdentity());
    const UnitConversion f{1.8, 32};
    const UnitConversion back = f.inverse();
    EXPECT_DOUBLE_EQ(back.gain, 1 / 1.8);
    EXPECT_DOUBLE_EQ(back.offset, -32 / 1.8);
    // A gain of 0 (factor not known) inverts with a divisor of 1 instead of dividing by zero.
    const UnitConversion unknown = UnitConversion{0.0, 5.0}.inverse();
    EXPECT_EQ(unknown.gain, 1.0);
    EXPECT_EQ(unknown.offset, -5.0);

    const UnitConversion k{1, 273.15};
    const UnitConversion kToF = k.inverse().then(f);
    EXPECT_DOUBLE_EQ(kToF.gain, 1.8);
    EXPECT_DOUBLE_EQ(kToF.offset, 1.8 * -273.15 + 32);
    EXPECT_EQ(f.then(UnitConversion()).offset, 32.0);
    EXPECT_EQ(UnitConversion().then(f).gain, 1.8);

    std::vector<double> samples{-40, 0, 37, 100, 1e300};
    std::vector<double> out(samples.size());
    f.apply(samples.data(), out.data(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(out[i], f.apply(samples[i]));
    EXPECT_EQ(out[0], -40.0);
    f.apply(samples.data(), samples.data(), samples.size());
    EXPECT_EQ(samples, out);
}

} // namespace
} // namespace quor::units
