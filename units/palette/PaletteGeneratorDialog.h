#pragma once

#include <cstdint>
#include <memory>

#include <wx/dialog.h>

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "units/palette/PaletteGenerator.h"

class wxCheckBox;
class wxChoice;
class wxSizer;
class wxSpinCtrl;
class wxSpinEvent;
class wxCommandEvent;
class wxCloseEvent;

namespace zel {

class Palette;

// The controls of one generator range (a titled group with Minimum, Maximum, Step and Sequential); keeps
// Maximum >= Minimum and tells of every change. Owns no windows: the dialog does.
class PaletteVarianceControls : public quor::GuardedObject {
public:
    // Builds the group's controls on parent and adds the group to sizer. Minimum and Maximum run from 0 to limit,
    // Step from 1 to limit.
    PaletteVarianceControls(wxWindow* parent, wxSizer* sizer, const quor::String& title, uint32_t limit,
                            const PaletteVariance& initial);

    void read(PaletteVariance& variance) const;

    wxSpinCtrl* minimum() const { return m_minimum; }
    wxSpinCtrl* maximum() const { return m_maximum; }
    wxSpinCtrl* step() const { return m_step; }
    wxCheckBox* sequential() const { return m_sequential; }

    quor::Signal<> changed;

private:
    void onMinimum(wxSpinEvent& event);
    void onMaximum(wxSpinEvent& event);

    wxSpinCtrl* m_minimum = nullptr;
    wxSpinCtrl* m_maximum = nullptr;
    wxSpinCtrl* m_step = nullptr;
    wxCheckBox* m_sequential = nullptr;
};

// The modeless dialog "Generate Palette": every change of a control regenerates the palette at once; OK keeps the
// colours, Cancel (Escape, the close box) puts back what the palette held when the dialog opened. The dialog
// destroys itself when it ends.
class PaletteGeneratorDialog : public wxDialog, public quor::GuardedObject {
public:
    PaletteGeneratorDialog(wxWindow* parent, Palette* palette);
    ~PaletteGeneratorDialog() override;

    // Runs a fresh generation with the controls' settings; nothing once the palette is gone.
    void regenerate();
    // The settings the controls hold now, with the current graph background.
    PaletteGeneratorSettings readSettings() const;

    // Ends with the affirmative id and keeps the colours.
    void onOk();
    // Ends with the escape id and restores the palette's saved text when the palette still exists.
    void onCancel();
    // Puts a new seed into the seed box and regenerates.
    void onNewSeed();

    wxSpinCtrl* seedBox() const { return m_seed; }
    wxChoice* modeList() const { return m_mode; }
    PaletteVarianceControls& brightnessControls() const { return *m_brightness; }
    PaletteVarianceControls& hueControls() const { return *m_hue; }

    // Emitted after the dialog ended with the affirmative or the escape id, before it is destroyed.
    quor::Signal<> accepted;
    quor::Signal<> cancelled;

private:
    void end(int code);
    void onClose(wxCloseEvent& event);

    quor::GuardedPtr<Palette> m_palette;
    wxChoice* m_mode = nullptr;
    std::unique_ptr<PaletteVarianceControls> m_hue;
    std::unique_ptr<PaletteVarianceControls> m_brightness;
    PaletteGeneratorSettings m_initial;
    quor::String m_savedText;
    wxSpinCtrl* m_seed = nullptr;
    bool m_ending = false;
};

} // namespace zel
