#include "gui/wx/GeometryHost.h"

#include <map>

#include <wx/display.h>
#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace quor::gui::wx {

namespace {

// The rectangles of tracked windows while they were last neither maximised nor iconised; an entry goes with its
// window.
std::map<const wxWindow*, wxRect>& normalRects()
{
    static std::map<const wxWindow*, wxRect> s_rects;
    return s_rects;
}

void recordNormalRect(wxWindow* window)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    if (top && !top->IsMaximized() && !top->IsIconized())
        normalRects()[window] = window->GetRect();
}

class ToolkitGeometryHost : public IGeometryHost {
public:
    int displayCount() const override { return static_cast<int>(wxDisplay::GetCount()); }
    int displayOf(const wxWindow& window) const override { return wxDisplay::GetFromWindow(&window); }
    wxRect clientArea(int display) const override
    {
        if (display < 0 || display >= displayCount())
            return wxRect();
        return wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    }
    int dpiPercent(const wxWindow& window) const override
    {
        return static_cast<int>(static_cast<unsigned>(window.GetDPI().y) * 100u / 96u);
    }
    bool isIconised(const wxWindow& window) const override
    {
        const auto* top = dynamic_cast<const wxTopLevelWindow*>(&window);
        return top && top->IsIconized();
    }
    bool isMaximised(const wxWindow& window) const override
    {
        const auto* top = dynamic_cast<const wxTopLevelWindow*>(&window);
        return top && (top->IsMaximized() || top->IsFullScreen());
    }
    wxRect rect(const wxWindow& window) const override { return window.GetRect(); }
    bool normalRect(const wxWindow& window, wxRect& rect) const override
    {
        const auto it = normalRects().find(&window);
        if (it == normalRects().end())
            return false;
        rect = it->second;
        return true;
    }
    void setRect(wxWindow& window, const wxRect& rect) override { window.SetSize(rect); }
    void maximise(wxWindow& window) override
    {
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(&window))
            top->Maximize();
    }
};

IGeometryHost* s_host = nullptr;

} // namespace

IGeometryHost& geometryHost()
{
    static ToolkitGeometryHost s_toolkitHost;
    return s_host ? *s_host : s_toolkitHost;
}

void setGeometryHost(IGeometryHost* host)
{
    s_host = host;
}

void trackNormalRect(wxWindow* window)
{
    if (!window || normalRects().count(window))
        return;
    normalRects()[window] = window->GetRect();
    auto record = [window](wxEvent& event) {
        event.Skip();
        recordNormalRect(window);
    };
    window->Bind(wxEVT_SIZE, record);
    window->Bind(wxEVT_MOVE, record);
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == window)
            normalRects().erase(window);
    });
}

} // namespace quor::gui::wx
