// The header control: a row of column captions drawn by the library that the user clicks, right-clicks and resizes
// by dragging the dividers, with sort arrows, optional images and a horizontal offset that follows a grid's scroll
// position. It reports the user's actions as QuorWxHeaderEvent events.
#pragma once

#include "core/text/String.h"
#include "gui/grid/HeaderCtrlEvent.h"

#include <vector>

#include <wx/control.h>

class wxDC;
class wxImageList;
class wxMouseCaptureLostEvent;
class wxPaintEvent;
class wxSizeEvent;

class QuorWxHeaderCtrl : public wxControl {
public:
    // Nothing is created: for two-step creation.
    QuorWxHeaderCtrl();
    explicit QuorWxHeaderCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, long style = 0,
                              const wxString& name = "headerCtrl");
    ~QuorWxHeaderCtrl() override;

    // Creates the control without a border, as high as a header button of the toolkit's renderer.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, long style = 0, const wxString& name = "headerCtrl");

    // ---- items ----

    // The width every inserted item starts with, whatever the item says.
    static constexpr int kInitialItemWidth = 80;

    int itemCount() const { return int(m_items.size()); }
    // Inserts before index (an index at or past the end appends); answers the new index, or -1 after logging
    // "Failed to insert the item '%s' into header control!" for a negative index.
    int InsertItem(int index, const QuorWxHeaderItem& item);
    // A left-aligned item with the caption.
    int insertColumn(int index, const quor::String& text);
    // Fills the width always, and the caption (at most 512 characters), alignment, image and state as the item's
    // mask asks; the sort too.
    bool GetItem(int index, QuorWxHeaderItem& item) const;
    // Applies the caption, image and state as the mask asks. The format is always replaced: the image shows only
    // with the image bit in the mask, the alignment is the item's with the alignment bit and left without it, and
    // the sort arrow is the item's.
    bool SetItem(int index, const QuorWxHeaderItem& item);
    bool setItemText(int index, const quor::String& text);
    quor::String itemText(int index) const;
    // 0 for an index out of range.
    int itemWidth(int index) const;
    // Negative widths count as 0.
    void setItemWidth(int index, int width);
    // QuorWxHeaderItem::AlignLeft, AlignRight or AlignCentre; left for an index out of range.
    int itemAlignment(int index) const;
    void deleteFirstItem();

    QuorWxHeaderSort sortIndicator(int index) const;
    void setSortArrow(int index, QuorWxHeaderSort sort);
    // The arrow on the one item, none on every other.
    void setSortIndicatorOnly(int index, QuorWxHeaderSort sort);

    // The images the items show; owned when `owned` (deleted when replaced or with the control). A previous list
    // that was owned is deleted.
    void setImageList(wxImageList* images, bool owned = false);
    wxImageList* imageList() const { return m_images; }
    // -1 when the index is out of range.
    int itemImage(int index) const;
    // Whether the item shows its image (set with the image bit of the mask, or by setItemImage).
    bool itemShowsImage(int index) const { return validIndex(index) && m_items[std::size_t(index)].showsImage; }
    // The image index alone; a negative index shows no image.
    void setItemImage(int index, int image);

    // ---- scrolling and geometry ----

    // 0 or negative: minus the horizontal scroll position of the grid the header follows.
    int scrollOffset() const { return m_scrollOffset; }
    // The header shows its items moved left by position pixels.
    void setScrollOffset(int position);
    // The item's rectangle in client coordinates (the scroll offset applied, the full client height); empty for an
    // index out of range.
    wxRect itemRect(int index) const;
    // The first item whose rectangle contains the point, or -1.
    int itemAt(const wxPoint& point) const;
    // The item whose right divider is within the grip distance of x (the nearest; the last of equals, so that a
    // column of width 0 can be dragged open again), or -1.
    int dividerAt(int x) const;
    // Half the width of the band around a divider that starts a drag, in pixels at the window's DPI.
    int dividerGrip() const;
    int totalItemWidth() const;

    // The item drawn hot (under the pointer), the one pressed, the one whose divider is dragged; -1 for none.
    int hotItem() const { return m_hotItem; }
    int pressedItem() const { return m_pressedItem; }
    int trackedItem() const { return m_trackedItem; }

    // ---- painting ----

    // Draws the whole control as it is now into a DC of the client size: the toolkit's header buttons in the light
    // theme, flat items in the dark theme; the strip past the last item in the window colour.
    void draw(wxDC& dc) const;

    // ---- toolkit ----

    void SetWindowStyleFlag(long style) override;
    wxVisualAttributes GetDefaultAttributes() const override;
    // The default GUI font; the colours are left unset.
    static wxVisualAttributes GetClassDefaultAttributes(wxWindowVariant variant = wxWINDOW_VARIANT_NORMAL);

protected:
    wxSize DoGetBestSize() const override;
    // Redraws the control without the virtual Refresh, which a derived class may use to re-read its items.
    void repaint();

private:
    struct Item {
        quor::String text;
        int image = 0;
        bool showsImage = false;
        int alignment = QuorWxHeaderItem::AlignLeft;
        int width = kInitialItemWidth;
        QuorWxHeaderSort sort = QuorWxHeaderSort::None;
        bool focused = false;
    };

    bool validIndex(int index) const { return index >= 0 && index < itemCount(); }
    // Answers whether the event was allowed (not vetoed).
    bool sendHeaderEvent(wxEventType type, int column, int width, const wxPoint& point);
    void drawLightItem(wxDC& dc, int index, const wxRect& rect) const;
    void drawDarkItem(wxDC& dc, int index, const wxRect& rect) const;
    void setHotItem(int item);
    void updateCursor(const wxPoint& point);
    int trackWidth(int x) const;
    // Ends a divider drag with the width at pointer x and sends HeaderEndTrack.
    void endTrack(int x);

    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onContextMenu(wxContextMenuEvent& event);

    std::vector<Item> m_items;
    int m_scrollOffset = 0;
    int m_pressedItem = -1;
    bool m_pressedOver = false;
    int m_hotItem = -1;
    int m_trackedItem = -1;
    int m_trackGrab = 0; // x of the press minus the divider's x
    wxImageList* m_images = nullptr;
    bool m_ownsImages = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(QuorWxHeaderCtrl);
};
