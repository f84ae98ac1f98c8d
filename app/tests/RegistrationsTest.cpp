// The program's registrations: every class name of a workspace record creates its class by name in the registry
// the record is read through, and writing the object gives the same name back; the program's own event types are
// all distinct.
#include "app/Registrations.h"
#include "app/AppConstants.h"
#include "core/archive/ArchiveClassRegistry.h"
#include "core/objects/SettingsChangedEvent.h"
#include "dock/DockClassRegistry.h"
#include "dock/DockComponent.h"
#include "dock/DockEvents.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkPage.h"
#include "gui/grid/HeaderCtrlEvent.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/Label.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

enum class RegistryKind { Window, Component };

struct RegisteredClass {
    const wchar_t* name;
    RegistryKind registry;
};

// The names that workspaces and projects store, for the classes that exist; each later class adds its row.
const RegisteredClass kRegisteredClasses[] = {
    {L"DockedWindow", RegistryKind::Component},
    {L"WorkPage", RegistryKind::Window},
    {L"DockSplitter", RegistryKind::Component},
    {L"DockDocument", RegistryKind::Component},
};

// Names that must not create anything in the window registry.
const wchar_t* const kUnknownWindowNames[] = {
    L"DockedWindow", // known to the component registry only
    L"DockedWindow ",
    L"",
    L"NoSuchView",
};

} // namespace

TEST(Registrations, EveryNameCreatesItsClassAndWritesBackTheSameName)
{
    registerAppClasses();
    if (!quor::test::haveGui())
        GTEST_SKIP() << "no display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"registrations");
    for (const RegisteredClass& row : kRegisteredClasses) {
        const quor::String name(row.name);
        SCOPED_TRACE(name.utf8_string());
        if (row.registry == RegistryKind::Window) {
            const quor::ArchiveClassRegistry::Factory factory =
                quor::ArchiveClassRegistry::instance().findFactory(name);
            ASSERT_NE(factory, nullptr);
            wxWindow* window = factory(frame);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->GetParent(), frame);
            EXPECT_EQ(quor::ArchiveClassRegistry::instance().className(*window), name);
            window->Destroy();
        } else {
            auto& registry = DockClassRegistry<DockComponent>::instance();
            DockComponentRef component(registry.create(name));
            ASSERT_TRUE(component);
            EXPECT_EQ(registry.className(*component), name);
        }
    }
    frame->Destroy();
}

TEST(Registrations, NamesOutsideTheWindowRegistryCreateNothing)
{
    registerAppClasses();
    for (const wchar_t* name : kUnknownWindowNames)
        EXPECT_EQ(quor::ArchiveClassRegistry::instance().findFactory(name), nullptr) << quor::String(name);
    EXPECT_EQ(DockClassRegistry<DockComponent>::instance().create(L"DockedWindow "), nullptr);
}

TEST(Registrations, TheDocumentPanelIsNeverMadeTwiceAndMovesToTheParentThatReadsIt)
{
    registerAppClasses();
    const quor::ArchiveClassRegistry::Factory factory =
        quor::ArchiveClassRegistry::instance().findFactory(L"MainDocumentPanel");
    ASSERT_NE(factory, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "registrations");
    auto* first = new wxPanel(frame);
    auto* second = new wxPanel(frame);
    // Without a panel the factory makes none.
    EXPECT_EQ(factory(first), nullptr);

    auto* panel = new MainDocumentPanel(first);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    first->SetSizer(sizer);
    EXPECT_EQ(factory(first), panel);
    EXPECT_EQ(panel->GetContainingSizer(), sizer);
    EXPECT_EQ(factory(second), panel);
    EXPECT_EQ(panel->GetParent(), second);
    EXPECT_EQ(panel->GetContainingSizer(), nullptr);
    EXPECT_EQ(sizer->GetItemCount(), 0u);
    EXPECT_EQ(quor::ArchiveClassRegistry::instance().className(*panel), L"MainDocumentPanel");
    frame->Destroy();
}

TEST(Registrations, TheDocumentAreaMakesWorkPagesForItsTabs)
{
    registerAppClasses();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "registrations");
    auto* panel = new MainDocumentPanel(frame);
    panel->ensureTab();
    ASSERT_EQ(panel->tabCount(), 1);
    EXPECT_NE(dynamic_cast<WorkPage*>(panel->tabAt(0)), nullptr);
    frame->Destroy();
}

TEST(Registrations, OwnEventTypesAreDistinctAndNotTheToolkits)
{
    const std::vector<wxEventType> types = {
        EVT_NOTIFY_DOCKED_WINDOW,
        EVT_DOCKED_WINDOW_FLAGS,
        EVT_DOCK_QUERY,
        EVT_DOCK_SOURCE_QUERY,
        EVT_DOCK_INSERT,
        quor::gui::wx::EVT_SETTINGS_CHANGED,
        quor::gui::wx::EVT_DRAG_ENTER,
        quor::gui::wx::EVT_DRAG_LEAVE,
        quor::gui::wx::EVT_DRAG_OVER,
        quor::gui::wx::EVT_DRAG_DROP,
        quor::gui::wx::EVT_UPDATE_LAYOUT,
        HeaderBeginTrack,
        HeaderTrack,
        HeaderEndTrack,
        HeaderItemClick,
        HeaderItemRightClick,
    };
    const std::set<wxEventType> distinct(types.begin(), types.end());
    EXPECT_EQ(distinct.size(), types.size());
    for (wxEventType type : types) {
        EXPECT_NE(type, wxEVT_NULL);
        EXPECT_NE(type, wxEVT_ANY);
        EXPECT_NE(type, wxEVT_PAINT);
        EXPECT_NE(type, wxEVT_COMMAND_MENU_SELECTED);
    }
}

TEST(AppConstants, TitleIsTheNameWithTheFirstThreeVersionNumbers)
{
    const quor::String version = zel::productVersion;
    const quor::String threeNumbers = version.BeforeLast(L'.');
    EXPECT_EQ(zel::productTitle, zel::productName + L" " + threeNumbers);
    EXPECT_EQ(zel::productName, zel::makerName + L" " + zel::productFolderName);
}
