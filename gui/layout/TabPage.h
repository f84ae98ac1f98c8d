// The identity of a tab's page: a page window, or a sizer whose windows sit on the page host. The empty page means
// "no page".
#pragma once

class wxSizer;
class wxWindow;

namespace quor::gui::wx {

struct TabPage {
    // True when pointer is a page window; otherwise it is a wxSizer* or null.
    bool isWindow = false;
    void* pointer = nullptr;

    TabPage() = default;
    TabPage(bool window, void* page) : isWindow(window), pointer(page) {}

    static TabPage ofWindow(wxWindow* window) { return TabPage(true, static_cast<void*>(window)); }
    static TabPage ofSizer(wxSizer* sizer) { return TabPage(false, static_cast<void*>(sizer)); }

    // The window form: the page window, null for a sizer page. The sizer form is the reverse.
    wxWindow* window() const { return isWindow ? static_cast<wxWindow*>(pointer) : nullptr; }
    wxSizer* sizer() const { return isWindow ? nullptr : static_cast<wxSizer*>(pointer); }
    bool isEmpty() const { return !isWindow && !pointer; }

    friend bool operator==(const TabPage& a, const TabPage& b)
    {
        return a.isWindow == b.isWindow && a.pointer == b.pointer;
    }
};

} // namespace quor::gui::wx
