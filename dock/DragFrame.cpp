#include "dock/DragFrame.h"

#include "dock/DockCaption.h"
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
    return createForCaption(parent, component ? component->title() : quor::String(), icon);
}

DragFrame* DragFrame::createForCaption(wxWindow* parent, const quor::String& title, const quor::gui::wx::Icon& icon)
{
    auto* frame = new DragFrame(parent);
    // A caption without owner: the title and icon of what is dragged, at least 150 x 20.
    auto* caption = new DockCaption(frame, title, nullptr);
    caption->setIcon(icon);
    caption->fitWidthToTitle();
    const wxSize size(std::max(kCaptionMinWidth, caption->GetMinSize().x + (icon.isEmpty() ? 0 : icon.size(caption).x)),
                      std::max(kCaptionMinHeight, caption->GetMinSize().y));
    caption->SetMinSize(wxSize(size.x, -1));
    caption->SetMaxSize(wxSize(-1, -1));
    caption->SetSize(size);
    frame->setContent(caption);
    frame->SetClientSize(size);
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
