// Throughput of the XML tree reader and writer on a generated document of about 10 MB (many elements with attributes
// and text, a few levels deep, in the shape of a project file), next to pugixml and expat on the same bytes.
// Every timed benchmark runs one untimed pass first. The heap a parsed tree holds is measured in that pass with
// mallinfo2 (everything the C heap hands out, peers included) and, for our tree, with the counting operator new
// below; both are reported as multiples of the document's size. BM_XmlParseCold times the first parse of a fresh
// process: the program starts itself again for it.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

#include "core/objects/RCPtr.h"
#include "core/xml/Dom.h"
#include "core/xml/XmlWriteOptions.h"

// ---- allocation counting ----

namespace {

std::atomic<int64_t> s_liveBytes{0};

void* counted(void* memory)
{
    if (!memory)
        throw std::bad_alloc();
    s_liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}

void uncount(void* memory)
{
    if (memory) {
        s_liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
        std::free(memory);
    }
}

void* alignedMemory(size_t size, std::align_val_t alignment)
{
    const size_t align = static_cast<size_t>(alignment);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

} // namespace

void* operator new(size_t size)
{
    return counted(std::malloc(size ? size : 1));
}
void* operator new[](size_t size)
{
    return counted(std::malloc(size ? size : 1));
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return counted(alignedMemory(size ? size : 1, alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return counted(alignedMemory(size ? size : 1, alignment));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    void* memory = std::malloc(size ? size : 1);
    if (memory)
        s_liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
    uncount(memory);
}
void operator delete[](void* memory) noexcept
{
    uncount(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    uncount(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    uncount(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    uncount(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    uncount(memory);
}
void operator delete(void* memory, size_t, std::align_val_t) noexcept
{
    uncount(memory);
}
void operator delete[](void* memory, size_t, std::align_val_t) noexcept
{
    uncount(memory);
}

namespace {

using namespace quor;

// Bytes the C heap has handed out and not taken back (its own bookkeeping and alignment waste included).
int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// ---- the document ----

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

const std::string& documentBytes()
{
    static const std::string s_bytes = [] {
        std::string bytes;
        XmlWriteOptions options;
        options.toBytes(*document(), bytes);
        return bytes;
    }();
    return s_bytes;
}

// A read-only stream over bytes already in memory (as a mapped or fully read file would be), so the measure is the
// reader's, not the copy a string stream makes of its text.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const char* data, size_t size)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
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

bool parseBytes(const std::string& bytes, Dom& dom)
{
    MemoryBuffer buffer(bytes.data(), bytes.size());
    std::istream in(&buffer);
    XmlWriteOptions options;
    options.setThrowOnError(false);
    XmlParseResult result;
    options.read(result, dom, in);
    return result.ok;
}

// Every name, attribute value and text of the tree as a String, as serialise code reads them.
size_t readEverything(const DomNode& node)
{
    size_t units = 0;
    String scratch;
    if (const DomElement* element = node.asElement()) {
        units += element->name().length();
        for (const DomAttribute& a : element->attributes()) {
            units += a.first.str().length();
            a.second.copyTo(scratch);
            units += scratch.length();
        }
    } else if (const DomText* text = node.asText()) {
        text->textData().copyTo(scratch);
        units += scratch.length();
    }
    if (const DomComposite* composite = node.asComposite()) {
        for (const DomNode* child = composite->firstChild(); child; child = child->nextSibling())
            units += readEverything(*child);
    }
    return units;
}

void setBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["document_bytes"] = static_cast<double>(bytes);
}

// ---- parsing ----

void BM_XmlParse(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    {
        // The untimed pass, which also measures the tree's heap.
        const int64_t counted = s_liveBytes.load();
        const int64_t heap = heapInUse();
        RCPtr<Dom> dom(new Dom);
        if (!parseBytes(bytes, *dom))
            state.SkipWithError("the generated document did not parse");
        const double size = static_cast<double>(bytes.size());
        state.counters["tree_heap_x"] = static_cast<double>(heapInUse() - heap) / size;
        state.counters["tree_new_x"] = static_cast<double>(s_liveBytes.load() - counted) / size;
        state.counters["arena_x"] = static_cast<double>(dom->arenaBytes()) / size;
    }
    for (auto _ : state) {
        RCPtr<Dom> dom(new Dom);
        parseBytes(bytes, *dom);
        benchmark::DoNotOptimize(dom.get());
        state.PauseTiming(); // the tree's destruction is not part of the parse
        dom = nullptr;
        state.ResumeTiming();
    }
    setBytes(state, bytes.size());
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parse, then every name, value and text taken out as a String (what BM_PugixmlParseWide does with pugixml).
void BM_XmlParseRead(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    {
        RCPtr<Dom> dom(new Dom);
        parseBytes(bytes, *dom);
        benchmark::DoNotOptimize(readEverything(dom->holder()));
    }
    for (auto _ : state) {
        RCPtr<Dom> dom(new Dom);
        parseBytes(bytes, *dom);
        benchmark::DoNotOptimize(readEverything(dom->holder()));
        state.PauseTiming();
        dom = nullptr;
        state.ResumeTiming();
    }
    setBytes(state, bytes.size());
}
BENCHMARK(BM_XmlParseRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Times one parse in a fresh process: the child reads the file into memory, parses it once and prints the time.
int runColdChild(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string bytes = content.str();
    RCPtr<Dom> dom(new Dom);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = parseBytes(bytes, *dom);
    const auto stop = std::chrono::steady_clock::now();
    std::printf("%lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count()));
    return ok ? 0 : 1;
}

void BM_XmlParseCold(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    char path[] = "/tmp/xmlbench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the document file");
        return;
    }
    ::close(fd);
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    const std::string argument = std::string("--xml-cold-child=") + path;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            break;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        char* argv[] = {self, const_cast<char*>(argument.c_str()), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        std::string output;
        char buffer[64];
        ssize_t got;
        while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<size_t>(got));
        ::close(pipe[0]);
        int status = 0;
        if (spawned == 0)
            ::waitpid(child, &status, 0);
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not parse");
            break;
        }
        state.SetIterationTime(std::strtod(output.c_str(), nullptr) / 1e9);
    }
    ::unlink(path);
    setBytes(state, bytes.size());
}
BENCHMARK(BM_XmlParseCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

struct WideTotal : pugi::xml_tree_walker {
    size_t units = 0;
    bool for_each(pugi::xml_node& node) override
    {
        units += pugi::as_wide(node.name()).size();
        units += pugi::as_wide(node.value()).size();
        for (const pugi::xml_attribute& a : node.attributes()) {
            units += pugi::as_wide(a.name()).size();
            units += pugi::as_wide(a.value()).size();
        }
        return true;
    }
};

void BM_PugixmlParse(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    {
        const int64_t heap = heapInUse();
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes.data(), bytes.size()))
            state.SkipWithError("pugixml did not parse the document");
        state.counters["tree_heap_x"] = static_cast<double>(heapInUse() - heap) / static_cast<double>(bytes.size());
    }
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.data(), bytes.size()).status);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    setBytes(state, bytes.size());
    state.SetLabel("pugixml " + std::to_string(PUGIXML_VERSION / 1000) + "." +
                   std::to_string(PUGIXML_VERSION % 1000 / 10));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PugixmlParseWide(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    {
        pugi::xml_document doc;
        doc.load_buffer(bytes.data(), bytes.size());
        WideTotal walker;
        doc.traverse(walker);
        benchmark::DoNotOptimize(walker.units);
    }
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(bytes.data(), bytes.size());
        WideTotal walker;
        doc.traverse(walker);
        benchmark::DoNotOptimize(walker.units);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    setBytes(state, bytes.size());
    state.SetLabel("pugixml " + std::to_string(PUGIXML_VERSION / 1000) + "." +
                   std::to_string(PUGIXML_VERSION % 1000 / 10));
}
BENCHMARK(BM_PugixmlParseWide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Events only: expat builds no tree.
void BM_ExpatParse(benchmark::State& state)
{
    const std::string& bytes = documentBytes();
    struct Count {
        size_t events = 0;
    };
    auto run = [&bytes] {
        Count count;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &count);
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++static_cast<Count*>(data)->events; },
            [](void* data, const XML_Char*) { ++static_cast<Count*>(data)->events; });
        XML_SetCharacterDataHandler(parser,
                                    [](void* data, const XML_Char*, int) { ++static_cast<Count*>(data)->events; });
        const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        return ok ? count.events : 0;
    };
    if (run() == 0)
        state.SkipWithError("expat did not parse the document");
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
    setBytes(state, bytes.size());
    const XML_Expat_Version version = XML_ExpatVersionInfo();
    state.SetLabel("expat " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                   std::to_string(version.micro));
}
BENCHMARK(BM_ExpatParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- writing ----

// The tree as serialise code builds it (every text a String), written as UTF-8 into a byte string.
void BM_XmlWrite(benchmark::State& state)
{
    const RCPtr<Dom>& dom = document();
    std::string out;
    XmlWriteOptions options;
    options.toBytes(*dom, out);
    for (auto _ : state) {
        std::string bytes;
        options.toBytes(*dom, bytes);
        benchmark::DoNotOptimize(bytes.data());
        out.swap(bytes);
    }
    setBytes(state, out.size());
}
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A tree as the reader leaves it, written the same way.
void BM_XmlWriteRead(benchmark::State& state)
{
    RCPtr<Dom> dom(new Dom);
    parseBytes(documentBytes(), *dom);
    std::string out;
    XmlWriteOptions options;
    options.toBytes(*dom, out);
    for (auto _ : state) {
        std::string bytes;
        options.toBytes(*dom, bytes);
        benchmark::DoNotOptimize(bytes.data());
        out.swap(bytes);
    }
    setBytes(state, out.size());
}
BENCHMARK(BM_XmlWriteRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Through a stream, as a saving archive writes its file.
void BM_XmlWriteStream(benchmark::State& state)
{
    const RCPtr<Dom>& dom = document();
    size_t written = 0;
    XmlWriteOptions options;
    for (auto _ : state) {
        std::ostringstream out;
        options.write(*dom, out);
        written = static_cast<size_t>(out.tellp());
        benchmark::DoNotOptimize(written);
    }
    setBytes(state, written);
}
BENCHMARK(BM_XmlWriteStream)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BM_PugixmlWrite(benchmark::State& state)
{
    pugi::xml_document doc;
    doc.load_buffer(documentBytes().data(), documentBytes().size());
    StringWriter first;
    doc.save(first, "", pugi::format_raw);
    for (auto _ : state) {
        StringWriter writer;
        doc.save(writer, "", pugi::format_raw);
        benchmark::DoNotOptimize(writer.out.data());
        first.out.swap(writer.out);
    }
    setBytes(state, first.out.size());
    state.SetLabel("pugixml " + std::to_string(PUGIXML_VERSION / 1000) + "." +
                   std::to_string(PUGIXML_VERSION % 1000 / 10));
}
BENCHMARK(BM_PugixmlWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const char* const kChild = "--xml-cold-child=";
    if (argc == 2 && std::strncmp(argv[1], kChild, std::strlen(kChild)) == 0)
        return runColdChild(argv[1] + std::strlen(kChild));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
