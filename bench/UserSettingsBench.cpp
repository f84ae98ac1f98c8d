// Loading and saving the user settings document (every member set, three full theme sets, 5,000 store keys)
// beside parsing and writing the same file as a plain XML tree, which is the floor for both. Needs a display
// (xvfb-run).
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
#include "core/objects/RCPtr.h"
#include "core/xml/Dom.h"
#include "core/xml/XmlWriteOptions.h"

namespace {

using quor::String;
using quor::Variant;

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<UserSettings> settings;
    String documentPath;
    std::vector<String> keys;
    wxEventLoopBase* loop = nullptr;

    Fixture()
    {
        // Settings broadcasts and flushes are queued on the toolkit, as in the program.
        loop = &quor::bench::startToolkit("bench_UserSettings");
        char pattern[] = "/tmp/telvio-settings-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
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
            switch (i % 5) {
            case 0:
                s.setValueForKey(key, Variant(String::Format(L"%d,%d,%d,%d,1", i, i * 2, 640 + i, 480)));
                break;
            case 1:
                s.setValueForKey(key, Variant(i % 2 == 0));
                break;
            case 2:
                s.setValueForKey(key, Variant(i * 0.125));
                break;
            case 3:
                s.setValueForKey(key, Variant(i));
                break;
            default:
                s.setValueForKey(key, Variant(quor::VariantList{Variant(i), Variant(L"column"), Variant(120)}));
                break;
            }
        }
    }
};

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

void BM_UserSettingsLoad(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A store that starts empty, as at start-up: keys already in memory would be skipped.
        state.PauseTiming();
        for (const String& key : f.keys)
            f.settings->clearValueForKey(key);
        quor::bench::pumpEvents(*f.loop, 1);
        state.ResumeTiming();
        f.settings->load(f.documentPath);
    }
    if (f.settings->values().size() < f.keys.size())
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

void BM_UserSettingsSave(benchmark::State& state)
{
    Fixture& f = fixture();
    const String target = String((f.folder / "saved.xml").wstring());
    for (auto _ : state) {
        f.settings->save(target);
        state.PauseTiming();
        quor::bench::pumpEvents(*f.loop, 1);
        state.ResumeTiming();
    }
    setBytes(state);
}
BENCHMARK(BM_UserSettingsSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    const std::string target = (f.folder / "written.xml").string();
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

} // namespace
