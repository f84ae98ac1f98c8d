// The loading layer over the document area while tabs are read, and the tab icon picker.
#include "dock/LoadingLayer.h"
#include "dock/TabIcons.h"
#include "gui/wx/Label.h"
#include "gui/wx/MessageBox.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// A document panel stand-in: a panel holding a tab control stand-in that fills it.
struct LayerFixture {
    LayerFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "layer", wxDefaultPosition, wxSize(500, 400));
        panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
        tabs = new wxPanel(panel, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        frame->Show();
    }
    ~LayerFixture() { frame->Destroy(); }

    int layerCount() const
    {
        int count = 0;
        for (wxWindow* child : panel->GetChildren())
            count += child->GetName() == L"LoadingLayer";
        return count;
    }

    wxFrame* frame;
    wxPanel* panel;
    wxPanel* tabs;
};

} // namespace

TEST(LoadingLayerSlot, ShowingTwiceMakesOneLayerOverTheWholePanelAndOneHideRemovesIt)
{
    LayerFixture f;
    const wxSize tabSize = f.tabs->GetSize();
    LoadingLayerSlot slot;
    slot.show(f.panel, f.tabs, true);
    LoadingLayer* first = slot.layer();
    ASSERT_NE(first, nullptr);
    slot.show(f.panel, f.tabs, true);
    EXPECT_EQ(slot.layer(), first);
    EXPECT_EQ(f.layerCount(), 1);
    EXPECT_TRUE(slot.isShown());
    EXPECT_EQ(first->GetParent(), f.panel);
    EXPECT_EQ(first->GetRect(), wxRect(wxPoint(0, 0), f.panel->GetClientSize()));
    // The tab control is hidden and off the client area, its size kept.
    EXPECT_FALSE(f.tabs->IsShown());
    const wxSize client = f.panel->GetClientSize();
    EXPECT_EQ(f.tabs->GetPosition(), wxPoint(-client.x, -client.y));
    EXPECT_EQ(f.tabs->GetSize(), tabSize);

    slot.show(f.panel, f.tabs, false);
    EXPECT_EQ(slot.layer(), nullptr);
    EXPECT_FALSE(slot.isShown());
    EXPECT_EQ(f.layerCount(), 0);
    EXPECT_TRUE(f.tabs->IsShown());
    EXPECT_EQ(f.tabs->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(f.tabs->GetSize(), tabSize);
}

TEST(LoadingLayerSlot, HidingWithoutALayerStillBringsTheTabControlBack)
{
    LayerFixture f;
    f.tabs->Hide();
    f.tabs->Move(-50, -60);
    LoadingLayerSlot slot;
    slot.show(f.panel, f.tabs, false);
    EXPECT_TRUE(f.tabs->IsShown());
    EXPECT_EQ(f.tabs->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(f.layerCount(), 0);
    // No panel or no tab control does nothing harmful.
    slot.show(nullptr, f.tabs, true);
    EXPECT_EQ(slot.layer(), nullptr);
    slot.show(f.panel, nullptr, true);
    EXPECT_TRUE(slot.isShown());
    slot.show(f.panel, nullptr, false);
    EXPECT_FALSE(slot.isShown());
}

TEST(LoadingLayerSlot, TheSlotDestroysALayerStillShownAndForgetsOneDestroyedElsewhere)
{
    LayerFixture f;
    {
        LoadingLayerSlot slot;
        slot.show(f.panel, f.tabs, true);
        EXPECT_EQ(f.layerCount(), 1);
    }
    EXPECT_EQ(f.layerCount(), 0);

    LoadingLayerSlot slot;
    slot.show(f.panel, f.tabs, true);
    slot.layer()->Destroy();
    EXPECT_EQ(slot.layer(), nullptr);
    EXPECT_FALSE(slot.isShown());
    // A new layer can be made after the old one went away.
    slot.show(f.panel, f.tabs, true);
    EXPECT_EQ(f.layerCount(), 1);
}

TEST(LoadingLayer, CentredTextInALargeSansFontOnThePanelColour)
{
    LayerFixture f;
    LoadingLayerSlot slot;
    slot.show(f.panel, f.tabs, true);
    LoadingLayer* layer = slot.layer();
    ASSERT_NE(layer, nullptr);
    quor::gui::wx::Label* label = layer->label();
    EXPECT_EQ(label->GetLabel(), L"Loading...");
    const wxFont font = label->GetFont();
    EXPECT_EQ(font.GetPointSize(), 18);
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_FALSE(font.GetUnderlined());
    EXPECT_EQ(label->GetForegroundColour(), quor::gui::wx::blendBuiltinColours(15, 18, 0.2));

    // The label sits in the middle of the layer.
    const wxRect area = layer->GetClientRect();
    const wxRect text = label->GetRect();
    EXPECT_NEAR(text.GetLeft() + text.GetWidth() / 2, area.GetWidth() / 2, 1);
    EXPECT_NEAR(text.GetTop() + text.GetHeight() / 2, area.GetHeight() / 2, 1);

    // The layer's background is the panel colour.
    EXPECT_EQ(layer->effectiveBackgroundColour(), quor::builtinColour(15));
}

TEST(TabIcons, ConfirmedPickGivesTheIconAndCancelLeavesItUnchanged)
{
    const quor::gui::wx::Icon original = quor::gui::wx::Icon::fromSvgPath("M0 0h4v4H0z");
    const quor::gui::wx::Icon picked = quor::gui::wx::Icon::fromSvgPath("M0 0h2v2H0z");
    quor::String askedCaption;
    bool answer = false;
    setTabIconPicker([&](wxWindow*, const quor::String& caption, quor::gui::wx::Icon& chosen) {
        askedCaption = caption;
        chosen = picked;
        return answer;
    });
    const std::shared_ptr<void> restore(nullptr, [](void*) { setTabIconPicker({}); });

    quor::gui::wx::Icon icon = original;
    EXPECT_FALSE(pickTabIconDialog(nullptr, icon));
    EXPECT_EQ(icon.source(), original.source());
    EXPECT_EQ(askedCaption, L"Select Tab Icon");

    answer = true;
    EXPECT_TRUE(pickTabIconDialog(nullptr, icon));
    EXPECT_EQ(icon.source(), picked.source());

    // A picker that fails counts as a cancel.
    setTabIconPicker([](wxWindow*, const quor::String&, quor::gui::wx::Icon&) -> bool {
        throw std::runtime_error("picker broken");
    });
    icon = original;
    EXPECT_FALSE(pickTabIconDialog(nullptr, icon));
    EXPECT_EQ(icon.source(), original.source());
}

TEST(TabIcons, WithoutTheIconDialogTheUserIsToldAndNothingChanges)
{
    setTabIconPicker({});
    const quor::gui::wx::Icon original = quor::gui::wx::Icon::fromSvgPath("M0 0h4v4H0z");
    quor::gui::wx::Icon icon = original;
    bool result = true;
    wxTEST_DIALOG(result = pickTabIconDialog(nullptr, icon), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_FALSE(result);
    EXPECT_EQ(icon.source(), original.source());
}
