// Conversions the tests share: system strings to UTF-8 for readable assertion messages, paths to system strings,
// byte values from text, and the message of the exception an action throws.
#pragma once

#include "core/diag/Exception.h"
#include "core/text/CodePage.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

#include <filesystem>
#include <functional>
#include <string>

namespace quor::test {

inline std::string narrow(const String& text)
{
    return text.ToStdString(wxConvUTF8);
}

inline String pathText(const std::filesystem::path& path)
{
    return String(wxString::FromUTF8(path.c_str()));
}

// A byte-vector value holding the characters of the text.
inline Variant bytes(const std::string& text)
{
    return Variant(ByteVector(text.begin(), text.end()));
}

// The message of the system exception the action throws, or "no exception".
inline std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return toUtf8(e.message());
    }
    return "no exception";
}

} // namespace quor::test
