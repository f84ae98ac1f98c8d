#include "core/props/EnumTables.h"

// The texts are stored untranslated; editors translate them when they show them.

void fillEnumTextTable(quor::EnumTextTable<EraseLogMode>& table)
{
    table.setFallback(EraseLogMode::AlwaysAsk);
    table.add(EraseLogMode::AlwaysAsk, L"Always Ask");
    table.add(EraseLogMode::AlwaysErase, L"Always Erase");
    table.add(EraseLogMode::AlwaysKeep, L"Always Keep");
}

void fillEnumTextTable(quor::EnumTextTable<ColourMode>& table)
{
    table.setFallback(ColourMode::Default);
    table.add(ColourMode::Default, L"Default");
    table.add(ColourMode::None, L"None");
    table.add(ColourMode::Gradient, L"Gradient");
}

void fillEnumTextTable(quor::EnumTextTable<EthernetToasterMode>& table)
{
    table.setFallback(EthernetToasterMode::LinkLocalOnly);
    table.add(EthernetToasterMode::LinkLocalOnly, L"Link Local Only");
    table.add(EthernetToasterMode::AllIpAddresses, L"All IP Addresses");
}

void fillEnumTextTable(quor::EnumTextTable<RangeMode>& table)
{
    table.setFallback(RangeMode::Default);
    table.add(RangeMode::Default, L"Default");
    table.add(RangeMode::None, L"None");
    table.add(RangeMode::Auto, L"Auto");
    table.add(RangeMode::Preferred, L"Preferred");
    table.add(RangeMode::Fixed, L"Fixed");
    table.add(RangeMode::User, L"User");
}

namespace quor {

void fillEnumTextTable(EnumTextTable<YesNoDefault>& table)
{
    table.setFallback(YesNoDefault::Default);
    table.add(YesNoDefault::Default, L"Default");
    table.add(YesNoDefault::Yes, L"Yes");
    table.add(YesNoDefault::No, L"No");
}

} // namespace quor
