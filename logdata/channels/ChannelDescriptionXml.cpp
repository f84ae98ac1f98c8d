#include "logdata/channels/ChannelDescriptionXml.h"

#include <limits>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/text/NumberText.h"
#include "core/xml/Dom.h"
#include "units/units/UnitID.h"

namespace zel {

namespace {

// The text of an element; false when the element is missing.
bool readText(quor::Archive& archive, const wchar_t* key, quor::String& value)
{
    quor::String text;
    if (!archive.serialize(key, text))
        return false;
    value = text;
    return true;
}

// An unsigned integer element, decimal or with a base prefix ("0x", "$", ...); false when missing or unreadable.
bool readUnsigned(quor::Archive& archive, const wchar_t* key, uint64_t& value)
{
    quor::String text;
    if (!readText(archive, key, text))
        return false;
    text = text.trimmed();
    if (text.empty() || text.StartsWith(L"-"))
        return false;
    bool ok = true;
    const uint64_t read = quor::stringToUInt64(text, &ok, -1);
    if (!ok)
        return false;
    value = read;
    return true;
}

bool readUnsigned32(quor::Archive& archive, const wchar_t* key, uint32_t& value)
{
    uint64_t wide = 0;
    if (!readUnsigned(archive, key, wide) || wide > std::numeric_limits<uint32_t>::max())
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

void resetDescription(LogChannelInfo& info)
{
    while (!info.derived().empty())
        info.removeDerived(info.derived().size() - 1);
    info.setRate(LogRate{LogRate::Variable, 1, 1});
}

} // namespace

bool readChannelDescriptionXml(const quor::String& text, const LogChannelInfoPtr& info,
                               ChannelDescriptionSource* source)
{
    if (!info)
        return false;
    resetDescription(*info);

    // Parsed on its own first: the archive reads whatever a broken document held before the break, and a
    // description cut off inside an output must not turn into a channel with half its settings.
    quor::Dom dom;
    if (!dom.parse(text).ok)
        return false;
    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.adoptDocument(dom);

    quor::ArchiveElementScope root(archive);
    if (!root.begin(L"channel"))
        return false;

    quor::String name;
    if (readText(archive, L"src_name", name))
        info->setName(name);
    ChannelDescriptionSource read;
    if (source)
        read = *source;
    readUnsigned(archive, L"address", read.address);
    readUnsigned(archive, L"size", read.size);
    readUnsigned32(archive, L"comcode", read.comCode);
    readUnsigned32(archive, L"comcode32", read.comCode32);
    if (source)
        *source = read;

    quor::String flag;
    if (readText(archive, L"signed", flag)) {
        const quor::String t = flag.trimmed().Lower();
        if (t == L"1" || t == L"true")
            info->setFlag(FlagSigned, true);
        else if (t == L"0" || t == L"false")
            info->setFlag(FlagSigned, false);
    }
    quor::String units;
    if (readText(archive, L"units", units))
        info->setUnits(quor::units::UnitID(units.trimmed()));
    uint32_t rawType = 0;
    if (readUnsigned32(archive, L"raw_type", rawType) && rawType != 0)
        info->setRawType(rawType);

    // Each output derives from this description; it takes the raw type and size of the description as it stands
    // now and then reads its own channel record.
    quor::ArchiveChildScope outputs(archive, L"output");
    while (outputs.next()) {
        LogChannelInfoPtr output = LogChannelInfo::create(info);
        output->serialize(archive);
    }
    return true;
}

} // namespace zel
