#include "gui/wx/WindowUpdateLock.h"

#include "gui/wx/EventProxy.h"
#include "tools/testmain/GuiTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <wx/frame.h>

using quor::gui::wx::EventConnection;
using quor::gui::wx::EventDelegate;
using quor::gui::wx::WindowUpdateLock;

namespace window_update_lock_test {

TEST(WindowUpdateLock, OnlyTheOutermostLockFreezesAndTheLastOneThaws)
{
    wxFrame first(nullptr, wxID_ANY, "first");
    wxFrame second(nullptr, wxID_ANY, "second");
    {
        WindowUpdateLock none(nullptr);
        EXPECT_EQ(WindowUpdateLock::nesting(), 0);
        WindowUpdateLock outer(&first);
        EXPECT_TRUE(first.IsFrozen());
        {
            WindowUpdateLock inner(&second);
            EXPECT_EQ(WindowUpdateLock::nesting(), 2);
            EXPECT_FALSE(second.IsFrozen());
            EXPECT_EQ(WindowUpdateLock::lockedWindow(), &first);
        }
        EXPECT_TRUE(first.IsFrozen());
    }
    EXPECT_FALSE(first.IsFrozen());
    EXPECT_EQ(WindowUpdateLock::nesting(), 0);
    EXPECT_EQ(WindowUpdateLock::lockedWindow(), nullptr);
}

TEST(WindowUpdateLock, AWindowDestroyedWhileLockedIsNotThawed)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "gone");
    {
        WindowUpdateLock lock(frame);
        delete frame; // ASan reports a thaw of the dead window
        EXPECT_EQ(WindowUpdateLock::lockedWindow(), nullptr);
    }
    EXPECT_EQ(WindowUpdateLock::nesting(), 0);
}

TEST(EventProxy, BindingsCallTheirOwnDelegateUntilUnbound)
{
    wxEvtHandler source;
    int first = 0;
    int second = 0;
    EventConnection a = quor::gui::wx::bindDelegate(&source, wxEVT_MENU, new EventDelegate([&](wxEvent&) { ++first; }));
    EventConnection b = EventConnection::bind(&source, wxEVT_MENU, new EventDelegate([&](wxEvent& event) {
        ++second;
        event.Skip();
    }));
    wxCommandEvent event(wxEVT_MENU, 7);
    EXPECT_TRUE(source.ProcessEvent(event));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);

    b.unbind();
    b.unbind(); // a second undo does nothing
    EXPECT_FALSE(b.isBound());
    source.ProcessEvent(event);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 2);
    a.unbind();
    EXPECT_FALSE(source.ProcessEvent(event));
}

TEST(EventProxy, AThrowingDelegateIsReportedAndConsumesTheEvent)
{
    quor::test::GuiTestApp* app = quor::test::guiTestApp();
    ASSERT_NE(app, nullptr);
    const size_t reported = app->reportedExceptions.size();
    wxEvtHandler source;
    EventConnection connection = quor::gui::wx::bindDelegate(
        &source, wxEVT_MENU, new EventDelegate([](wxEvent&) { throw std::runtime_error("delegate failed"); }));
    wxCommandEvent event(wxEVT_MENU, 1);
    EXPECT_TRUE(source.ProcessEvent(event));
    ASSERT_EQ(app->reportedExceptions.size(), reported + 1);
    EXPECT_EQ(app->reportedExceptions.back(), L"delegate failed");
    connection.unbind();
}

} // namespace window_update_lock_test
