// Throughput of the XML tree reader and writer on a generated document of about 10 MB: many elements with
// attributes and text, a few levels deep, in the shape of a project file.
#include <benchmark/benchmark.h>

#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

#include "core/objects/RCPtr.h"
#include "core/xml/Dom.h"
#include "core/xml/XmlWriteOptions.h"

namespace {

using namespace quor;

constexpr int kGroups = 68;
constexpr int kChannelsPerGroup = 500;

DomElement* addElement(DomComposite& parent, const String& name)
{
    return parent.appendChild(std::make_unique<DomElement>(name));
}

void addText(DomElement& element, const String& text)
{
    element.appendChild(std::make_unique<DomText>(text));
}

RCPtr<Dom> makeDocument()
{
    RCPtr<Dom> dom(new Dom);
    DomElement* project = addElement(*dom->documentRoot(), L"project");
    project->setAttribute(L"version", L"3");
    for (int g = 0; g < kGroups; ++g) {
        DomElement* group = addElement(*project, L"group");
        group->setAttribute(L"name", String::Format(L"Group %d", g));
        for (int c = 0; c < kChannelsPerGroup; ++c) {
            const int n = g * kChannelsPerGroup + c;
            DomElement* channel = addElement(*group, L"channel");
            channel->setAttribute(L"name", String::Format(L"Channel_%05d", n));
            channel->setAttribute(L"unit", n % 3 ? L"km/h" : L"\u00b0C");
            channel->setAttribute(L"rate", String::Format(L"%d", 10 << (n % 5)));
            channel->setAttribute(L"colour", String::Format(L"#FF%06X", n * 2654435761u & 0xFFFFFF));
            channel->setAttribute(L"enabled", n % 7 ? L"1" : L"0");
            DomElement* scaling = addElement(*channel, L"scaling");
            scaling->setAttribute(L"offset", String::Format(L"%.3f", n * 0.125));
            scaling->setAttribute(L"gain", String::Format(L"%.6f", 1.0 + n / 1000.0));
            addText(
                *addElement(*channel, L"description"),
                String::Format(L"Engine speed & load from sensor %d, filtered <%d Hz> for the lap report", n, n % 50));
            addText(*addElement(*channel, L"maths"), String::Format(L"smooth('Channel_%05d', 0.2) * 1.5", n));
        }
    }
    return dom;
}

const RCPtr<Dom>& document()
{
    static const RCPtr<Dom> s_dom = makeDocument();
    return s_dom;
}

// A read-only stream over bytes already in memory (as a mapped or fully read file would be), so the measure is the
// reader's, not the copy a string stream makes of its text.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(const std::string& bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        char* target = (dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr()) + offset;
        if (target < eback() || target > egptr())
            return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }
};

const std::string& documentBytes()
{
    static const std::string s_bytes = [] {
        std::ostringstream out;
        XmlWriteOptions options;
        options.write(*document(), out);
        return out.str();
    }();
    return s_bytes;
}

void BM_XmlParse(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    for (auto _ : state) {
        MemoryBuffer buffer(bytes);
        std::istream in(&buffer);
        RCPtr<Dom> dom(new Dom);
        XmlWriteOptions options;
        XmlParseResult result;
        options.read(result, *dom, in);
        if (!result.ok)
            state.SkipWithError("the generated document did not parse");
        benchmark::DoNotOptimize(dom.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["document_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

void BM_XmlWrite(benchmark::State& state)
{
    const RCPtr<Dom>& dom = document();
    size_t written = 0;
    for (auto _ : state) {
        std::ostringstream out;
        XmlWriteOptions options;
        options.write(*dom, out);
        written = out.tellp();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(written));
    state.counters["document_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond);

} // namespace
