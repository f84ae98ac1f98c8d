// A small panel that shows one icon: at its natural size for the window's display scale, asking for exactly that
// much room, or fitted to whatever size the layout gives it.
#pragma once

#include "core/gui/Icon.h"
#include "gui/wx/Panel.h"

#include <wx/bitmap.h>

class wxDC;
class wxPaintEvent;
class wxSizeEvent;

namespace quor::gui::wx {

class ImageWidget : public Panel {
public:
    ImageWidget(wxWindow* parent, const Icon& icon, long style = 0);
    ~ImageWidget() override;

    void setIcon(const Icon& icon);
    const Icon& icon() const { return m_icon; }
    // From now on the picture is fitted to the window's size; the next size event draws it so.
    void setScaleToFit() { m_scaleToFit = true; }
    bool scaleToFit() const { return m_scaleToFit; }
    // Draws the picture again for the current mode and size.
    void updateBitmap();
    // Outside fit mode: the minimum size becomes the picture's size.
    void fitMinSizeToBitmap();
    const wxBitmap& bitmap() const { return m_bitmap; }

    // Paints the background and the centred picture into any DC of the client size.
    void drawImage(wxDC& dc);

protected:
    void onPaint(wxPaintEvent& event) override;

private:
    void onSize(wxSizeEvent& event);

    Icon m_icon;
    wxBitmap m_bitmap;
    bool m_scaleToFit = false;
};

} // namespace quor::gui::wx
