// The dark automatic icon of a 64-pixel PNG picture at 200 %, built cold through the icon sources, against
// decoding and scaling the same picture with the toolkit directly; and the repeated request, which must draw from
// the caches without resampling.
#include "bench/support/BenchToolkit.h"
#include "gui/wx/App.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/IconSources.h"
#include "gui/wx/IconVariants.h"
#include "gui/wx/PngResources.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace {

// The application in the dark theme, made once for the whole run.
quor::gui::wx::App& benchApp()
{
    static quor::gui::wx::App* s_app = [] {
        quor::bench::startToolkit("bench_Icon");
        quor::bench::benchApp().setThemeMode(1);
        return &quor::bench::benchApp();
    }();
    return *s_app;
}

// A 64-pixel icon picture: a dark ring with soft edges on transparency, as the program's pictures are.
const std::vector<unsigned char>& iconPng()
{
    static const std::vector<unsigned char> s_bytes = [] {
        benchApp();
        wxImage image(64, 64);
        image.InitAlpha();
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const double distance = std::hypot(x - 31.5, y - 31.5);
                const double ring = std::clamp(4.0 - std::fabs(distance - 22.0), 0.0, 1.0);
                image.SetRGB(x, y, 40 + x, 60, 90 + y);
                image.SetAlpha(x, y, static_cast<unsigned char>(ring * 255.0));
            }
        }
        wxMemoryOutputStream out;
        image.SaveFile(out, wxBITMAP_TYPE_PNG);
        std::vector<unsigned char> bytes(out.GetSize());
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    }();
    return s_bytes;
}

quor::gui::wx::PngResources& pictures()
{
    static quor::gui::wx::PngResources s_pictures = [] {
        quor::gui::wx::PngResources collection;
        collection.add(L"ring.png", 100, iconPng());
        return collection;
    }();
    return s_pictures;
}

void BM_PngDecodeScaleBaseline(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = iconPng();
    for (auto _ : state) {
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        image.Rescale(128, 128, wxIMAGE_QUALITY_HIGH);
        wxBitmap bitmap(image);
        benchmark::DoNotOptimize(bitmap);
    }
}
BENCHMARK(BM_PngDecodeScaleBaseline);

void BM_IconChainCold(benchmark::State& state)
{
    benchApp();
    quor::gui::wx::PngResources& collection = pictures();
    const uint64_t before = quor::gui::wx::IconResampleCount();
    for (auto _ : state) {
        auto light = std::make_shared<quor::gui::wx::IconSourcePngResource>(L"ring.png", &collection);
        quor::gui::wx::IconSourceAutoTheme automatic(light);
        wxBitmap bitmap = automatic.scaled(200);
        benchmark::DoNotOptimize(bitmap);
    }
    state.counters["resamplings"] =
        benchmark::Counter(double(quor::gui::wx::IconResampleCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IconChainCold);

void BM_IconChainRepeated(benchmark::State& state)
{
    benchApp();
    auto light = std::make_shared<quor::gui::wx::IconSourcePngResource>(L"ring.png", &pictures());
    quor::gui::wx::IconSourceAutoTheme automatic(light);
    automatic.scaled(200);
    const uint64_t before = quor::gui::wx::IconResampleCount();
    for (auto _ : state) {
        wxBitmap bitmap = automatic.scaled(200);
        benchmark::DoNotOptimize(bitmap);
    }
    state.counters["resamplings"] =
        benchmark::Counter(double(quor::gui::wx::IconResampleCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IconChainRepeated);

} // namespace
