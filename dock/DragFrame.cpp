#include "dock/DragFrame.h"

#include "dock/DockComponent.h"
#include "gui/wx/ImageWidget.h"
#include "gui/wx/Panel.h"
#include "units/colour/SmartColour.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// Built-in colour 16: the button shadow.
constexpr int kCaptionColour = 16;
constexpr int kCaptionPadding = 4;

// The caption bar a dragged window shows: its icon and title on the shadow colour.
class DragCaption : public quor::gui::wx::Panel {
public:
    DragCaption(wxWindow* parent, const quor::String& title, const quor::gui::wx::Icon& icon)
        : Panel(parent, wxBORDER_NONE), m_title(title), m_icon(icon)
    {
        SetBackgroundColour(quor::builtinColour(kCaptionColour));
        setPaintDelegate([this](wxDC& dc) { paint(dc); });
        const int iconWidth = m_icon.isEmpty() ? 0 : m_icon.size(this).x + kCaptionPadding;
        const wxSize text = GetTextExtent(m_title);
        // Never narrower or lower than the caption minimum; wider when the title needs it.
        const wxSize size(std::max(DragFrame::kCaptionMinWidth, iconWidth + text.x + 2 * kCaptionPadding),
                          std::max(DragFrame::kCaptionMinHeight, text.y + 2));
        SetMinSize(size);
        SetSize(size);
    }

private:
    void paint(wxDC& dc)
    {
        int x = kCaptionPadding;
        const wxSize client = GetClientSize();
        if (!m_icon.isEmpty()) {
            const wxBitmap bitmap = m_icon.bitmap(this);
            if (bitmap.IsOk()) {
                dc.DrawBitmap(bitmap, x, (client.y - bitmap.GetLogicalHeight()) / 2, true);
                x += int(bitmap.GetLogicalWidth()) + kCaptionPadding;
            }
        }
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        dc.DrawText(m_title, x, (client.y - dc.GetCharHeight()) / 2);
    }

    quor::String m_title;
    quor::gui::wx::Icon m_icon;
};

void makeTranslucent(DragFrame& frame)
{
    if (frame.CanSetTransparent())
        frame.SetTransparent(DragFrame::kAlpha);
}

} // namespace

DragFrame::DragFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(), parent ? parent->GetScreenPosition() : wxDefaultPosition, wxDefaultSize,
              wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
              wxString("DragFrame"))
{
    m_sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(m_sizer);
}

void DragFrame::setContent(wxWindow* content)
{
    m_content = content;
    if (content->GetParent() != this)
        content->Reparent(this);
    SetMinSize(content->GetSize());
    m_sizer->Add(content, 1, wxEXPAND);
    content->Show();
    Layout();
    Refresh();
}

DragFrame* DragFrame::createForCaption(wxWindow* parent, DockComponent* component, const quor::gui::wx::Icon& icon)
{
    auto* frame = new DragFrame(parent);
    auto* caption = new DragCaption(frame, component ? component->title() : quor::String(), icon);
    frame->setContent(caption);
    frame->SetClientSize(caption->GetMinSize());
    makeTranslucent(*frame);
    return frame;
}

DragFrame* DragFrame::createForImage(wxWindow* parent, const wxImage& image)
{
    auto* frame = new DragFrame(parent);
    auto* picture = new quor::gui::wx::ImageWidget(frame, quor::gui::wx::Icon::fromBitmap(wxBitmap(image)));
    picture->SetSize(image.GetSize());
    frame->setContent(picture);
    frame->SetClientSize(image.GetSize());
    makeTranslucent(*frame);
    return frame;
}
