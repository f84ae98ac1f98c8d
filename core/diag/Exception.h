#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/text/String.h"

namespace quor {

// Base of the system's exceptions: a narrow what() (the message in the ANSI code page), the wide message for the
// user and a detail text. Creating one from a message writes an Error line into the log of the run (once a global
// logger exists); copies never write.
class Exception : public std::runtime_error {
public:
    explicit Exception(const String& message);
    Exception(const String& message, const String& detail);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    virtual const String& message() const { return m_message; }
    virtual const String& detail() const { return m_detail; }

    // Appends text to the wide message and writes the exception to the log again; what() is not changed.
    void appendMessage(const String& text);

protected:
    struct NoLog {};
    // Constructs without writing the log line.
    Exception(const String& message, NoLog);

private:
    void writeToLog() const;

    String m_message;
    String m_detail;
};

// Base of failures after which the user can simply continue.
class NonFatalException : public Exception {
public:
    explicit NonFatalException(const String& message) : Exception(message) {}
};

// A broken internal invariant; its constructor writes no log line.
class InternalException : public Exception {
public:
    explicit InternalException(const String& message) : Exception(message, NoLog{}) {}
};

// A failed operating-system call: errno and its system text.
class WinApiException : public Exception {
public:
    // message + "\r\n\r\n" + systemErrorText(errorCode)
    WinApiException(const String& message, uint32_t errorCode);
    // systemErrorText(errorCode)
    explicit WinApiException(uint32_t errorCode);

    uint32_t errorCode() const { return m_errorCode; }

private:
    uint32_t m_errorCode;
};

// A failed access to the settings registry.
class RegistryException : public WinApiException {
public:
    // Takes the error code from errno at construction.
    explicit RegistryException(const String& message);
    RegistryException(const String& message, uint32_t errorCode) : WinApiException(message, errorCode) {}
    explicit RegistryException(uint32_t errorCode) : WinApiException(errorCode) {}
};

// The user or the owner of a job cancelled an operation while it waited: "Operation Aborted".
class OperationAbortedException : public Exception {
public:
    OperationAbortedException();
};

// An embedded resource (such as help content) is missing.
class ResourceNotFoundException : public Exception {
public:
    explicit ResourceNotFoundException(const String& message) : Exception(message) {}
};

// A narrowing conversion that does not fit; what() names the conversion.
class narrow_cast_error : public std::runtime_error {
public:
    explicit narrow_cast_error(const std::string& text) : std::runtime_error(text) {}
};

namespace detail {

template <class T> constexpr const char* narrowCastTypeName()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return "bool";
    else if constexpr (std::is_same_v<U, char>)
        return "char";
    else if constexpr (std::is_same_v<U, signed char>)
        return "signed char";
    else if constexpr (std::is_same_v<U, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<U, wchar_t>)
        return "wchar_t";
    else if constexpr (std::is_same_v<U, short>)
        return "short";
    else if constexpr (std::is_same_v<U, unsigned short>)
        return "unsigned short";
    else if constexpr (std::is_same_v<U, int>)
        return "int";
    else if constexpr (std::is_same_v<U, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8 && std::is_signed_v<U>)
        return "__int64";
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
        return "unsigned __int64";
    else if constexpr (std::is_same_v<U, float>)
        return "float";
    else if constexpr (std::is_same_v<U, double>)
        return "double";
    else
        return "?";
}

[[noreturn]] void throwNarrowCastError(const char* toName, const char* fromName);

} // namespace detail

// Converts value to To when it survives the round trip To -> From unchanged; otherwise throws narrow_cast_error
// "int __cdecl quor::narrow_cast<int,unsigned __int64>(unsigned __int64) failed" (with the types of the call).
template <class To, class From> To narrow_cast(From value)
{
    const To result = static_cast<To>(value);
    if (static_cast<From>(result) != value)
        detail::throwNarrowCastError(detail::narrowCastTypeName<To>(), detail::narrowCastTypeName<From>());
    return result;
}

// The operating system's text for an error number (strerror); when it has none, "WinHTTP Error: %0" for
// 12000-12500 and "WinApi Error: %0" otherwise.
String systemErrorText(uint32_t errorCode);

} // namespace quor
