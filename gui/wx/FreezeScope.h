// Redraw suspension of a window for the length of a scope; a scope on a window that is already frozen does nothing,
// so scopes nest without thawing early.
#pragma once

class wxWindow;

namespace quor::gui::wx {

class FreezeScope {
public:
    explicit FreezeScope(wxWindow* window);
    ~FreezeScope();
    FreezeScope(const FreezeScope&) = delete;
    FreezeScope& operator=(const FreezeScope&) = delete;

    // The window this scope froze, or null.
    wxWindow* frozen() const { return m_window; }

private:
    wxWindow* m_window = nullptr;
};

} // namespace quor::gui::wx
