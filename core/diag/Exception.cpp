#include "core/diag/Exception.h"

#include <cerrno>
#include <cstring>

#include "core/diag/Logger.h"
#include "core/text/CodePage.h"

namespace quor {

Exception::Exception(const String& message) : std::runtime_error(toNarrow(message)), m_message(message)
{
    writeToLog();
}

Exception::Exception(const String& message, const String& detail)
    : std::runtime_error(toNarrow(message)), m_message(message), m_detail(detail)
{
    writeToLog();
}

Exception::Exception(const String& message, NoLog) : std::runtime_error(toNarrow(message)), m_message(message)
{
}

Exception::~Exception() = default;

void Exception::appendMessage(const String& text)
{
    m_message += text;
    writeToLog();
}

void Exception::writeToLog() const
{
    if (logging::Logger* logger = logging::globalLogger())
        logger->logException(m_message);
}

WinApiException::WinApiException(const String& message, uint32_t errorCode)
    : Exception(message + L"\r\n\r\n" + systemErrorText(errorCode)), m_errorCode(errorCode)
{
}

WinApiException::WinApiException(uint32_t errorCode) : Exception(systemErrorText(errorCode)), m_errorCode(errorCode)
{
}

RegistryException::RegistryException(const String& message) : WinApiException(message, static_cast<uint32_t>(errno))
{
}

OperationAbortedException::OperationAbortedException() : Exception(String(L"Operation Aborted"))
{
}

namespace detail {

void throwNarrowCastError(const char* toName, const char* fromName)
{
    std::string text = toName;
    text += " __cdecl quor::narrow_cast<";
    text += toName;
    text += ",";
    text += fromName;
    text += ">(";
    text += fromName;
    text += ") failed";
    throw narrow_cast_error(text);
}

} // namespace detail

String systemErrorText(uint32_t errorCode)
{
    // Codes beyond the range of int have no system text; strerror answers "Unknown error N" for codes it lacks.
    if (errorCode <= static_cast<uint32_t>(INT32_MAX)) {
        char buffer[256];
        const char* text = ::strerror_r(static_cast<int>(errorCode), buffer, sizeof buffer);
        if (text && *text && std::strncmp(text, "Unknown error", 13) != 0)
            return String::fromMultiByte(CP_UTF8, text);
    }
    if (errorCode >= 12000 && errorCode <= 12500)
        return translate(L"WinHTTP Error: %0").arg(errorCode).str();
    return translate(L"WinApi Error: %0").arg(errorCode).str();
}

} // namespace quor
