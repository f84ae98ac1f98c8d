#include "gui/grid/ModelSearchUI.h"

#include "core/diag/Exception.h"
#include "core/models/Model.h"
#include "core/models/ModelProxyHide.h"
#include "gui/grid/GridKbdFindController.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/wx/Button.h"
#include "gui/wx/TextEdit.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <chrono>
#include <memory>
#include <vector>

namespace model_search_test {

using namespace std::chrono_literals;
using quor::ModelIndex;
using quor::ModelProxyHide;
using quor::String;
using quor::gui::wx::GridKbdFindController;
using quor::gui::wx::ModelGrid;
using quor::gui::wx::ModelSearchUI;

// One column of names.
class NameListModel : public quor::Model {
public:
    explicit NameListModel(std::vector<String> names) : m_names(std::move(names)) {}
    int rowCount(const ModelIndex&) const override { return int(m_names.size()); }
    int columnCount(const ModelIndex&) const override { return 1; }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != quor::ModelRole::Display || index.row() < 0 || index.row() >= int(m_names.size()))
            return String();
        return m_names[std::size_t(index.row())];
    }
    quor::Variant data(const ModelIndex& index, int role) const override { return quor::Variant(text(index, role)); }

private:
    std::vector<String> m_names;
};

TEST(ModelSearchUI, MatchesWildcardTable)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        bool matches;
    };
    const Case cases[] = {
        {L"Engine Pump", L"*pump*", true},
        {L"PUMP", L"*pump*", true},
        {L"pump", L"pump", true},
        {L"pumps", L"pump", false},
        {L"pump", L"pumps", false},
        {L"PUMP", L"p?mp", true},
        {L"pmp", L"p?mp", false}, // "?" needs one character
        {L"pump", L"pump?", false},
        {L"", L"*", true},
        {L"", L"", true},
        {L"a", L"", false},
        {L"", L"?", false},
        {L"abc", L"a*c", true},
        {L"ac", L"a*c", true},
        {L"abcbd", L"a*b*d", true},
        {L"abcbc", L"a*b*d", false},
        {L"aXbXb", L"*b", true}, // the star must take more after a first candidate fails
        {L"mississippi", L"*sip*", true},
        {L"mississippi", L"m*iss*ppi", true},
        {L"mississippi", L"m*iss*ppx", false},
        {L"a*b", L"a?b", true},
        {L"oil_temp", L"OIL_TEMP", true},
        {L"\u00e4l", L"\u00c4L", false}, // only ASCII letters fold
        {L"[x]", L"[X]", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelSearchUI::matchesWildcard(c.text, c.pattern), c.matches)
            << "text \"" << String(c.text) << "\" pattern \"" << String(c.pattern) << "\"";
}

TEST(ModelSearchUI, StarHeavyPatternsOverLongNamesFinish)
{
    // A matcher that backtracks into every earlier star needs about n^4 steps here; the walk needs a few n.
    const String longName(200000, L'a');
    EXPECT_FALSE(ModelSearchUI::matchesWildcard(longName, L"*a*a*a*a*b"));
    EXPECT_TRUE(ModelSearchUI::matchesWildcard(longName + L"b", L"*a*a*a*a*b"));
    EXPECT_FALSE(ModelSearchUI::matchesWildcard(longName, L"*a?a*a?*a*?b*"));
    EXPECT_TRUE(ModelSearchUI::matchesWildcard(longName, L"*" + String(50, L'a') + L"*"));
}

TEST(ModelSearchUI, PatternsFromSearchTexts)
{
    struct Case {
        const wchar_t* text;
        std::vector<String> patterns;
    };
    const Case cases[] = {
        {L"", {}},
        {L"pump", {L"*pump*"}},
        {L"*pump", {L"*pump*"}},
        {L"pump*", {L"*pump*"}},
        {L"p?mp", {L"*p?mp*"}},
        // Wrapped before the split: only the outer parts get a star.
        {L"pump;valve", {L"*pump", L"valve*"}},
        {L"a;b;c", {L"*a", L"b", L"c*"}},
        {L"a;;b", {L"*a", L"b*"}},
        {L";", {L"*", L"*"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelSearchUI::patternsFromText(c.text), c.patterns) << String(c.text);
}

class SearchBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "search bar", wxPoint(40, 40), wxSize(400, 300));
        proxy.setSourceModel(&names);
    }
    void TearDown() override
    {
        bar.reset();
        frame->Destroy();
        quor::test::pumpFor(5ms);
    }
    int visibleRows() const { return proxy.rowCount(ModelIndex::root()); }
    // Types the text into the box as the toolkit reports it: a value change with its text event.
    void type(const String& text) { bar->searchEdit()->SetValue(text); }

    wxFrame* frame = nullptr;
    NameListModel names{{L"Engine Pump", L"PUMP pressure", L"Valve", L"pmp", L"Oil Temp"}};
    ModelProxyHide proxy;
    std::unique_ptr<ModelSearchUI> bar = std::make_unique<ModelSearchUI>();
};

TEST_F(SearchBarFixture, TypedPatternsHideAndShowRows)
{
    frame->SetSizer(bar->createUI(frame));
    bar->connectHideModel(&proxy);
    bar->connectHideModel(&proxy); // listed once
    ASSERT_EQ(visibleRows(), 5);

    struct Case {
        const wchar_t* text;
        int visible;
    };
    const Case cases[] = {
        {L"pump", 2}, {L"*pump", 2}, {L"p?mp", 2},  {L"PUMP;valve", 2}, // *PUMP or valve*: Engine Pump, Valve
        {L"zzz", 0},  {L"", 5},      {L"o?l t", 1}, {L";", 5},
    };
    for (const Case& c : cases) {
        type(c.text);
        EXPECT_EQ(visibleRows(), c.visible) << String(c.text);
    }

    type(L"valve");
    ASSERT_EQ(visibleRows(), 1);
    EXPECT_EQ(proxy.text(proxy.index(0, 0, ModelIndex::root()), quor::ModelRole::Display), L"Valve");
    wxCommandEvent click(wxEVT_BUTTON, bar->closeButton()->GetId());
    click.SetEventObject(bar->closeButton());
    bar->closeButton()->ProcessWindowEvent(click);
    EXPECT_EQ(visibleRows(), 5);
    EXPECT_TRUE(bar->patterns().empty());
    EXPECT_TRUE(bar->searchEdit()->GetValue().empty());

    EXPECT_THROW(bar->createUI(frame), quor::Exception);
}

TEST_F(SearchBarFixture, TextStoreRestoresTheLastSearchAndReceivesEveryText)
{
    String store = L"temp";
    bar->setTextStore(&store);
    frame->SetSizer(bar->createUI(frame));
    EXPECT_EQ(bar->searchEdit()->GetValue(), L"temp");
    bar->connectHideModel(&proxy);
    EXPECT_EQ(visibleRows(), 1);
    type(L"pump");
    EXPECT_EQ(store, L"pump");
    bar->clearSearch();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(visibleRows(), 5);
}

TEST_F(SearchBarFixture, MatcherAndFilteringWhenEmpty)
{
    frame->SetSizer(bar->createUI(frame));
    std::vector<int> asked;
    bar->setMatcher([&](quor::Model*, int row) {
        asked.push_back(row);
        return row % 2 == 1;
    });
    bar->setFilterWhenEmpty(true);
    bar->connectHideModel(&proxy);
    // No patterns, but the proxy keeps filtering through the matcher.
    EXPECT_EQ(visibleRows(), 3);
    EXPECT_TRUE(proxy.isFiltering());
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));

    bar->setMatcher({});
    bar->clearSearch();
    // Still filtering, and the empty pattern list hides nothing.
    EXPECT_TRUE(proxy.isFiltering());
    EXPECT_EQ(visibleRows(), 5);

    // Once the bar is gone the proxy has no filter left and shows its source.
    bar.reset();
    proxy.setHidingEnabled(true);
    EXPECT_FALSE(proxy.isFiltering());
    EXPECT_EQ(visibleRows(), 5);
}

TEST_F(SearchBarFixture, DeadProxiesAreSkippedAndFocusIsGivenLater)
{
    frame->SetSizer(bar->createUI(frame));
    {
        ModelProxyHide shortLived;
        shortLived.setSourceModel(&names);
        bar->connectHideModel(&shortLived);
        type(L"pump");
        EXPECT_EQ(shortLived.rowCount(ModelIndex::root()), 2);
    }
    bar->connectHideModel(&proxy);
    EXPECT_EQ(visibleRows(), 2);
    type(L"valve");
    EXPECT_EQ(visibleRows(), 1);

    frame->Show();
    bar->focusSearchTextLater();
    quor::test::pumpUntil([&] { return bar->searchEdit()->GetStringSelection() == L"valve"; });
    EXPECT_EQ(bar->searchEdit()->GetStringSelection(), L"valve");
}

class TypeToFindFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "type to find", wxPoint(40, 40), wxSize(300, 300));
        grid = new ModelGrid(frame);
        grid->SetSize(0, 0, 280, 260);
        grid->setModel(&names);
        controller.attach(grid);
    }
    void TearDown() override
    {
        controller.attach(nullptr);
        grid->setModel(nullptr);
        frame->Destroy();
        quor::test::pumpFor(5ms);
    }
    // Sends a key press to the grid's viewport at the time stamp; answers whether it went on past the controller.
    bool press(int code, long time)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetTimestamp(time);
        key.SetEventObject(grid->viewport());
        controller.onKeyDown(key);
        return key.GetSkipped();
    }
    int selectedRow() const
    {
        const quor::ModelSelection& selection = grid->selection();
        return selection.isEmpty() ? -1 : selection.at(0).row();
    }

    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
    NameListModel names{{L"alpha", L"Beta", L"bravo", L"charlie", L"abc", L"Bx"}};
    GridKbdFindController controller;
};

TEST_F(TypeToFindFixture, TypedPrefixesSelectRows)
{
    // Each step depends on the one before.
    EXPECT_FALSE(press('A', 10000));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_FALSE(press('B', 10100));
    EXPECT_EQ(selectedRow(), 4);
    EXPECT_EQ(controller.typedText(), L"AB");
    press('C', 12000);
    EXPECT_EQ(controller.typedText(), L"C");
    EXPECT_EQ(selectedRow(), 3);
    // The same letter twice steps through the rows starting with it, wrapping at the end.
    press('B', 20000);
    EXPECT_EQ(selectedRow(), 5); // Bx, the first b after charlie
    press('B', 20100);
    EXPECT_EQ(selectedRow(), 1); // wraps to Beta
    press('B', 20200);
    EXPECT_EQ(controller.typedText(), L"BBB");
    EXPECT_EQ(selectedRow(), 1); // nothing starts with "bbb": the selection stays
}

TEST_F(TypeToFindFixture, MissesKeepThePrefixUntilThePauseAfterTheLastMatch)
{
    press('A', 30000);
    ASSERT_EQ(selectedRow(), 0);
    press('X', 30500); // "AX" finds nothing
    press('Y', 31400); // 1.4 s after the last match: still one prefix
    EXPECT_EQ(controller.typedText(), L"AXY");
    EXPECT_EQ(selectedRow(), 0);
    press('B', 31600); // 1.6 s after the last match: a new prefix
    EXPECT_EQ(controller.typedText(), L"B");
    EXPECT_EQ(selectedRow(), 1);
    // A clock that steps back counts from the new time.
    press('C', 100);
    EXPECT_EQ(controller.typedText(), L"BC");
}

TEST_F(TypeToFindFixture, OnlyPrintableKeysAreTaken)
{
    EXPECT_TRUE(press(WXK_DOWN, 1000));
    EXPECT_TRUE(press(WXK_RETURN, 1000));
    EXPECT_TRUE(press(WXK_NUMPAD1, 1000));
    EXPECT_TRUE(press(WXK_ESCAPE, 1000));
    EXPECT_TRUE(controller.typedText().empty());
    EXPECT_FALSE(press(' ', 1000));
    EXPECT_FALSE(press('z', 1000)); // nothing matches; the key is still taken
}

TEST_F(TypeToFindFixture, KeysReachTheControllerThroughTheViewportOnce)
{
    controller.attach(grid); // the same grid again: bound once
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'B';
    key.SetTimestamp(5000);
    key.SetEventObject(grid->viewport());
    grid->viewport()->ProcessWindowEvent(key);
    // Handled twice, "BB" would step on to bravo.
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(controller.typedText(), L"B");

    controller.attach(nullptr);
    wxKeyEvent again(wxEVT_KEY_DOWN);
    again.m_keyCode = 'C';
    again.SetTimestamp(5100);
    again.SetEventObject(grid->viewport());
    grid->viewport()->ProcessWindowEvent(again);
    EXPECT_EQ(controller.typedText(), L"B");
}

} // namespace model_search_test
