#include "gui/grid/GridCellRenderer.h"

#include "core/diag/Exception.h"
#include "core/gui/Icon.h"
#include "core/models/Model.h"
#include "core/value/Variant.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/grid/BoldFont.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/TextFitting.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include <algorithm>

namespace quor::gui::wx {

namespace {

// The DC state setters rebuild the graphics context's pen, brush or font on every call (a text colour is part of
// the font there): cells set only what differs from the DC's current state.
void useTextForeground(wxDC& dc, const wxColour& colour)
{
    if (dc.GetTextForeground() != colour)
        dc.SetTextForeground(colour);
}

void usePen(wxDC& dc, const wxPen& pen)
{
    if (dc.GetPen() != pen)
        dc.SetPen(pen);
}

int scaled5(wxWindow* window)
{
    return window ? ScaleForDpi(window, 5) : 5;
}

wxWindow* gridWindow(const GridCellContext& context)
{
    return context.grid;
}

} // namespace

// ---- IGridCellRenderer ----------------------------------------------------------------------------------------

wxRect IGridCellRenderer::checkBoxRect(const wxRect& cellRect, const CheckBoxPlacement& placement)
{
    return gridCheckBoxRect(cellRect, placement);
}

wxRect gridCheckBoxRect(const wxRect& cellRect, const CheckBoxPlacement& placement)
{
    const wxSize box = placement.window ? wxRendererNative::Get().GetCheckBoxSize(placement.window)
                                        : wxRendererNative::Get().GetCheckBoxSize(nullptr);
    if (placement.alignment == 1) {
        return wxRect(cellRect.x + (cellRect.width - box.x) / 2, cellRect.y + (cellRect.height - box.y) / 2, box.x,
                      box.y);
    }
    const int x = cellRect.x + scaled5(placement.window);
    return wxRect(x, cellRect.y + (cellRect.height - box.y) / 2, box.x, box.y);
}

void IGridCellRenderer::drawDefault(GridCellContext&)
{
    throw quor::Exception(String(L"IGridCellRenderer::drawDefault not overridden"));
}

// ---- BasicGridCellRenderPolicy --------------------------------------------------------------------------------

void BasicGridCellRenderPolicy::fetchText(GridCellContext& context)
{
    if (!context.grid)
        return;
    context.text = context.grid->cellText(int(context.row), int(context.column));
    context.grid->cellColours(context, &context.background, &context.foreground);
    if (context.dc)
        useTextForeground(*context.dc, context.foreground);
}

void BasicGridCellRenderPolicy::drawBackground(GridCellContext& context)
{
    wxDC& dc = *context.dc;
    if (!brush.IsOk() || brush.GetColour() != context.background || brush.GetStyle() != wxBRUSHSTYLE_SOLID) {
        brush.SetColour(context.background);
        brush.SetStyle(wxBRUSHSTYLE_SOLID);
    }
    if (dc.GetBrush() != brush)
        dc.SetBrush(brush);
    usePen(dc, *wxTRANSPARENT_PEN);
    dc.DrawRectangle(context.cellRect);
    if (!context.has(GridCellCheckable))
        return;
    wxWindow* window = gridWindow(context);
    const int alignment = context.grid ? context.grid->columnAlignment(int(context.column)) : 0;
    const wxRect box = gridCheckBoxRect(context.cellRect, {alignment, window});
    const int shift = box.width + 2 * scaled5(window);
    context.contentRect.x += shift;
    context.contentRect.width -= shift;
    context.cellRect = box;
    drawCheckBox(context);
}

void BasicGridCellRenderPolicy::drawCheckBox(GridCellContext& context)
{
    if (context.grid)
        context.grid->cellColours(context, &context.background, &context.foreground);
    int flags = 0;
    if (context.has(GridCellChecked))
        flags |= wxCONTROL_CHECKED;
    else if (context.has(GridCellUndetermined))
        flags |= wxCONTROL_UNDETERMINED;
    if (context.has(GridCellHot))
        flags |= wxCONTROL_CURRENT;
    if (context.has(GridCellDisabled))
        flags |= wxCONTROL_DISABLED;
    if (context.grid)
        wxRendererNative::Get().DrawCheckBox(context.grid, *context.dc, context.cellRect, flags);
}

void BasicGridCellRenderPolicy::drawText(GridCellContext& context)
{
    wxDC& dc = *context.dc;
    FontScope fontScope(dc);
    if (context.bold) {
        dc.SetFont(boldFontOf(dc.GetFont()));
        fontScope.setChanged();
    }
    if (pen.IsOk())
        usePen(dc, pen);
    if (dc.GetTextBackground() != context.background)
        dc.SetTextBackground(context.background);
    useTextForeground(dc, context.foreground);

    const bool ellipsize = context.grid && context.grid->ellipsize();
    String text = context.text;
    wxRect rect = context.contentRect;
    // A cell shows at most a few characters per pixel of its width: a huge text is cut before it is measured and
    // laid out, so that one cell cannot stall the paint.
    const size_t limit = size_t(std::max(rect.width, 1)) * 4 + 64;
    if (text.length() > limit)
        text.Truncate(limit);
    int flags = 0;
    bool shortened = false;
    bool fittedWidth = false; // the rectangle is exactly as wide as the text
    const int alignment = context.grid ? context.grid->columnAlignment(int(context.column)) : 0;
    if (alignment == 1) {
        const int w = dc.GetTextExtent(text).x;
        const int x = rect.x + (rect.width - w) / 2;
        if (!ellipsize || x >= rect.x) {
            rect = wxRect(x, rect.y, w, rect.height);
            fittedWidth = true;
        }
        flags |= wxALIGN_CENTRE_HORIZONTAL;
    } else if (alignment == 2) {
        if (ellipsize) {
            text = EllipsizeText(text, rect.width, dc);
            shortened = true;
        }
        const int w = dc.GetTextExtent(text).x;
        rect.x += rect.width - w - 1;
        rect.width = w;
        fittedWidth = true;
        flags |= wxALIGN_RIGHT;
    }
    const int vertical = context.grid ? context.grid->verticalAlignment() : 0;
    // One line of text is as tall as the font's character height; only several lines need measuring.
    const bool singleLine = text.find(L'\n') == wxString::npos;
    auto textHeight = [&] { return singleLine ? dc.GetCharHeight() : dc.GetMultiLineTextExtent(text).y; };
    if (vertical == 1) {
        const int h = textHeight();
        const int y = rect.y + (rect.height - h) / 2;
        if (!ellipsize || y >= rect.y)
            rect = wxRect(rect.x, y, rect.width, h);
        flags |= wxALIGN_CENTRE_VERTICAL;
    } else if (vertical == 2) {
        const int h = textHeight();
        rect.y += rect.height - h - 1;
        rect.height = h;
        flags |= wxALIGN_BOTTOM;
    }
    if (ellipsize && !shortened) {
        const size_t before = text.length();
        text = EllipsizeText(text, rect.width, dc);
        fittedWidth = fittedWidth && text.length() == before;
    }
    if (text.empty()) {
        // nothing to draw
    } else if (singleLine) {
        // The label placement for one line, without the label drawing's own measuring of the text: the left and
        // top edges need no extent, the others one measurement.
        int x = rect.x;
        int y = rect.y;
        if ((flags & (wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT)) && !fittedWidth) {
            const int w = dc.GetTextExtent(text).x;
            x = (flags & wxALIGN_RIGHT) ? rect.GetRight() - w + 1 : rect.x + (rect.width - w) / 2;
        }
        if (flags & (wxALIGN_CENTRE_VERTICAL | wxALIGN_BOTTOM)) {
            const int h = dc.GetCharHeight();
            y = (flags & wxALIGN_BOTTOM) ? rect.GetBottom() - h + 1 : rect.y + (rect.height - h) / 2;
        }
        dc.DrawText(text, x, y);
    } else {
        dc.DrawLabel(text, wxNullBitmap, rect, flags, -1);
    }
    usePen(dc, *wxTRANSPARENT_PEN);
}

int BasicGridCellRenderPolicy::preferredHeight(wxWindow* window) const
{
    return (window ? window->GetCharHeight() : 0) + 2 * verticalMargin;
}

int BasicGridCellRenderPolicy::preferredWidth(GridCellContext& context) const
{
    const int text = context.dc ? context.dc->GetTextExtent(context.text).x : 0;
    return text + 2 * (horizontalMargin + scaled5(gridWindow(context)));
}

wxSize BasicGridCellRenderPolicy::preferredSize(GridCellContext& context) const
{
    const wxSize text = context.dc ? context.dc->GetTextExtent(context.text) : wxSize();
    return wxSize(text.x + 2 * horizontalMargin, text.y + 2 * verticalMargin);
}

wxSize BitmapGridCellRenderPolicy::preferredSize(GridCellContext& context) const
{
    wxSize size = BasicGridCellRenderPolicy::preferredSize(context);
    if (bitmap.IsOk()) {
        size.x += bitmap.GetLogicalWidth() + horizontalMargin;
        size.y = std::max(size.y, int(bitmap.GetLogicalHeight()));
    }
    return size;
}

// ---- AbstractBitmapGridCellRenderer ---------------------------------------------------------------------------

void AbstractBitmapGridCellRenderer::paintBitmap(GridCellContext& context)
{
    BitmapGridCellRenderPolicy& p = m_policy;
    const bool valid = p.bitmap.IsOk();
    int x = 0;
    int y = 0;
    if (valid) {
        const int bw = int(p.bitmap.GetLogicalWidth());
        const int bh = int(p.bitmap.GetLogicalHeight());
        y = context.contentRect.y + (context.contentRect.height - bh) / 2;
        context.contentRect.width -= p.horizontalMargin + bw;
        if (p.bitmapOnRight) {
            x = context.contentRect.x + context.contentRect.width - 1;
        } else {
            x = context.contentRect.x;
            context.contentRect.x += p.horizontalMargin + bw;
        }
    }
    const int before = context.contentRect.x;
    p.drawBackground(context);
    if (!p.bitmapOnRight)
        x += context.contentRect.x - before;
    if (valid)
        context.dc->DrawBitmap(p.bitmap, x, y, true);
}

void AbstractBitmapGridCellRenderer::draw(GridCellContext& context)
{
    prepare(context);
    m_policy.deflate(context);
    paintBitmap(context);
    m_policy.drawText(context);
}

int AbstractBitmapGridCellRenderer::preferredHeight(wxWindow* window)
{
    return std::max(m_policy.preferredHeight(window), m_minHeight);
}

int AbstractBitmapGridCellRenderer::preferredWidth(GridCellContext& context)
{
    return m_policy.preferredWidth(context) + m_bitmapWidth;
}

wxRect AbstractBitmapGridCellRenderer::editorRect(GridCellContext& context)
{
    wxRect rect = context.cellRect;
    rect.x += m_bitmapWidth + m_insetLeft;
    rect.y += m_insetTop;
    rect.width -= m_bitmapWidth + m_insetLeft + m_insetRight;
    rect.height -= m_insetTop + m_insetBottom;
    context.cellRect = rect;
    context.contentRect = rect;
    return rect;
}

wxSize AbstractBitmapGridCellRenderer::preferredSize(GridCellContext& context)
{
    return m_policy.preferredSize(context);
}

void AbstractBitmapGridCellRenderer::drawParts(GridCellContext& context, int parts)
{
    if (parts & GridCellMargins)
        m_policy.deflate(context);
    if (parts & GridCellBackground)
        paintBitmap(context);
    if (parts & GridCellText)
        m_policy.drawText(context);
}

void AbstractBitmapGridCellRenderer::drawBitmap(GridCellContext& context, const wxBitmap& bitmap)
{
    m_policy.bitmap = bitmap;
    m_policy.deflate(context);
    paintBitmap(context);
    m_policy.drawText(context);
}

void AbstractBitmapGridCellRenderer::drawIcon(GridCellContext& context, const std::shared_ptr<IconSource>& icon)
{
    drawBitmap(context, icon ? icon->bitmap(context.grid) : wxBitmap());
}

void AbstractBitmapGridCellRenderer::useStandardEditorInsets()
{
    m_insetLeft = 0;
    m_insetTop = 2;
    m_insetRight = 2;
    m_insetBottom = 1;
}

// ---- BitmapGridCellRenderer -----------------------------------------------------------------------------------

BitmapGridCellRenderer::BitmapGridCellRenderer(BitmapProvider provider, int size)
    : AbstractBitmapGridCellRenderer(size), m_provider(provider)
{
}

BitmapGridCellRenderer::BitmapGridCellRenderer(int size)
    : AbstractBitmapGridCellRenderer(size), m_provider{this, &BitmapGridCellRenderer::modelBitmap}
{
}

void BitmapGridCellRenderer::draw(GridCellContext& context)
{
    prepare(context);
    wxBitmap bitmap;
    if (m_provider)
        m_provider.function(m_provider.object, context, bitmap);
    drawBitmap(context, bitmap);
}

int BitmapGridCellRenderer::preferredWidth(GridCellContext& context)
{
    int width = AbstractBitmapGridCellRenderer::preferredWidth(context);
    if (m_provider) {
        wxBitmap bitmap;
        m_provider.function(m_provider.object, context, bitmap);
        if (bitmap.IsOk())
            width += std::max(int(bitmap.GetLogicalWidth()) - m_bitmapWidth, 0);
    }
    return width;
}

void BitmapGridCellRenderer::modelBitmap(void*, GridCellContext& context, wxBitmap& out)
{
    out = wxBitmap();
    quor::Model* model = context.grid ? context.grid->model() : nullptr;
    if (!model)
        return;
    const quor::ModelIndex index = context.grid->index(int(context.row), int(context.column));
    Variant value;
    if (model->isExpanded(index))
        value = model->data(index, 11);
    if (value.type() == Variant::Type::Invalid || !model->isExpanded(index))
        value = model->data(index, 10);
    if (value.type() == Variant::Type::Icon) {
        const Icon icon = value.toIcon();
        out = icon.isEmpty() ? wxBitmap() : icon.bitmap(context.grid);
    } else if (value.type() == Variant::Type::Bitmap) {
        out = value.toBitmap();
    }
}

} // namespace quor::gui::wx
