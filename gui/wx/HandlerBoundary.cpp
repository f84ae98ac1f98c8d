#include "gui/wx/HandlerBoundary.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/text/String.h"
#include "gui/wx/App.h"

#include <exception>

namespace quor::gui::wx {

void reportCaughtException() noexcept
{
    try {
        String message;
        try {
            throw;
        } catch (const Exception& e) {
            message = e.message();
        } catch (const std::exception& e) {
            message = String::FromUTF8(e.what());
        } catch (...) {
            message = L"unknown exception";
        }
        if (App* app = App::instance())
            app->reportException(message);
        else if (logging::Logger* logger = logging::globalLogger())
            logger->logText(logging::Level::Error, "Unhandled exception: ", message);
    } catch (...) {
        // Reporting failed as well (no memory for the text): nothing more can be done here.
    }
}

} // namespace quor::gui::wx
