// Loading and saving the user settings document (every member set, three full theme sets, 5,000 store keys)
// beside parsing and writing the same file as a plain XML tree, which is the floor for both. Needs a display
// (xvfb-run).
//
// What each figure measures:
// - BM_UserSettingsLoad: UserSettings::load of the document into a store whose key/value map was emptied (untimed)
//   before each iteration, as at start-up: opening and parsing the file, the key/value map, all typed members, three
//   theme sets. Between the loads (untimed) the toolkit's pending events are dispatched without pausing, as between
//   the saves.
// - BM_XmlDocParse: parsing the same file into the XML tree, nothing else.
//   The store keeps each value as its JSON text until the value is first asked for, so the load reads the key/value
//   map without decoding the values (each is checked).
// - BM_UserSettingsSave: UserSettings::save into a folder on tmpfs (/dev/shm when it exists): building the
//   document, writing the temporary file, flushing and closing it, renaming it over the target and syncing the
//   folder. On tmpfs the sync returns at once, so the figure is the program's own work. The store keeps each
//   value's JSON text from the last save until the value changes: as at a flush after an event that changed a few
//   values, the values are copied as text. Between the saves (untimed) the toolkit's pending events are dispatched
//   without pausing, so that the saves run back to back as the plain write does.
// - BM_UserSettingsSaveAllChanged: the same save after every one of the 5,000 store values changed (untimed), so
//   each value is written anew.
// - BM_XmlDocWrite: writing the parsed tree of the same document to a file in the same tmpfs folder, nothing else.
// - BM_UserSettingsSaveOnDisk: the same save into a folder on the disk the program's files live on; the extra time
//   over BM_UserSettingsSave is the wait for the disk that the crash-safe replacement asks for.
// The steps of BM_UserSettingsSave on their own (the rest of it is the file steps: creating the temporary file,
// writing, syncing, closing, renaming it over the target and syncing the folder):
// - BM_UserSettingsSaveStoreJson: the store's JSON text made from the values' kept texts, in the element "kvp" of a
//   document in memory, as the save makes it (and the document dropped).
// - BM_UserSettingsSaveBuild: the document built in memory and dropped (the JSON text included).
// - BM_UserSettingsSaveText: the same, with the document's bytes made into a string kept between iterations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings/UserSettings.h"
#include "bench/support/BenchToolkit.h"
#include "core/archive/ArchiveXml.h"
#include "core/objects/RCPtr.h"
#include "core/xml/Dom.h"
#include "core/xml/XmlWriteOptions.h"

#include <wx/app.h>
#include <wx/evtloop.h>

namespace {

using quor::String;
using quor::Variant;

// A scratch folder under base, removed with the fixture.
std::filesystem::path makeScratchFolder(const std::filesystem::path& base)
{
    std::string pattern = (base / "telvio-settings-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// The value of store key i as the components write them (geometries, flags, numbers and lists); another shift gives
// another value of the same kind and text length.
Variant storeValue(int i, int shift)
{
    const int n = i + shift;
    switch (i % 5) {
    case 0:
        return Variant(String::Format(L"%d,%d,%d,%d,1", n, i * 2, 640 + i, 480));
    case 1:
        return Variant(n % 2 == 0);
    case 2:
        return Variant(n * 0.125);
    case 3:
        return Variant(n);
    default:
        return Variant(quor::VariantList{Variant(n), Variant(L"column"), Variant(120)});
    }
}

struct Fixture {
    std::filesystem::path folder;
    // Where the timed writes go: tmpfs when the machine has one, else the scratch folder.
    std::filesystem::path writeFolder;
    std::unique_ptr<UserSettings> settings;
    // The store the timed loads read into, made fresh for each load.
    std::unique_ptr<UserSettings> loaded;
    String documentPath;
    std::vector<String> keys;
    wxEventLoopBase* loop = nullptr;

    Fixture()
    {
        // Settings broadcasts and flushes are queued on the toolkit, as in the program.
        loop = &quor::bench::startToolkit("bench_UserSettings");
        folder = makeScratchFolder("/tmp");
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error))
            writeFolder = makeScratchFolder("/dev/shm");
        if (writeFolder.empty())
            writeFolder = folder;
        // The documents folder the settings create sub-folders in stays inside the scratch folder.
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        settings = std::make_unique<UserSettings>(String(folder.wstring()));
        fill(*settings);
        // The timed loads read a copy: the store's own file is where its posted flushes write.
        documentPath = String((folder / "source.xml").wstring());
        settings->save(documentPath);
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove_all(writeFolder, ignored);
    }

    void fill(UserSettings& s)
    {
        s.frameSize = {1600, 1000};
        s.framePos = {10, 20};
        s.frameMaximized = false;
        s.playbackRate = 2.5;
        s.gridColourMode = ColourMode::None;
        s.rangeMode = RangeMode::User;
        s.logFilenameFormat = L"%date%_%venue%";
        s.importLogOptions = L"channels=all;rate=auto";
        s.exportLogOptions = L"format=csv;separator=,";
        s.scriptIncludes = {L"/home/user/Documents/script", L"/opt/shared/script"};
        for (size_t i = 0; i < static_cast<size_t>(UserSettings::Folder::LastTrack); ++i)
            s.setFolder(static_cast<UserSettings::Folder>(i), String::Format(L"/home/user/Documents/folder%zu", i));
        // Every colour of all three sets differs from its default, so each set is written in full.
        unsigned char shade = 0;
        for (ThemeSet* set : {&s.themeSets().system, &s.themeSets().dark, &s.themeSets().print})
            for (const auto& entry : set->colours.entries())
                entry.item->setValue(quor::Rgba8(shade++, 0x40, 0x80, 0xFF));
        // Store keys as the components write them: geometries, flags, numbers and lists.
        for (int i = 0; i < 5000; ++i) {
            const String key = String::Format(L"component%03d/dialog%d/setting", i % 250, i / 250);
            keys.push_back(key);
            s.setValueForKey(key, storeValue(i, 0));
        }
    }
};

// Merges the small blocks freed by the untimed part of an iteration into the allocator's ordinary lists (any
// request of this size does so), so that the timed part does not pay for sorting out thousands of blocks freed just
// before it: a start-up has none.
void settleHeap()
{
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::string fileBytes(const String& path)
{
    std::ifstream in(path.ToStdString(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void setBytes(benchmark::State& state)
{
    const auto size = static_cast<int64_t>(std::filesystem::file_size(fixture().documentPath.ToStdString()));
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["document_bytes"] = static_cast<double>(size);
}

// Dispatches what the toolkit has pending, without the 2 ms pause of pumpEvents: a pause between two timed loads
// or saves lets the processor's caches go cold and puts that into the figure, while the plain parse and write they
// are compared with run back to back.
void drainEvents(wxEventLoopBase& loop)
{
    while (loop.Pending())
        loop.Dispatch();
    wxTheApp->ProcessPendingEvents();
}

void BM_UserSettingsLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.loaded) {
        std::filesystem::create_directories(f.folder / "load");
        f.loaded = std::make_unique<UserSettings>(String((f.folder / "load").wstring()));
    }
    for (auto _ : state) {
        // A store without keys, as at start-up (keys already in memory would be skipped). The plain store's own
        // reading of an empty map empties it without marking it modified, so no save runs between the loads.
        state.PauseTiming();
        {
            quor::ArchiveXml empty(quor::Archive::Loading);
            empty.fromString(L"<settings><kvp><![CDATA[{}]]></kvp></settings>");
            f.loaded->quor::Settings::serialize(empty);
        }
        drainEvents(*f.loop);
        settleHeap();
        state.ResumeTiming();
        f.loaded->load(f.documentPath);
    }
    if (f.loaded->values().size() < f.keys.size())
        state.SkipWithError("the store keys did not load");
    setBytes(state);
}
BENCHMARK(BM_UserSettingsLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_XmlDocParse(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        std::ifstream in(f.documentPath.ToStdString(), std::ios::binary);
        quor::RCPtr<quor::Dom> dom(new quor::Dom);
        quor::XmlWriteOptions options;
        quor::XmlParseResult result;
        options.read(result, *dom, in);
        benchmark::DoNotOptimize(dom.get());
        state.PauseTiming();
        dom = nullptr;
        state.ResumeTiming();
    }
    setBytes(state);
}
BENCHMARK(BM_XmlDocParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void saveInto(benchmark::State& state, const std::filesystem::path& folder)
{
    Fixture& f = fixture();
    const String target = String((folder / "saved.xml").wstring());
    for (auto _ : state) {
        f.settings->save(target);
        state.PauseTiming();
        drainEvents(*f.loop);
        state.ResumeTiming();
    }
    setBytes(state);
}

void BM_UserSettingsSave(benchmark::State& state)
{
    saveInto(state, fixture().writeFolder);
}
BENCHMARK(BM_UserSettingsSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_UserSettingsSaveAllChanged(benchmark::State& state)
{
    Fixture& f = fixture();
    const String target = String((f.writeFolder / "saved.xml").wstring());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (size_t i = 0; i < f.keys.size(); ++i)
            f.settings->setValueForKey(f.keys[i], storeValue(static_cast<int>(i), round & 1));
        state.ResumeTiming();
        f.settings->save(target);
        state.PauseTiming();
        drainEvents(*f.loop);
        state.ResumeTiming();
    }
    // The fixture's values back, for the benchmarks after this one.
    for (size_t i = 0; i < f.keys.size(); ++i)
        f.settings->setValueForKey(f.keys[i], storeValue(static_cast<int>(i), 0));
    setBytes(state);
}
BENCHMARK(BM_UserSettingsSaveAllChanged)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_XmlDocWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    quor::RCPtr<quor::Dom> dom(new quor::Dom);
    {
        std::istringstream in(fileBytes(f.documentPath));
        quor::XmlWriteOptions options;
        quor::XmlParseResult result;
        options.read(result, *dom, in);
    }
    const std::string target = (f.writeFolder / "written.xml").string();
    for (auto _ : state) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        quor::XmlWriteOptions options;
        options.setLineBreaks(true);
        options.write(*dom, out);
        out.close();
    }
    setBytes(state);
}
BENCHMARK(BM_XmlDocWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_UserSettingsSaveStoreJson(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        quor::ArchiveXml archive(quor::Archive::Saving);
        f.settings->serializeValues(archive);
    }
    setBytes(state);
}
BENCHMARK(BM_UserSettingsSaveStoreJson)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The document as UserSettings::save builds it, into a memory archive; with bytes, also made into text.
void buildDocument(benchmark::State& state, std::string* bytes)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        quor::ArchiveXml archive(quor::Archive::Saving);
        archive.enableLineBreaks();
        f.settings->serialize(archive);
        if (bytes) {
            quor::XmlWriteOptions options;
            options.setLineBreaks(true);
            options.toBytes(*archive.document(), *bytes);
        }
    }
    setBytes(state);
}

void BM_UserSettingsSaveBuild(benchmark::State& state)
{
    buildDocument(state, nullptr);
}
BENCHMARK(BM_UserSettingsSaveBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_UserSettingsSaveText(benchmark::State& state)
{
    std::string bytes;
    buildDocument(state, &bytes);
    if (bytes.size() != std::filesystem::file_size(fixture().documentPath.ToStdString()))
        state.SkipWithError("the document text differs in size from the saved file");
}
BENCHMARK(BM_UserSettingsSaveText)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_UserSettingsSaveOnDisk(benchmark::State& state)
{
    saveInto(state, fixture().folder);
}
BENCHMARK(BM_UserSettingsSaveOnDisk)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
