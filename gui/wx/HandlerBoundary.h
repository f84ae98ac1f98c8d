// The boundary between the toolkit's callbacks and our code: an exception that reaches it is logged and reported
// through the application, never handed on to the toolkit.
#pragma once

namespace quor::gui::wx {

// Call only inside a catch block: reports the exception being handled through the application object (which logs
// it, and the program shows it), or only logs it when there is no application object.
void reportCaughtException() noexcept;

// Runs the callable; an exception it throws is reported as above. Answers whether it returned normally.
template <class F> bool callAtBoundary(F&& callable) noexcept
{
    try {
        callable();
        return true;
    } catch (...) {
        reportCaughtException();
        return false;
    }
}

} // namespace quor::gui::wx
