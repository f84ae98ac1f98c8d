#include "gui/grid/HeaderCtrl.h"

#include "core/diag/Logger.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/TextFitting.h"
#include "units/colour/SmartColour.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/weakref.h>

namespace {

using quor::builtinColour;

// Captions longer than this are cut before drawing, as the control's item text buffer holds no more.
constexpr std::size_t kHeaderCaptionMax = 512;
// Gap between an item's image and its caption.
constexpr int kHeaderImageGap = 2;
// Half width of the band around a divider that grabs it, and the caption margin of flat items, at 96 DPI.
constexpr int kHeaderDividerGrip = 4;
constexpr int kHeaderFlatTextMargin = 4;

// A copy of the bitmap at half its opacity.
wxBitmap headerHalfTransparent(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha())
        image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    const std::size_t count = std::size_t(image.GetWidth()) * std::size_t(image.GetHeight());
    for (std::size_t i = 0; i < count; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] / 2);
    return wxBitmap(image);
}

quor::String headerCaptionCut(const quor::String& text)
{
    return text.length() > kHeaderCaptionMax ? quor::String(text.Left(kHeaderCaptionMax)) : text;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(QuorWxHeaderCtrl, wxControl);

QuorWxHeaderCtrl::QuorWxHeaderCtrl() = default;

QuorWxHeaderCtrl::QuorWxHeaderCtrl(wxWindow* parent, wxWindowID id, long style, const wxString& name)
{
    Create(parent, id, style, name);
}

QuorWxHeaderCtrl::~QuorWxHeaderCtrl()
{
    if (m_ownsImages)
        delete m_images;
}

bool QuorWxHeaderCtrl::Create(wxWindow* parent, wxWindowID id, long style, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, (style & ~wxBORDER_MASK) | wxBORDER_NONE,
                           wxDefaultValidator, name))
        return false;
    Bind(wxEVT_PAINT, &QuorWxHeaderCtrl::onPaint, this);
    Bind(wxEVT_SIZE, &QuorWxHeaderCtrl::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &QuorWxHeaderCtrl::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &QuorWxHeaderCtrl::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &QuorWxHeaderCtrl::onLeftUp, this);
    Bind(wxEVT_RIGHT_UP, &QuorWxHeaderCtrl::onRightUp, this);
    Bind(wxEVT_MOTION, &QuorWxHeaderCtrl::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &QuorWxHeaderCtrl::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &QuorWxHeaderCtrl::onCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &QuorWxHeaderCtrl::onContextMenu, this);

    // The header takes the top of its parent's client area, as wide as that area.
    const int width = parent ? parent->GetClientSize().x : 0;
    SetSize(0, 0, std::max(width, 0), GetBestSize().y);
    SetInitialSize(wxSize(-1, GetBestSize().y));
    Show();
    return true;
}

// ---- items ------------------------------------------------------------------------------------------------------

int QuorWxHeaderCtrl::InsertItem(int index, const QuorWxHeaderItem& item)
{
    if (index < 0) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->log(quor::logging::Level::Error, "Failed to insert the item '", item.text,
                        "' into header control!");
        return -1;
    }
    Item added;
    added.image = item.image;
    if (item.mask & QuorWxHeaderItem::MaskState)
        added.focused = (item.state & QuorWxHeaderItem::StateFocused) != 0;
    if (item.mask & QuorWxHeaderItem::MaskText)
        added.text = item.text;
    added.showsImage = (item.mask & QuorWxHeaderItem::MaskImage) != 0;
    added.sort = item.sort;
    if (item.mask & QuorWxHeaderItem::MaskAlignment)
        added.alignment = item.alignment;
    const int at = std::min(index, itemCount());
    m_items.insert(m_items.begin() + at, added);
    InvalidateBestSize();
    repaint();
    return at;
}

int QuorWxHeaderCtrl::insertColumn(int index, const quor::String& text)
{
    QuorWxHeaderItem item;
    item.mask = QuorWxHeaderItem::MaskText | QuorWxHeaderItem::MaskAlignment;
    item.text = text;
    item.alignment = QuorWxHeaderItem::AlignLeft;
    return InsertItem(index, item);
}

bool QuorWxHeaderCtrl::GetItem(int index, QuorWxHeaderItem& item) const
{
    if (!validIndex(index))
        return false;
    const Item& source = m_items[std::size_t(index)];
    item.width = source.width;
    item.sort = source.sort;
    if (item.mask & QuorWxHeaderItem::MaskText)
        item.text = headerCaptionCut(source.text);
    if (item.mask & QuorWxHeaderItem::MaskAlignment)
        item.alignment = source.alignment;
    if (item.mask & QuorWxHeaderItem::MaskImage)
        item.image = source.image;
    if (item.mask & QuorWxHeaderItem::MaskState)
        item.state = source.focused ? QuorWxHeaderItem::StateFocused : 0u;
    return true;
}

bool QuorWxHeaderCtrl::SetItem(int index, const QuorWxHeaderItem& item)
{
    if (!validIndex(index))
        return false;
    Item& target = m_items[std::size_t(index)];
    if (item.mask & QuorWxHeaderItem::MaskState)
        target.focused = (item.state & QuorWxHeaderItem::StateFocused) != 0;
    if (item.mask & QuorWxHeaderItem::MaskText)
        target.text = item.text;
    if (item.mask & QuorWxHeaderItem::MaskImage)
        target.image = item.image;
    target.showsImage = (item.mask & QuorWxHeaderItem::MaskImage) != 0;
    target.sort = item.sort;
    target.alignment =
        (item.mask & QuorWxHeaderItem::MaskAlignment) ? item.alignment : int(QuorWxHeaderItem::AlignLeft);
    repaint();
    return true;
}

bool QuorWxHeaderCtrl::setItemText(int index, const quor::String& text)
{
    if (!validIndex(index))
        return false;
    if (m_items[std::size_t(index)].text != text) {
        m_items[std::size_t(index)].text = text;
        repaint();
    }
    return true;
}

quor::String QuorWxHeaderCtrl::itemText(int index) const
{
    return validIndex(index) ? m_items[std::size_t(index)].text : quor::String();
}

int QuorWxHeaderCtrl::itemWidth(int index) const
{
    return validIndex(index) ? m_items[std::size_t(index)].width : 0;
}

void QuorWxHeaderCtrl::setItemWidth(int index, int width)
{
    if (!validIndex(index))
        return;
    width = std::max(width, 0);
    if (m_items[std::size_t(index)].width == width)
        return;
    m_items[std::size_t(index)].width = width;
    InvalidateBestSize();
    repaint();
}

int QuorWxHeaderCtrl::itemAlignment(int index) const
{
    if (!validIndex(index))
        return QuorWxHeaderItem::AlignLeft;
    const int alignment = m_items[std::size_t(index)].alignment;
    return alignment == QuorWxHeaderItem::AlignRight || alignment == QuorWxHeaderItem::AlignCentre
               ? alignment
               : int(QuorWxHeaderItem::AlignLeft);
}

void QuorWxHeaderCtrl::deleteFirstItem()
{
    if (m_items.empty())
        return;
    m_items.erase(m_items.begin());
    // The states that name items by position no longer hold.
    m_hotItem = -1;
    m_pressedItem = -1;
    if (m_trackedItem >= 0) {
        m_trackedItem = -1;
        if (HasCapture())
            ReleaseMouse();
    }
    InvalidateBestSize();
    repaint();
}

QuorWxHeaderSort QuorWxHeaderCtrl::sortIndicator(int index) const
{
    return validIndex(index) ? m_items[std::size_t(index)].sort : QuorWxHeaderSort::None;
}

void QuorWxHeaderCtrl::setSortArrow(int index, QuorWxHeaderSort sort)
{
    if (!validIndex(index))
        return;
    if (sort != QuorWxHeaderSort::Ascending && sort != QuorWxHeaderSort::Descending)
        sort = QuorWxHeaderSort::None;
    m_items[std::size_t(index)].sort = sort;
    repaint();
}

void QuorWxHeaderCtrl::setSortIndicatorOnly(int index, QuorWxHeaderSort sort)
{
    for (int i = 0; i < itemCount(); ++i)
        setSortArrow(i, i == index ? sort : QuorWxHeaderSort::None);
}

void QuorWxHeaderCtrl::setImageList(wxImageList* images, bool owned)
{
    if (m_images == images) {
        m_ownsImages = owned;
        return;
    }
    if (m_ownsImages)
        delete m_images;
    m_images = images;
    m_ownsImages = owned && images;
    repaint();
}

int QuorWxHeaderCtrl::itemImage(int index) const
{
    return validIndex(index) ? m_items[std::size_t(index)].image : -1;
}

void QuorWxHeaderCtrl::setItemImage(int index, int image)
{
    if (!validIndex(index))
        return;
    m_items[std::size_t(index)].image = image;
    m_items[std::size_t(index)].showsImage = image >= 0;
    repaint();
}

// ---- scrolling and geometry -------------------------------------------------------------------------------------

void QuorWxHeaderCtrl::setScrollOffset(int position)
{
    // -INT_MIN does not exist: the farthest offset is -INT_MAX.
    const int offset = position == INT_MIN ? -INT_MAX : -position;
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    repaint();
}

wxRect QuorWxHeaderCtrl::itemRect(int index) const
{
    if (!validIndex(index))
        return wxRect();
    long long left = m_scrollOffset;
    for (int i = 0; i < index; ++i)
        left += m_items[std::size_t(i)].width;
    left = std::clamp<long long>(left, INT_MIN / 2, INT_MAX / 2);
    return wxRect(int(left), 0, m_items[std::size_t(index)].width, GetClientSize().y);
}

int QuorWxHeaderCtrl::itemAt(const wxPoint& point) const
{
    if (point.y < 0 || point.y >= GetClientSize().y)
        return -1;
    long long left = m_scrollOffset;
    for (int i = 0; i < itemCount(); ++i) {
        const long long right = left + m_items[std::size_t(i)].width;
        if (point.x >= left && point.x < right)
            return i;
        left = right;
    }
    return -1;
}

int QuorWxHeaderCtrl::dividerAt(int x) const
{
    const int grip = dividerGrip();
    int found = -1;
    long long bestDistance = grip + 1;
    long long right = m_scrollOffset;
    for (int i = 0; i < itemCount(); ++i) {
        right += m_items[std::size_t(i)].width;
        const long long distance = std::llabs(x - right);
        if (x >= right - grip && x < right + grip && distance <= bestDistance) {
            found = i;
            bestDistance = distance;
        }
    }
    return found;
}

int QuorWxHeaderCtrl::dividerGrip() const
{
    return quor::gui::wx::ScaleForDpi(const_cast<QuorWxHeaderCtrl*>(this), kHeaderDividerGrip);
}

int QuorWxHeaderCtrl::totalItemWidth() const
{
    long long total = 0;
    for (const Item& item : m_items)
        total += item.width;
    return int(std::min<long long>(total, INT_MAX));
}

// ---- painting ---------------------------------------------------------------------------------------------------

void QuorWxHeaderCtrl::draw(wxDC& dc) const
{
    const wxSize client = GetClientSize();
    const bool dark = quor::gui::wx::App::isDarkTheme();
    dc.SetFont(GetFont());
    long long right = m_scrollOffset;
    for (int i = 0; i < itemCount(); ++i) {
        const wxRect rect = itemRect(i);
        right = (long long)rect.x + rect.width;
        if (rect.width <= 0 || rect.GetRight() < 0 || rect.x >= client.x)
            continue;
        if (dark)
            drawDarkItem(dc, i, rect);
        else
            drawLightItem(dc, i, rect);
    }
    // The strip past the last item (all of the client when there are none) in the window colour.
    const int stripLeft = m_items.empty() ? 0 : int(std::clamp<long long>(right, 0, client.x));
    if (stripLeft < client.x) {
        const wxColour background = UseBgCol() ? GetBackgroundColour() : builtinColour(wxSYS_COLOUR_WINDOW);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(stripLeft, 0, client.x - stripLeft, client.y);
    }
}

void QuorWxHeaderCtrl::drawLightItem(wxDC& dc, int index, const wxRect& rect) const
{
    const Item& item = m_items[std::size_t(index)];
    wxHeaderButtonParams params;
    params.m_labelText = headerCaptionCut(item.text);
    params.m_labelFont = GetFont();
    const int alignment = itemAlignment(index);
    params.m_labelAlignment = alignment == QuorWxHeaderItem::AlignRight    ? wxALIGN_RIGHT
                              : alignment == QuorWxHeaderItem::AlignCentre ? wxALIGN_CENTER
                                                                           : wxALIGN_LEFT;
    if (item.showsImage && m_images && item.image >= 0 && item.image < m_images->GetImageCount())
        params.m_labelBitmap = m_images->GetBitmap(item.image);
    int flags = 0;
    if (index == m_hotItem)
        flags |= wxCONTROL_CURRENT;
    if (index == m_pressedItem && m_pressedOver)
        flags |= wxCONTROL_PRESSED;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    const wxHeaderSortIconType arrow = item.sort == QuorWxHeaderSort::Ascending    ? wxHDR_SORT_ICON_UP
                                       : item.sort == QuorWxHeaderSort::Descending ? wxHDR_SORT_ICON_DOWN
                                                                                   : wxHDR_SORT_ICON_NONE;
    wxDCClipper clip(dc, rect);
    wxRendererNative::Get().DrawHeaderButton(const_cast<QuorWxHeaderCtrl*>(this), dc, rect, flags, arrow, &params);
}

void QuorWxHeaderCtrl::drawDarkItem(wxDC& dc, int index, const wxRect& rect) const
{
    const Item& item = m_items[std::size_t(index)];
    const bool selected = index == m_pressedItem && m_pressedOver;
    // Later states win.
    wxColour text = builtinColour(wxSYS_COLOUR_WINDOWTEXT);
    wxColour background = builtinColour(wxSYS_COLOUR_WINDOW);
    if (index == m_hotItem) {
        text = builtinColour(wxSYS_COLOUR_BTNTEXT);
        background = builtinColour(wxSYS_COLOUR_BTNFACE);
    }
    if (selected) {
        const bool focused = HasFocus();
        text = builtinColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
        background = builtinColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
    }
    if (!IsEnabled()) {
        text = builtinColour(wxSYS_COLOUR_GRAYTEXT);
        background = builtinColour(wxSYS_COLOUR_BTNFACE);
    }

    wxDCClipper clip(dc, rect);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(rect);

    wxRect textRect = rect;
    if (item.showsImage && m_images && m_images->GetImageCount() > 0 && item.image >= 0 &&
        item.image < m_images->GetImageCount()) {
        const wxBitmap bitmap = m_images->GetBitmap(item.image);
        dc.DrawBitmap(selected ? headerHalfTransparent(bitmap) : bitmap, rect.x, rect.y, true);
        const int shift = bitmap.GetWidth() + kHeaderImageGap;
        textRect.x += shift;
        textRect.width -= shift;
    }

    // Divider on the item's last column of pixels.
    dc.SetBrush(wxBrush(builtinColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(rect.GetRight(), rect.y, 1, rect.height);

    // Sort chevron centred at the top: tip at top + 1, arms o pixels out and down (up for descending).
    if (item.sort != QuorWxHeaderSort::None) {
        const int m = rect.x + rect.width / 2;
        const int o = rect.height / 8;
        const int tipY = item.sort == QuorWxHeaderSort::Ascending ? rect.y + 1 : rect.y + o + 1;
        const int armY = item.sort == QuorWxHeaderSort::Ascending ? rect.y + o + 1 : rect.y + 1;
        // Pixel by pixel: the DC would blend a stroked diagonal.
        dc.SetBrush(wxBrush(builtinColour(wxSYS_COLOUR_BTNTEXT)));
        const int step = tipY < armY ? 1 : -1;
        for (int k = 0; k <= o; ++k) {
            dc.DrawRectangle(m - k, tipY + k * step, 1, 1);
            dc.DrawRectangle(m + k, tipY + k * step, 1, 1);
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
    }

    if (item.text.empty())
        return;
    textRect.y += selected ? 2 : 1;
    const bool centred = itemAlignment(index) == QuorWxHeaderItem::AlignCentre;
    if (!centred) {
        const int margin = quor::gui::wx::ScaleForDpi(const_cast<QuorWxHeaderCtrl*>(this), kHeaderFlatTextMargin);
        textRect.x += margin;
        textRect.width -= 2 * margin;
    }
    if (textRect.width <= 0)
        return;
    const quor::String caption = quor::gui::wx::EllipsizeText(headerCaptionCut(item.text), textRect.width, dc);
    dc.SetTextForeground(text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(caption, textRect, (centred ? wxALIGN_CENTER_HORIZONTAL : wxALIGN_LEFT) | wxALIGN_CENTER_VERTICAL);
}

void QuorWxHeaderCtrl::repaint()
{
    wxControl::Refresh(false);
}

void QuorWxHeaderCtrl::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    quor::gui::wx::callAtBoundary([&] { draw(dc); });
}

void QuorWxHeaderCtrl::onSize(wxSizeEvent& event)
{
    repaint();
    event.Skip();
}

// ---- input ------------------------------------------------------------------------------------------------------

bool QuorWxHeaderCtrl::sendHeaderEvent(wxEventType type, int column, int width, const wxPoint& point)
{
    QuorWxHeaderEvent event(type, GetId());
    event.SetEventObject(this);
    event.setColumn(column);
    event.setPoint(point);
    event.item().width = width;
    GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

int QuorWxHeaderCtrl::trackWidth(int x) const
{
    const wxRect rect = itemRect(m_trackedItem);
    return int(std::clamp<long long>((long long)x - m_trackGrab - rect.x, 0, INT_MAX / 2));
}

void QuorWxHeaderCtrl::setHotItem(int item)
{
    if (item == m_hotItem)
        return;
    m_hotItem = item;
    repaint();
}

void QuorWxHeaderCtrl::updateCursor(const wxPoint& point)
{
    const bool onDivider = m_trackedItem >= 0 || (m_pressedItem < 0 && dividerAt(point.x) >= 0);
    SetCursor(onDivider ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
}

void QuorWxHeaderCtrl::onLeftDown(wxMouseEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] {
        const wxPoint point = event.GetPosition();
        m_pressedItem = -1;
        const int divider = dividerAt(point.x);
        if (divider >= 0 && point.y >= 0 && point.y < GetClientSize().y) {
            const wxRect rect = itemRect(divider);
            wxWeakRef<QuorWxHeaderCtrl> self(this);
            const bool allowed = sendHeaderEvent(HeaderBeginTrack, divider, rect.width, point);
            if (!self || !allowed)
                return;
            m_trackedItem = divider;
            m_trackGrab = point.x - (rect.x + rect.width);
        } else {
            m_pressedItem = itemAt(point);
            m_pressedOver = m_pressedItem >= 0;
            repaint();
        }
        if (!HasCapture())
            CaptureMouse();
    });
}

void QuorWxHeaderCtrl::endTrack(int x)
{
    const int item = m_trackedItem;
    if (!validIndex(item)) {
        m_trackedItem = -1;
        return;
    }
    const int width = trackWidth(x);
    m_trackedItem = -1;
    if (HasCapture())
        ReleaseMouse();
    setItemWidth(item, width);
    sendHeaderEvent(HeaderEndTrack, item, width, wxPoint(x, 0));
}

void QuorWxHeaderCtrl::onLeftUp(wxMouseEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] {
        const wxPoint point = event.GetPosition();
        if (m_trackedItem >= 0) {
            endTrack(point.x);
            return;
        }
        const int pressed = m_pressedItem;
        m_pressedItem = -1;
        m_pressedOver = false;
        if (HasCapture())
            ReleaseMouse();
        repaint();
        if (pressed >= 0 && itemAt(point) == pressed)
            sendHeaderEvent(HeaderItemClick, pressed, itemWidth(pressed), point);
    });
}

void QuorWxHeaderCtrl::onRightUp(wxMouseEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] {
        m_pressedItem = -1;
        m_pressedOver = false;
        const wxPoint point = event.GetPosition();
        sendHeaderEvent(HeaderItemRightClick, itemAt(point), 0, point);
    });
}

void QuorWxHeaderCtrl::onMotion(wxMouseEvent& event)
{
    event.Skip();
    quor::gui::wx::callAtBoundary([&] {
        const wxPoint point = event.GetPosition();
        if (m_trackedItem >= 0) {
            const int width = trackWidth(point.x);
            if (width != itemWidth(m_trackedItem)) {
                // The click that may have been pending is off, and the column follows the pointer at once.
                m_pressedItem = -1;
                const int item = m_trackedItem;
                setItemWidth(item, width);
                wxWeakRef<QuorWxHeaderCtrl> self(this);
                const bool allowed = sendHeaderEvent(HeaderTrack, item, width, point);
                if (self && !allowed && m_trackedItem == item)
                    endTrack(point.x);
                if (!self)
                    return;
            }
            updateCursor(point);
            return;
        }
        if (m_pressedItem >= 0) {
            const bool over = itemAt(point) == m_pressedItem;
            if (over != m_pressedOver) {
                m_pressedOver = over;
                repaint();
            }
        }
        setHotItem(itemAt(point));
        updateCursor(point);
    });
}

void QuorWxHeaderCtrl::onLeave(wxMouseEvent& event)
{
    event.Skip();
    if (m_trackedItem < 0)
        setHotItem(-1);
}

void QuorWxHeaderCtrl::onCaptureLost(wxMouseCaptureLostEvent&)
{
    quor::gui::wx::callAtBoundary([&] {
        m_pressedItem = -1;
        m_pressedOver = false;
        if (m_trackedItem >= 0) {
            const int item = m_trackedItem;
            m_trackedItem = -1;
            sendHeaderEvent(HeaderEndTrack, item, itemWidth(item), wxPoint(0, 0));
        }
        repaint();
    });
}

void QuorWxHeaderCtrl::onContextMenu(wxContextMenuEvent& event)
{
    // The right click was reported as HeaderItemRightClick; the menu request of the control itself ends here.
    if (event.GetEventObject() != this)
        event.Skip();
}

// ---- toolkit ----------------------------------------------------------------------------------------------------

void QuorWxHeaderCtrl::SetWindowStyleFlag(long style)
{
    if (style == GetWindowStyleFlag())
        return;
    wxControl::SetWindowStyleFlag(style);
    repaint();
}

wxVisualAttributes QuorWxHeaderCtrl::GetDefaultAttributes() const
{
    return GetClassDefaultAttributes(GetWindowVariant());
}

wxVisualAttributes QuorWxHeaderCtrl::GetClassDefaultAttributes(wxWindowVariant)
{
    wxVisualAttributes attributes;
    attributes.font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return attributes;
}

wxSize QuorWxHeaderCtrl::DoGetBestSize() const
{
    const int height = wxRendererNative::Get().GetHeaderButtonHeight(const_cast<QuorWxHeaderCtrl*>(this));
    return wxSize(std::max(totalItemWidth(), 1), std::max(height, 1));
}
