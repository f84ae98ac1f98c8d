#include "app/settings/PreferenceProperty.h"

#include "core/objects/GuardedObject.h"
#include "core/props/EnumTables.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using quor::String;
using quor::Variant;

namespace {

std::shared_ptr<quor::PropertyDescription> prefDescription(const wchar_t* name)
{
    return quor::PropertyDescription::create(name, String(L"Label ") + name, L"");
}

// Counts the writes of a field with notification.
struct Notified {
    int calls = 0;
    std::function<void()> notify()
    {
        return [this] { ++calls; };
    }
};

// An owner reached through member functions, as the temporary folder is.
class FolderOwner : public quor::GuardedObject {
public:
    String folder() const { return m_folder; }
    void setFolder(const String& folder)
    {
        ++writes;
        m_folder = folder;
    }
    int writes = 0;

private:
    String m_folder = L"/tmp";
};

using FolderAccessor = quor::PropertyAccessorGuardedMfn<FolderOwner, String, String (FolderOwner::*)() const,
                                                        void (FolderOwner::*)(const String&)>;

} // namespace

TEST(PreferenceValueTypes, EnumerationTextsAndEditorOrder)
{
    EXPECT_EQ(quor::EnumPolicy<RangeMode>().text(static_cast<RangeMode>(7)), String());
    struct Row {
        const wchar_t* text;
        RangeMode value;
        bool ok;
    };
    for (const Row& row : {Row{L"auto", RangeMode::Auto, true}, Row{L"PREFERRED", RangeMode::Preferred, true},
                           Row{L"Automatic", RangeMode::Default, false}, Row{L"", RangeMode::Default, false},
                           Row{L"Auto ", RangeMode::Default, false}}) {
        bool ok = !row.ok;
        EXPECT_EQ(quor::EnumTextTable<RangeMode>::instance().valueOfNoCase(row.text, &ok), row.value) << row.text;
        EXPECT_EQ(ok, row.ok) << row.text;
    }

    auto texts = [](const auto& entries) {
        String joined;
        for (const auto& entry : entries)
            joined += entry.first + L"|";
        return joined;
    };
    EXPECT_EQ(texts(quor::EnumTextTable<EraseLogMode>::instance().editorOrder()),
              L"Always Ask|Always Erase|Always Keep|");
    EXPECT_EQ(texts(quor::EnumTextTable<quor::YesNoDefault>::instance().editorOrder()), L"Default|No|Yes|");
    EXPECT_EQ(texts(quor::EnumTextTable<RangeMode>::instance().editorOrder()),
              L"Auto|Default|Fixed|None|Preferred|User|");
    EXPECT_EQ(texts(quor::EnumTextTable<ColourMode>::instance().editorOrder()), L"Default|Gradient|None|");
    EXPECT_EQ(texts(quor::EnumTextTable<EthernetToasterMode>::instance().editorOrder()),
              L"All IP Addresses|Link Local Only|");

    // Through a property: an unknown text writes the table default, case does not matter.
    RangeMode mode = RangeMode::User;
    Notified notified;
    auto property =
        quor::makePreference(prefDescription(L"range_mode"), quor::makeFieldAccessor(mode, notified.notify()),
                             quor::EnumPolicy<RangeMode>(RangeMode::Default));
    property->setValueText(L"fixed");
    EXPECT_EQ(mode, RangeMode::Fixed);
    property->setValue(Variant(L"nonsense"));
    EXPECT_EQ(mode, RangeMode::Default);
    EXPECT_EQ(property->value().toString(), String(L"Default"));
    EXPECT_EQ(notified.calls, 2);
}

TEST(PreferenceValueTypes, RealValuesRoundAndShowWithoutTrailingZeros)
{
    double value = 0.0;
    const quor::RealPropertyPolicy policy = quor::preferenceRealPolicy(true, 0.75, 0.1, 0.9, 2, -1, false);
    EXPECT_TRUE(policy.flag());
    EXPECT_EQ(policy.knobMinimum(), 0.1);
    EXPECT_EQ(policy.knobRange(), 0.9);
    auto property = quor::makePreference(prefDescription(L"opacity"), quor::makeFieldAccessor(value), policy);
    struct Row {
        const wchar_t* text;
        double stored;
        const wchar_t* shown;
    };
    for (const Row& row : {Row{L"0.75", 0.75, L"0.75"}, Row{L"1.0", 1.0, L"1"}, Row{L"0.125", 0.13, L"0.13"},
                           Row{L"-0.125", -0.13, L"-0.13"}, Row{L"2.004", 2.0, L"2"}, Row{L"abc", 2.0, L"2"}}) {
        property->setValueText(row.text);
        EXPECT_DOUBLE_EQ(value, row.stored) << row.text;
        EXPECT_EQ(property->valueText(), String(row.shown)) << row.text;
    }
    property->setValue(Variant(0.3333));
    EXPECT_DOUBLE_EQ(value, 0.33) << "variants are rounded too";
    EXPECT_FALSE(property->isDefault());
    property->setValueText(L"0.75");
    EXPECT_TRUE(property->isDefault());

    // Empty allowed: the empty text is "no value".
    double optional = 1.0;
    auto empty = quor::makePreference(prefDescription(L"limit"), quor::makeFieldAccessor(optional),
                                      quor::preferenceRealPolicy(true, 0.0, 0.0, 0.0, 2, -1, true));
    empty->setValueText(L"");
    EXPECT_TRUE(std::isnan(optional));
    EXPECT_EQ(empty->valueText(), String());
}

TEST(PreferenceValueTypes, BoolUnsignedAndFolderTexts)
{
    bool flag = true;
    auto boolProperty =
        quor::makePreference(prefDescription(L"flag"), quor::makeFieldAccessor(flag), quor::BoolPropertyPolicy());
    EXPECT_EQ(boolProperty->valueText(), String(L"1"));
    boolProperty->setValueText(L"0");
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_NO_THROW(boolProperty->setValueText(L"maybe"));
    EXPECT_FALSE(flag) << "a text that is no bool word and no number gives false";
    EXPECT_FALSE(boolProperty->isDefault()) << "bool preferences are never default";

    unsigned count = 7;
    auto countProperty =
        quor::makePreference(prefDescription(L"count"), quor::makeFieldAccessor(count), quor::UnsignedIntPolicy(10));
    countProperty->setValueText(L"");
    EXPECT_EQ(count, 0u);
    countProperty->setValueText(L"42");
    EXPECT_EQ(count, 42u);
    EXPECT_NO_THROW(countProperty->setValueText(L"x1"));
    EXPECT_EQ(count, 42u);
    EXPECT_FALSE(countProperty->isDefault()) << "no policy default";
    auto withDefault = quor::makePreference(prefDescription(L"fps"), quor::makeFieldAccessor(count),
                                            quor::UnsignedIntPolicy(10, 42, true));
    EXPECT_TRUE(withDefault->isDefault());

    // A folder given the text it holds neither writes nor notifies.
    String folder = L"/data";
    Notified notified;
    auto folderProperty =
        quor::makePreference(prefDescription(L"last_log"), quor::makeFieldAccessor(folder, notified.notify()),
                             quor::DirPolicy(L"Choose the folder"));
    int announced = 0;
    folderProperty->changed().connect([&announced](const String&) { ++announced; });
    folderProperty->setValueText(L"/data");
    EXPECT_EQ(notified.calls, 0);
    EXPECT_EQ(announced, 0);
    folderProperty->setValueText(L"/other");
    EXPECT_EQ(folder, String(L"/other"));
    EXPECT_EQ(notified.calls, 1);
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(folderProperty->isDefault());
}

TEST(PreferenceValueTypes, PersistenceModes)
{
    struct Row {
        quor::SerializeMode mode;
        double value;
        bool written;
    };
    for (const Row& row :
         {Row{quor::SerializeMode::Never, 5.0, false}, Row{quor::SerializeMode::Always, 1.0, true},
          Row{quor::SerializeMode::WhenNotDefault, 1.0, false}, Row{quor::SerializeMode::WhenNotDefault, 5.0, true}}) {
        double value = row.value;
        quor::RealPropertyPolicy policy(1.0);
        policy.setSerializeMode(row.mode);
        auto property = quor::makePreference(prefDescription(L"v"), quor::makeFieldAccessor(value), policy);
        EXPECT_EQ(property->shouldSerialize(), row.written) << static_cast<int>(row.mode) << " with " << row.value;
    }
}

TEST(PreferenceValueTypes, MemberFunctionAccessorExpiresWithItsOwner)
{
    auto owner = std::make_unique<FolderOwner>();
    auto property = quor::makePreference(prefDescription(L"tmp_dir"),
                                         FolderAccessor(owner.get(), &FolderOwner::folder, &FolderOwner::setFolder),
                                         quor::DirPolicy(L"Temporary folder"));
    property->setValueText(L"/scratch");
    EXPECT_EQ(owner->folder(), String(L"/scratch"));
    EXPECT_FALSE(property->isExpired());

    owner.reset();
    EXPECT_TRUE(property->isExpired());
    EXPECT_THROW(property->valueText(), quor::ObjectExpiredException);
    EXPECT_NO_THROW(property->setValueText(L"/elsewhere"));

    // Properties of different instance types are never edited together.
    RangeMode mode = RangeMode::Auto;
    bool flag = false;
    auto enumProperty =
        quor::makePreference(prefDescription(L"m"), quor::makeFieldAccessor(mode), quor::EnumPolicy<RangeMode>());
    auto boolProperty =
        quor::makePreference(prefDescription(L"b"), quor::makeFieldAccessor(flag), quor::BoolPropertyPolicy());
    quor::Property* both[] = {enumProperty.get(), boolProperty.get()};
    EXPECT_EQ(enumProperty->createMulti(both, 2), nullptr);
}

TEST(PreferenceValueTypes, EditorsWriteThroughAndFollowTheValue)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"preferences");
    quor::YesNoDefault autoSize = quor::YesNoDefault::Yes;
    auto choiceProperty = quor::makePreference(prefDescription(L"auto_size_grids"), quor::makeFieldAccessor(autoSize),
                                               quor::EnumPolicy<quor::YesNoDefault>(quor::YesNoDefault::Yes));
    auto* combo = dynamic_cast<wxComboBox*>(choiceProperty->createEditor(nullptr, frame));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetString(0), L"Default");
    EXPECT_EQ(combo->GetString(1), L"No");
    EXPECT_EQ(combo->GetString(2), L"Yes");
    EXPECT_EQ(combo->GetSelection(), 2);
    combo->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    combo->ProcessWindowEvent(chosen);
    EXPECT_EQ(autoSize, quor::YesNoDefault::No);
    choiceProperty->setValueText(L"default");
    EXPECT_EQ(combo->GetSelection(), 0) << "the editor follows the property";

    bool flag = false;
    auto boolProperty =
        quor::makePreference(prefDescription(L"smooth"), quor::makeFieldAccessor(flag), quor::BoolPropertyPolicy());
    auto* check = dynamic_cast<wxCheckBox*>(boolProperty->createEditor(nullptr, frame));
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->GetValue());
    check->SetValue(true);
    wxCommandEvent clicked(wxEVT_CHECKBOX, check->GetId());
    clicked.SetEventObject(check);
    clicked.SetInt(1);
    check->ProcessWindowEvent(clicked);
    EXPECT_TRUE(flag);
    boolProperty->setValueText(L"0");
    EXPECT_FALSE(check->GetValue());

    double opacity = 0.75;
    auto realProperty = quor::makePreference(prefDescription(L"opacity"), quor::makeFieldAccessor(opacity),
                                             quor::preferenceRealPolicy(true, 0.75, 0.1, 0.9, 2, -1, false));
    auto* field = dynamic_cast<wxTextCtrl*>(realProperty->createEditor(nullptr, frame));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), L"0.75");
    field->ChangeValue(L"0.333");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->ProcessWindowEvent(enter);
    EXPECT_DOUBLE_EQ(opacity, 0.33);
    EXPECT_EQ(field->GetValue(), L"0.33");

    // Folders have no editor in the widget library yet.
    String folder;
    auto dirProperty =
        quor::makePreference(prefDescription(L"log_root"), quor::makeFieldAccessor(folder), quor::DirPolicy(L"Logs"));
    EXPECT_EQ(dirProperty->createEditor(nullptr, frame), nullptr);

    // Editors outliving their property stay quiet; a property outliving its editor is not told about it.
    check->Destroy();
    boolProperty->setValueText(L"1");
    choiceProperty = nullptr;
    combo->SetSelection(2);
    combo->ProcessWindowEvent(chosen);
    frame->Destroy();
}

// TELVIO_SHOTS names a folder for a picture of the preference editors in a window.
TEST(PreferenceValueTypes, ShotOfTheEditors)
{
    const char* shots = std::getenv("TELVIO_SHOTS");
    if (!shots)
        GTEST_SKIP();
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"preferences", wxPoint(40, 40), wxSize(360, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    quor::YesNoDefault autoSize = quor::YesNoDefault::Default;
    bool smooth = true;
    double opacity = 0.5;
    auto choice = quor::makePreference(prefDescription(L"auto_size_grids"), quor::makeFieldAccessor(autoSize),
                                       quor::EnumPolicy<quor::YesNoDefault>(quor::YesNoDefault::Yes));
    auto check = quor::makePreference(prefDescription(L"smooth_video_playback"), quor::makeFieldAccessor(smooth),
                                      quor::BoolPropertyPolicy());
    auto real = quor::makePreference(prefDescription(L"grid_selection_opacity"), quor::makeFieldAccessor(opacity),
                                     quor::preferenceRealPolicy(true, 0.75, 0.1, 0.9, 2, -1, false));
    for (quor::Property* property :
         {static_cast<quor::Property*>(choice.get()), static_cast<quor::Property*>(check.get()),
          static_cast<quor::Property*>(real.get())})
        sizer->Add(property->createEditor(nullptr, frame), 0, wxEXPAND | wxALL, 6);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    quor::test::pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    const wxRect rect = frame->GetScreenRect();
    wxBitmap shot(rect.width, rect.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(std::string(shots) + "/st19-preference-editors.png", wxBITMAP_TYPE_PNG));
    frame->Destroy();
}
