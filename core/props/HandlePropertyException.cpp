#include "core/props/HandlePropertyException.h"

#include <atomic>

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"

namespace quor {

namespace {

std::atomic<PropertyExceptionReporter> s_reporter{nullptr};

// The system's exceptions carry their wide message; any other exception's narrow text is read as UTF-8 (and as
// Latin-1 when it is not valid UTF-8, so no text is lost).
String messageOf(const std::exception& exception)
{
    if (const auto* own = dynamic_cast<const Exception*>(&exception))
        return own->message();
    const char* text = exception.what();
    wxString wide = wxString::FromUTF8(text);
    if (wide.empty() && text && *text)
        wide = wxString(text, wxConvISO8859_1);
    return String(wide);
}

} // namespace

void setPropertyExceptionReporter(PropertyExceptionReporter reporter)
{
    s_reporter.store(reporter);
}

void HandlePropertyException(const std::exception& exception) noexcept
{
    try {
        const String message = messageOf(exception);
        bool shown = false;
        if (PropertyExceptionReporter reporter = s_reporter.load()) {
            try {
                shown = reporter(message);
            } catch (...) {
                shown = false;
            }
        }
        if (!shown) {
            if (logging::Logger* logger = logging::globalLogger())
                logger->log(logging::Level::Error, "HandlePropertyException:", message);
        }
    } catch (...) {
        // Reporting must never fail the write path that called it.
    }
}

} // namespace quor
