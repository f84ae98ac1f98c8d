// Data-store figures: building a setup-sized tree item by item, resolving references while the document changes,
// saving a data-heavy document compared with writing the same bytes straight to a file, and reading it back through
// the streams of a streamed open compared with reading the file plainly.
#include "platform/store/Ox5.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

OX5_Item* appendOne(OX5_Item* parent, uint16_t tid)
{
    OX5_appendItems(parent, tid, 1);
    return OX5_getItem(parent, tid, OX5_INDEX_LAST);
}

void giveValues(OX5_Item* item, const std::string& name, uint32_t n)
{
    uint16_t small = static_cast<uint16_t>(n);
    double real = n * 0.5;
    OX5_setUtf8(item, 1002, name.c_str());
    OX5_setValue(item, 8000, &small, 2);
    OX5_setValue(item, 10000, &n, 4);
    OX5_setValue(item, 12000, &real, 8);
}

// A setup-like tree of 100,000 items: a logger with 20,000 sources of 2 sub-inputs each and 40,000 channels,
// four values per item, built through appendItems + getItem(last) as the callers do.
void BM_StoreBuildSetup(benchmark::State& state)
{
    for (auto _ : state) {
        OX5_Session* session = OX5_newSession();
        OX5_addRefCount(session);
        OX5_enableUndo(session, 0);
        OX5_Item* logger = appendOne(OX5_getRoot(session), 33);
        uint32_t n = 1;
        std::string name;
        for (uint32_t i = 0; i < 20000; ++i) {
            name = "Source " + std::to_string(i);
            OX5_Item* source = appendOne(logger, 100);
            giveValues(source, name, n++);
            for (int k = 0; k < 2; ++k)
                giveValues(appendOne(source, 233), name, n++);
        }
        for (uint32_t i = 0; i < 40000; ++i) {
            name = "Channel " + std::to_string(i);
            giveValues(appendOne(logger, 107), name, n++);
        }
        benchmark::DoNotOptimize(OX5_getItem(logger, 107, 39999));
        state.counters["items"] = n;
        OX5_remRefCount(session);
    }
    state.SetItemsProcessed(state.iterations() * 100001);
}
BENCHMARK(BM_StoreBuildSetup)->Unit(benchmark::kMillisecond);

// 5,000 items: 4,500 named channels and 500 users with a name-keyed reference each. One iteration makes 1,000
// edits (a channel renamed, which drops the name index) and resolves all 500 references after each edit.
void BM_StoreRefResolve(benchmark::State& state)
{
    OX5_Session* session = OX5_newSession();
    OX5_addRefCount(session);
    OX5_enableUndo(session, 0);
    OX5_Item* root = OX5_getRoot(session);
    OX5_appendItems(root, 107, 4500);
    OX5_appendItems(root, 130, 500);
    for (int i = 0; i < 4500; ++i)
        OX5_setUtf8(OX5_getItem(root, 107, i), 1002, ("Channel " + std::to_string(i)).c_str());
    std::vector<OX5_Item*> users;
    for (int i = 0; i < 500; ++i) {
        users.push_back(OX5_getItem(root, 130, i));
        OX5_createReference(users.back(), 1, 1002, OX5_getItem(root, 107, i * 9));
    }
    OX5_Item* edited = OX5_getItem(root, 107, 4499);

    int64_t resolved = 0;
    for (auto _ : state) {
        for (int edit = 0; edit < 1000; ++edit) {
            OX5_setUtf8(edited, 1002, edit % 2 ? "Channel 4499" : "Renamed");
            for (OX5_Item* user : users)
                resolved += OX5_getReference(user, 1) != nullptr;
        }
    }
    if (resolved != static_cast<int64_t>(state.iterations()) * 1000 * 500)
        state.SkipWithError("a reference did not resolve");
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["edits"] = 1000;
    OX5_remRefCount(session);
}
BENCHMARK(BM_StoreRefResolve)->Unit(benchmark::kMillisecond);

constexpr uint32_t kBlock = 1u << 20;
constexpr int kBlocks = 256;

// A fresh folder under the temporary folder for the files a figure writes; removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "storebench.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::vector<uint8_t> blockPattern()
{
    std::vector<uint8_t> block(kBlock);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    return block;
}

// Saving a document with 256 data blocks of 1 MiB (filled through allocData + writeValue as loggers' downloads are)
// to a file: temporary file, fsync, rename, fsync of the folder.
void BM_StoreSave(benchmark::State& state)
{
    ScratchFolder folder;
    if (folder.path().empty())
        return state.SkipWithError("cannot create a scratch folder");
    OX5_Session* session = OX5_newSession();
    OX5_addRefCount(session);
    OX5_enableUndo(session, 0);
    OX5_Item* root = OX5_getRoot(session);
    std::vector<uint8_t> block = blockPattern();
    OX5_appendItems(root, 135, kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        OX5_Item* item = OX5_getItem(root, 135, i);
        if (OX5_allocData(item, kBlock) != OX5_OK ||
            OX5_writeValue(session, OX5_valueHandle(item, 1063), 0, block.data(), kBlock) != OX5_OK) {
            OX5_remRefCount(session);
            return state.SkipWithError(OX5_lastErrorString(session));
        }
    }
    std::string path = folder.path() + "/data.stf";
    OX5_Source target{OX5_SOURCE_PATH, 0, 0, path.c_str(), 0, nullptr};
    for (auto _ : state) {
        if (OX5_save(session, &target) != OX5_OK) {
            state.SkipWithError(OX5_lastErrorString(session));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(OX5_saveSize(session, nullptr)));
    OX5_remRefCount(session);
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The floor for BM_StoreSave: the same 256 MiB written to a file with plain write() calls of 1 MiB, then fsync.
void BM_StoreRawWrite(benchmark::State& state)
{
    ScratchFolder folder;
    if (folder.path().empty())
        return state.SkipWithError("cannot create a scratch folder");
    std::vector<uint8_t> block = blockPattern();
    std::string path = folder.path() + "/raw.bin";
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot create the file");
            break;
        }
        bool ok = true;
        for (int i = 0; i < kBlocks && ok; ++i) {
            size_t at = 0;
            while (at < kBlock) {
                ssize_t done = ::write(fd, block.data() + at, kBlock - at);
                if (done < 0 && errno == EINTR)
                    continue;
                if (done <= 0) {
                    ok = false;
                    break;
                }
                at += static_cast<size_t>(done);
            }
        }
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBlock) * kBlocks);
}
BENCHMARK(BM_StoreRawWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The 256 MiB document of BM_StoreSave written once to a scratch file for the read figures.
class SavedDocument {
public:
    SavedDocument()
    {
        if (m_folder.path().empty())
            return;
        OX5_Session* session = OX5_newSession();
        OX5_addRefCount(session);
        OX5_enableUndo(session, 0);
        OX5_Item* root = OX5_getRoot(session);
        std::vector<uint8_t> block = blockPattern();
        OX5_appendItems(root, 135, kBlocks);
        for (int i = 0; i < kBlocks; ++i)
            OX5_setValue(OX5_getItem(root, 135, i), 1063, block.data(), kBlock);
        std::string path = m_folder.path() + "/data.stf";
        OX5_Source target{OX5_SOURCE_PATH, 0, 0, path.c_str(), 0, nullptr};
        if (OX5_save(session, &target) == OX5_OK)
            m_path = path;
        OX5_remRefCount(session);
    }
    const std::string& path() const { return m_path; }

private:
    ScratchFolder m_folder;
    std::string m_path;
};

// Every block of the document read through one stream of a streamed open, in pieces of range(0) bytes: 1 MiB pieces
// go straight to the caller's buffer, smaller ones through the stream's read-ahead. The open is part of the figure.
void BM_StoreReadStream(benchmark::State& state)
{
    SavedDocument saved;
    if (saved.path().empty())
        return state.SkipWithError("cannot write the document");
    auto piece = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> buffer(piece);
    uint64_t sum = 0;
    for (auto _ : state) {
        OX5_Session* session = OX5_newSession();
        OX5_addRefCount(session);
        OX5_Source source{OX5_SOURCE_PATH | OX5_SOURCE_STREAMED, 0, 0, saved.path().c_str(), 0, nullptr};
        if (OX5_open(session, &source) != OX5_OK || !OX5_isStreamed(session)) {
            state.SkipWithError("streamed open failed");
            OX5_remRefCount(session);
            break;
        }
        OX5_Stream* stream = OX5_createStream(session);
        OX5_Item* root = OX5_getRoot(session);
        for (int i = 0; i < kBlocks; ++i) {
            OX5_Value* value = OX5_valueHandle(OX5_getItem(root, 135, i), 1063);
            for (uint32_t at = 0; at < kBlock; at += piece) {
                OX5_readStream(stream, value, at, buffer.data(), piece);
                sum += buffer[piece / 2];
            }
        }
        OX5_destroyStream(stream);
        OX5_remRefCount(session);
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * int64_t(kBlock) * kBlocks);
}
BENCHMARK(BM_StoreReadStream)->Arg(1 << 20)->Arg(64 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for BM_StoreReadStream: the same file read from start to end with plain read() calls of range(0) bytes.
void BM_StoreRawRead(benchmark::State& state)
{
    SavedDocument saved;
    if (saved.path().empty())
        return state.SkipWithError("cannot write the document");
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)));
    uint64_t sum = 0;
    for (auto _ : state) {
        int fd = ::open(saved.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        for (;;) {
            ssize_t done = ::read(fd, buffer.data(), buffer.size());
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                break;
            sum += buffer[static_cast<size_t>(done) / 2];
        }
        ::close(fd);
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * int64_t(kBlock) * kBlocks);
}
BENCHMARK(BM_StoreRawRead)->Arg(1 << 20)->Arg(64 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Random 8-byte probes into the blocks of a streamed open, as binary searches over sample times make them.
void BM_StoreStreamProbe(benchmark::State& state)
{
    SavedDocument saved;
    if (saved.path().empty())
        return state.SkipWithError("cannot write the document");
    OX5_Session* session = OX5_newSession();
    OX5_addRefCount(session);
    OX5_Source source{OX5_SOURCE_PATH | OX5_SOURCE_STREAMED, 0, 0, saved.path().c_str(), 0, nullptr};
    if (OX5_open(session, &source) != OX5_OK) {
        OX5_remRefCount(session);
        return state.SkipWithError("streamed open failed");
    }
    std::vector<OX5_Value*> values;
    for (int i = 0; i < kBlocks; ++i)
        values.push_back(OX5_valueHandle(OX5_getItem(OX5_getRoot(session), 135, i), 1063));
    OX5_Stream* stream = OX5_createStream(session);
    std::mt19937 random(1);
    uint64_t sum = 0;
    for (auto _ : state) {
        uint64_t probe = 0;
        OX5_readStream(stream, values[random() % kBlocks], random() % (kBlock - 8), &probe, 8);
        sum += probe;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    OX5_destroyStream(stream);
    OX5_remRefCount(session);
}
BENCHMARK(BM_StoreStreamProbe);

} // namespace
