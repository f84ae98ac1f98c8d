#include "app/settings/SettingsEnums.h"
#include "app/settings/UserSettings.h"

#include "core/io/FileOperations.h"
#include "core/io/PathText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using quor::String;
using quor::Variant;

namespace {

struct DocumentFolder {
    String folder = String(quor::test::makeTempFolder("doc").wstring());
    std::unique_ptr<UserSettings> settings = std::make_unique<UserSettings>(folder);

    String path() const { return settings->documentPath(); }
    void write(const std::string& body) const
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n";
        ASSERT_TRUE(quor::writeFileBytes(path(), text.data(), text.size()));
    }
    std::string text() const { return quor::readWholeFile(path()); }
};

// Every typed preference changed from its default.
void changeEverything(UserSettings& s)
{
    s.frameSize = {800, 600};
    s.framePos = {-20, 30};
    s.frameMaximized = false;
    s.displayIndex = 2;
    s.balloonTipsEnabled = false;
    s.loadingLayerEnabled = false;
    s.showStartPage = false;
    s.openLastFileAtStartup = false;
    s.lazyTabLoading = false;
    s.logFilePromptAfterDownload = false;
    s.autoZoomToMainLayer = false;
    s.bitmaskAutoScale = false;
    s.logrunsErase = true;
    s.playbackRate = 2.5;
    s.playbackLoop = false;
    s.playbackRange = 7;
    s.logFileCounter = 41;
    s.objSelectSort = 3;
    s.enableFileActivation = false;
    s.dontShowTempdirProblems = true;
    s.eraseLogMode = EraseLogMode::AlwaysKeep;
    s.lapBeaconRangeM = 12.5;
    s.lapBeaconTimeWindowS = 3.25;
    s.gridSelectionOpacity = 0.5;
    s.gridColourMode = ColourMode::None;
    s.textContrastAuto = false;
    s.autoSizeGrids = quor::YesNoDefault::No;
    s.autoStretchGridAxes = quor::YesNoDefault::Default;
    s.rangeMode = RangeMode::User;
    s.enableLinkSelection = false;
    s.ethernetToasterMode = EthernetToasterMode::AllIpAddresses;
    s.smoothVideoPlayback = true;
    s.quickModeEnabled = true;
    s.quickModeDownloadReplace = false;
    s.quickModeWhoeSelectDialog = false;
    s.logFilenameFormat = L"%d <run> & \"x\"";
    s.lastSetup = L"/setups/a.qsu";
    s.openLogDropdownAction = L"file_open_log_";
    s.canIds16_32 = false;
    s.canIdsDecimal = true;
    s.importLogOptions = L"a=1\nb=<2>";
    s.exportLogOptions = L"]]> inside";
    s.scriptIncludes = {L"/one", L"/two"};
    for (size_t i = 0; i < static_cast<size_t>(UserSettings::Folder::LastTrack); ++i)
        s.setFolder(static_cast<UserSettings::Folder>(i), String::Format(L"/folders/%zu", i));
    s.setTempFolderQuietly(L"/scratch");
    s.themeSets().dark.colours.baseText.setValue(quor::Rgba8(1, 2, 3, 255));
}

#define EXPECT_SAME_MEMBER(member) EXPECT_EQ(a.member, b.member) << #member
void expectSamePreferences(const UserSettings& a, const UserSettings& b)
{
    EXPECT_SAME_MEMBER(frameSize.width);
    EXPECT_SAME_MEMBER(frameSize.height);
    EXPECT_SAME_MEMBER(framePos.x);
    EXPECT_SAME_MEMBER(framePos.y);
    EXPECT_SAME_MEMBER(frameMaximized);
    EXPECT_SAME_MEMBER(displayIndex);
    EXPECT_SAME_MEMBER(balloonTipsEnabled);
    EXPECT_SAME_MEMBER(loadingLayerEnabled);
    EXPECT_SAME_MEMBER(showStartPage);
    EXPECT_SAME_MEMBER(openLastFileAtStartup);
    EXPECT_SAME_MEMBER(lazyTabLoading);
    EXPECT_SAME_MEMBER(logFilePromptAfterDownload);
    EXPECT_SAME_MEMBER(autoZoomToMainLayer);
    EXPECT_SAME_MEMBER(bitmaskAutoScale);
    EXPECT_SAME_MEMBER(logrunsErase);
    EXPECT_SAME_MEMBER(playbackRate);
    EXPECT_SAME_MEMBER(playbackLoop);
    EXPECT_SAME_MEMBER(playbackRange);
    EXPECT_SAME_MEMBER(logFileCounter);
    EXPECT_SAME_MEMBER(objSelectSort);
    EXPECT_SAME_MEMBER(enableFileActivation);
    EXPECT_SAME_MEMBER(dontShowTempdirProblems);
    EXPECT_SAME_MEMBER(eraseLogMode);
    EXPECT_SAME_MEMBER(lapBeaconRangeM);
    EXPECT_SAME_MEMBER(lapBeaconTimeWindowS);
    EXPECT_SAME_MEMBER(gridSelectionOpacity);
    EXPECT_SAME_MEMBER(gridColourMode);
    EXPECT_SAME_MEMBER(textContrastAuto);
    EXPECT_SAME_MEMBER(autoSizeGrids);
    EXPECT_SAME_MEMBER(autoStretchGridAxes);
    EXPECT_SAME_MEMBER(rangeMode);
    EXPECT_SAME_MEMBER(enableLinkSelection);
    EXPECT_SAME_MEMBER(ethernetToasterMode);
    EXPECT_SAME_MEMBER(smoothVideoPlayback);
    EXPECT_SAME_MEMBER(quickModeEnabled);
    EXPECT_SAME_MEMBER(quickModeDownloadReplace);
    EXPECT_SAME_MEMBER(quickModeWhoeSelectDialog);
    EXPECT_SAME_MEMBER(logFilenameFormat);
    EXPECT_SAME_MEMBER(lastSetup);
    EXPECT_SAME_MEMBER(openLogDropdownAction);
    EXPECT_SAME_MEMBER(canIds16_32);
    EXPECT_SAME_MEMBER(canIdsDecimal);
    EXPECT_SAME_MEMBER(importLogOptions);
    EXPECT_SAME_MEMBER(exportLogOptions);
    EXPECT_SAME_MEMBER(scriptIncludes);
    EXPECT_SAME_MEMBER(tempFolder());
    EXPECT_EQ(a.lockedTempFolder(), b.lockedTempFolder());
    for (size_t i = 0; i < static_cast<size_t>(UserSettings::Folder::Count); ++i) {
        const auto slot = static_cast<UserSettings::Folder>(i);
        if (UserSettings::folderElementName(slot))
            EXPECT_EQ(a.storedFolder(slot), b.storedFolder(slot)) << UserSettings::folderElementName(slot);
    }
}
#undef EXPECT_SAME_MEMBER

} // namespace

TEST(UserSettingsDocument, EveryMemberSurvivesSaveAndLoad)
{
    DocumentFolder written;
    changeEverything(*written.settings);
    written.settings->setValueForKey(L"some/key", Variant(L"value"));
    written.settings->save();

    auto reread = std::make_unique<UserSettings>(written.folder);
    reread->load();
    expectSamePreferences(*written.settings, *reread);
    EXPECT_EQ(reread->valueForKey(L"some/key", Variant()).toString(), L"value");
    EXPECT_EQ(reread->themeSets().dark.colours.baseText.value(), quor::Rgba8(1, 2, 3, 255));
    EXPECT_TRUE(reread->themeSets().system.colours.baseText.isDefault());
    EXPECT_FALSE(reread->isModified());

    // Element order of the document.
    const std::string text = written.text();
    size_t at = 0;
    for (const char* element :
         {"<user_settings", "<kvp>", "<frame", "<options", "<theme>", "<folders>", "<script", "<gauge_tacho", "<setups",
          "<logruns", "<objselect", "<actions", "<quick_mode", "<misc"}) {
        const size_t found = text.find(element, at);
        ASSERT_NE(found, std::string::npos) << element << " after offset " << at << "\n" << text;
        at = found;
    }
}

TEST(UserSettingsDocument, ASavedDocumentReadsAndWritesBackTheSame)
{
    DocumentFolder written;
    changeEverything(*written.settings);
    written.settings->setValueForKey(L"dialog/geometry", Variant(L"10,20,640,480,1"));
    written.settings->setValueForKey(L"grid/widths",
                                     Variant(quor::VariantList{Variant(-3), Variant(L"w"), Variant(0.5)}));
    written.settings->setValueForKey(L"ratio", Variant(0.1234567));
    // Colours of every set, out of entry order and with one following another colour.
    ThemeSets& sets = written.settings->themeSets();
    sets.system.colours.palette[3].setValue(quor::Rgba8(9, 8, 7, 128));
    sets.print.colours.baseWorkspace.setValue(quor::Rgba8(1, 1, 1, 255));
    ASSERT_TRUE(quor::gui::wx::SmartColour::fromString(L"Preferences/BaseAlarm", sets.dark.colours.gridLine));
    written.settings->save();
    // The first load adds the keys that older layouts kept as attributes; from then on the file is stable.
    written.settings->load();
    written.settings->save();
    const std::string first = written.text();

    DocumentFolder reread;
    ASSERT_TRUE(quor::copyFile(written.path(), reread.path(), true));
    reread.settings->load();
    reread.settings->save();
    EXPECT_EQ(reread.text(), first);
}

TEST(UserSettingsDocument, TachoGaugeDefaultsAreWrittenBackAsRead)
{
    DocumentFolder doc;
    doc.write("<user_settings><theme/><gauge_tacho><max_rpm value=\"9000\"/><redline value=\"8200\"/>"
              "</gauge_tacho></user_settings>");
    doc.settings->load();
    doc.settings->save();
    const std::string text = doc.text();
    EXPECT_NE(text.find("<max_rpm value=\"9000\""), std::string::npos) << text;
    EXPECT_NE(text.find("<redline value=\"8200\""), std::string::npos) << text;
}

TEST(UserSettingsDocument, RootWithoutChildrenChangesNothing)
{
    DocumentFolder doc;
    changeEverything(*doc.settings);
    DocumentFolder reference;
    changeEverything(*reference.settings);
    doc.write("<user_settings/>");
    doc.settings->load();
    expectSamePreferences(*reference.settings, *doc.settings);
}

TEST(UserSettingsDocument, FrameRateAndAutoHideFramesAreLimited)
{
    struct Case {
        const char* attributes;
        unsigned fps;
        unsigned frames;
    };
    const Case cases[] = {
        {"ui_fps=\"30\" autohide_frames=\"5\"", 30, 5},
        {"ui_fps=\"0\" autohide_frames=\"0\"", 30, 0},
        {"ui_fps=\"1000\" autohide_frames=\"64\"", 1000, 64},
        {"ui_fps=\"1001\" autohide_frames=\"65\"", 1000, 64},
        {"ui_fps=\"5000\" autohide_frames=\"100\"", 1000, 64},
        {"ui_fps=\"4294967295\" autohide_frames=\"4294967295\"", 1000, 64},
        {"ui_fps=\"24\"", 24, 64},
    };
    DocumentFolder doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        doc.write(std::string("<user_settings><theme/><options ") + c.attributes + "/></user_settings>");
        doc.settings->load();
        EXPECT_EQ(uiFrameRate(), c.fps);
        EXPECT_EQ(autoHideAnimationFrames(), c.frames);
    }
    setAutoHideAnimationFrames(1);
    setUiFrameRate(24);
}

TEST(UserSettingsDocument, EnumerationTextsReadWithoutCaseAndFallBackToTheTableDefault)
{
    struct Case {
        const char* text;
        ColourMode expected;
    };
    const Case cases[] = {
        {"Gradient", ColourMode::Gradient}, {"none", ColourMode::None}, {"GRADIENT", ColourMode::Gradient},
        {"Gradients", ColourMode::Default}, {"", ColourMode::Default},
    };
    DocumentFolder doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        doc.settings->gridColourMode = ColourMode::None;
        doc.write(std::string("<user_settings><theme/><options grid_colour_mode=\"") + c.text +
                  "\" range_mode=\"auto\"/></user_settings>");
        doc.settings->load();
        EXPECT_EQ(doc.settings->gridColourMode, c.expected);
        EXPECT_EQ(doc.settings->rangeMode, RangeMode::Auto);
    }
    doc.settings->eraseLogMode = EraseLogMode::AlwaysErase;
    doc.settings->save();
    EXPECT_NE(doc.text().find("erase_log_mode=\"Always Erase\""), std::string::npos) << doc.text();
}

TEST(UserSettingsDocument, EmptyFoldersAreNotWrittenAndLoadLeavesThemAlone)
{
    DocumentFolder doc;
    doc.settings->setFolder(UserSettings::Folder::LastCsv, L"/csv");
    doc.settings->save();
    EXPECT_EQ(doc.text().find("last_kml"), std::string::npos);
    EXPECT_NE(doc.text().find("<last_csv path=\"/csv\""), std::string::npos) << doc.text();

    doc.settings->setFolder(UserSettings::Folder::LastKml, L"/kml-now");
    doc.settings->load();
    EXPECT_EQ(doc.settings->storedFolder(UserSettings::Folder::LastKml), L"/kml-now");
}

TEST(UserSettingsDocument, MiscGroupMigratesOldAttributesIntoKeys)
{
    DocumentFolder doc;
    doc.write("<user_settings><theme/><misc can_ids_decimal=\"1\" enable_peak_data=\"0\">"
              "<import_log_options>plain text</import_log_options>"
              "<export_log_options><![CDATA[in character data]]></export_log_options></misc></user_settings>");
    doc.settings->load();
    EXPECT_FALSE(doc.settings->valueForKey(L"app/hex_can_ids", Variant()).toBool());
    EXPECT_FALSE(doc.settings->valueForKey(L"Logs/enablePeakData", Variant()).toBool());
    EXPECT_EQ(doc.settings->importLogOptions, L"plain text");
    EXPECT_EQ(doc.settings->exportLogOptions, L"in character data");

    // An existing key is left alone; a missing peak-data attribute gives the key true only when it is absent.
    DocumentFolder keyed;
    keyed.settings->setValueForKey(L"app/hex_can_ids", Variant(true));
    keyed.write("<user_settings><theme/><misc can_ids_decimal=\"1\"/></user_settings>");
    keyed.settings->load();
    EXPECT_TRUE(keyed.settings->valueForKey(L"app/hex_can_ids", Variant()).toBool());
    EXPECT_TRUE(keyed.settings->valueForKey(L"Logs/enablePeakData", Variant()).toBool());

    // Saving without the key writes the attribute as true.
    DocumentFolder fresh;
    fresh.settings->save();
    auto reread = std::make_unique<UserSettings>(fresh.folder);
    reread->load();
    EXPECT_TRUE(reread->valueForKey(L"Logs/enablePeakData", Variant(false)).toBool());
    EXPECT_NE(fresh.text().find("enable_peak_data="), std::string::npos);
}

TEST(UserSettingsDocument, MissingThemeMarksAnOlderLayout)
{
    struct Case {
        const char* body;
        bool migrated;
    };
    const Case cases[] = {
        {"<user_settings><options/></user_settings>", true},
        {"<user_settings><theme/></user_settings>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        UserSettings::resetMigrationState();
        DocumentFolder doc;
        doc.write(c.body);
        doc.settings->load();
        EXPECT_EQ(UserSettings::settingsMigrated(), c.migrated);
    }
    UserSettings::resetMigrationState();
}

TEST(SettingsEnums, TextsAndEditorOrder)
{
    EXPECT_EQ(quor::settingsEnumText(static_cast<RangeMode>(7)), L"");
    bool ok = false;
    EXPECT_EQ(quor::settingsEnumFromText<RangeMode>(L"auto", &ok), RangeMode::Auto);
    EXPECT_TRUE(ok);
    EXPECT_EQ(quor::settingsEnumFromText<RangeMode>(L"Automatic", &ok), RangeMode::Default);
    EXPECT_FALSE(ok);
    EXPECT_EQ(quor::settingsEnumFromText<quor::YesNoDefault>(L"maybe"), quor::YesNoDefault::Default);

    auto texts = [](const auto& entries) {
        std::vector<std::wstring> out;
        for (const auto& entry : entries)
            out.push_back(entry.first.ToStdWstring());
        return out;
    };
    EXPECT_EQ(texts(quor::settingsEnumEditorOrder<quor::YesNoDefault>()),
              (std::vector<std::wstring>{L"Default", L"No", L"Yes"}));
    EXPECT_EQ(texts(quor::settingsEnumEditorOrder<RangeMode>()),
              (std::vector<std::wstring>{L"Auto", L"Default", L"Fixed", L"None", L"Preferred", L"User"}));
    EXPECT_EQ(texts(quor::settingsEnumEditorOrder<EthernetToasterMode>()),
              (std::vector<std::wstring>{L"All IP Addresses", L"Link Local Only"}));
}
