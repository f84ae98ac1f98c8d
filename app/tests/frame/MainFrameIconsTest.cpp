// The main window's icons from the program's own resources: every icon name of the action table and the menus is
// a drawing of the program, and the toolbar's tools show their pictures in the light and the dark theme.
#include "app/Registrations.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainFrameActions.h"
#include "app/settings/UserSettings.h"
#include "core/objects/GuardedPtr.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/ResourceIndex.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

using quor::String;
using quor::gui::wx::ResourceIndex;

namespace frame_icons_test {

// The program's icons alone in the application's resource index while the scope lives, as the program registers
// them at start-up: pictures that other tests of the process added to the test application's index cannot stand in
// for a missing drawing. What the index held is put back at the end.
class ProgramIconsScope {
public:
    ProgramIconsScope() : m_index(quor::gui::wx::App::instance()->resourceIndex())
    {
        m_kept = std::move(m_index);
        m_index = ResourceIndex();
        quor::gui::wx::registerEmbeddedResources(m_index);
    }
    ~ProgramIconsScope() { m_index = std::move(m_kept); }
    ProgramIconsScope(const ProgramIconsScope&) = delete;
    ProgramIconsScope& operator=(const ProgramIconsScope&) = delete;

private:
    ResourceIndex& m_index;
    ResourceIndex m_kept;
};

// The real main window in quick or project mode (chosen before it exists), destroyed with the fixture.
class IconsWindow {
public:
    explicit IconsWindow(bool quickMode) : m_quickMode(UserSettings::instance().quickModeEnabled)
    {
        UserSettings::instance().quickModeEnabled = quickMode;
        registerAppClasses();
        frame = new AppMainFrame;
        guard = quor::GuardedPtr<AppMainFrame>(frame);
        quor::gui::wx::ActionHandler::instance().processUpdate();
    }
    ~IconsWindow()
    {
        if (guard.isAlive())
            frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(20));
        UserSettings::instance().quickModeEnabled = m_quickMode;
    }
    IconsWindow(const IconsWindow&) = delete;
    IconsWindow& operator=(const IconsWindow&) = delete;

    AppMainFrame* frame = nullptr;
    quor::GuardedPtr<AppMainFrame> guard{nullptr};

private:
    bool m_quickMode;
};

} // namespace frame_icons_test

using namespace frame_icons_test;

// A name of the action table, the menus or the toolbar without a drawing is written to the log as a missing
// resource; the tools on the toolbar each carry a picture.
TEST(MainFrameIcons, EveryIconNameOfTheWindowIsAProgramIcon)
{
    ProgramIconsScope icons;
    for (int theme : {0, 1}) {
        for (bool quickMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << "theme " << theme << " quick mode " << quickMode);
            quor::test::ThemeScope appearance(theme);
            quor::test::CapturedLog log;
            IconsWindow window(quickMode);
            window.frame->rebuildModeMenus();
            for (const std::string& text : log.texts())
                EXPECT_EQ(text.find("FindPng"), std::string::npos) << text;

            quor::gui::wx::AuiToolBar* bar = window.frame->toolBar();
            ASSERT_NE(bar, nullptr);
            int tools = 0;
            for (size_t i = 0; i < bar->GetToolCount(); ++i) {
                wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
                if (item->GetKind() != wxITEM_NORMAL && item->GetKind() != wxITEM_CHECK)
                    continue;
                ++tools;
                EXPECT_TRUE(item->GetBitmapFor(bar).IsOk()) << item->GetLabel();
            }
            EXPECT_GE(tools, 8);
        }
    }
}

// Painted into a bitmap, every tool of the main toolbar has pixels of its picture besides the background behind
// it (the window colour, or the fill colour of a checked tool), in the light and the dark theme.
TEST(MainFrameIcons, ToolbarToolsShowTheirPicturesInBothThemes)
{
    ProgramIconsScope icons;
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme ? "dark" : "light");
        quor::test::ThemeScope appearance(theme);
        IconsWindow window(false);
        window.frame->SetSize(1000, 400);
        window.frame->Show();
        window.frame->Layout();
        ASSERT_TRUE(quor::test::pumpUntil([] { return !quor::gui::wx::ActionHandler::instance().isUpdatePending(); }));
        quor::gui::wx::AuiToolBar* bar = window.frame->toolBar();
        const wxSize size = bar->GetClientSize();
        ASSERT_GT(size.x, 0);
        wxBitmap picture(size, 24);
        {
            wxMemoryDC dc(picture);
            bar->draw(dc);
        }
        const wxImage image = picture.ConvertToImage();
        if (const char* shots = std::getenv("TELVIO_SHOTS"))
            image.SaveFile(std::string(shots) + (theme ? "/icons19-toolbar-dark.png" : "/icons19-toolbar-light.png"),
                           wxBITMAP_TYPE_PNG);

        int tools = 0;
        for (size_t i = 0; i < bar->GetToolCount(); ++i) {
            wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
            if (item->GetKind() != wxITEM_NORMAL && item->GetKind() != wxITEM_CHECK)
                continue;
            const wxRect rect = bar->GetToolRect(item->GetId());
            if (rect.IsEmpty() || rect.GetRight() >= size.x)
                continue;
            ++tools;
            // The corner of the tool shows what lies behind its picture.
            const auto colourAt = [&image](int x, int y) {
                return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetRGB();
            };
            const unsigned long background = colourAt(rect.x + 1, rect.y + 1);
            std::set<unsigned long> colours;
            int differing = 0;
            for (int y = rect.y + 1; y < rect.GetBottom(); ++y) {
                for (int x = rect.x + 1; x < rect.GetRight(); ++x) {
                    const unsigned long colour = colourAt(x, y);
                    differing += colour != background;
                    colours.insert(colour);
                }
            }
            EXPECT_GT(differing, 15) << item->GetLabel();
            EXPECT_GE(colours.size(), 3u) << item->GetLabel();
        }
        EXPECT_GE(tools, 8);
    }
}
