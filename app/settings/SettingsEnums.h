// The text rules of the enumerations that the user settings store (erase-log mode, yes/no/default, range mode,
// colour mode, Ethernet pop-up mode): texts are read without regard to case, an unknown text gives the table's
// default, and editors list the texts in ascending case-insensitive order.
#pragma once

#include "core/archive/Archive.h"
#include "core/props/EnumTables.h"
#include "core/text/String.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quor {

// The text of the value; empty for a value not in the table.
template <class E> String settingsEnumText(E value)
{
    return EnumTextTable<E>::instance().textOf(value);
}

// The value whose text equals text without regard to case; the table default (ok cleared) when none does.
template <class E> E settingsEnumFromText(const String& text, bool* ok = nullptr)
{
    return EnumTextTable<E>::instance().valueOfNoCase(text, ok);
}

// The entries as a combo box lists them: texts in ascending order without regard to case.
template <class E> std::vector<std::pair<String, E>> settingsEnumEditorOrder()
{
    return EnumTextTable<E>::instance().editorOrder();
}

// The value as the attribute name of the current element: its text when saving; when loading, the value of the
// text read (the table default for an unknown text). An absent attribute leaves the value alone.
template <class E> void serializeSettingsEnumAttribute(Archive& archive, const wchar_t* name, E& value)
{
    String text;
    if (archive.isSaving())
        text = settingsEnumText(value);
    ArchiveAttributeScope attribute(archive, name);
    if (!attribute.isOpen())
        return;
    archive.serializeValue(text);
    if (archive.isLoading())
        value = settingsEnumFromText<E>(text);
}

} // namespace quor
