#include "gui/wx/App.h"

#include "core/diag/Exception.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/props/ISettings.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/CustomDialog.h"
#include "gui/wx/MemorySettings.h"
#include "gui/wx/PngResources.h"
#include "tools/testmain/GuiTestApp.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/DarkModeFlag.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

using quor::gui::wx::App;

namespace {

App& app()
{
    App* instance = App::instance();
    EXPECT_NE(instance, nullptr);
    return *instance;
}

TEST(App, PostedSignalsRunInQueueOrderAfterTheCurrentEventAndSkipTheDead)
{
    std::vector<int> order;
    quor::Signal<> first, second;
    auto third = std::make_unique<quor::Signal<>>();
    first.connect([&] { order.push_back(1); });
    second.connect([&] { order.push_back(2); });
    third->connect([&] { order.push_back(3); });

    app().postDelegate(second);
    app().postDelegate(*third);
    app().postDelegate(first);
    app().postDelegate(second);
    third.reset();
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(quor::test::pumpUntil([&] { return order.size() == 3; }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(order, (std::vector<int>{2, 1, 2}));
}

TEST(App, PostOnceQueuesOneEmissionWhilePendingAndSlotsPostForTheNextRun)
{
    int onceCount = 0;
    int chainCount = 0;
    quor::Signal<> once, chain;
    once.connect([&] { ++onceCount; });
    chain.connect([&] {
        // A signal posted from a running slot waits for the next run.
        if (++chainCount == 1)
            app().postDelegate(chain);
    });

    app().postDelegateOnce(once);
    app().postDelegateOnce(once);
    app().postDelegate(chain);
    app().runPendingDelegates();
    EXPECT_EQ(onceCount, 1);
    EXPECT_EQ(chainCount, 1);
    app().runPendingDelegates();
    EXPECT_EQ(chainCount, 2);
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(onceCount, 1);
    EXPECT_EQ(chainCount, 2);
}

TEST(App, CoreSignalPostsGoThroughTheApplicationQueue)
{
    int emitted = 0;
    quor::Signal<> signal;
    signal.connect([&] { ++emitted; });
    quor::MessageDelegateServer::instance().postSignal(signal);
    app().runPendingDelegates(); // queued with the application, not as a delegate of its own
    EXPECT_EQ(emitted, 1);
}

TEST(App, PostsFromWorkerThreadsAllArrive)
{
    std::atomic<int> received{0};
    quor::Signal<> signal;
    signal.connect([&] { ++received; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                app().postDelegate(signal);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(quor::test::pumpUntil([&] { return received == 200; }));
}

TEST(App, SlotThatThrowsIsReportedAndTheOtherEmissionsStillRun)
{
    auto* testApp = quor::test::guiTestApp();
    ASSERT_NE(testApp, nullptr);
    testApp->reportedExceptions.clear();
    quor::Signal<> failing, fine;
    bool ran = false;
    failing.connect([] { throw std::runtime_error("slot failed"); });
    fine.connect([&] { ran = true; });
    app().postDelegate(failing);
    app().postDelegate(fine);
    app().runPendingDelegates();
    EXPECT_TRUE(ran);
    ASSERT_EQ(testApp->reportedExceptions.size(), 1u);
    EXPECT_EQ(testApp->reportedExceptions[0], L"slot failed");
}

TEST(App, ExceptionThrownByAnEventHandlerIsReportedAndGoesNoFurther)
{
    auto* testApp = quor::test::guiTestApp();
    ASSERT_NE(testApp, nullptr);
    testApp->reportedExceptions.clear();
    wxFrame frame(nullptr, wxID_ANY, "handler");
    frame.Bind(wxEVT_BUTTON, [](wxCommandEvent&) { throw std::runtime_error("handler failed"); });
    wxCommandEvent click(wxEVT_BUTTON);
    click.SetEventObject(&frame);
    EXPECT_NO_THROW(frame.HandleWindowEvent(click));
    ASSERT_EQ(testApp->reportedExceptions.size(), 1u);
    EXPECT_EQ(testApp->reportedExceptions[0], L"handler failed");
}

struct FilterProbe {
    std::vector<std::string>* calls;
    std::string name;
    int answer;
    static int filter(void* context, wxEvent&)
    {
        auto* probe = static_cast<FilterProbe*>(context);
        probe->calls->push_back(probe->name);
        return probe->answer;
    }
};

TEST(App, FilterClientsAreAskedNewestFirstUntilOneAnswers)
{
    std::vector<std::string> calls;
    FilterProbe a{&calls, "a", -1}, b{&calls, "b", -1}, c{&calls, "c", 7};
    app().addFilterClient(&c, &FilterProbe::filter);
    app().addFilterClient(&b, &FilterProbe::filter);
    app().addFilterClient(&a, &FilterProbe::filter);
    app().addFilterClient(&b, &FilterProbe::filter); // again: moves to the front, still one entry

    wxCommandEvent event(wxEVT_BUTTON);
    EXPECT_EQ(app().FilterEvent(event), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "c"}));

    app().removeFilterClient(&c, &FilterProbe::filter);
    calls.clear();
    EXPECT_EQ(app().FilterEvent(event), -1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    app().removeFilterClient(&a, &FilterProbe::filter);
    app().removeFilterClient(&b, &FilterProbe::filter);
}

struct RemovingProbe {
    App* app;
    int calls = 0;
    static int filter(void* context, wxEvent&);
};
int removedCalls = 0;
int removedFilter(void*, wxEvent&)
{
    ++removedCalls;
    return -1;
}
int RemovingProbe::filter(void* context, wxEvent&)
{
    auto* probe = static_cast<RemovingProbe*>(context);
    ++probe->calls;
    probe->app->removeFilterClient(probe, &RemovingProbe::filter);
    probe->app->removeFilterClient(nullptr, &removedFilter);
    return -1;
}

TEST(App, FilterClientMayRemoveItselfAndOthersWhileTheFilterRuns)
{
    RemovingProbe probe{&app()};
    removedCalls = 0;
    app().addFilterClient(nullptr, &removedFilter);
    app().addFilterClient(&probe, &RemovingProbe::filter);
    wxCommandEvent event(wxEVT_BUTTON);
    EXPECT_EQ(app().FilterEvent(event), -1);
    EXPECT_EQ(app().FilterEvent(event), -1);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(removedCalls, 0);
}

TEST(App, FocusChangeBetweenTwoWindowsIsAnnouncedOnce)
{
    wxFrame frame(nullptr, wxID_ANY, "focus");
    auto* one = new wxTextCtrl(&frame, wxID_ANY, "", wxPoint(0, 0));
    auto* two = new wxTextCtrl(&frame, wxID_ANY, "", wxPoint(0, 40));
    using Change = std::pair<wxWindow*, wxWindow*>;
    std::vector<Change> changes;
    quor::SignalConnection connection = app().focusChanged.connect(
        [&](wxWindow* previous, wxWindow* current) { changes.emplace_back(previous, current); });

    wxFocusEvent kill(wxEVT_KILL_FOCUS, one->GetId());
    kill.SetEventObject(one);
    kill.SetWindow(two);
    wxFocusEvent set(wxEVT_SET_FOCUS, two->GetId());
    set.SetEventObject(two);
    set.SetWindow(one);
    app().FilterEvent(kill);
    app().FilterEvent(set);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], Change(one, two));

    wxFocusEvent back(wxEVT_SET_FOCUS, one->GetId());
    back.SetEventObject(one);
    back.SetWindow(two);
    app().FilterEvent(back);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], Change(two, one));
    connection.disconnect();
}

TEST(App, BorderAndStyleAdjustmentFollowTheTheme)
{
    struct Case {
        int theme;
        long style;
        long border;
        long styleResult;
    } const cases[] = {
        // theme, style, adjustBorderForTheme, adjustStyleForTheme
        {0, wxBORDER_THEME | wxTAB_TRAVERSAL, wxBORDER_THEME | wxTAB_TRAVERSAL, wxBORDER_THEME | wxTAB_TRAVERSAL},
        {0, wxTAB_TRAVERSAL, wxTAB_TRAVERSAL, wxTAB_TRAVERSAL},
        {1, wxBORDER_THEME | wxTAB_TRAVERSAL, wxBORDER_SIMPLE | wxTAB_TRAVERSAL, wxBORDER_SIMPLE | wxTAB_TRAVERSAL},
        {1, wxTAB_TRAVERSAL, wxTAB_TRAVERSAL, wxBORDER_SIMPLE | wxTAB_TRAVERSAL},
        {1, wxBORDER_SUNKEN, wxBORDER_SUNKEN, wxBORDER_SUNKEN},
        {1, wxBORDER_NONE, wxBORDER_NONE, wxBORDER_NONE},
        {1, wxBORDER_SIMPLE, wxBORDER_SIMPLE, wxBORDER_SIMPLE},
    };
    for (const Case& c : cases) {
        quor::test::ThemeScope theme(c.theme);
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " style 0x" << std::hex << c.style);
        EXPECT_EQ(App::adjustBorderForTheme(c.style), c.border);
        EXPECT_EQ(App::adjustStyleForTheme(c.style), c.styleResult);
    }
}

TEST(App, DarkThemeOverridesTheSystemColoursAndTheLightThemeRestoresThem)
{
    const wxColour light = quor::builtinColour(wxSYS_COLOUR_BTNFACE);
    {
        quor::test::ThemeScope theme(1);
        EXPECT_EQ(App::currentThemeMode(), 1);
        EXPECT_TRUE(quor::gui::wx::isDarkMode());
        EXPECT_EQ(quor::builtinColour(wxSYS_COLOUR_BTNFACE), wxColour(0x2D, 0x2D, 0x30));
        EXPECT_EQ(quor::builtinColour(wxSYS_COLOUR_BTNTEXT), wxColour(0xF1, 0xF1, 0xF1));
        EXPECT_EQ(quor::builtinColour(wxSYS_COLOUR_BTNSHADOW), wxColour(0x3F, 0x3F, 0x46));
        // Written twice: the later value wins.
        EXPECT_EQ(quor::builtinColour(wxSYS_COLOUR_BTNHIGHLIGHT), wxColour(0x69, 0x69, 0x72));
    }
    EXPECT_EQ(App::currentThemeMode(), 0);
    EXPECT_FALSE(quor::gui::wx::isDarkMode());
    EXPECT_EQ(quor::builtinColour(wxSYS_COLOUR_BTNFACE), light);
}

TEST(App, SettingsStandInKeepsValuesForTheRun)
{
    quor::ISettings& settings = app().settings();
    EXPECT_TRUE(settings.setValueForKey(L"Dialog/geometry", quor::Variant(quor::String(L"1,2,3,4"))));
    EXPECT_EQ(app().settings().valueForKey(L"Dialog/geometry", quor::Variant()).toString(), L"1,2,3,4");
    EXPECT_EQ(&app().settings(), &settings);
    settings.setValueForKey(L"Dialog/geometry", quor::Variant());
}

TEST(MemorySettings, StoresComparesAndRemoves)
{
    quor::gui::wx::MemorySettings store;
    const quor::Variant fallback(42);
    EXPECT_EQ(store.valueForKey(L"k", fallback), fallback);
    EXPECT_TRUE(store.setValueForKey(L"k", quor::Variant(1)));
    EXPECT_FALSE(store.setValueForKey(L"k", quor::Variant(1))); // equal: unchanged
    EXPECT_TRUE(store.setValueForKey(L"k", quor::Variant(2)));
    EXPECT_EQ(store.valueForKey(L"k", fallback), quor::Variant(2));
    EXPECT_TRUE(store.setValueForKey(L"k", quor::Variant())); // null removes
    EXPECT_FALSE(store.setValueForKey(L"k", quor::Variant()));
    EXPECT_EQ(store.size(), 0u);
}

TEST(App, UnknownIconsAreEmptyAndTheTitleIsTheProducts)
{
    // The test application holds the program's icons ("tick" among them), as the program does.
    EXPECT_FALSE(app().iconSource(L"tick").isEmpty());
    EXPECT_TRUE(app().iconSource(L"no-such-picture").isEmpty());
    EXPECT_TRUE(app().iconSource(L"").isEmpty());
    EXPECT_EQ(App::applicationTitle(), L"Quor Telvio");
}

TEST(PngResources, ScaleLookupTakesTheFirstLargeEnoughElseTheLargest)
{
    quor::gui::wx::PngResources resources;
    EXPECT_EQ(resources.find(L"tick.png"), nullptr);
    resources.add(L"tick.png", 300, std::vector<unsigned char>{3});
    resources.add(L"tick.png", 100, std::vector<unsigned char>{1});
    resources.add(L"tick.png", 200, std::vector<unsigned char>{2});
    const struct {
        int asked;
        int found;
    } cases[] = {{0, 100}, {100, 100}, {101, 200}, {150, 200}, {300, 300}, {400, 300}};
    for (const auto& c : cases) {
        const auto* entry = resources.find(L"tick.png", c.asked);
        ASSERT_NE(entry, nullptr) << c.asked;
        EXPECT_EQ(entry->scale, c.found) << c.asked;
        EXPECT_EQ(entry->data[0], c.found / 100) << c.asked;
    }
    EXPECT_EQ(resources.find(L"tick.png")->scale, 100);
    EXPECT_EQ(resources.find(L"cross.png", 100), nullptr);
}

} // namespace

namespace {

TEST(App, RestartWaitsForTheTopWindowToCloseAndAVetoCancelsIt)
{
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "restart");
    bool veto = true;
    int closeRequests = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closeRequests;
        if (veto && event.CanVeto())
            event.Veto();
        else
            frame->Destroy();
    });
    wxTheApp->SetTopWindow(frame);
    EXPECT_FALSE(app().restart());
    EXPECT_FALSE(app().restartRequested());
    EXPECT_EQ(closeRequests, 1);

    veto = false;
    EXPECT_TRUE(app().restart());
    EXPECT_TRUE(app().restartRequested());
    app().cancelRestart(); // the test program must not start again
    EXPECT_FALSE(app().restartRequested());
    quor::test::pumpFor(std::chrono::milliseconds(20));
    wxTheApp->SetTopWindow(previousTop);
}

TEST(App, LaunchedProgramGetsItsArgumentsUnchanged)
{
    const std::filesystem::path out = quor::test::makeTempFolder("launch") / "args.txt";
    const std::vector<std::string> arguments = {
        "sh",
        "-c",
        "printf '%s|' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0\"",
        out.string(),
        "with \"quotes\"",
        "",
        "two  spaces",
        "ü",
    };
    ASSERT_TRUE(App::launchProgram("/bin/sh", arguments));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return std::filesystem::exists(out); }));
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "with \"quotes\"||two  spaces|ü|");
    EXPECT_FALSE(App::launchProgram("/nonexistent/program", {"program"}));
}

TEST(App, SystemColourChangeAtTheTopWindowIsAnnouncedOnceBeforeItsHandler)
{
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxFrame frame(nullptr, wxID_ANY, "colours");
    wxFrame other(nullptr, wxID_ANY, "other");
    wxTheApp->SetTopWindow(&frame);
    std::vector<std::string> order;
    quor::SignalConnection connection = quor::gui::wx::sysColourChanged().connect([&] { order.push_back("signal"); });
    frame.Bind(wxEVT_SYS_COLOUR_CHANGED, [&](wxSysColourChangedEvent& event) {
        order.push_back("top");
        event.Skip();
    });
    other.Bind(wxEVT_SYS_COLOUR_CHANGED, [&](wxSysColourChangedEvent& event) {
        order.push_back("other");
        event.Skip();
    });
    wxSysColourChangedEvent change;
    change.SetEventObject(&frame);
    frame.HandleWindowEvent(change);
    wxSysColourChangedEvent elsewhere;
    elsewhere.SetEventObject(&other);
    other.HandleWindowEvent(elsewhere);
    EXPECT_EQ(order, (std::vector<std::string>{"signal", "top", "other"}));
    connection.disconnect();
    wxTheApp->SetTopWindow(previousTop);
}

TEST(App, RunningVersionIsTheProductsFourPartVersion)
{
    EXPECT_EQ(app().currentVersion(), L"4.2.55.2062");
}

} // namespace

namespace {

// Ends the custom box that comes up next with the given button.
void answerNextCustomBox(int id)
{
    wxTheApp->CallAfter([id] {
        quor::gui::wx::CustomDialog* box = nullptr;
        quor::test::pumpUntil([&] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<quor::gui::wx::CustomDialog*>(window);
                if (dialog && dialog->IsModal())
                    box = dialog;
            }
            return box != nullptr;
        });
        if (box)
            box->EndModal(id);
        else
            ADD_FAILURE() << "no box came up";
    });
}

TEST(App, UnhandledExceptionsAreShownByKindAndTheRestThrownOn)
{
    EXPECT_EQ(quor::gui::wx::unhandledExceptionText(L"bad value", L"std::runtime_error"),
              L"An exception occurred:\nbad value\n\nType:\nstd::runtime_error\n\nPress \"Abort\" to terminate the "
              L"program,\n\"Retry\" to exit the program normally and \"Ignore\" to try to continue.");

    int answer = 0;
    answerNextCustomBox(wxID_IGNORE);
    try {
        throw std::runtime_error("bad value");
    } catch (...) {
        answer = quor::gui::wx::reportUnhandledException();
    }
    EXPECT_EQ(answer, wxID_IGNORE);

    try {
        throw quor::NonFatalException(L"only a warning");
    } catch (...) {
        wxTEST_DIALOG(answer = quor::gui::wx::reportUnhandledException(), wxExpectModal<wxMessageDialog>(wxID_OK));
    }
    EXPECT_EQ(answer, wxID_OK);

    auto rethrows = [](auto exception) {
        try {
            throw exception;
        } catch (...) {
            quor::gui::wx::reportUnhandledException();
        }
    };
    EXPECT_THROW(rethrows(std::bad_alloc()), std::bad_alloc);
    EXPECT_THROW(rethrows(42), int);
}

} // namespace

namespace {

TEST(App, DarkThemeAsksGtkForItsDarkVariantUnlessTheUserChoseATheme)
{
    const char* saved = std::getenv("GTK_THEME");
    const std::string previous = saved ? saved : "";
    const struct {
        bool dark;
        const char* preset; // null: unset
        const char* result; // null: unset
    } cases[] = {
        {true, nullptr, "Adwaita:dark"}, {true, "", "Adwaita:dark"},    {true, "HighContrast", "HighContrast"},
        {false, nullptr, nullptr},       {false, "Adwaita", "Adwaita"},
    };
    for (const auto& c : cases) {
        if (c.preset)
            setenv("GTK_THEME", c.preset, 1);
        else
            unsetenv("GTK_THEME");
        App::prepareToolkitTheme(c.dark);
        const char* now = std::getenv("GTK_THEME");
        SCOPED_TRACE(testing::Message() << "dark " << c.dark << " preset " << (c.preset ? c.preset : "(unset)"));
        if (c.result)
            EXPECT_STREQ(now, c.result);
        else
            EXPECT_EQ(now, nullptr);
    }
    if (saved)
        setenv("GTK_THEME", previous.c_str(), 1);
    else
        unsetenv("GTK_THEME");
}

} // namespace
