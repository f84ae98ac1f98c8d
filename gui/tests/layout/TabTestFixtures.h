// Fixtures of the tab tests: a tab bar on a frame, with an animation clock the test advances itself.
#pragma once

#include "core/threads/TickSource.h"
#include "gui/layout/TabBar.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragEventHandler.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

namespace tab_test {

using namespace std::chrono_literals;
using quor::gui::wx::TabBar;
using quor::gui::wx::TabBarButton;
using quor::gui::wx::TabInfo;
using quor::gui::wx::TabItem;
using quor::gui::wx::TabPage;

// A millisecond clock that moves only when the test says so.
class TabManualTicks : public quor::TickSource {
public:
    uint32_t tickMs() override { return now; }
    uint32_t timeOfDayMs() override { return now; }
    uint32_t now = 1000;
};

class TabBarFixture : public ::testing::Test {
protected:
    static constexpr int kBarWidth = 420;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(40, 40), wxSize(kBarWidth + 40, 160));
        // The bar sits on a panel: a frame would stretch its only child over its whole client area.
        host = new wxPanel(frame);
        bar = new TabBar(host, ticks);
        bar->setFlatStyle(true);
        resize(kBarWidth);
    }
    void TearDown() override
    {
        quor::gui::wx::DragEventHandler::instance().end(true);
        // The frame goes before the clock of this fixture: nothing may tick on it afterwards.
        wxWeakRef<wxWindow> alive(frame);
        frame->Destroy();
        quor::test::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !alive;
        });
    }

    void resize(int width, int height = -1) { bar->SetSize(0, 0, width, height > 0 ? height : bar->GetMinSize().y); }
    // Pages are only identities for the bar: plain panels of the frame.
    TabPage addTab(const std::string& title, int index = -1)
    {
        auto* page = new wxPanel(frame);
        page->Hide();
        TabInfo info{quor::String(title)};
        bar->insertTab(TabPage::ofWindow(page), info, index);
        return TabPage::ofWindow(page);
    }
    std::vector<TabPage> addTabs(int count, const std::string& prefix = "Tab ")
    {
        std::vector<TabPage> pages;
        for (int i = 0; i < count; ++i)
            pages.push_back(addTab(prefix + std::to_string(i)));
        return pages;
    }
    // Advances the clock and delivers one tick of the animation timer.
    void advance(uint32_t ms)
    {
        ticks.now += ms;
        bar->animationTick();
    }
    // Lets every running animation reach its end.
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            advance(50);
    }
    TabItem& tabAt(int index) { return *bar->currentGroup()->tabs.at(size_t(index)); }
    wxPoint centreOf(const TabItem& item) const
    {
        const wxRect r = bar->itemRect(item);
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    // The titles of the current group in display order.
    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (const TabItem* tab : bar->currentGroup()->tabs)
            out.push_back(tab->info.title.ToStdString());
        return out;
    }
    // The bar painted through its draw routine into a bitmap of its client size.
    wxBitmap paint()
    {
        const wxSize size = bar->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        bar->draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    TabManualTicks ticks;
    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    TabBar* bar = nullptr;
};

} // namespace tab_test
