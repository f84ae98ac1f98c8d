#include "units/units/UnitsDocument.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/text/NumberText.h"
#include "core/xml/Dom.h"
#include "units/units/UnitsModel.h"

#include <charconv>
#include <map>
#include <vector>

namespace quor::units {

namespace {

// ---- values ----

// Shortest text that reads back as exactly the same double. The archive's own fixed form keeps 14 decimals, which
// turns small factors (a light year in metres, a tebibyte in bytes) into 0, and 0 means "not known" to the units.
String doubleText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(std::string(buffer, result.ptr));
}

double parseDouble(const String& text)
{
    bool ok = true;
    const double value = stringToDouble(text, &ok);
    if (!ok)
        throw BadStringConversion(translate(L"Converting: \"%1\" to type: %2").arg(text).arg("double").str());
    return value;
}

void transferDouble(Archive& archive, const wchar_t* name, double& value)
{
    String text;
    if (archive.isLoading()) {
        if (archive.attribute(name, text))
            value = parseDouble(text);
    } else {
        text = doubleText(value);
        archive.attribute(name, text);
    }
}

void writeText(Archive& archive, const wchar_t* name, String value)
{
    archive.serialize(name, value);
}

// ---- texts and maps ----

void transferMap(Archive& archive, std::map<String, String>& map)
{
    if (archive.isLoading()) {
        ArchiveElementScope scope(archive);
        if (!scope.begin(L"attributes"))
            return;
        ArchiveChildScope items(archive, L"item");
        while (items.next()) {
            String key;
            String value;
            archive.serialize(L"key", key);
            archive.serialize(L"value", value);
            map[key] = value;
        }
        return;
    }
    if (map.empty())
        return;
    ArchiveElementScope scope(archive);
    scope.begin(L"attributes");
    for (const auto& [key, value] : map) {
        ArchiveElementScope item(archive);
        item.begin(L"item");
        writeText(archive, L"key", key);
        writeText(archive, L"value", value);
    }
}

void transferAliases(Archive& archive, std::vector<String>& aliases)
{
    if (archive.isLoading()) {
        ArchiveElementScope scope(archive);
        if (!scope.begin(L"aliases"))
            return;
        ArchiveChildScope items(archive, L"item");
        while (items.next()) {
            String alias;
            archive.serializeValue(alias);
            aliases.push_back(alias);
        }
        return;
    }
    if (aliases.empty())
        return;
    ArchiveElementScope scope(archive);
    scope.begin(L"aliases");
    for (String alias : aliases) {
        ArchiveElementScope item(archive);
        item.begin(L"item");
        archive.serializeValue(alias);
    }
}

// ---- units ----

void writeUnit(Archive& archive, const Unit& unit)
{
    String text = unit.id.toString();
    archive.attribute(L"id", text);
    text = unit.name;
    archive.attribute(L"name", text);
    text = unit.symbol;
    archive.attribute(L"unit", text);
    double value = unit.factor;
    transferDouble(archive, L"m", value);
    value = unit.offset;
    transferDouble(archive, L"c", value);
    if (!unit.relativeTo.empty()) {
        value = unit.relFactor;
        transferDouble(archive, L"rel_m", value);
        value = unit.relOffset;
        transferDouble(archive, L"rel_c", value);
    }
    if (!unit.description.empty())
        writeText(archive, L"description", unit.description);
    std::map<String, String> attributes = unit.attributes;
    transferMap(archive, attributes);
    std::vector<String> aliases = unit.aliases;
    transferAliases(archive, aliases);
    if (!unit.relativeTo.empty()) {
        text = unit.relativeTo;
        archive.attribute(L"rel", text);
    }
}

Unit readUnit(Archive& archive)
{
    Unit unit;
    // Factors a document leaves out stay "not known" for the resolution of relative units.
    unit.factor = 0.0;
    unit.relFactor = 0.0;
    String text;
    if (archive.attribute(L"id", text))
        unit.id.parse(text);
    archive.attribute(L"long_name", unit.name);
    archive.attribute(L"display_unit", unit.symbol);
    archive.attribute(L"name", unit.name);
    archive.attribute(L"unit", unit.symbol);
    transferDouble(archive, L"m", unit.factor);
    transferDouble(archive, L"c", unit.offset);
    transferDouble(archive, L"rel_m", unit.relFactor);
    transferDouble(archive, L"rel_c", unit.relOffset);
    archive.serialize(L"description", unit.description);
    transferMap(archive, unit.attributes);
    transferAliases(archive, unit.aliases);

    String reference;
    archive.attribute(L"rel", reference);
    archive.attribute(L"user_src", reference);
    if (reference.find(L':') != String::npos) {
        const UnitID referenceId(reference);
        if (referenceId.quantity != unit.id.quantity)
            throw Exception(translate(L"relative unit quanitity does not match unit ID"));
        unit.relativeTo = referenceId.unit;
    } else {
        unit.relativeTo = reference;
    }
    unit.userDefined = true;
    return unit;
}

} // namespace

// ---- the model's document form ----

void UnitsModel::serialize(Archive& archive)
{
    if (archive.isLoading())
        readDocument(archive);
    else
        writeDocument(archive);
}

void UnitsModel::writeDocument(Archive& archive) const
{
    for (const auto& quantity : m_quantities) {
        ArchiveElementScope element(archive);
        element.begin(L"quantity");
        String text = quantity->id;
        archive.attribute(L"id", text);
        text = quantity->displayName();
        archive.attribute(L"name", text);
        if (!quantity->description.empty())
            writeText(archive, L"description", quantity->description);
        std::map<String, String> attributes = quantity->attributes;
        transferMap(archive, attributes);
        for (const Unit& unit : quantity->units) {
            ArchiveElementScope unitElement(archive);
            unitElement.begin(L"unit");
            writeUnit(archive, unit);
        }
    }
}

void UnitsModel::readDocument(Archive& archive)
{
    ArchiveChildScope quantities(archive, L"quantity");
    while (quantities.next()) {
        String id;
        String name;
        archive.attribute(L"id", id);
        archive.attribute(L"name", name);
        bool override = false;
        String flag;
        if (archive.attribute(L"override", flag) && !flag.empty()) {
            bool ok = true;
            override = stringToBool(flag, &ok) && ok;
        }
        String description;
        archive.serialize(L"description", description);
        std::map<String, String> attributes;
        transferMap(archive, attributes);

        if (id.empty()) {
            String message = translate(L"Loading units: Ignored 'quantity' with empty 'id' attribute");
            archive.warning(message);
            continue;
        }
        UnitQuantity& quantity = addQuantity(id, name);
        quantity.attributes = std::move(attributes);
        quantity.notifyChanged();
        quantity.description = description;
        quantity.notifyChanged();
        ArchiveChildScope units(archive, L"unit");
        while (units.next())
            quantity.addUnit(readUnit(archive));
        quantity.override = override;
    }
}

void unitsToXml(const UnitsModel& model, String& out)
{
    ArchiveXml archive(Archive::Saving | Archive::TextValues);
    {
        ArchiveElementScope root(archive);
        root.begin(L"units");
        // Writing does not change the model; serialize is one entry point for both directions.
        const_cast<UnitsModel&>(model).serialize(archive);
    }
    archive.toString(out);
}

void unitsFromXml(UnitsModel& model, const String& text)
{
    // Parsed here first: the archive keeps what it read before a syntax error without a word, and a damaged
    // document must be refused as a whole.
    Dom dom;
    const XmlParseResult result = dom.parse(text);
    if (!result.ok) {
        const String where = translate(L"line %1, column %2").arg(result.line).arg(result.column).str();
        throw ArchiveCorruptedException(translate(L"Corrupted XML Archive:\n\n\"%0\"\n\n").arg(where).str());
    }
    ArchiveXml archive(Archive::Loading | Archive::TextValues);
    archive.adoptDocument(dom);
    ArchiveElementScope root(archive);
    if (!root.begin(L"units"))
        return;
    model.serialize(archive);
}

} // namespace quor::units
