#include "dock/DockTabStrip.h"

#include "dock/DockPanel.h"
#include "dock/DockedWindow.h"
#include "dock/DragFrame.h"
#include "gui/wx/BufferedPaintDC.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/IconSource.h"
#include "units/colour/TabStripColours.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

using quor::gui::wx::TabStripColours;

namespace {

// Padding left and right of a tab's content, the gap after its icon, the text band's top: all at 96 DPI.
constexpr int kTabPadding = 3;
constexpr int kTabIconGap = 4;
constexpr int kTabBandTop = 4;
// The smallest row height at 96 DPI, and the padding above and below the text.
constexpr int kTabMinRow = 20;
constexpr int kTabTextPadding = 4;

int scaled(int length, unsigned percent)
{
    return static_cast<int>(length * static_cast<int>(percent) / 100);
}

// One buffer shared by every tab strip of the process.
wxBitmap& tabStripBuffer()
{
    static wxBitmap s_buffer;
    return s_buffer;
}

// The six corners of a tab hanging from the strip's top edge, its bottom corners cut by 2 pixels.
void tabOutline(const wxRect& r, wxPoint (&points)[6])
{
    points[0] = wxPoint(r.x, r.y);
    points[1] = wxPoint(r.x + r.width - 1, r.y);
    points[2] = wxPoint(r.x + r.width - 1, r.y + r.height - 3);
    points[3] = wxPoint(r.x + r.width - 3, r.y + r.height - 1);
    points[4] = wxPoint(r.x + 2, r.y + r.height - 1);
    points[5] = wxPoint(r.x, r.y + r.height - 3);
}

} // namespace

DockTabStrip::DockTabStrip(wxWindow* parent, DockedWindowList& list, DockComponent* owner)
    : m_owner(owner), m_list(list)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel");
    const int row =
        std::max(quor::gui::wx::ScaleForDpi(this, kTabMinRow),
                 quor::gui::wx::DefaultTextHeight() + 2 * quor::gui::wx::ScaleForDpi(this, kTabTextPadding));
    SetMinSize(wxSize(-1, kBottomPad + row));
    m_list.activeChanged.connect(this, [this](DockedWindowInfo*, DockedWindowInfo*) { Refresh(); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        quor::gui::wx::BufferedPaintDC dc(tabStripBuffer(), this);
        quor::gui::wx::callAtBoundary([&] { paint(dc, quor::gui::wx::DpiScalePercent(this)); });
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Refresh();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { quor::gui::wx::callAtBoundary([&] { onLeftDown(event); }); });
}

DockTabStrip::~DockTabStrip()
{
    m_list.activeChanged.disconnect(static_cast<const quor::GuardedObject*>(this));
    destroyDragFrame();
}

void DockTabStrip::clearDragged()
{
    m_draggedInfo = nullptr;
}

const TabStripColours& DockTabStrip::colours() const
{
    static const TabStripColours s_plain(TabStripColours::Plain);
    static const TabStripColours s_named(TabStripColours::FollowPreferences);
    DockComponent* owner = m_owner.get();
    MainDockPanel* main = owner ? owner->mainDockPanel() : nullptr;
    return main && main->mode() == 1 ? s_named : s_plain;
}

DockedWindowInfoRef DockTabStrip::hitTest(const wxPoint& point) const
{
    const auto& infos = m_list.infos();
    const size_t count = std::min(infos.size(), m_tabRects.size());
    for (size_t n = 0; n < count; ++n) {
        if (m_tabRects[n].Contains(point))
            return infos[n];
    }
    return DockedWindowInfoRef();
}

void DockTabStrip::paint(wxDC& dc, unsigned scalePercent)
{
    if (scalePercent == 0)
        scalePercent = 100;
    const TabStripColours& c = colours();
    dc.SetBackground(wxBrush(c.background.toWxColour()));
    dc.Clear();
    m_tabRects.clear();
    const auto& infos = m_list.infos();
    if (infos.empty())
        return;
    m_tabRects.reserve(infos.size());
    const wxSize client = GetClientSize();
    const wxPen outline(c.outline.toWxColour(), 1);
    dc.SetPen(outline);
    dc.DrawLine(0, 0, client.x, 0);
    dc.SetFont(GetFont());

    const int bandTop = scaled(kTabBandTop, scalePercent);
    const int bandHeight = client.y - kBottomPad - bandTop;
    const int padding = scaled(kTabPadding, scalePercent);
    const int iconGap = scaled(kTabIconGap, scalePercent);
    int x = 0;
    int remaining = client.x;
    for (const DockedWindowInfoRef& info : infos) {
        if (info == m_draggedInfo || info->hidden) {
            m_tabRects.emplace_back();
            continue;
        }
        const bool current = info == m_list.active();
        wxBitmap icon;
        if (!info->icon.isEmpty() && info->icon.source())
            icon = info->icon.source()->scaled(static_cast<int>(scalePercent));
        const wxSize text = dc.GetTextExtent(info->title);
        const int natural = padding + (icon.IsOk() ? icon.GetWidth() + iconGap : 0) + text.x + padding;
        const wxRect tab(x, 0, std::max(0, std::min(natural, remaining)), current ? client.y : client.y - 1);
        const wxRect fill(tab.x + 1, tab.y, tab.width - 2, tab.height - 1);
        if (current) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(c.active.toWxColour()));
            dc.DrawRectangle(fill);
            dc.SetBrush(wxBrush(c.activeLine1.toWxColour()));
            dc.DrawRectangle(fill.x, fill.y + fill.height - 2, fill.width, 2);
        } else if (fill.width > 0 && fill.height > 0) {
            dc.GradientFillLinear(fill, c.inactive1.toWxColour(), c.inactive2.toWxColour(), wxSOUTH);
        }
        if (tab.width > 0) {
            wxPoint points[6];
            tabOutline(tab, points);
            dc.SetPen(outline);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawPolygon(6, points, 0, 0, wxODDEVEN_RULE);
            if (current) {
                dc.SetPen(wxPen(c.activeLine2.toWxColour(), 1));
                dc.DrawLines(4, points + 2);
            }
        }
        int contentX = tab.x + padding;
        if (icon.IsOk()) {
            dc.DrawBitmap(icon, contentX, bandTop + (bandHeight - icon.GetHeight()) / 2, true);
            contentX += icon.GetWidth() + iconGap;
        }
        dc.SetTextForeground(current ? c.text.toWxColour() : c.textInactive.toWxColour());
        dc.DrawText(info->title, contentX, bandTop + (bandHeight - text.y) / 2);
        m_tabRects.push_back(tab);
        // Neighbouring tabs share one pixel column.
        x += tab.width - 1;
        remaining -= tab.width - 1;
    }
}

void DockTabStrip::onLeftDown(wxMouseEvent& event)
{
    const DockedWindowInfoRef info = hitTest(event.GetPosition());
    if (!info)
        return;
    const quor::GuardedPtr<DockTabStrip> self(this);
    if (info != m_list.active())
        m_list.setActive(info);
    if (!self)
        return;
    startDrag(event.GetButton(), ClientToScreen(event.GetPosition()));
    if (self)
        Refresh();
}

void DockTabStrip::startDrag(int button, const wxPoint& screenPoint)
{
    DockComponent* owner = m_owner.get();
    MainDockPanel* main = owner ? owner->mainDockPanel() : nullptr;
    if (!main)
        return;
    quor::gui::wx::BeginDrag(main, button, screenPoint, this);
}

void DockTabStrip::destroyDragFrame()
{
    if (DragFrame* frame = m_dragFrame.get())
        frame->Destroy();
    m_dragFrame = nullptr;
}

DragFrame* DockTabStrip::beginDrag()
{
    m_draggedInfo = m_list.active();
    if (!m_draggedInfo)
        return nullptr;
    for (const DockedWindowInfoRef& info : m_list.infos()) {
        if (info != m_draggedInfo && !info->hidden) {
            m_list.setActive(info);
            break;
        }
    }
    Refresh();
    Update();
    DockComponent* owner = m_owner.get();
    MainDockPanel* main = owner ? owner->mainDockPanel() : nullptr;
    if (!main)
        return nullptr;
    destroyDragFrame();
    m_dragFrame = DragFrame::createForCaption(main->contentWindow(), m_draggedInfo->title, m_draggedInfo->icon);
    return m_dragFrame.get();
}

void DockTabStrip::dragFinished(bool notDropped)
{
    destroyDragFrame();
    const DockedWindowInfoRef info = m_draggedInfo;
    m_draggedInfo = nullptr;
    m_draggedWindows.clear();
    if (info) {
        if (notDropped)
            m_list.setActive(info);
        else if (m_list.contains(info.get()))
            m_list.remove(info);
        // The docked window shows or hides the strip for the views it has left.
        if (DockComponent* owner = m_owner.get())
            owner->layout();
    }
    Refresh();
}

void DockTabStrip::draggedComponents(std::vector<DockComponent*>& components)
{
    if (!m_draggedInfo)
        return;
    auto* window = new DockedWindow(m_draggedInfo);
    m_draggedWindows.emplace_back(window);
    components.push_back(window);
}

void DockTabStrip::dragGeometry(DockLayout& layout)
{
    if (m_draggedInfo)
        m_draggedInfo->initialLayout(layout);
    else
        layout = DockLayout();
}
