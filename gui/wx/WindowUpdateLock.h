// Suspends the redrawing of one window while a batch of changes runs, so that the batch ends in one repaint.
// Locks nest process-wide: only the outermost lock freezes its window, and the last one to end thaws it.
#pragma once

class wxWindow;

namespace quor::gui::wx {

class WindowUpdateLock {
public:
    // A null window takes no part in the nesting.
    explicit WindowUpdateLock(wxWindow* window);
    ~WindowUpdateLock();
    WindowUpdateLock(const WindowUpdateLock&) = delete;
    WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;

    // The number of locks alive now, and the window the outermost one froze (null when none is frozen or it is
    // gone).
    static int nesting();
    static wxWindow* lockedWindow();

private:
    bool m_counted = false;
};

} // namespace quor::gui::wx
