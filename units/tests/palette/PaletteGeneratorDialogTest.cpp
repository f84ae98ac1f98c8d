#include <chrono>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RCPtr.h"
#include "tools/testmain/TestSupport.h"
#include "units/palette/Palette.h"
#include "units/palette/PaletteGeneratorDialog.h"
#include "units/tests/support/PaletteTestSupport.h"

using namespace quor;
using zel::Palette;
using zel::PaletteGenerator;
using zel::PaletteGeneratorDialog;

namespace {

using quor::test::makePalette;

using quor::test::cellPaths;

// What a generator with the dialog's current settings makes of a fresh palette.
std::vector<String> expectedPaths(const PaletteGeneratorDialog& dialog)
{
    RCPtr<Palette> reference = makePalette();
    PaletteGenerator(dialog.readSettings()).generate(*reference);
    return cellPaths(*reference);
}

void changeSpin(wxSpinCtrl* box, int value)
{
    box->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, box->GetId());
    event.SetEventObject(box);
    event.SetPosition(value);
    box->GetEventHandler()->ProcessEvent(event);
}

void click(wxWindow* target, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// The dialog destroys itself on end; the toolkit deletes top-level windows in idle time.
bool waitDestroyed(const GuardedPtr<PaletteGeneratorDialog>& dialog)
{
    return test::pumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return dialog.get() == nullptr;
        },
        std::chrono::milliseconds(2000));
}

} // namespace

TEST(PaletteGeneratorDialog, ControlsRegenerateAndCancelRestores)
{
    if (!test::haveGui())
        GTEST_SKIP() << "needs a display";
    RCPtr<Palette> palette = makePalette();
    const std::vector<String> before = cellPaths(*palette);

    GuardedPtr<PaletteGeneratorDialog> dialog(new PaletteGeneratorDialog(nullptr, palette.get()));
    const zel::PaletteGeneratorSettings initial = dialog->readSettings();
    EXPECT_EQ(initial.seed, 0u);
    EXPECT_EQ(initial.mode, zel::ColourRestrictions::All);
    EXPECT_EQ(initial.brightness.minimum, 80u);
    EXPECT_EQ(initial.hue.maximum, 360u);
    // Opening already replaced the colours.
    EXPECT_EQ(cellPaths(*palette), expectedPaths(*dialog));
    EXPECT_NE(cellPaths(*palette), before);

    changeSpin(dialog->seedBox(), 17);
    EXPECT_EQ(dialog->readSettings().seed, 17u);
    EXPECT_EQ(cellPaths(*palette), expectedPaths(*dialog));

    // Minimum above Maximum drags Maximum along; Maximum below Minimum drags Minimum along.
    zel::PaletteVarianceControls& brightness = dialog->brightnessControls();
    changeSpin(brightness.minimum(), 240);
    EXPECT_EQ(brightness.maximum()->GetValue(), 240);
    changeSpin(brightness.maximum(), 100);
    EXPECT_EQ(brightness.minimum()->GetValue(), 100);
    EXPECT_EQ(cellPaths(*palette), expectedPaths(*dialog));

    dialog->hueControls().sequential()->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, dialog->hueControls().sequential()->GetId());
    dialog->hueControls().sequential()->GetEventHandler()->ProcessEvent(toggled);
    EXPECT_EQ(dialog->readSettings().hue.sequential, 1u);
    EXPECT_EQ(cellPaths(*palette), expectedPaths(*dialog));

    // Item 1 is "Grayscale".
    dialog->modeList()->SetSelection(1);
    wxCommandEvent chosen(wxEVT_CHOICE, dialog->modeList()->GetId());
    dialog->modeList()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(dialog->readSettings().mode, zel::ColourRestrictions::Grayscale);
    EXPECT_EQ(cellPaths(*palette), expectedPaths(*dialog));

    int cancelled = 0;
    dialog->cancelled.connect([&] { ++cancelled; });
    click(dialog.get(), wxID_CANCEL);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(cellPaths(*palette), before);
    EXPECT_TRUE(waitDestroyed(dialog));
}

TEST(PaletteGeneratorDialog, OkKeepsColoursAndAGonePaletteIsLeftAlone)
{
    if (!test::haveGui())
        GTEST_SKIP() << "needs a display";
    RCPtr<Palette> palette = makePalette();
    GuardedPtr<PaletteGeneratorDialog> dialog(new PaletteGeneratorDialog(nullptr, palette.get()));
    dialog->onNewSeed();
    EXPECT_LT(dialog->readSettings().seed, 100000u);
    const std::vector<String> generated = cellPaths(*palette);
    EXPECT_EQ(generated, expectedPaths(*dialog));
    click(dialog.get(), wxID_OK);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(cellPaths(*palette), generated);
    EXPECT_TRUE(waitDestroyed(dialog));

    GuardedPtr<PaletteGeneratorDialog> second(new PaletteGeneratorDialog(nullptr, palette.get()));
    palette.reset();
    second->regenerate();
    // The close box cancels; with the palette gone there is nothing to restore.
    second->Close();
    EXPECT_EQ(second->GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(waitDestroyed(second));
}
