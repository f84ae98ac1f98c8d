#include "units/palette/PaletteGeneratorDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "units/colour/SmartColour.h"
#include "units/palette/Palette.h"

namespace zel {

using quor::String;
using quor::translate;

namespace {

constexpr int kBorder = 5;
constexpr uint32_t kBrightnessLimit = 255;
constexpr uint32_t kHueLimit = 720;
constexpr int kSeedLimit = 99999;

int toSpinValue(uint32_t value, uint32_t limit)
{
    return static_cast<int>(value < limit ? value : limit);
}

// A title followed by a divider line across the rest of the row.
wxSizer* makeDivider(wxWindow* parent, const String& title)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, title), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBorder);
    row->Add(new wxStaticLine(parent, wxID_ANY), 1, wxALIGN_CENTER_VERTICAL);
    return row;
}

} // namespace

PaletteVarianceControls::PaletteVarianceControls(wxWindow* parent, wxSizer* sizer, const String& title, uint32_t limit,
                                                 const PaletteVariance& initial)
{
    const int top = static_cast<int>(limit);
    auto* group = new wxBoxSizer(wxVERTICAL);
    group->Add(makeDivider(parent, translate(title)), 0, wxEXPAND | wxBOTTOM, kBorder);

    auto* grid = new wxFlexGridSizer(2, kBorder, kBorder);
    grid->AddGrowableCol(1);
    auto addRow = [&](const wchar_t* label, int minimum, int value) {
        auto* box = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                   minimum, top, value, title + L"." + label);
        grid->Add(new wxStaticText(parent, wxID_ANY, translate(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(box, 1, wxEXPAND);
        return box;
    };
    m_minimum = addRow(L"Minimum", 0, toSpinValue(initial.minimum, limit));
    m_maximum = addRow(L"Maximum", 0, toSpinValue(initial.maximum, limit));
    m_step = addRow(L"Step", 1, toSpinValue(initial.step, limit));
    group->Add(grid, 0, wxEXPAND | wxLEFT, kBorder * 2);
    m_sequential = new wxCheckBox(parent, wxID_ANY, translate(L"Sequential"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, title + L".Sequential");
    m_sequential->SetValue(initial.sequential != 0);
    group->Add(m_sequential, 0, wxLEFT | wxTOP, kBorder * 2);
    sizer->Add(group, 0, wxEXPAND | wxALL, kBorder);

    m_minimum->Bind(wxEVT_SPINCTRL, &PaletteVarianceControls::onMinimum, this);
    m_maximum->Bind(wxEVT_SPINCTRL, &PaletteVarianceControls::onMaximum, this);
    m_step->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { changed.emit(); });
    m_sequential->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { changed.emit(); });
}

void PaletteVarianceControls::onMinimum(wxSpinEvent&)
{
    // Setting a value programmatically sends no event, so the partner box does not bounce back.
    if (m_minimum->GetValue() > m_maximum->GetValue())
        m_maximum->SetValue(m_minimum->GetValue());
    changed.emit();
}

void PaletteVarianceControls::onMaximum(wxSpinEvent&)
{
    if (m_maximum->GetValue() < m_minimum->GetValue())
        m_minimum->SetValue(m_maximum->GetValue());
    changed.emit();
}

void PaletteVarianceControls::read(PaletteVariance& variance) const
{
    variance.minimum = static_cast<uint32_t>(m_minimum->GetValue());
    variance.maximum = static_cast<uint32_t>(m_maximum->GetValue());
    variance.step = static_cast<uint32_t>(m_step->GetValue());
    variance.sequential = m_sequential->GetValue() ? 1 : 0;
}

PaletteGeneratorDialog::PaletteGeneratorDialog(wxWindow* parent, Palette* palette)
    : wxDialog(parent, wxID_ANY, translate(L"Generate Palette"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, L"PaletteGeneratorDialog"),
      m_palette(palette)
{
    if (palette)
        m_savedText = palette->toXmlText();

    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(new wxStaticText(this, wxID_ANY, translate(L"Channel Mode")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 kBorder);
    m_mode = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, L"mode");
    const struct {
        const wchar_t* text;
        ColourRestrictions::Mode mode;
    } modes[] = {
        {L"All", ColourRestrictions::All},
        {L"Grayscale", ColourRestrictions::Grayscale},
        {L"Red = Green", ColourRestrictions::RedEqualsGreen},
        {L"Green = Blue", ColourRestrictions::GreenEqualsBlue},
        {L"Red = Blue", ColourRestrictions::RedEqualsBlue},
    };
    for (const auto& item : modes) {
        const int at = m_mode->Append(translate(item.text));
        m_mode->SetClientData(at, reinterpret_cast<void*>(static_cast<uintptr_t>(item.mode)));
        if (item.mode == m_initial.mode && m_mode->GetSelection() == wxNOT_FOUND)
            m_mode->SetSelection(at);
    }
    modeRow->Add(m_mode, 1, wxEXPAND);
    sizer->Add(modeRow, 0, wxEXPAND | wxALL, kBorder);

    m_brightness =
        std::make_unique<PaletteVarianceControls>(this, sizer, L"Brightness", kBrightnessLimit, m_initial.brightness);
    m_hue = std::make_unique<PaletteVarianceControls>(this, sizer, L"Hue", kHueLimit, m_initial.hue);

    auto* seedRow = new wxBoxSizer(wxHORIZONTAL);
    m_seed = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                            kSeedLimit, static_cast<int>(m_initial.seed), L"seed");
    seedRow->Add(m_seed, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBorder);
    auto* newSeed = new wxButton(this, wxID_ANY, translate(L"New Seed"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, L"newSeed");
    seedRow->Add(newSeed, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(seedRow, 0, wxEXPAND | wxALL, kBorder);

    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, translate(L"&Ok")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, translate(L"&Cancel")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, kBorder);
    SetSizerAndFit(sizer);

    m_brightness->changed.connect([this] { regenerate(); });
    m_hue->changed.connect([this] { regenerate(); });
    m_seed->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { regenerate(); });
    m_mode->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { regenerate(); });
    newSeed->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onNewSeed(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onOk(); }, wxID_OK);
    // Escape reaches the dialog as a click of the wxID_CANCEL button.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &PaletteGeneratorDialog::onClose, this);

    regenerate();
}

PaletteGeneratorDialog::~PaletteGeneratorDialog()
{
    // The controls' handlers refer to the variance groups: the windows go first.
    DestroyChildren();
}

PaletteGeneratorSettings PaletteGeneratorDialog::readSettings() const
{
    PaletteGeneratorSettings settings = m_initial;
    settings.seed = static_cast<uint32_t>(m_seed->GetValue());
    m_brightness->read(settings.brightness);
    m_hue->read(settings.hue);
    const int selected = m_mode->GetSelection();
    if (selected != wxNOT_FOUND)
        settings.mode = static_cast<ColourRestrictions::Mode>(
            reinterpret_cast<uintptr_t>(m_mode->GetClientData(static_cast<unsigned>(selected))));
    settings.background = quor::gui::wx::SmartColour::parse(L"Preferences/GraphBackground").value();
    settings.tolerance = 32;
    return settings;
}

void PaletteGeneratorDialog::regenerate()
{
    Palette* palette = m_palette.get();
    if (!palette)
        return;
    PaletteGenerator generator(readSettings());
    generator.generate(*palette);
}

void PaletteGeneratorDialog::onNewSeed()
{
    m_seed->SetValue(static_cast<int>(newPaletteSeed()));
    regenerate();
}

void PaletteGeneratorDialog::onOk()
{
    end(wxID_OK);
}

void PaletteGeneratorDialog::onCancel()
{
    end(wxID_CANCEL);
}

void PaletteGeneratorDialog::onClose(wxCloseEvent&)
{
    if (!m_ending)
        onCancel();
}

void PaletteGeneratorDialog::end(int code)
{
    if (m_ending)
        return;
    m_ending = true;
    SetReturnCode(code);
    if (IsModal())
        EndModal(code);
    else
        Hide();
    if (code == wxID_OK) {
        accepted.emit();
    } else {
        if (Palette* palette = m_palette.get())
            palette->fromXmlText(m_savedText);
        cancelled.emit();
    }
    Destroy();
}

} // namespace zel
