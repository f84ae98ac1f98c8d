#include "dock/tests/document/DocumentTestPage.h"

#include "dock/WorkspaceArchive.h"
#include "gui/wx/MessageBox.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/weakref.h>

using doc_test::DocumentArea;
using doc_test::pageRecord;
using doc_test::TestPage;
using quor::String;
using quor::Uuid;

namespace {

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::wstring& text)
{
    std::ofstream out(path, std::ios::binary);
    out << String(text).ToStdString(wxConvUTF8);
}

String pathText(const std::filesystem::path& path)
{
    return String(wxString::FromUTF8(path.string()));
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The titles of the tabs of the group in tab order.
std::vector<String> groupTitles(DocumentArea& area, const Uuid& id)
{
    std::vector<String> titles;
    for (int i = 0; i < area.panel->tabCount(); ++i) {
        wxWindow* page = area.panel->tabAt(i);
        const Uuid* group = area.tabs().groupIdOf(page);
        if (group && *group == id)
            titles.push_back(area.panel->tabTitle(page));
    }
    return titles;
}

wxWindow* tabTitled(DocumentArea& area, const String& title)
{
    for (int i = 0; i < area.panel->tabCount(); ++i) {
        if (area.panel->tabTitle(area.panel->tabAt(i)) == title)
            return area.panel->tabAt(i);
    }
    return nullptr;
}

int viewCount(wxWindow* page)
{
    int count = 0;
    std::vector<wxWindow*> pending{page};
    while (!pending.empty()) {
        wxWindow* window = pending.back();
        pending.pop_back();
        count += dynamic_cast<dock_test::TestView*>(window) ? 1 : 0;
        for (wxWindow* child : window->GetChildren())
            pending.push_back(child);
    }
    return count;
}

// A workspace file: tabs (each "tab" element's text) under "project"/"layout"/"tabs".
std::wstring workspaceText(const std::vector<std::wstring>& tabs, const std::wstring& groups = L"")
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><project><layout><tabs>";
    for (const std::wstring& tab : tabs)
        xml += tab;
    return xml + groups + L"</tabs></layout></project>";
}

std::wstring tab(const std::wstring& name, const std::wstring& page, bool current = false)
{
    return L"<tab name=\"" + name + L"\"" + (current ? L" current_tab=\"current_tab\"" : L"") + L"><bitmap/>" + page +
           L"</tab>";
}

} // namespace

TEST(WorkspaceArchive, GroupsMembershipAndSelectionRoundTrip)
{
    DocumentArea area;
    const auto folder = quor::test::makeTempFolder("workspace");
    area.panel->ensureTab();
    const Uuid race = area.tabs().createGroup(L"Race");
    const Uuid practice = area.tabs().createGroup(L"Practice");
    const Uuid empty = area.tabs().createGroup(L"Empty");
    wxWindow* laps = area.panel->createTab(L"Laps", {}, false, false);
    wxWindow* map = area.panel->createTab(L"Map", {}, false, false);
    wxWindow* gear = area.panel->createTab(L"Gear", {}, false, false);
    area.panel->createTab(L"Notes", {}, false, false);
    area.panel->moveTabToGroup(laps, race);
    area.panel->moveTabToGroup(map, race);
    area.panel->moveTabToGroup(gear, practice);
    static_cast<TestPage*>(map)->takeChild(DockComponentRef(new dock_test::TestLeaf));
    area.panel->selectTab(map);

    const auto first = folder / "first.zelp";
    workspace::save(pathText(first), *area.panel, nullptr);
    const std::string written = fileBytes(first);
    EXPECT_EQ(occurrences(written, "<tab "), 5u);
    EXPECT_EQ(occurrences(written, "<group "), 4u);
    EXPECT_EQ(occurrences(written, "current_tab=\"current_tab\""), 1u);
    EXPECT_LT(written.rfind("<tab "), written.find("<groups"));
    EXPECT_NE(written.find("<group name=\"Ungrouped\" id=\"00000000-0000-0000-0000-000000000001\""), std::string::npos);

    String error;
    ASSERT_TRUE(workspace::load(pathText(first), *area.panel, nullptr, &error)) << error.ToStdString();
    EXPECT_EQ(area.panel->tabCount(), 5);
    ASSERT_EQ(area.tabs().groupCount(), 4);
    EXPECT_EQ(area.tabs().groupAt(1)->name, L"Race");
    EXPECT_EQ(area.tabs().groupAt(3)->id, empty);
    EXPECT_EQ(groupTitles(area, race), (std::vector<String>{L"Laps", L"Map"}));
    EXPECT_EQ(groupTitles(area, practice), (std::vector<String>{L"Gear"}));
    EXPECT_EQ(area.tabs().currentGroupId(), race);
    ASSERT_NE(area.panel->currentTab(), nullptr);
    EXPECT_EQ(area.panel->tabTitle(area.panel->currentTab()), L"Map");
    // The loading layer that covered the reading is gone; only the selected tab's page is shown.
    EXPECT_FALSE(area.panel->isLoadingLayerShown());
    EXPECT_TRUE(area.panel->tabControl()->IsShown());
    for (int i = 0; i < area.panel->tabCount(); ++i)
        EXPECT_EQ(area.panel->tabAt(i)->IsShown(), area.panel->tabAt(i) == area.panel->currentTab()) << i;
    EXPECT_FALSE(DockHost::instance().isModified());

    const auto second = folder / "second.zelp";
    workspace::save(pathText(second), *area.panel, nullptr);
    EXPECT_EQ(fileBytes(second), written);
}

TEST(WorkspaceArchive, LazyTabsKeepTheirRecordListTitlesAndOpenUnmodified)
{
    DocumentArea area;
    const auto folder = quor::test::makeTempFolder("lazy");
    const auto source = folder / "source.zelp";
    writeFile(source,
              workspaceText({tab(L"One", pageRecord({L"Speed", L"Rpm"})), tab(L"Two", pageRecord({L"Map"}), true),
                             tab(L"Three", pageRecord({L"Gear", L"Throttle", L"Brake"}))}));
    // The file as this program writes it: read at once and written again.
    doc_test::setLazyLoading(false);
    ASSERT_TRUE(workspace::load(pathText(source), *area.panel, nullptr));
    for (int i = 0; i < area.panel->tabCount(); ++i)
        EXPECT_FALSE(dynamic_cast<TestPage*>(area.panel->tabAt(i))->isDeferred()) << i;
    EXPECT_EQ(viewCount(tabTitled(area, L"Three")), 3);
    const auto original = folder / "original.zelp";
    workspace::save(pathText(original), *area.panel, nullptr);

    doc_test::setLazyLoading(true);
    ASSERT_TRUE(workspace::load(pathText(original), *area.panel, nullptr));
    auto* three = dynamic_cast<TestPage*>(tabTitled(area, L"Three"));
    auto* two = dynamic_cast<TestPage*>(tabTitled(area, L"Two"));
    ASSERT_TRUE(three && two);
    EXPECT_TRUE(three->isDeferred());
    EXPECT_FALSE(two->isDeferred());
    EXPECT_EQ(viewCount(three), 0);
    EXPECT_EQ(viewCount(two), 1);
    std::vector<String> titles;
    area.panel->tabWindowTitles(three, titles);
    EXPECT_EQ(titles, (std::vector<String>{L"Gear", L"Throttle", L"Brake"}));

    const auto rewritten = folder / "rewritten.zelp";
    workspace::save(pathText(rewritten), *area.panel, nullptr);
    EXPECT_EQ(fileBytes(rewritten), fileBytes(original));

    DockHost::instance().setModified(false);
    EXPECT_TRUE(area.panel->selectTab(three));
    EXPECT_FALSE(three->isDeferred());
    EXPECT_EQ(viewCount(three), 3);
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(DockHost::instance().isModified());
}

TEST(WorkspaceArchive, DeferredTabThatFailsToReadSaysSoAndKeepsItsRecord)
{
    DocumentArea area;
    const auto folder = quor::test::makeTempFolder("failing");
    const auto file = folder / "failing.zelp";
    writeFile(file, workspaceText({tab(L"Fine", pageRecord({L"Speed"}), true),
                                   tab(L"Broken", pageRecord({L"Bad"}, L"FailingView"))}));
    ASSERT_TRUE(workspace::load(pathText(file), *area.panel, nullptr));
    auto* broken = dynamic_cast<TestPage*>(tabTitled(area, L"Broken"));
    ASSERT_NE(broken, nullptr);
    area.panel->selectTab(broken);
    EXPECT_TRUE(broken->isDeferred());
    const String told = quor::gui::wx::msgbox::lastSuppressedMessage();
    EXPECT_NE(told.find(L"\"Broken\" could not be read"), String::npos) << told.ToStdString();
    const auto after = folder / "after.zelp";
    workspace::save(pathText(after), *area.panel, nullptr);
    EXPECT_NE(fileBytes(after).find(String(pageRecord({L"Bad"}, L"FailingView")).ToStdString(wxConvUTF8)),
              std::string::npos);
}

TEST(WorkspaceArchive, TolerantReadingOfTabsAndGroups)
{
    DocumentArea area;
    const auto read = [&](const std::wstring& layout) {
        area.panel->clearTabs();
        quor::ArchiveXml archive(quor::Archive::Loading);
        archive.fromString(layout);
        archive.beginElement(L"layout");
        area.panel->readTabs(archive);
        archive.endElement();
    };
    // "tab" elements without an enclosing "tabs": the tabs, without groups.
    read(L"<layout>" + tab(L"A", L"<workpage/>") + tab(L"B", L"<workpage/>", true) + L"</layout>");
    EXPECT_EQ(area.panel->tabCount(), 2);
    EXPECT_EQ(area.panel->tabTitle(area.panel->currentTab()), L"B");

    // A group with the default group's id, one without an id, and a tab of no group: the default group takes it.
    read(L"<layout><tabs>" + tab(L"C", L"<workpage/>") +
         L"<tab name=\"D\" group_id=\"3f2504e0-4f89-11d3-9a0c-0305e82c3301\"><workpage/></tab>"
         L"<tab name=\"Nothing\"/>"
         L"<groups><group name=\"Renamed\" id=\"00000000-0000-0000-0000-000000000001\"/><group name=\"NoId\"/>"
         L"</groups></tabs></layout>");
    EXPECT_EQ(area.panel->tabCount(), 2);
    EXPECT_EQ(area.tabs().groupCount(), 1);
    EXPECT_EQ(area.tabs().groupAt(0)->name, L"Ungrouped");
    EXPECT_EQ(area.tabs().groupIndex(*area.tabs().groupIdOf(tabTitled(area, L"D"))), 0);

    // A view as a tab of its own is written as "panel" and read back as the same kind of view.
    area.panel->clearTabs();
    auto* view = new dock_test::TestView(area.frame);
    view->note = L"kept";
    area.panel->addPanelTab(view, L"View", {}, true);
    area.panel->addPanelTab(view, L"View", {}, true);
    EXPECT_EQ(area.panel->tabCount(), 1);
    const String xml = dock_test::saveXml([&](quor::Archive& archive) { area.panel->writeTabs(archive); });
    EXPECT_NE(xml.find(L"<panel><window class=\"TestView\""), String::npos) << xml.ToStdString();
    area.panel->clearTabs();
    dock_test::loadXml(xml, [&](quor::Archive& archive) { area.panel->readTabs(archive); });
    ASSERT_EQ(area.panel->tabCount(), 1);
    auto* readView = dynamic_cast<dock_test::TestView*>(area.panel->tabAt(0));
    ASSERT_NE(readView, nullptr);
    EXPECT_EQ(readView->note, L"kept");

    // Writing needs a writing archive, reading a reading one.
    quor::ArchiveXml reading(quor::Archive::Loading);
    EXPECT_THROW(area.panel->writeTabs(reading), quor::Exception);
    quor::ArchiveXml writing(quor::Archive::Saving);
    EXPECT_THROW(area.panel->readTabs(writing), quor::Exception);
    EXPECT_THROW(area.panel->writeTab(writing, nullptr), quor::Exception);
}

TEST(WorkspaceArchive, CorruptFileGivesOneErrorOneUntitledTabAndStaysUntouched)
{
    const auto folder = quor::test::makeTempFolder("corrupt");
    const std::wstring page = pageRecord({L"Speed"});
    const struct {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"not XML", L"this is <not xml"},
        {"no project", L"<?xml version=\"1.0\"?><workspace/>"},
        {"unknown component class",
         workspaceText({tab(L"A", L"<workpage><component class=\"Nowhere\"/></workpage>", true)})},
        {"unknown window class", workspaceText({tab(L"A", pageRecord({L"S"}, L"NoSuchView"), true)})},
        {"missing class", workspaceText({tab(L"A", L"<workpage><component/></workpage>", true)})},
        {"bad group id", workspaceText({L"<tab name=\"A\" group_id=\"{not-a-uuid}\"><workpage/></tab>"})},
        {"bad selected group", workspaceText({tab(L"A", page)}, L"<groups selected=\"zz\"/>")},
        {"NaN proportion", workspaceText({tab(L"A", L"<workpage><component class=\"TestLeaf\" proportion=\"nan\"/>"
                                                    L"</workpage>")})},
        {"NaN fraction", workspaceText({tab(L"A", L"<workpage><size><horz frac1=\"NaN\"/></size></workpage>")})},
        {"huge rectangle",
         workspaceText({tab(L"A", L"<workpage><component class=\"TestLeaf\"><size><horz position=\"0\" "
                                  L"size=\"99999999\"/></size></component></workpage>")})},
        {"view record fails", workspaceText({tab(L"A", pageRecord({L"S"}, L"FailingView"), true)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentArea area;
        area.panel->createTab(L"Before", {}, true, false);
        area.panel->createTab(L"Also before", {}, false, false);
        const auto file = folder / "damaged.zelp";
        writeFile(file, c.text);
        const std::string bytes = fileBytes(file);

        quor::gui::wx::msgbox::QuietScope quiet;
        String error;
        EXPECT_FALSE(workspace::load(pathText(file), *area.panel, nullptr, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(quor::gui::wx::msgbox::lastSuppressedMessage(), error);
        ASSERT_EQ(area.panel->tabCount(), 1);
        EXPECT_EQ(area.panel->tabTitle(area.panel->tabAt(0)), L"Untitled");
        EXPECT_EQ(fileBytes(file), bytes);
        EXPECT_FALSE(DockHost::instance().isModified());
        std::error_code ignored;
        EXPECT_EQ(std::filesystem::directory_iterator(folder, ignored)->path().filename(), "damaged.zelp");
    }
    DocumentArea area;
    quor::gui::wx::msgbox::QuietScope quiet;
    EXPECT_FALSE(workspace::load(pathText(folder / "missing.zelp"), *area.panel, nullptr));
    EXPECT_EQ(area.panel->tabCount(), 1);
}
