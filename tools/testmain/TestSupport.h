// Helpers for tests: the private folder the run lives in, and pumping the toolkit's events.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace quor::test {

// The private folder created for this test run; HOME and the XDG folders point below it.
const std::filesystem::path& runFolder();

// A fresh, empty folder below the run folder, unique per call.
std::filesystem::path makeTempFolder(const char* tag = "t");

// Whether the toolkit's GUI side was initialised (a display was available).
bool haveGui();

// Processes the toolkit's pending events until pred() holds or the timeout passes; answers pred().
bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Processes the pending events for the given time.
void pumpFor(std::chrono::milliseconds duration);

// Held by a test for as long as it relies on the pointer or the keyboard focus of the display (synthetic input,
// focus that follows the pointer): test processes running side by side on one display take turns instead of
// moving the pointer away from each other's windows.
class DisplayInputLock {
public:
    DisplayInputLock();
    ~DisplayInputLock();
    DisplayInputLock(const DisplayInputLock&) = delete;
    DisplayInputLock& operator=(const DisplayInputLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace quor::test
