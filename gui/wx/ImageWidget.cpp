#include "gui/wx/ImageWidget.h"

#include "gui/wx/IconSource.h"

#include <exception>

#include <wx/brush.h>
#include <wx/dcclient.h>

namespace quor::gui::wx {

ImageWidget::ImageWidget(wxWindow* parent, const Icon& icon, long style)
    : Panel(parent, style, L"quorpanel"), m_icon(icon)
{
    Bind(wxEVT_SIZE, &ImageWidget::onSize, this);
    updateBitmap();
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::setIcon(const Icon& icon)
{
    m_icon = icon;
    updateBitmap();
}

void ImageWidget::updateBitmap()
{
    if (!m_icon.source()) {
        m_bitmap = wxBitmap();
    } else if (m_scaleToFit) {
        // Derived sources cannot fit themselves (they throw, and the exception logged itself): they show at their
        // natural size instead.
        try {
            m_bitmap = m_icon.source()->scaledInside(GetSize());
        } catch (const std::exception&) {
            m_bitmap = m_icon.source()->bitmap(this);
        }
    } else {
        m_bitmap = m_icon.source()->bitmap(this);
        fitMinSizeToBitmap();
    }
    Refresh();
}

void ImageWidget::fitMinSizeToBitmap()
{
    if (!m_scaleToFit && m_bitmap.IsOk())
        SetMinSize(wxSize(int(m_bitmap.GetLogicalWidth()), int(m_bitmap.GetLogicalHeight())));
}

void ImageWidget::onSize(wxSizeEvent& event)
{
    if (m_scaleToFit)
        updateBitmap();
    event.Skip();
}

void ImageWidget::onPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    drawImage(dc);
}

void ImageWidget::drawImage(wxDC& dc)
{
    dc.SetBackground(wxBrush(effectiveBackgroundColour()));
    dc.Clear();
    if (!m_bitmap.IsOk())
        return;
    const wxSize client = GetClientSize();
    const int width = int(m_bitmap.GetLogicalWidth());
    const int height = int(m_bitmap.GetLogicalHeight());
    dc.DrawBitmap(m_bitmap, (client.x - width) / 2, (client.y - height) / 2, true);
}

} // namespace quor::gui::wx
