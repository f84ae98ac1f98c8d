// The small floating frame that follows the mouse while a docked window or a tab is dragged: the window's caption
// or a picture.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"

#include <wx/frame.h>

class DockComponent;
class wxImage;
class wxBoxSizer;

class DragFrame : public wxFrame {
public:
    // Smallest size of a caption frame.
    static constexpr int kCaptionMinWidth = 150;
    static constexpr int kCaptionMinHeight = 20;
    // Alpha of the frame where the system can make it translucent.
    static constexpr unsigned char kAlpha = 191;

    // At the parent's screen position, hidden until shown.
    explicit DragFrame(wxWindow* parent);

    // Reparents the window into the frame and shows it as the frame's content, at least its current size.
    void setContent(wxWindow* content);
    wxWindow* content() const { return m_content; }

    // A frame showing the component's title and icon on a caption bar, at least 150 x 20 and as wide as the title
    // needs.
    static DragFrame* createForCaption(wxWindow* parent, DockComponent* component, const quor::gui::wx::Icon& icon);
    static DragFrame* createForCaption(wxWindow* parent, const quor::String& title, const quor::gui::wx::Icon& icon);
    static DragFrame* createForImage(wxWindow* parent, const wxImage& image);

    bool AcceptsFocus() const override { return false; }

private:
    wxWindow* m_content = nullptr;
    wxBoxSizer* m_sizer;
};
