#include "views/layers/TimeValueText.h"

#include <cerrno>
#include <cwchar>
#include <string>

#include "core/archive/Archive.h"
#include "core/diag/Exception.h"

namespace zel {

quor::String timeValueText(int64_t nanoseconds)
{
    if (nanoseconds % 1000 == 0)
        return quor::String(std::to_wstring(nanoseconds / 1000));
    return quor::String(std::to_wstring(nanoseconds) + L"ns");
}

int64_t parseTimeValueText(const quor::String& text, int64_t previous)
{
    if (text.empty())
        return previous;
    const std::wstring head = std::wstring(text.wc_str()).substr(0, 63);
    const int base = head.size() >= 2 && head[0] == L'0' && head[1] == L'x' ? 16 : 10;
    wchar_t* end = nullptr;
    errno = 0;
    const long long number = std::wcstoll(head.c_str(), &end, base);
    const size_t consumed = end ? static_cast<size_t>(end - head.c_str()) : 0;
    if (consumed == head.size())
        return static_cast<int64_t>(number) * 1000;
    const std::wstring suffix = head.substr(consumed);
    if (suffix == L"ns")
        return number;
    if (suffix == L"us")
        return static_cast<int64_t>(number) * 1000;
    if (suffix == L"ms")
        return static_cast<int64_t>(number) * 1000000;
    if (suffix == L"ps")
        return number / 1000;
    if (suffix == L"fs")
        return number / 1000000;
    throw quor::Exception(quor::String(L"Timestamp: unknown suffix '%0'").arg(quor::String(suffix)).str());
}

void serializeTimeValue(quor::Archive& archive, int64_t& nanoseconds)
{
    if ((archive.mode() & quor::Archive::TextValues) == 0)
        throw quor::Exception(L"Timestamp: binary serialization not implemented");
    quor::String text;
    if (archive.isSaving()) {
        text = timeValueText(nanoseconds);
        archive.serializeValue(text);
        return;
    }
    archive.serializeValue(text);
    nanoseconds = parseTimeValueText(text, nanoseconds);
}

} // namespace zel
