#include "gui/wx/SettingsPropertyCheckBox.h"

#include "gui/wx/CheckBox.h"
#include "gui/wx/MemorySettings.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

using namespace quor::gui::wx;
using quor::Variant;

TEST(SettingsPropertyCheckBox, SavesAndRestoresTwoAndThreeStates)
{
    wxFrame frame(nullptr, wxID_ANY, "check");
    auto* triple = new CheckBox(&frame, L"Three", wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
    auto* pair = new CheckBox(&frame, L"Two");
    const auto tripleSetting = SettingsPropertyCheckBox::create(triple, L"test/triple");
    const auto pairSetting = SettingsPropertyCheckBox::create(pair, L"test/pair");
    MemorySettings store;

    triple->Set3StateValue(wxCHK_UNDETERMINED);
    pair->SetValue(true);
    tripleSetting->save(store);
    pairSetting->save(store);
    EXPECT_EQ(tripleSetting->get().type(), Variant::Type::Int);
    EXPECT_EQ(pairSetting->get().type(), Variant::Type::Bool);
    triple->Set3StateValue(wxCHK_CHECKED);
    pair->SetValue(false);
    tripleSetting->load(store);
    pairSetting->load(store);
    EXPECT_EQ(triple->Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_TRUE(pair->IsChecked());

    struct Case {
        Variant value;
        bool checkedAfter; // the pair starts unchecked
    };
    const Case cases[] = {
        {Variant(1), true}, {Variant(0u), false},  {Variant(7), false},   {Variant(2), false},
        {Variant(), false}, {Variant(true), true}, {Variant(L"1"), true},
    };
    for (const Case& c : cases) {
        pair->SetValue(false);
        pairSetting->set(c.value);
        EXPECT_EQ(pair->IsChecked(), c.checkedAfter) << c.value.toString().ToStdString();
    }
    tripleSetting->set(Variant(2u));
    EXPECT_EQ(triple->Get3StateValue(), wxCHK_UNDETERMINED);
    tripleSetting->set(Variant(1));
    EXPECT_EQ(triple->Get3StateValue(), wxCHK_CHECKED);

    // Once the box is gone the binding does nothing.
    delete pair;
    pairSetting->set(Variant(true));
    EXPECT_TRUE(pairSetting->get().isNull());
    pairSetting->load(store);
}
