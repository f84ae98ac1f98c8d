// Cell renderers: every cell of every grid is painted by one. A renderer fetches the cell's text and colours from
// the grid, fills the background, draws an optional check box and bitmap, and the text with the grid's alignment.
#pragma once

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "gui/grid/GridCell.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>

#include <memory>

namespace quor::gui::wx {

class IconSource;

// The check box rectangle of a cell, shared by every renderer: the themed box size, centred in the cell for a
// centred column, else 5 scaled pixels from the cell's left edge and centred vertically.
wxRect gridCheckBoxRect(const wxRect& cellRect, const CheckBoxPlacement& placement);

// The renderer interface, reference counted (the grid holds its default renderer through RCPtr).
class IGridCellRenderer : public quor::RCObject {
public:
    ~IGridCellRenderer() override = default;
    virtual void draw(GridCellContext& context) = 0;
    virtual int preferredHeight(wxWindow* window) = 0;
    virtual int preferredWidth(GridCellContext& context) = 0;
    virtual wxRect editorRect(GridCellContext& context) = 0;
    virtual wxSize preferredSize(GridCellContext& context) = 0;
    virtual void drawParts(GridCellContext& context, int parts) = 0;
    // The check box of a cell: centred for centred columns, else 5 scaled pixels from the left edge.
    virtual wxRect checkBoxRect(const wxRect& cellRect, const CheckBoxPlacement& placement);
    virtual void prepare(GridCellContext& context) = 0;
    // Plain drawing for renderers that fall back to it; throws quor::Exception unless overridden.
    virtual void drawDefault(GridCellContext& context);
};

// The interface plus its count (kept as a name of its own for derived renderers).
class GridCellRenderer : public IGridCellRenderer {};

// Text cells: margins, background (with check box) and aligned text.
class BasicGridCellRenderPolicy {
public:
    int horizontalMargin = 2;
    int verticalMargin = 2;
    wxPen pen;     // selected while the text is drawn
    wxBrush brush; // recoloured to every cell's background

    // The grid's text and colours for the context; the foreground becomes the DC's text colour.
    void fetchText(GridCellContext& context);
    void drawBackground(GridCellContext& context);
    void drawCheckBox(GridCellContext& context);
    void drawText(GridCellContext& context);
    int preferredHeight(wxWindow* window) const;
    int preferredWidth(GridCellContext& context) const;
    wxSize preferredSize(GridCellContext& context) const;
    wxRect editorRect(GridCellContext& context) const { return context.contentRect; }
    void deflate(GridCellContext& context) const { context.contentRect.Deflate(horizontalMargin, verticalMargin); }
};

// Bitmap plus text cells.
class BitmapGridCellRenderPolicy : public BasicGridCellRenderPolicy {
public:
    wxBitmap bitmap;
    bool bitmapOnRight = false;

    wxSize preferredSize(GridCellContext& context) const;
};

// Binds a render policy to the renderer interface.
template <class Policy> class TemplateGridCellRenderer : public GridCellRenderer {
public:
    void draw(GridCellContext& context) override
    {
        prepare(context);
        m_policy.deflate(context);
        m_policy.drawBackground(context);
        m_policy.drawText(context);
    }
    int preferredHeight(wxWindow* window) override { return m_policy.preferredHeight(window); }
    int preferredWidth(GridCellContext& context) override { return m_policy.preferredWidth(context); }
    wxRect editorRect(GridCellContext& context) override { return m_policy.editorRect(context); }
    wxSize preferredSize(GridCellContext& context) override { return m_policy.preferredSize(context); }
    void drawParts(GridCellContext& context, int parts) override
    {
        if (parts & GridCellMargins)
            m_policy.deflate(context);
        if (parts & GridCellBackground)
            m_policy.drawBackground(context);
        if (parts & GridCellText)
            m_policy.drawText(context);
    }
    void prepare(GridCellContext& context) override { m_policy.fetchText(context); }

    Policy& policy() { return m_policy; }
    const Policy& policy() const { return m_policy; }

protected:
    Policy m_policy;
};

// The text renderer; a copy starts its own count and shares pen and brush.
class BasicGridCellRenderer : public TemplateGridCellRenderer<BasicGridCellRenderPolicy> {
public:
    BasicGridCellRenderer() = default;
    BasicGridCellRenderer(const BasicGridCellRenderer& other) : TemplateGridCellRenderer(other) {}
};

// The renderer a grid uses when it is given none.
class DefaultGridCellRenderer : public BasicGridCellRenderer {};

// Bitmap plus text, with a reserved bitmap column, a minimum height and editor insets.
class AbstractBitmapGridCellRenderer : public TemplateGridCellRenderer<BitmapGridCellRenderPolicy> {
public:
    explicit AbstractBitmapGridCellRenderer(int size) : m_minHeight(size), m_bitmapWidth(size) {}

    void draw(GridCellContext& context) override;
    int preferredHeight(wxWindow* window) override;
    int preferredWidth(GridCellContext& context) override;
    wxRect editorRect(GridCellContext& context) override;
    wxSize preferredSize(GridCellContext& context) override;
    void drawParts(GridCellContext& context, int parts) override;

    // Stores the bitmap, deflates by the margins, paints the bitmap and background, then the text.
    void drawBitmap(GridCellContext& context, const wxBitmap& bitmap);
    // The icon rendered for the grid's DPI (nothing for an empty pointer), then as drawBitmap.
    void drawIcon(GridCellContext& context, const std::shared_ptr<IconSource>& icon);
    void setBitmapWidth(int width) { m_bitmapWidth = width; }
    void setMinHeight(int height) { m_minHeight = height; }
    void useStandardEditorInsets();
    int bitmapWidth() const { return m_bitmapWidth; }
    int minHeight() const { return m_minHeight; }

protected:
    // The bitmap policy's background step: places the bitmap, draws the background and check box, then the bitmap.
    void paintBitmap(GridCellContext& context);

    int m_minHeight = 0;
    int m_bitmapWidth = 0;
    int m_insetLeft = 0;
    int m_insetTop = 0;
    int m_insetRight = 0;
    int m_insetBottom = 0;
};

// A bitmap renderer whose bitmap comes from a provider (by default the model's decoration roles).
class BitmapGridCellRenderer : public AbstractBitmapGridCellRenderer {
public:
    struct BitmapProvider {
        void* object = nullptr;
        void (*function)(void* object, GridCellContext& context, wxBitmap& out) = nullptr;
        explicit operator bool() const { return function != nullptr; }
    };

    BitmapGridCellRenderer(BitmapProvider provider, int size);
    explicit BitmapGridCellRenderer(int size);
    BitmapGridCellRenderer(const BitmapGridCellRenderer&) = delete;
    BitmapGridCellRenderer& operator=(const BitmapGridCellRenderer&) = delete;

    void draw(GridCellContext& context) override;
    int preferredWidth(GridCellContext& context) override;
    void setBitmapProvider(BitmapProvider provider) { m_provider = provider; }

    // The model's decoration: role 11 of an expanded index when set, else role 10 (icon or bitmap).
    static void modelBitmap(void* object, GridCellContext& context, wxBitmap& out);

private:
    BitmapProvider m_provider;
};

} // namespace quor::gui::wx
