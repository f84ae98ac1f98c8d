#include "units/units/UnitsDocument.h"
#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/text/CodePage.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"
#include "core/tests/support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor::units {
namespace {

using quor::test::messageOf;

TEST(UnitsDocumentTest, WriteAndReadBack)
{
    UnitsModel model;
    UnitQuantity& q = model.addQuantity(L"pressure", L"Pressure");
    q.description = L"Pressures & <stuff>";
    q.attributes[L"b"] = L"2";
    q.attributes[L"a"] = L"1";
    q.override = true;
    Unit base(L"Pascal", L"Pa", 1, 0);
    q.addUnit(base);
    Unit water(L"Inches of Water", L"inH2O", 0.00402, 0);
    water.relativeTo = L"mbar";
    water.relFactor = 0.402;
    water.relOffset = 0.5;
    water.aliases = {L"inWC", L"\"WC"};
    water.description = L"Water column";
    water.attributes[L"source"] = L"table";
    q.addUnit(water);
    // Values the archive's 14-decimal form would lose.
    q.addUnit(Unit(L"Light Pascal", L"lPa", 1.05702341e-16, -273.15));
    q.addUnit(Unit(L"Tiny", L"µPa", 1 / 1099511627776.0, 0));
    model.addQuantity(L"", L"Nameless").addUnit(Unit(L"x", L"x", 1, 0));

    String xml;
    unitsToXml(model, xml);
    EXPECT_EQ(xml.find(L"override"), String::npos) << toUtf8(xml);
    EXPECT_NE(xml.find(L"rel=\"mbar\""), String::npos) << toUtf8(xml);

    UnitsModel read;
    unitsFromXml(read, xml);
    // The quantity with the empty id is skipped.
    ASSERT_EQ(read.quantityCount(), 1);
    const UnitQuantity& r = read.quantityAt(0);
    EXPECT_EQ(r.id, String(L"pressure"));
    EXPECT_EQ(r.name, String(L"Pressure"));
    EXPECT_EQ(r.description, q.description);
    EXPECT_EQ(r.attributes, q.attributes);
    // The override flag is read but never written.
    EXPECT_FALSE(r.override);
    ASSERT_EQ(r.units.size(), 4u);
    for (size_t i = 0; i < r.units.size(); ++i) {
        const Unit& a = q.units[i];
        const Unit& b = r.units[i];
        SCOPED_TRACE(toUtf8(a.id.toString()));
        EXPECT_TRUE(b.id == a.id);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.symbol, a.symbol);
        EXPECT_EQ(b.factor, a.factor);
        EXPECT_EQ(b.offset, a.offset);
        EXPECT_EQ(b.relativeTo, a.relativeTo);
        EXPECT_EQ(b.aliases, a.aliases);
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.attributes, a.attributes);
        EXPECT_TRUE(b.userDefined);
    }
    EXPECT_EQ(r.units[1].relFactor, 0.402);
    EXPECT_EQ(r.units[1].relOffset, 0.5);
    // Without "rel_m" the relative factor is left to resolution.
    EXPECT_EQ(r.units[0].relFactor, 0.0);

    // Reading twice appends a second quantity of the same id; lookups find the first.
    unitsFromXml(read, xml);
    EXPECT_EQ(read.quantityCount(), 2);
    EXPECT_EQ(read.findUnit(UnitID(L"Pa", L"pressure")), &read.quantityAt(0).units[0]);
}

TEST(UnitsDocumentTest, BuiltInTableSurvivesTheDocumentForm)
{
    String xml;
    unitsToXml(builtInUnits(), xml);
    UnitsModel read;
    unitsFromXml(read, xml);
    ASSERT_EQ(read.quantityCount(), builtInUnits().quantityCount());
    for (int row = 0; row < read.quantityCount(); ++row) {
        const UnitQuantity& a = builtInUnits().quantityAt(row);
        const UnitQuantity& b = read.quantityAt(row);
        ASSERT_EQ(a.units.size(), b.units.size());
        for (size_t i = 0; i < a.units.size(); ++i) {
            EXPECT_TRUE(a.units[i].id == b.units[i].id) << toUtf8(a.units[i].id.toString());
            EXPECT_EQ(a.units[i].factor, b.units[i].factor) << toUtf8(a.units[i].id.toString());
            EXPECT_EQ(a.units[i].symbol, b.units[i].symbol);
            EXPECT_EQ(a.units[i].aliases, b.units[i].aliases);
        }
    }
}

TEST(UnitsDocumentTest, ReadingRules)
{
    UnitsModel model;
    unitsFromXml(model, LR"(<other><quantity id="q"/></other>)");
    EXPECT_EQ(model.quantityCount(), 0);

    unitsFromXml(model, LR"(<units>
        <quantity id="pressure" override="true">
            <unit id="pressure:inH2O" long_name="Old" display_unit="old" m="0.00402" rel="pressure:mbar"/>
            <unit id="pressure:x" long_name="Old" name="New" display_unit="old" unit="new" user_src="Pa"
                  rel="mbar"/>
        </quantity>
    </units>)");
    ASSERT_EQ(model.quantityCount(), 1);
    const UnitQuantity& q = model.quantityAt(0);
    EXPECT_TRUE(q.override);
    EXPECT_EQ(q.units[0].relativeTo, String(L"mbar"));
    EXPECT_EQ(q.units[0].name, String(L"Old"));
    EXPECT_EQ(q.units[0].symbol, String(L"old"));
    EXPECT_EQ(q.units[0].offset, 0.0);
    EXPECT_EQ(q.units[1].name, String(L"New"));
    EXPECT_EQ(q.units[1].symbol, String(L"new"));
    EXPECT_EQ(q.units[1].relativeTo, String(L"Pa"));
    EXPECT_EQ(q.units[1].factor, 0.0);
}

TEST(UnitsDocumentTest, DamagedDocumentsGiveClearErrors)
{
    UnitsModel model;
    // Malformed XML: nothing is read.
    EXPECT_THROW(unitsFromXml(model, LR"(<units><quantity id="q"><unit id="q:a" m="1"</units>)"),
                 ArchiveCorruptedException);
    EXPECT_EQ(model.quantityCount(), 0);
    const std::string corrupted = messageOf([&] { unitsFromXml(model, L"<units"); });
    EXPECT_EQ(corrupted.rfind("Corrupted XML Archive:", 0), 0u) << corrupted;

    // A relative unit of another quantity ends reading; what was read before stays.
    EXPECT_EQ(messageOf([&] {
                  unitsFromXml(model, LR"(<units>
                      <quantity id="q"><unit id="q:a" m="1"/></quantity>
                      <quantity id="speed"><unit id="speed:x" rel="pressure:mbar"/><unit id="speed:y"/></quantity>
                  </units>)");
              }),
              "relative unit quanitity does not match unit ID");
    ASSERT_EQ(model.quantityCount(), 2);
    EXPECT_EQ(model.quantityAt(0).units.size(), 1u);
    EXPECT_TRUE(model.quantityAt(1).units.empty());

    // A number that is no number.
    UnitsModel numbers;
    EXPECT_EQ(messageOf([&] {
                  unitsFromXml(numbers, LR"(<units><quantity id="q"><unit id="q:a" m="abc"/></quantity></units>)");
              }),
              "Converting: \"abc\" to type: double");

    // The built-in table is untouched by all of it.
    EXPECT_EQ(builtInUnits().quantityCount(), 35);
    EXPECT_EQ(builtInUnits().findQuantity(L"q"), nullptr);
}

TEST(UnitsDocumentTest, EmptyQuantityIdIsReportedThroughTheArchive)
{
    ArchiveXml archive(Archive::Loading);
    archive.fromString(LR"(<units><quantity id="" name="x"><unit id="u" m="1"/></quantity>
        <quantity id="ok"><unit id="ok:u" m="1"/></quantity></units>)");
    std::vector<String> warnings;
    archive.warningSignal().connect([&](String& text) { warnings.push_back(text); });
    UnitsModel read;
    {
        ArchiveElementScope root(archive);
        ASSERT_TRUE(root.begin(L"units"));
        read.serialize(archive);
    }
    EXPECT_EQ(warnings, std::vector<String>{L"Loading units: Ignored 'quantity' with empty 'id' attribute"});
    ASSERT_EQ(read.quantityCount(), 1);
    EXPECT_EQ(read.quantityAt(0).id, String(L"ok"));
    EXPECT_EQ(read.quantityAt(0).units.size(), 1u);
}

} // namespace
} // namespace quor::units
