#include "dock/DockDropTracker.h"

#include "dock/DockPanel.h"
#include "dock/DockSplitter.h"
#include "dock/DragFrame.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/IDragHandler.h"

#include <stdexcept>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

using quor::gui::wx::Icon;

namespace {

// Margin of the outer sites from the layout area's edges and gap between the inner sites, at 96 DPI.
constexpr int kSiteMargin = 5;

// The framework's own site drawings in a 32 x 32 box: a window frame with the part the drop fills.
struct SiteDrawing {
    DockPosition position;
    const wchar_t* name;
    const char* path;
};

constexpr const char* kSiteFrame = "M 3,3 29,3 29,29 3,29 z M 5,5 5,27 27,27 27,5 z ";

constexpr SiteDrawing kSiteDrawings[] = {
    {DockPosition::Top, L"dock_top", "M 7,7 25,7 25,14 7,14 z"},
    {DockPosition::Left, L"dock_left", "M 7,7 14,7 14,25 7,25 z"},
    {DockPosition::Right, L"dock_right", "M 18,7 25,7 25,25 18,25 z"},
    {DockPosition::Bottom, L"dock_bottom", "M 7,18 25,18 25,25 7,25 z"},
    {DockPosition::Inside, L"dock_inside", "M 8,8 24,8 24,21 8,21 z M 8,22 15,22 15,25 8,25 z"},
    {DockPosition::Insert, L"dock_insert", "M 14,8 18,8 18,14 24,14 24,18 18,18 18,24 14,24 14,18 8,18 8,14 14,14 z"},
};

Icon themedOrDrawn(const wxString& name, const char* path, bool hover)
{
    if (auto* app = quor::gui::wx::App::instance()) {
        Icon icon = app->iconSource(quor::String(name));
        if (!icon.isEmpty())
            return icon;
    }
    const wxColour ink = hover ? *wxWHITE : wxColour(64, 64, 64);
    const wxColour paper = hover ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : wxColour(240, 240, 240);
    const std::string data = std::string(kSiteFrame) + path;
    return Icon::fromSvgPath(data, ink, quor::gui::wx::IconBox{0.0, 0.0, 32.0, 32.0}).withBackground(paper);
}

// The innermost shown window under the screen point, looking through everything that only shows the drag: hints,
// sites and the drag frame.
wxWindow* windowUnderDrag(const wxPoint& point)
{
    const auto skipped = [](const wxWindow* window) {
        return !window->IsShown() || quor::gui::wx::isFeedbackWindow(window) || dynamic_cast<const DockSite*>(window) ||
               dynamic_cast<const DragFrame*>(window);
    };
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* top = node->GetData();
        if (skipped(top) || top->IsBeingDeleted() || !top->GetScreenRect().Contains(point))
            continue;
        wxWindow* window = top;
        for (bool descended = true; descended;) {
            descended = false;
            const wxWindowList& children = window->GetChildren();
            for (auto child = children.GetLast(); child; child = child->GetPrevious()) {
                wxWindow* candidate = child->GetData();
                if (candidate->IsTopLevel() || skipped(candidate) || !candidate->GetScreenRect().Contains(point))
                    continue;
                window = candidate;
                descended = true;
                break;
            }
        }
        return window;
    }
    return nullptr;
}

bool isPanelComponent(const DockComponent* component)
{
    return dynamic_cast<const DockPanel*>(component) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// DockSiteIcons

const wchar_t* DockSiteIcons::name(DockPosition position)
{
    for (const SiteDrawing& drawing : kSiteDrawings) {
        if (drawing.position == position)
            return drawing.name;
    }
    return L"";
}

const DockSiteIconPair& DockSiteIcons::of(DockPosition position)
{
    static const std::vector<DockSiteIconPair> s_table = [] {
        std::vector<DockSiteIconPair> table;
        for (const SiteDrawing& drawing : kSiteDrawings) {
            const wxString name(drawing.name);
            table.push_back(
                {themedOrDrawn(name, drawing.path, false), themedOrDrawn(name + L"_hover", drawing.path, true)});
        }
        return table;
    }();
    const int index = static_cast<int>(position) - static_cast<int>(DockPosition::Top);
    if (index < 0 || index >= static_cast<int>(s_table.size()))
        throw std::out_of_range("Unable to locate dock button image");
    return s_table[size_t(index)];
}

// ---------------------------------------------------------------------------------------------------------------
// DockSite

DockSite::DockSite(wxWindow* parent, DockComponent* target, DockPosition position)
    : m_target(target), m_position(position), m_icons(DockSiteIcons::of(position))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Created hidden: Create() does not show a top-level window.
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT,
           L"DockSite");
    const wxBitmap bitmap = m_icons.normal.bitmap(this);
    SetClientSize(bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize(32, 32));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        quor::gui::wx::callAtBoundary([&] { draw(dc); });
    });
}

void DockSite::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    Refresh();
}

void DockSite::draw(wxDC& dc)
{
    const Icon& icon = m_hover && !m_icons.hover.isEmpty() ? m_icons.hover : m_icons.normal;
    const wxBitmap bitmap = icon.bitmap(this);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

// ---------------------------------------------------------------------------------------------------------------
// DockHintFrame

DockHintFrame::DockHintFrame(wxWindow* parent)
    : FeedbackWindow(parent, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))
{
    SetName(L"DockHintFrame");
}

// ---------------------------------------------------------------------------------------------------------------
// DockDropTracker

DockDropTracker::DockDropTracker(MainDockPanel* panel)
    : m_panel(panel), m_outerSites(panel && panel->mode() != 1), m_hintFrame(new DockHintFrame(panel))
{
}

DockDropTracker::~DockDropTracker()
{
    releaseSites();
    if (DockHintFrame* hint = m_hintFrame.get()) {
        m_hintFrame = nullptr;
        hint->Hide();
        hint->Destroy();
    }
}

void DockDropTracker::releaseSites()
{
    m_hoverSite = nullptr;
    for (const wxWeakRef<DockSite>& site : m_sites) {
        if (DockSite* window = site.get()) {
            window->Hide();
            window->Destroy();
        }
    }
    m_sites.clear();
}

void DockDropTracker::hideHint()
{
    if (DockHintFrame* hint = m_hintFrame.get(); hint && hint->IsShown())
        hint->Hide();
}

void DockDropTracker::update(const quor::gui::wx::DragInfo& info)
{
    auto* source = dynamic_cast<IDragDockSource*>(info.source);
    DockSite* site = siteAt(info.position);
    if (site != m_hoverSite.get()) {
        if (DockSite* previous = m_hoverSite.get())
            previous->setHover(false);
        m_hoverSite = site;
        if (site)
            site->setHover(true);
    }

    DockComponent* candidate = nullptr;
    DockPosition position = DockPosition::None;
    if (site) {
        candidate = site->target();
        position = site->position();
    } else {
        // A component that drags itself is left out of the hit test. Other sources are not asked: some of them
        // (a tab torn off a tab strip) make the component they drag when asked, which a drop does once.
        DockComponent* excluded = dynamic_cast<DockComponent*>(source);
        DockComponent* under = componentAt(info.position, excluded);
        const bool inside = acceptsInside(under, source);
        DockComponent* owner = nullptr;
        if (m_outerSites)
            owner = under ? under : m_panel;
        else
            owner = under == m_panel ? nullptr : under;
        showSites(owner, source);
        if (inside) {
            candidate = under;
            position = DockPosition::Inside;
        }
    }

    if (!candidate || (!m_outerSites && candidate == m_panel)) {
        hideHint();
        m_target.reset();
        m_position = DockPosition::None;
        return;
    }
    if (candidate == m_target.get() && position == m_position)
        return;
    m_target = candidate;
    m_position = position;

    DockLayout hint;
    if (candidate->isEmpty()) {
        hint = candidate->dockLayout();
    } else {
        DockLayout dragged;
        if (source)
            source->dragGeometry(dragged);
        hint = hintRect(source, dragged, candidate, position);
    }
    DockPanel* panel = candidate->dockPanel();
    DockHintFrame* frame = m_hintFrame.get();
    if (!panel || !frame)
        return;
    const wxRect layoutRect(hint.horz.position, hint.vert.position, hint.horz.size, hint.vert.size);
    frame->showAt(panel->layoutToScreenRect(layoutRect));
    if (frame->isTranslucent())
        frame->SetTransparent(DockHintFrame::kAlpha);
}

DockSite* DockDropTracker::siteAt(const wxPoint& screenPoint) const
{
    for (const wxWeakRef<DockSite>& site : m_sites) {
        if (DockSite* window = site.get(); window && window->GetScreenRect().Contains(screenPoint))
            return window;
    }
    return nullptr;
}

DockComponent* DockDropTracker::componentAt(const wxPoint& screenPoint, DockComponent* exclude) const
{
    if (!m_panel)
        return nullptr;
    DockPanel* found = m_panel->panelAt(screenPoint, windowUnderDrag(screenPoint));
    if (!found || found->mainDockPanel() != m_panel)
        return nullptr;
    const wxPoint client = found->ScreenToClient(screenPoint);
    const wxPoint point = found->toLayoutRect(wxRect(client, wxSize(1, 1))).GetPosition();
    DockComponent* hit = found->hitTest(point.x, point.y, exclude);
    return hit ? hit : found;
}

void DockDropTracker::showSites(DockComponent* component, IDragDockSource* source)
{
    if (m_haveSiteOwner && component == m_siteOwner.get())
        return;
    releaseSites();
    m_siteOwner = component;
    m_haveSiteOwner = true;
    if (!m_panel)
        return;
    wxWindow* content = m_panel->contentWindow();
    const wxBitmap reference = DockSiteIcons::of(DockPosition::Inside).normal.bitmap(content);
    const wxSize siteSize = reference.IsOk() ? reference.GetLogicalSize() : wxSize(32, 32);
    const int bw = siteSize.x;
    const int bh = siteSize.y;
    const int margin = quor::gui::wx::ScaleForDpi(nullptr, kSiteMargin);

    if (m_outerSites) {
        const wxRect area = m_panel->screenLayoutRect();
        const int cx = area.x + area.width / 2;
        const int cy = area.y + area.height / 2;
        for (DockPosition position :
             {DockPosition::Left, DockPosition::Right, DockPosition::Top, DockPosition::Bottom}) {
            auto* site = new DockSite(content, m_panel, position);
            m_sites.emplace_back(site);
            const wxSize own = site->GetSize();
            switch (position) {
            case DockPosition::Left:
                site->Move(area.x + margin, cy - bh / 2);
                break;
            case DockPosition::Right:
                site->Move(area.x + area.width - own.x - margin, cy - bh / 2);
                break;
            case DockPosition::Top:
                site->Move(cx - bw / 2, area.y + margin);
                break;
            default:
                site->Move(cx - bw / 2, area.y + area.height - own.y - margin);
                break;
            }
        }
    }

    if (component && !isPanelComponent(component)) {
        DockPanel* panel = component->dockPanel();
        const wxRect area = panel ? panel->layoutToScreenRect(component->rect()) : component->rect();
        const int cx = area.x + area.width / 2 - bw / 2;
        const int cy = area.y + area.height / 2 - bh / 2;
        const int gap = margin;
        bool haveBottom = false;
        for (DockPosition position : {DockPosition::Left, DockPosition::Right, DockPosition::Top, DockPosition::Bottom,
                                      DockPosition::Inside, DockPosition::Insert}) {
            DockSite* site = addSite(component, position, source);
            if (!site)
                continue;
            const wxSize own = site->GetSize();
            switch (position) {
            case DockPosition::Inside:
                site->Move(cx, cy);
                break;
            case DockPosition::Left:
                site->Move(cx - own.x - gap, cy);
                break;
            case DockPosition::Right:
                site->Move(cx + bw + gap, cy);
                break;
            case DockPosition::Top:
                site->Move(cx, cy - own.y - gap);
                break;
            case DockPosition::Bottom:
                haveBottom = true;
                site->Move(cx, cy + bh + gap);
                break;
            default:
                site->Move(haveBottom ? cx + bw + gap : cx, cy + bh + gap);
                break;
            }
        }
    }

    for (const wxWeakRef<DockSite>& site : m_sites) {
        if (DockSite* window = site.get())
            window->ShowWithoutActivating();
    }
}

DockSite* DockDropTracker::addSite(DockComponent* component, DockPosition position, IDragDockSource* source)
{
    if (!component || !m_panel || !component->canDrop(position, source, nullptr))
        return nullptr;
    auto* site = new DockSite(m_panel->contentWindow(), component, position);
    m_sites.emplace_back(site);
    return site;
}

bool DockDropTracker::acceptsInside(DockComponent* component, IDragDockSource* source) const
{
    return component && component->isEmpty() && component->canDrop(DockPosition::Inside, source, nullptr);
}

DockLayout DockDropTracker::hintRect(IDragDockSource* source, const DockLayout& dragged, DockComponent* target,
                                     DockPosition position) const
{
    DockLayout result = dragged;
    if (!target)
        return result;
    const DockLayout& own = target->dockLayout();
    result.horz.position = own.horz.position;
    result.horz.size = own.horz.size;
    result.vert.position = own.vert.position;
    result.vert.size = own.vert.size;
    if (position == DockPosition::Inside)
        return result;
    if (position == DockPosition::Insert) {
        wxRect area;
        if (target->canDrop(DockPosition::Insert, source, &area) && area.width > 0 && area.height > 0) {
            result.horz.position = own.horz.position + area.x;
            result.vert.position = own.vert.position + area.y;
            result.horz.size = area.width;
            result.vert.size = area.height;
        }
        return result;
    }
    // A trial split of stand-ins for both components tells where the dragged one would land.
    const DockComponentRef draggedStandIn(new DummyHudDockComponent);
    draggedStandIn->dockLayout() = dragged;
    const DockComponentRef targetStandIn(new DummyHudDockComponent);
    targetStandIn->dockLayout().horz = own.horz;
    targetStandIn->dockLayout().vert = own.vert;
    targetStandIn->dockLayout().priority = own.priority;
    const DockComponentRef trial(new DockSplitter);
    auto* splitter = static_cast<DockSplitter*>(trial.get());
    splitter->setRect(own.horz.position, own.vert.position, own.horz.size, own.vert.size, 0);
    splitter->takeChild(targetStandIn);
    splitter->insert(draggedStandIn, position);
    return draggedStandIn->dockLayout();
}
