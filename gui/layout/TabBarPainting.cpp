// Painting of the tab bar in its two styles: the flat style of every tab control, and the classic style with grey
// gradients and soft shadows beside each tab.
#include "gui/layout/TabBar.h"

#include "gui/wx/BufferedPaintDC.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/pen.h>

namespace quor::gui::wx {

namespace {

// Every channel from + (to - from) × t, truncated towards zero; the result is opaque.
wxColour tabLerp(const wxColour& from, const wxColour& to, double t)
{
    auto channel = [t](int a, int b) { return static_cast<unsigned char>(int(std::trunc(a + (b - a) * t)) & 0xFF); };
    return wxColour(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()), channel(from.Blue(), to.Blue()));
}

// Black on light fills, white on dark ones.
wxColour tabContrastText(const wxColour& fill)
{
    const int luma = int(0.299 * fill.Red() + 0.587 * fill.Green() + 0.114 * fill.Blue());
    return luma >= 128 ? *wxBLACK : *wxWHITE;
}

// Colours of the flat style, taken from the bar at every paint so that theme changes need no notification.
struct TabBarFlatPalette {
    explicit TabBarFlatPalette(const wxColour& barBackground)
        : background(barBackground), highlight(builtinColour(wxSYS_COLOUR_HIGHLIGHT)),
          highlightText(builtinColour(wxSYS_COLOUR_HIGHLIGHTTEXT))
    {
        hoverShade = tabLerp(background, highlight, 0.5);
        groupBackground = tabLerp(background, *wxBLACK, 0.2);
        groupHoverShade = tabLerp(hoverShade, *wxBLACK, 0.2);
        groupHighlight = tabLerp(highlight, *wxBLACK, 0.2);
    }

    wxColour background;
    wxColour highlight;
    wxColour highlightText;
    wxColour hoverShade;
    wxColour groupBackground;
    wxColour groupHoverShade;
    wxColour groupHighlight;
};

// The fixed greys of the classic style: p0 to p4 and, for the group button, the same 20 % darker.
struct TabBarClassicPalette {
    TabBarClassicPalette()
    {
        const unsigned char greys[5] = {204, 221, 221, 238, 255};
        for (int i = 0; i < 5; ++i) {
            p[i] = wxColour(greys[i], greys[i], greys[i]);
            p[i + 5] = tabLerp(p[i], *wxBLACK, 0.2);
        }
    }
    wxColour p[10];
};

wxColour tabDisabledText()
{
    return builtinColour(wxSYS_COLOUR_GRAYTEXT);
}

// One separable pass of a triangular blur (the kernel of a stack blur: weights 1, 2 ... r + 1 ... 2, 1) over the
// alpha of a row or column; pixels outside count as transparent.
void tabBlurLine(std::vector<int>& line, int radius)
{
    const int n = int(line.size());
    std::vector<int> out(line.size(), 0);
    const int total = (radius + 1) * (radius + 1);
    for (int i = 0; i < n; ++i) {
        int sum = 0;
        for (int d = -radius; d <= radius; ++d) {
            const int j = i + d;
            if (j >= 0 && j < n)
                sum += line[size_t(j)] * (radius + 1 - std::abs(d));
        }
        out[size_t(i)] = sum / total;
    }
    line.swap(out);
}

// A one-pixel horizontal line from x1 up to x2 (excluded), drawn as a filled rectangle: the toolkit's cairo DCs
// would spread a stroked line over two rows.
void tabLine(wxDC& dc, int x1, int x2, int y, const wxColour& colour)
{
    if (x2 <= x1)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x1, y, x2 - x1, 1);
}

wxBitmap& sharedTabBarBuffer()
{
    // One buffer for every tab bar.
    static wxBitmap s_buffer;
    return s_buffer;
}

} // namespace

void TabBar::onEraseBackground(wxEraseEvent& /*event*/)
{
    // The background style is wxBG_STYLE_PAINT from creation: the paint handler paints everything.
}

void TabBar::onPaint(wxPaintEvent& /*event*/)
{
    BufferedPaintDC dc(sharedTabBarBuffer(), this);
    callAtBoundary([&] { draw(dc); });
}

void TabBar::draw(wxDC& dc) const
{
    if (m_flat)
        paintFlat(dc);
    else
        paintClassic(dc);
}

// ---------------------------------------------------------------------------------------------------------------
// Flat style

void TabBar::paintFlat(wxDC& dc) const
{
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(effectiveBackgroundColour()));
    dc.DestroyClippingRegion();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(effectiveBackgroundColour()));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(GetFont());

    const int left = tabsLeft();
    const int right = tabsRight();
    const wxRect area(left, 0, right - left + 1, client.y);
    auto visible = [left, right](const TabItem& tab) {
        return tab.x + tab.width >= left && tab.x <= right && tab.width > 0;
    };
    for (const TabItem* tab : m_current->tabs)
        if (tab != m_selected && visible(*tab))
            drawFlatItem(dc, *tab, false, area);
    if (m_selected && visible(*m_selected))
        drawFlatItem(dc, *m_selected, true, area);
    dc.DestroyClippingRegion();

    const wxRect whole(0, 0, client.x, client.y);
    for (TabBarButton kind : {TabBarButton::WindowList, TabBarButton::NewTab, TabBarButton::CloseSelected,
                              TabBarButton::Group, TabBarButton::ScrollLeft, TabBarButton::ScrollRight}) {
        if (isButtonShown(kind)) {
            const TabItem& item = button(kind);
            drawFlatItem(dc, item, item.pressed, whole);
        }
    }

    const TabBarFlatPalette palette(GetBackgroundColour());
    tabLine(dc, 0, client.x, client.y - 1, palette.highlight);
}

void TabBar::drawFlatItem(wxDC& dc, const TabItem& item, bool selected, const wxRect& clip) const
{
    const TabBarFlatPalette palette(GetBackgroundColour());
    const wxRect r = itemRect(item);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(clip);

    wxColour fill;
    if (selected)
        fill = item.groupLook ? palette.groupHighlight : palette.highlight;
    else if (item.groupLook)
        fill = tabLerp(palette.groupBackground, palette.groupHoverShade, item.hoverAmount);
    else
        fill = tabLerp(palette.background, palette.hoverShade, item.hoverAmount);
    wxColour text = selected && !item.groupLook ? palette.highlightText : tabContrastText(fill);
    if (!item.enabled) {
        text = tabDisabledText();
        fill = tabLerp(fill, palette.background, 0.5);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(r);
    dc.SetTextForeground(text);

    const wxBitmap icon =
        item.info.icon.source()
            ? (item.enabled ? item.info.icon : item.info.icon.disabled()).bitmap(const_cast<TabBar*>(this))
            : wxBitmap();
    const wxRect content = drawTabIcon(dc, item, r, icon);
    dc.DestroyClippingRegion();

    if (content.width > 0) {
        const wxRect textClip = content.Intersect(clip);
        if (!textClip.IsEmpty()) {
            dc.SetClippingRegion(textClip);
            const String label = displayLabel(item);
            const wxSize extent = dc.GetTextExtent(label);
            dc.DrawText(label, content.x, content.y + content.height - extent.y - 1);
            dc.DestroyClippingRegion();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Classic style

void TabBar::paintClassic(wxDC& dc) const
{
    const wxSize client = GetClientSize();
    dc.DestroyClippingRegion();
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(GetFont());
    dc.GradientFillLinear(wxRect(0, 0, client.x, client.y), wxColour(187, 187, 187), wxColour(170, 170, 170), wxSOUTH);
    dc.SetPen(*wxTRANSPARENT_PEN);

    const int left = tabsLeft();
    const int right = tabsRight();
    const wxRect area(left, 0, right - left + 1, client.y);
    auto visible = [left, right](const TabItem& tab) { return tab.x + tab.width >= left && tab.x <= right; };

    dc.SetClippingRegion(area);
    for (const TabItem* tab : m_current->tabs)
        if (tab != m_selected)
            drawItemShadows(dc, *tab);
    dc.DestroyClippingRegion();
    for (const TabItem* tab : m_current->tabs)
        if (tab != m_selected && visible(*tab))
            drawClassicItem(dc, *tab, false, area);

    if (m_groupButton)
        drawItemShadows(dc, button(TabBarButton::Group));
    if (m_scrollButtons)
        drawItemShadows(dc, button(TabBarButton::ScrollLeft));

    if (m_selected) {
        dc.SetClippingRegion(area);
        drawItemShadows(dc, *m_selected);
        if (visible(*m_selected))
            drawClassicItem(dc, *m_selected, true, area);
        dc.DestroyClippingRegion();
    }

    for (TabBarButton kind :
         {TabBarButton::WindowList, TabBarButton::NewTab, TabBarButton::CloseSelected, TabBarButton::ScrollRight})
        if (isButtonShown(kind))
            drawItemShadows(dc, button(kind));

    const wxRect whole(0, 0, client.x, client.y);
    for (TabBarButton kind :
         {TabBarButton::WindowList, TabBarButton::NewTab, TabBarButton::CloseSelected, TabBarButton::Group}) {
        if (isButtonShown(kind)) {
            const TabItem& item = button(kind);
            drawClassicItem(dc, item, item.pressed, whole);
        }
    }
    if (m_scrollButtons) {
        // The arrows show their icons only while there is somewhere to scroll to.
        TabItem leftArrow = button(TabBarButton::ScrollLeft);
        leftArrow.showIcon = m_current->firstVisible > 0;
        drawClassicItem(dc, leftArrow, leftArrow.pressed, whole);
        TabItem rightArrow = button(TabBarButton::ScrollRight);
        rightArrow.showIcon = m_current->firstVisible < m_maxFirstVisible;
        drawClassicItem(dc, rightArrow, rightArrow.pressed, whole);
    }

    const TabBarClassicPalette palette;
    const int bottom = client.y - 1;
    tabLine(dc, 0, client.x, bottom, palette.p[4]);
    const wxColour line(170, 170, 170);
    if (!m_selected) {
        tabLine(dc, 0, client.x, bottom - 1, line);
    } else {
        // The line is broken under the visible part of the selected tab.
        const int gapStart = std::max(left, m_selected->x);
        const int gapEnd = std::min(std::max(m_selected->x + m_selected->width, gapStart), right);
        tabLine(dc, 0, gapStart, bottom - 1, line);
        tabLine(dc, gapEnd, client.x, bottom - 1, line);
    }
}

void TabBar::drawClassicItem(wxDC& dc, const TabItem& item, bool selected, const wxRect& clip) const
{
    const TabBarClassicPalette palette;
    const wxRect r = itemRect(item);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(clip);

    wxColour bottom;
    wxColour top;
    if (selected) {
        bottom = top = item.groupLook ? palette.p[9] : palette.p[4];
    } else {
        const int base = item.groupLook ? 5 : 0;
        bottom = tabLerp(palette.p[base], palette.p[base + 2], item.hoverAmount);
        top = tabLerp(palette.p[base + 1], palette.p[base + 3], item.hoverAmount);
    }
    // The one-pixel columns at both edges start a pixel lower: the top corners stay cut off.
    dc.GradientFillLinear(wxRect(r.x + 1, r.y, r.width - 2, r.height), bottom, top, wxNORTH);
    dc.GradientFillLinear(wxRect(r.x, r.y + 1, 1, r.height - 1), bottom, top, wxNORTH);
    dc.GradientFillLinear(wxRect(r.x + r.width - 1, r.y + 1, 1, r.height - 1), bottom, top, wxNORTH);
    dc.SetTextForeground(item.enabled ? tabContrastText(tabLerp(bottom, top, 0.5)) : tabDisabledText());

    const wxBitmap icon = item.info.icon.source() ? item.info.icon.bitmap(const_cast<TabBar*>(this)) : wxBitmap();
    const wxRect content = drawTabIcon(dc, item, r, icon);
    dc.DestroyClippingRegion();

    if (content.width > 0) {
        const wxRect textClip = content.Intersect(clip);
        if (!textClip.IsEmpty()) {
            dc.SetClippingRegion(textClip);
            dc.DrawText(displayLabel(item), content.x, content.y);
            dc.DestroyClippingRegion();
        }
    }
}

void TabBar::buildShadowImages(int height) const
{
    ++m_shadowBuilds;
    const int tabHeight = height - 4;
    const int width = 18;
    const int tall = height + 12;
    // An opaque black bar of the tab's height, blurred with radius 6 both ways.
    std::vector<std::vector<int>> alpha(size_t(tall), std::vector<int>(size_t(width), 0));
    for (int y = height - tabHeight + 6; y <= tabHeight + 11 && y < tall; ++y)
        for (int x = 6; x <= 11; ++x)
            alpha[size_t(y)][size_t(x)] = 255;
    constexpr int kRadius = 6;
    for (std::vector<int>& row : alpha)
        tabBlurLine(row, kRadius);
    std::vector<int> column(static_cast<size_t>(tall));
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < tall; ++y)
            column[size_t(y)] = alpha[size_t(y)][size_t(x)];
        tabBlurLine(column, kRadius);
        for (int y = 0; y < tall; ++y)
            alpha[size_t(y)][size_t(x)] = column[size_t(y)];
    }
    // Left shadow: columns 0 to 5; right: 11 to 16; middle: 6 to 11 (kept, never drawn).
    const int firstColumns[3] = {0, 11, 6};
    for (int i = 0; i < 3; ++i) {
        wxImage image(6, std::max(height, 1));
        image.SetRGB(wxRect(0, 0, 6, image.GetHeight()), 0, 0, 0);
        image.InitAlpha();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < 6; ++x)
                image.SetAlpha(x, y, static_cast<unsigned char>(alpha[size_t(y)][size_t(firstColumns[i] + x)]));
        m_shadows[size_t(i)] = wxBitmap(image, 32);
    }
}

void TabBar::drawItemShadows(wxDC& dc, const TabItem& item) const
{
    const int height = GetClientSize().y;
    if (height <= 0)
        return;
    if (!m_shadows[0].IsOk() || m_shadows[0].GetHeight() != height)
        buildShadowImages(height);
    const wxRect r = itemRect(item);
    dc.DrawBitmap(m_shadows[0], r.x - 5, 0, true);
    dc.DrawBitmap(m_shadows[1], r.x + r.width - 1, 0, true);
}

// Draws the tab's icon beside its text (when the tab shows it) and gives the rectangle left for the text.
wxRect TabBar::drawTabIcon(wxDC& dc, const TabItem& item, const wxRect& r, const wxBitmap& icon) const
{
    wxRect content = r;
    content.Deflate(ScaleForDpi(const_cast<TabBar*>(this), 4), ScaleForDpi(const_cast<TabBar*>(this), 2));
    if (icon.IsOk()) {
        const int iconX = item.info.iconOnRight ? r.x + r.width - icon.GetWidth() - 5 : r.x + 2;
        if (!item.info.iconOnRight)
            content.x += icon.GetWidth() + 4;
        content.width -= icon.GetWidth() + 4;
        if (item.showIcon)
            dc.DrawBitmap(icon, iconX, r.y + (r.height - icon.GetHeight()) / 2, true);
    }
    return content;
}

} // namespace quor::gui::wx
