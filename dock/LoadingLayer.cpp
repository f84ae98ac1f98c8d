#include "dock/LoadingLayer.h"

#include "gui/wx/Label.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"

#include <wx/font.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>

namespace {

// Built-in colours of the layer: its background, and the colour its text leans a fifth of the way towards.
constexpr int kLayerBackgroundColour = 15;
constexpr int kLayerTextTowardsColour = 18;
constexpr double kLayerTextFraction = 0.2;
constexpr int kLayerFontPoints = 18;

} // namespace

LoadingLayer::LoadingLayer(wxWindow* documentPanel)
    : quor::gui::wx::Panel(documentPanel, wxBORDER_NONE, quor::String(L"LoadingLayer"))
{
    Hide();
    m_label = new quor::gui::wx::Label(this, quor::translate(L"Loading..."));
    m_label->SetFont(textFont());
    setBackgroundSmartColour(quor::gui::wx::SmartColour(kLayerBackgroundColour));
    // Taken once: the layer lives only while tabs are read.
    m_label->SetForegroundColour(
        quor::gui::wx::blendBuiltinColours(kLayerBackgroundColour, kLayerTextTowardsColour, kLayerTextFraction));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    sizer->Add(m_label, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->AddStretchSpacer();
    SetSizer(sizer);
}

wxFont LoadingLayer::textFont()
{
    const wxString face = L"Segoe UI SemiLight";
    if (wxFontEnumerator::IsValidFacename(face)) {
        wxFont font(wxFontInfo(kLayerFontPoints).FaceName(face));
        if (font.IsOk())
            return font;
    }
    return wxFont(kLayerFontPoints, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

LoadingLayerSlot::~LoadingLayerSlot()
{
    if (LoadingLayer* layer = m_layer.get())
        layer->Destroy();
}

void LoadingLayerSlot::show(wxWindow* panel, wxWindow* tabControl, bool show)
{
    if (!panel)
        return;
    const wxSize client = panel->GetClientSize();
    if (show) {
        if (!m_layer) {
            auto* layer = new LoadingLayer(panel);
            m_layer = layer;
            layer->SetSize(0, 0, client.x, client.y);
            layer->Layout();
            layer->Show();
            if (tabControl) {
                tabControl->Hide();
                tabControl->Move(-client.x, -client.y);
            }
            layer->Refresh();
            layer->Update();
        }
    } else {
        if (LoadingLayer* layer = m_layer.get()) {
            layer->Raise();
            if (tabControl) {
                tabControl->Show();
                tabControl->Move(0, 0);
            }
            layer->Hide();
            layer->Destroy();
            m_layer.reset();
        }
        if (tabControl) {
            tabControl->Show();
            tabControl->Move(0, 0);
        }
    }
    panel->Refresh();
    panel->Update();
}

bool LoadingLayerSlot::isShown() const
{
    const LoadingLayer* layer = m_layer.get();
    return layer && layer->IsShown();
}
