// The project object: a fresh project, setters that mark it modified, folder paths and display names, its "data"
// record (every child through a write and a read, kept elements unchanged in their places, timestamps, bad input),
// the log list with the main layer, the order of work, signal and dispatch for a cursor move, a load and a close,
// centring on the cursor, and deleting a project while its logs load; the numbered versions of project files.
#include "app/project/AppProject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/settings.h>

#include "app/frame/AppMainFrame.h"
#include "app/project/ChannelDataServer.h"
#include "app/project/ProjectItemLog.h"
#include "app/settings/UserSettings.h"
#include "app/tests/support/TestFiles.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/io/PathText.h"
#include "logdata/source/LogDataSource.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"
#include "units/units/UnitsModel.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/tests/layers/LayersTestLogs.h"

namespace appproject_test {

namespace fs = std::filesystem;
using quor::String;

using app_test::osString;
// The "data" element of a project file as another program version wrote it: the children whose owners come later
// and children this version does not know are kept as they are.
const wchar_t* const kForeignData = L"<project><data>"
                                    L"<images><item><key>a.png</key><value>00</value></item></images>"
                                    L"<snap enabled=\"false\" mode=\"2\" divisor=\"4\"/>"
                                    L"<notes><![CDATA[first line\nsecond <line>]]></notes>"
                                    L"<settings><folders><project>/p</project><logs>/p/logs</logs></folders></settings>"
                                    L"<distance_config source=\"speed\"/>"
                                    L"<model><files version=\"1\"/></model>"
                                    L"<channels><channel name=\"Speed\" colour=\"#ff0000\"/></channels>"
                                    L"<layers count=\"0\"/>"
                                    L"<global_maths name=\"g\"><channels/><lookup_tables/></global_maths>"
                                    L"<global_adjustment_channels name=\"a\"><channels/></global_adjustment_channels>"
                                    L"<track automatic=\"1\"><outline>1 2 3</outline></track>"
                                    L"<future_thing z=\"1\"><deep>text</deep></future_thing>"
                                    L"</data></project>";

String writeData(AppProject& project, bool withFiles)
{
    quor::ArchiveXml out(quor::Archive::Saving);
    out.beginElement(L"data");
    project.serialize(out, withFiles);
    out.endElement();
    String text;
    out.toString(text);
    return text.AfterFirst(L'>'); // without the declaration
}

void readData(AppProject& project, const String& text, bool withFiles, std::vector<String>* warnings = nullptr)
{
    quor::ArchiveXml in(quor::Archive::Loading);
    in.fromString(text);
    if (warnings)
        in.warningSignal().connect([warnings](String& w) { warnings->push_back(w); });
    ASSERT_TRUE(in.beginElement(L"project"));
    ASSERT_TRUE(in.beginElement(L"data"));
    project.serialize(in, withFiles);
    in.endElement();
    in.endElement();
}

// The element of that name in written data, with its content.
String elementOf(const String& data, const String& name)
{
    const size_t start = data.find(L"<" + name);
    if (start == String::npos)
        return {};
    const size_t shortEnd = data.find(L"/>", start);
    const size_t open = data.find(L">", start);
    if (shortEnd != String::npos && shortEnd + 1 == open)
        return data.Mid(start, open + 1 - start);
    const String close = L"</" + name + L">";
    const size_t end = data.find(close, start);
    return end == String::npos ? String() : data.Mid(start, end + close.length() - start);
}

class ProjectData : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
    }
};

TEST_F(ProjectData, NewProjectStartsEmptyAndSettersMarkOnlyChanges)
{
    AppProject project;
    EXPECT_EQ(*project.snapSettings(), (zel::SnapSettings{true, 1, 1}));
    EXPECT_TRUE(project.notes().empty());
    EXPECT_TRUE(project.projectFolder().empty());
    EXPECT_TRUE(project.logsFolder().empty());
    EXPECT_TRUE(project.filePath().empty());
    EXPECT_EQ(project.logFileCount(), 0u);
    EXPECT_EQ(project.logFileAt(0), nullptr);
    EXPECT_EQ(project.cachedImage(L"x.png"), nullptr);
    ASSERT_NE(project.channelsModel(), nullptr);
    ASSERT_NE(project.ranges(), nullptr);
    ASSERT_NE(project.projectModel(), nullptr);
    EXPECT_EQ(project.palette()->layers(), &project.logFiles().layers());
    EXPECT_EQ(project.statusText(), L"Ready.");
    EXPECT_EQ(project.gaugeFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) << "the default font choice";

    int modified = 0;
    project.modifiedSignal().connect([&] { ++modified; });
    project.setNotes(L"n");
    project.setNotes(L"n");
    project.setProjectFolder(L"/p");
    project.setProjectFolder(L"/p");
    project.setLogsFolder(L"logs");
    project.setLogsFolder(L"logs");
    EXPECT_EQ(modified, 3) << "equal texts change nothing";
    project.setProjectFilePath(L"/q/race.zelp");
    EXPECT_EQ(modified, 3) << "the file path is never a change";
    EXPECT_EQ(project.logFiles().projectFolder(), L"/p/logs") << "the log file model takes the resolved folder";
    project.setSnapEnabled(false);
    project.setSnapEnabled(false);
    EXPECT_EQ(modified, 4);
}

TEST_F(ProjectData, ChangesThatMarkTheProjectModifiedAndThoseThatDoNot)
{
    AppProject project;
    int modified = 0;
    project.modifiedSignal().connect([&] { ++modified; });
    const struct {
        const char* change;
        std::function<void()> apply;
        bool marks;
    } cases[] = {
        {"plot mode", [&] { project.setPlotMode(zel::kPlotDistance); }, true},
        {"layer configuration", [&] { project.layers().setOpacity(0, 0.25); }, true},
        {"track", [&] { project.setTrack(zel::Track()); }, true},
        {"GPS lap beacons", [&] { project.logFiles().setGpsLapBeacons(zel::GpsLapBeacons()); }, true},
        {"cursor",
         [&] {
             project.setCursor(zel::LogCursor{true, zel::kTimeValid, 5, 0});
         },
         false},
        {"view",
         [&] {
             project.setViewTime({0, 7});
         },
         false},
        {"selection",
         [&] {
             project.setSelectionTime({1, 3});
         },
         false},
    };
    for (const auto& c : cases) {
        modified = 0;
        c.apply();
        EXPECT_EQ(modified > 0, c.marks) << c.change;
    }
}

TEST_F(ProjectData, MathLibrariesOutsideTheProjectAreIgnored)
{
    AppProject project;
    zel::MathLibrary content;
    content.setName(L"replaced");
    zel::MathLibrary foreign;
    EXPECT_TRUE(project.setMathLibrary(&project.logFiles().firstLibrary(), content));
    EXPECT_EQ(project.logFiles().firstLibrary().name(), L"replaced");
    EXPECT_FALSE(project.setMathLibrary(&foreign, content));
    EXPECT_FALSE(project.removeMathChannel(&foreign, quor::Uuid()));
    EXPECT_FALSE(project.removeLookupTable(&foreign, quor::Uuid()));
    EXPECT_TRUE(project.logFileNameAt(0).empty());
    EXPECT_EQ(project.logFileModelCount(), 0u);
}

TEST_F(ProjectData, ImageCacheSharesPathsOfEitherCaseAndForgetsImagesNoGaugeHolds)
{
    AppProject project;
    auto bitmap = std::make_shared<wxBitmap>(4, 4);
    project.cacheImage(L"/img/Logo.PNG", bitmap);
    EXPECT_EQ(project.cachedImage(L"/img/logo.png"), bitmap);
    EXPECT_EQ(project.cachedImage(L"/IMG/LOGO.png"), bitmap);
    auto other = std::make_shared<wxBitmap>(2, 2);
    project.cacheImage(L"/img/logo.png", other);
    EXPECT_EQ(project.cachedImage(L"/img/Logo.PNG"), other) << "one entry for both spellings";
    other.reset();
    EXPECT_EQ(project.cachedImage(L"/img/logo.png"), nullptr) << "no gauge holds it any more";
}

TEST_F(ProjectData, FolderPathsAndDisplayNames)
{
    const struct {
        const wchar_t* file;
        const wchar_t* projectFolder;
        const wchar_t* logsFolder;
        const wchar_t* logsPath;
        const wchar_t* log;
        const wchar_t* display;
    } cases[] = {
        // No logs folder: full paths everywhere.
        {L"/d/race.zelp", L"", L"", L"", L"/d/logs/run1.qlo", L"/d/logs/run1.qlo"},
        // A relative folder resolves against the project file's folder; the separator after it stays.
        {L"/d/race.zelp", L"", L"logs", L"/d/logs", L"/d/logs/run1.qlo", L"/run1.qlo"},
        // Entered with its separator, the folder keeps it and the name loses it.
        {L"/d/race.zelp", L"", L"logs/", L"/d/logs/", L"/d/logs/run1.qlo", L"run1.qlo"},
        // The project folder as entered is the base; ".." resolves.
        {L"/d/race.zelp", L"/e/f", L"../logs", L"/e/logs", L"/e/logs/a/run1.qlo", L"/a/run1.qlo"},
        // Absolute folders stand as they are; other letter case is another folder.
        {L"/d/race.zelp", L"", L"/data/Logs", L"/data/Logs", L"/data/logs/run1.qlo", L"/data/logs/run1.qlo"},
        // A relative folder without a project file or folder resolves to nothing.
        {L"", L"", L"logs", L"", L"logs/run1.qlo", L"logs/run1.qlo"},
    };
    for (const auto& c : cases) {
        AppProject project;
        project.setProjectFilePath(c.file);
        project.setProjectFolder(c.projectFolder);
        project.setLogsFolder(c.logsFolder);
        EXPECT_EQ(project.logsFolderPath(), c.logsPath) << c.logsFolder;
        EXPECT_EQ(project.logFileDisplayName(c.log), c.display) << c.logsFolder;
    }

    AppProject project;
    EXPECT_EQ(project.projectFolderPath(), L"");
    EXPECT_EQ(project.resolveLogPath(L"run1.qlo"), L"run1.qlo") << "no logs folder: not joined";
    project.setProjectFilePath(L"/d/race.zelp");
    EXPECT_EQ(project.projectFolderPath(), L"/d/");
    EXPECT_EQ(project.resolveProjectPath(L"img/a.png"), L"/d/img/a.png");
    EXPECT_EQ(project.resolveProjectPath(L"/x/a.png"), L"/x/a.png");
    project.setLogsFolder(L"logs");
    EXPECT_EQ(project.resolveLogPath(L"day1/run1.qlo"), L"/d/logs/day1/run1.qlo");
    EXPECT_EQ(project.resolveLogPath(L"/x/run1.qlo"), L"/x/run1.qlo");
    // A path written on Windows is not absolute here: it is joined, and the search for moved logs takes over.
    EXPECT_EQ(project.resolveLogPath(L"C:\\Data\\logs\\run1.qlo"), L"/d/logs/C:\\Data\\logs\\run1.qlo");
    EXPECT_EQ(project.storedLogFileName(L"/d/logs/day1/run1.qlo"), L"day1/run1.qlo");
    EXPECT_EQ(project.storedLogFileName(L"/d/other/run1.qlo"), L"/d/other/run1.qlo");
}

TEST_F(ProjectData, OwnChildrenAreReadAndKeptOnesWrittenBackInTheirPlaces)
{
    AppProject project;
    int modified = 0;
    project.modifiedSignal().connect([&] { ++modified; });
    readData(project, kForeignData, true);
    EXPECT_EQ(project.notes(), L"first line\nsecond <line>");
    EXPECT_EQ(project.projectFolder(), L"/p");
    EXPECT_EQ(project.logsFolder(), L"/p/logs");
    EXPECT_FALSE(project.snapEnabled());
    EXPECT_EQ(*project.snapSettings(), (zel::SnapSettings{false, 2, 4}));
    EXPECT_EQ(project.logFileCount(), 0u);
    EXPECT_EQ(modified, 0) << "reading is no change";

    project.setNotes(L"new notes");
    EXPECT_EQ(modified, 1);
    const String written = writeData(project, true);
    EXPECT_TRUE(written.StartsWith(L"<data>"
                                   L"<images><item><key>a.png</key><value>00</value></item></images>"
                                   L"<snap enabled=\"false\" mode=\"2\" divisor=\"4\"/>"
                                   L"<notes><![CDATA[new notes]]></notes>"
                                   L"<settings><folders><project>/p</project><logs>/p/logs</logs></folders></settings>"
                                   L"<distance_config source=\"speed\"/>"
                                   L"<model><files version=\"1\"/></model>"))
        << written;
    // The maths libraries and the track are kept where they belong, the unknown child goes last.
    const size_t maths = written.find(L"<global_maths name=\"g\"><channels/><lookup_tables/></global_maths>"
                                      L"<global_adjustment_channels name=\"a\"><channels/></global_adjustment_channels>"
                                      L"<selected_range");
    const size_t track = written.find(L"<track automatic=\"1\"><outline>1 2 3</outline></track>"
                                      L"<future_thing z=\"1\"><deep>text</deep></future_thing></data>");
    EXPECT_NE(maths, String::npos) << written;
    EXPECT_NE(track, String::npos) << written;
    EXPECT_LT(written.find(L"<layers"), maths);
    EXPECT_LT(written.find(L"<channels>"), written.find(L"<layers"));
    EXPECT_LT(written.find(L"<main_palette>"), track);
    EXPECT_LT(written.find(L"<project_settings>"), track);

    // The kept children survive a second write, and a write without the log list leaves "model" empty.
    const String again = writeData(project, false);
    EXPECT_NE(again.find(L"<future_thing z=\"1\"><deep>text</deep></future_thing>"), String::npos);
    EXPECT_NE(again.find(L"<model/>"), String::npos);
    EXPECT_EQ(again.find(L"<files"), String::npos);

    // A changed distance configuration is written from the configuration.
    zel::DistanceSettings distance = project.logFiles().distanceSettings();
    distance.distanceNames = {L"Odometer"};
    project.setDistanceConfig(distance);
    const String changed = elementOf(writeData(project, true), L"distance_config");
    EXPECT_NE(changed.find(L"<distance_channels><item>Odometer</item></distance_channels>"), String::npos) << changed;

    // Reading another file replaces what was kept.
    readData(project, L"<project><data><notes><![CDATA[x]]></notes></data></project>", true);
    const String other = writeData(project, true);
    EXPECT_EQ(other.find(L"future_thing"), String::npos);
    EXPECT_EQ(other.find(L"global_maths"), String::npos);
}

TEST_F(ProjectData, EveryChildSurvivesWriteAndRead)
{
    const fs::path folder = quor::test::makeTempFolder("projectdata");
    fs::create_directories(folder / "logs");
    const String log = zel::test::layers::writeLapLog(folder / "logs" / "lap.qlo");

    String written;
    {
        AppProject project;
        project.setProjectFilePath(osString(folder / "race.zelp"));
        project.setLogsFolder(L"logs");
        project.setNotes(L"notes");
        project.setProjectFolder(osString(folder));
        *project.snapSettings() = {false, 3, 7};
        ASSERT_TRUE(project.openLogFile(log));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return project.mainLayerLogFile() != nullptr; }));
        project.layers().appendLayer(project.mainLayerLogFile().get(), 2);
        zel::DistanceSettings distance = project.logFiles().distanceSettings();
        distance.speedNames = {L"Speed", L"Vehicle Speed"};
        project.setDistanceConfig(distance);
        project.channelsModel()->setDecimalPlaces(L"Speed", 3);
        project.palette()->setChannelCount(4);
        project.projectSettings().setValueForKey(L"some/key", quor::Variant(String(L"value")));
        quor::test::pumpUntil([&] { return !project.ranges()->isConverting(); });
        project.setSelectionTime({1500, 2'000'000'000});
        project.setViewTime({0, 2'500'000'000});
        quor::test::pumpUntil([&] { return !project.ranges()->isConverting(); });
        written = writeData(project, true);
    }
    EXPECT_NE(written.find(L"<selected_range min=\"1500ns\" max=\"2000000\"/>"), String::npos) << written;
    EXPECT_NE(written.find(L"<view_range min=\"0\" max=\"2500000\"/>"), String::npos) << written;
    EXPECT_NE(written.find(L"<file name=\"lap.qlo\""), String::npos) << written;

    AppProject reread;
    reread.setProjectFilePath(osString(folder / "race.zelp"));
    readData(reread, L"<project>" + written + L"</project>", true);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return reread.logFileCount() == 1 && reread.logFileAt(0)->isLoaded(); }));
    quor::test::pumpUntil([&] { return !reread.ranges()->isConverting(); });
    EXPECT_EQ(std::get<zel::TimeRange>(reread.viewRange(zel::kPlotTime)), (zel::TimeRange{0, 2'500'000'000}));
    EXPECT_EQ(std::get<zel::TimeRange>(reread.selectionRange(zel::kPlotTime)), (zel::TimeRange{1500, 2'000'000'000}));
    const String again = writeData(reread, true);
    for (const wchar_t* name : {L"images", L"snap", L"notes", L"settings", L"distance_config", L"model", L"channels",
                                L"layers", L"selected_range", L"view_range", L"main_palette", L"project_settings"})
        EXPECT_EQ(elementOf(again, name), elementOf(written, name)) << name;
    EXPECT_EQ(reread.layers().layerCount(), 2u);
    EXPECT_EQ(reread.channelsModel()->decimalPlacesSetting(L"Speed"), 3);
}

TEST_F(ProjectData, BadTimestampsAndDamagedElementsRaiseTheArchivesError)
{
    AppProject project;
    const String unknownSuffix = L"<project><data><view_range min=\"0\" max=\"12qs\"/></data></project>";
    try {
        readData(project, unknownSuffix, true);
        ADD_FAILURE() << "an unknown suffix is an error";
    } catch (const quor::Exception& error) {
        EXPECT_EQ(error.message(), L"Timestamp: unknown suffix 'qs'");
    }
    // Timestamps in other units read exactly.
    readData(project, L"<project><data><view_range min=\"2ms\" max=\"0x10\"/></data></project>", true);
    EXPECT_EQ(std::get<zel::TimeRange>(project.viewRange(zel::kPlotTime)), (zel::TimeRange{2'000'000, 16'000}));
}

TEST_F(ProjectData, LogListIsStoredRelativeToTheLogsFolderAndReadBack)
{
    const fs::path folder = quor::test::makeTempFolder("projectlogs");
    fs::create_directories(folder / "logs" / "day1");
    const fs::path first = folder / "logs" / "day1" / "a.qlo";
    const fs::path second = folder / "elsewhere.qlo";
    zel::demo::writeDemoLog(first);
    zel::demo::writeDemoLog(second);
    const String logs = quor::fromOsPath((folder / "logs").string().c_str());

    String written;
    {
        AppProject project;
        project.setLogsFolder(logs);
        ASSERT_TRUE(project.openLogFile(quor::fromOsPath(first.string().c_str())));
        ASSERT_TRUE(project.openLogFile(quor::fromOsPath(second.string().c_str())));
        EXPECT_FALSE(project.openLogFile(String()));
        ASSERT_TRUE(quor::test::pumpUntil([&] {
            return project.logFileCount() == 2 && project.logFileAt(0)->isLoaded() &&
                   project.logFileAt(1)->isLoaded() && project.mainLayerLogFile() == project.logFileAt(1);
        })) << "every log opened becomes the main layer once loaded: the last one opened is it";
        project.setPrimaryViewDeferred(quor::fromOsPath(first.string().c_str()));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return project.mainLayerLogFile() == project.logFileAt(0); }));
        project.setPrimaryViewDeferred(quor::fromOsPath(second.string().c_str()));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return project.mainLayerLogFile() == project.logFileAt(1); }));
        written = writeData(project, true);
    }
    EXPECT_NE(written.find(L"<file name=\"day1/a.qlo\""), String::npos) << written;
    EXPECT_NE(written.find(L"<file name=\"" + quor::fromOsPath(second.string().c_str()) +
                           L"\" expanded=\"true\" "
                           L"is_primary=\"true\">"),
              String::npos)
        << written;

    // Read back without "layers", with a log that has gone meanwhile: it is reported and left out.
    const String files = elementOf(written, L"files");
    const String withMissing = L"<project><data><model>" + files.Left(files.find(L"</files>")) +
                               L"<file name=\"gone.qlo\"/></files></model></data></project>";
    AppProject reread;
    reread.setLogsFolder(logs);
    reread.projectModel()->setMissingLogQuestion([](const String&) {
        return ProjectModel::MissingLogAnswer{wxID_NO, String()};
    });
    std::vector<String> warnings;
    readData(reread, withMissing, true, &warnings);
    EXPECT_EQ(warnings, std::vector<String>{L"File not found: gone.qlo"});
    ASSERT_EQ(reread.logFileCount(), 2u);
    EXPECT_EQ(reread.logFileAt(0)->filePath(), quor::fromOsPath(first.string().c_str()));
    // The log marked primary becomes the main layer once loaded.
    ASSERT_TRUE(quor::test::pumpUntil([&] { return reread.mainLayerLogFile() == reread.logFileAt(1); }));

    // Without the log list nothing is opened.
    AppProject noLogs;
    readData(noLogs, withMissing, false);
    EXPECT_EQ(noLogs.logFileCount(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Events: project work, signal, dispatch

// Records the events it receives and the project's signals into one list.
class EventRecorder : public quor::GuardedObject,
                      public quor::EventHandler<zel::events::LogLoaded>,
                      public quor::EventHandler<zel::events::LogClosed>,
                      public quor::EventHandler<zel::events::CursorChanged>,
                      public quor::EventHandler<zel::events::SelectionTime>,
                      public quor::EventHandler<zel::events::SelectionDistance>,
                      public quor::EventHandler<zel::events::SelectionCorrelated>,
                      public quor::EventHandler<zel::events::ViewTime>,
                      public quor::EventHandler<zel::events::ChannelPropertiesChanged>,
                      public quor::EventHandler<zel::events::ContextDestroyed> {
public:
    explicit EventRecorder(AppProject& project) : m_project(&project)
    {
        project.addEventHandler(this);
        project.logLoaded.connect(this, [this](bool ok, const String&, const zel::LogFilePtr& log) {
            // The project's own work is done before its signal: the tree shows the laps, the status is final.
            ProjectItemLog* item = m_project->projectModel()->logItem(log.get());
            const bool done = ok && item && item->childCount() > 0 && m_project->statusText() == L"Ready.";
            add(done ? L"signal:logLoaded(after work)" : L"signal:logLoaded");
        });
        project.logClosed.connect(this, [this](zel::LogFile*) {
            add(m_project->logFileCount() == 0 ? L"signal:logClosed(after work)" : L"signal:logClosed");
        });
        project.cursorChanged.connect(this, [this](const zel::LogCursor&, bool) { add(L"signal:cursorChanged"); });
        project.selectionTimeChanged.connect(this, [this](const zel::TimeRange&) { add(L"signal:selectionTime"); });
        project.selectionDistanceChanged.connect(
            this, [this](const zel::DistanceRange&) { add(L"signal:selectionDistance"); });
        project.viewTimeChanged.connect(this, [this](const zel::TimeRange&) { add(L"signal:viewTime"); });
        project.channelPropertiesChanged.connect(this, [this] { add(L"signal:channelProperties"); });
        project.closing.connect(this, [this] { add(L"signal:closing"); });
    }

    void handle(const zel::events::LogLoaded&) override { add(L"LogLoaded"); }
    void handle(const zel::events::LogClosed&) override { add(L"LogClosed"); }
    void handle(const zel::events::CursorChanged& event) override
    {
        // The empty selection already followed the cursor.
        const auto selection = std::get<zel::TimeRange>(m_project->selectionRange(zel::kPlotTime));
        add(selection.start == event.cursor->time ? L"CursorChanged(after work)" : L"CursorChanged");
    }
    void handle(const zel::events::SelectionTime&) override { add(L"SelectionTime"); }
    void handle(const zel::events::SelectionDistance&) override { add(L"SelectionDistance"); }
    void handle(const zel::events::SelectionCorrelated&) override { add(L"SelectionCorrelated"); }
    void handle(const zel::events::ViewTime&) override { add(L"ViewTime"); }
    void handle(const zel::events::ChannelPropertiesChanged&) override { add(L"ChannelPropertiesChanged"); }
    void handle(const zel::events::ContextDestroyed&) override
    {
        const bool alive = m_project->logFileModel() && m_project->ranges() && m_project->channelsModel();
        add(alive ? L"ContextDestroyed(models alive)" : L"ContextDestroyed");
    }

    // The entries from the first one that starts with the text on, at most count of them.
    std::vector<String> from(const String& first, size_t count) const
    {
        auto start = std::find_if(records.begin(), records.end(), [&](const String& r) { return r.StartsWith(first); });
        std::vector<String> part(start, records.end());
        if (part.size() > count)
            part.resize(count);
        return part;
    }

    std::vector<String> records;

private:
    void add(const String& entry) { records.push_back(entry); }
    AppProject* m_project;
};

TEST_F(ProjectData, WorkSignalAndDispatchInOrderForALoadACursorMoveAndAClose)
{
    const fs::path folder = quor::test::makeTempFolder("projectevents");
    const String path = zel::test::layers::writeLapLog(folder / "lap.qlo");
    auto owned = std::make_unique<AppProject>();
    AppProject& project = *owned;
    EventRecorder recorder(project);
    {
        ASSERT_TRUE(project.openLogFile(path));
        ASSERT_TRUE(quor::test::pumpUntil([&] {
            return std::find(recorder.records.begin(), recorder.records.end(), L"ViewTime") != recorder.records.end() &&
                   project.logFileCount() == 1 && project.logFileAt(0)->isLoaded();
        }));
        // Loaded: work, signal, dispatch; then the view shows the whole log.
        EXPECT_EQ(
            recorder.from(L"signal:logLoaded", 4),
            (std::vector<String>{L"signal:logLoaded(after work)", L"LogLoaded", L"signal:viewTime", L"ViewTime"}));
        const zel::TimeRange whole{0, zel::logLapTimeRange(project.logFileAt(0).get(), -1).end};
        EXPECT_EQ(std::get<zel::TimeRange>(project.viewRange(zel::kPlotTime)), whole);
        EXPECT_EQ(whole.end, 10'000'000'000);
        quor::test::pumpUntil([&] { return !project.ranges()->isConverting(); });

        // A cursor move with an empty selection: the selection follows first, then the dispatch, then the signal.
        recorder.records.clear();
        project.setCursor(zel::LogCursor{true, zel::kTimeValid, 3'000'000'000, 0});
        EXPECT_EQ(recorder.records,
                  (std::vector<String>{L"signal:selectionTime", L"SelectionTime", L"signal:selectionDistance",
                                       L"SelectionDistance", L"signal:selectionTime", L"signal:selectionDistance",
                                       L"SelectionCorrelated", L"CursorChanged(after work)", L"signal:cursorChanged"}));
        // A selection of some length stays where it is.
        project.setSelectionTime({1'000'000'000, 2'000'000'000});
        recorder.records.clear();
        project.setCursor(zel::LogCursor{true, zel::kTimeValid, 4'000'000'000, 0});
        EXPECT_EQ(recorder.records, (std::vector<String>{L"CursorChanged", L"signal:cursorChanged"}));

        // Closed: the tree lets the log go, then the signal, then the dispatch.
        recorder.records.clear();
        project.closeLog(project.logFileAt(0).get());
        EXPECT_EQ(recorder.from(L"signal:logClosed", 2),
                  (std::vector<String>{L"signal:logClosed(after work)", L"LogClosed"}));
    }
    // Deleting the project: closing, then ContextDestroyed while the models live.
    recorder.records.clear();
    owned.reset();
    EXPECT_EQ(recorder.records, (std::vector<String>{L"signal:closing", L"ContextDestroyed(models alive)"}));
}

TEST_F(ProjectData, FailedLoadOfTheOpenedLogShowsOneSecond)
{
    const fs::path folder = quor::test::makeTempFolder("projectfailed");
    std::ofstream(folder / "broken.qlo") << "not a log";
    AppProject project;
    std::vector<bool> outcomes;
    project.logLoaded.connect([&](bool ok, const String&, const zel::LogFilePtr&) { outcomes.push_back(ok); });
    ASSERT_TRUE(project.openLogFile(osString(folder / "broken.qlo")));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(std::get<zel::TimeRange>(project.viewRange(zel::kPlotTime)), (zel::TimeRange{0, 1'000'000'000}));
    ProjectItemLog* item = project.projectModel()->logItem(project.logFileAt(0).get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->childCount(), 1u) << "the failure row";
}

TEST_F(ProjectData, CentringOnTheCursorKeepsTheViewInsideTheLog)
{
    const fs::path folder = quor::test::makeTempFolder("projectcentre");
    AppProject project;
    ASSERT_TRUE(project.openLogFile(zel::test::layers::writeLapLog(folder / "lap.qlo", false)));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return project.mainLayerLogFile() != nullptr; }));
    const int64_t end = project.mainLogEndTime();
    ASSERT_GT(end, 0);
    constexpr int64_t s = 1'000'000'000;
    const struct {
        int64_t cursor;
        zel::TimeRange view;
        zel::TimeRange expected;
    } cases[] = {
        {1 * s, {0, 4 * s}, {0, 4 * s}},               // held at zero
        {5 * s, {0, 4 * s}, {3 * s, 7 * s}},           // centred
        {end - s / 2, {0, 4 * s}, {end - 4 * s, end}}, // held at the end of the log
        {5 * s, {0, 20 * s}, {0, end}},                // the log is shorter than the view
        {2 * s, {0, 3 * s + 1}, {2 * s - (3 * s + 1) / 2, 2 * s - (3 * s + 1) / 2 + 3 * s + 1}}, // integer halving
    };
    for (const auto& c : cases) {
        project.setViewTime(c.view);
        project.setCursor(zel::LogCursor{true, zel::kTimeValid, c.cursor, 0});
        project.centreViewOnCursor();
        EXPECT_EQ(std::get<zel::TimeRange>(project.viewRange(zel::kPlotTime)), c.expected) << c.cursor;
    }
}

TEST_F(ProjectData, MainLayerQueriesWithAndWithoutAMainLayer)
{
    const fs::path folder = quor::test::makeTempFolder("projectmain");
    AppProject project;
    EXPECT_EQ(project.mainLogTimeStep(), 1) << "no main layer";
    EXPECT_EQ(project.mainLayerEntryValue(), 0.0);
    EXPECT_EQ(project.mainLogEndTime(), 0);
    EXPECT_EQ(project.mainLayerTimeRange(), (zel::TimeRange{0, 0}));
    EXPECT_EQ(std::get<zel::TimeRange>(project.fullRange()), (zel::TimeRange{0, 0}));

    const quor::units::Unit* metre = project.findUnitEntry(quor::units::UnitID(L"m", L"distance"));
    ASSERT_NE(metre, nullptr) << "the log file model's unit system knows metres";
    EXPECT_EQ(project.findUnitEntry(quor::units::UnitID(L"m", L"no such quantity")), nullptr);
    EXPECT_EQ(project.findUnitEntry(quor::units::UnitID(L"furlongs per fortnight", L"distance")), nullptr);

    ASSERT_TRUE(project.openLogFile(zel::test::layers::writeLapLog(folder / "lap.qlo")));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return project.mainLayerLogFile() != nullptr; }));
    const zel::LogDataSourcePtr source = project.mainLayerLogFile()->dataSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(project.mainLogTimeStep(), source->timeResolution());
    EXPECT_GT(project.mainLogTimeStep(), 0);
    EXPECT_EQ(project.mainLayerEntryValue(), 0.0) << "no offset yet";
    project.layers().mainLayer()->setOffset({0, 12.5});
    EXPECT_EQ(project.mainLayerEntryValue(), 12.5);
}

TEST_F(ProjectData, PlaybackAndTheChannelDataServerFollowTheProjectWithoutActing)
{
    UserSettings& settings = UserSettings::instance();
    const double savedRate = settings.playbackRate;
    settings.playbackRate = 2.5;
    auto first = std::make_unique<AppProject>();
    settings.playbackRate = savedRate;
    LogPlaybackHandler& playback = first->playbackHandler();
    EXPECT_EQ(playback.project(), first.get());
    EXPECT_EQ(playback.playbackRate(), 2.5) << "the rate of the user settings";
    for (double bad : {0.0, -1.0, std::nan("")}) {
        playback.setPlaybackRate(bad);
        EXPECT_EQ(playback.playbackRate(), 2.5) << bad;
    }
    first->setCursor(zel::LogCursor{true, zel::kTimeValid, 5, 0});
    EXPECT_EQ(playback.cursorMovesHeard(), 1);
    EXPECT_FALSE(playback.isPlaying());
    ASSERT_NE(first->channelDataServer(), nullptr);
    EXPECT_FALSE(first->channelDataServer()->isListening()) << "nothing is served yet";

    // Bound to another project, the handler no longer hears the first one; a project gone unbinds it.
    LogPlaybackHandler handler;
    handler.bind(first.get());
    AppProject second;
    handler.bind(&second);
    first->setCursor(zel::LogCursor{true, zel::kTimeValid, 9, 0});
    EXPECT_EQ(handler.cursorMovesHeard(), 0);
    second.setCursor(zel::LogCursor{true, zel::kTimeValid, 9, 0});
    EXPECT_EQ(handler.cursorMovesHeard(), 1);
    handler.bind(first.get());
    first.reset();
    EXPECT_EQ(handler.project(), nullptr);
}

TEST(GaugeFontSelection, ChosenPartsReplaceThoseOfTheBase)
{
    const wxFont base(wxFontInfo(10).FaceName(L"Sans").Light());
    const struct {
        const char* name;
        GaugeFontSelection selection;
        int size;
        int weight;
        wxFontStyle style;
    } cases[] = {
        {"default keeps the base", {}, 10, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL},
        {"size", {L"", 14}, 14, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL},
        {"size not above 0 kept", {L"", -3}, 10, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL},
        {"bold italic", {L"", 0, wxFONTWEIGHT_BOLD, 1}, 10, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC},
        {"weight out of range kept", {L"", 0, 5000, 0}, 10, wxFONTWEIGHT_LIGHT, wxFONTSTYLE_NORMAL},
    };
    for (const auto& c : cases) {
        const wxFont font = c.selection.font(base);
        EXPECT_EQ(font.GetPointSize(), c.size) << c.name;
        EXPECT_EQ(font.GetNumericWeight(), c.weight) << c.name;
        EXPECT_EQ(font.GetStyle(), c.style) << c.name;
        EXPECT_EQ(font.GetFaceName(), base.GetFaceName()) << c.name;
    }
    const GaugeFontSelection serif{L"Serif", 12};
    EXPECT_FALSE(serif.font(wxNullFont).IsOk()) << "no base, no font";
}

TEST_F(ProjectData, DeletingAProjectWhileItsLogsLoadJoinsEveryThread)
{
    const fs::path folder = quor::test::makeTempFolder("projectdelete");
    std::vector<String> paths;
    for (int i = 0; i < 4; ++i) {
        const fs::path path = folder / ("run" + std::to_string(i) + ".qlo");
        zel::demo::writeDemoLog(path);
        paths.push_back(osString(path));
    }
    for (int round = 0; round < 3; ++round) {
        auto project = std::make_unique<AppProject>();
        bool destroyed = false;
        project->closing.connect([&] { destroyed = true; });
        for (const String& path : paths)
            ASSERT_TRUE(project->openLogFile(path));
        if (round == 1)
            quor::test::pumpFor(std::chrono::milliseconds(5));
        project.reset();
        EXPECT_TRUE(destroyed);
        // Nothing of the deleted project runs later.
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
}

TEST(ProjectVersionPath, NextFreeNumberAfterTheDigitsOfTheName)
{
    const fs::path folder = quor::test::makeTempFolder("versions");
    const auto at = [&](const char* name) { return quor::fromOsPath((folder / name).string().c_str()); };
    std::ofstream(folder / "taken013.zelp") << "x";
    std::ofstream(folder / "taken014.zelp") << "x";
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"race.zelp", "race000.zelp"}, {"race007.zelp", "race008.zelp"},           {"race099.zelp", "race100.zelp"},
        {"run12.zelp", "run013.zelp"}, {"race100.zelp", "race101.zelp"},           {"taken12.zelp", "taken015.zelp"},
        {"123.zelp", "123000.zelp"},   {"lap9.backup.zelp", "lap010.backup.zelp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppMainFrame::nextVersionPath(at(c.from)), at(c.to)) << c.from;
}

} // namespace appproject_test
