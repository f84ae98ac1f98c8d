#include "core/threads/DirectoryWatcherThread.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

quor::String toString(const fs::path& path)
{
    return quor::String::fromMultiByte(65001, path.string());
}

void touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// Counts the deliveries of one folder and the paths they carried.
struct Deliveries {
    int count = 0;
    std::vector<quor::String> paths;
    std::function<void(const quor::String&)> slot()
    {
        return [this](const quor::String& path) {
            ++count;
            paths.push_back(path);
        };
    }
};

class Receiver : public quor::GuardedObject {};

TEST(DirectoryWatcherTest, BurstOfChangesGivesOneDelivery)
{
    const fs::path folder = quor::test::makeTempFolder("burst");
    Deliveries seen;
    quor::DirectoryWatcherThread watcher;
    ASSERT_TRUE(watcher.watch(toString(folder), seen.slot()).slot().isAlive());

    // Ten changes before the worker or the GUI get to run: they reach the GUI as one delivery.
    for (int i = 0; i < 10; ++i)
        touch(folder / ("file" + std::to_string(i)));
    watcher.start();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return seen.count > 0; }, 10s));
    quor::test::pumpFor(50ms);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.paths.front(), toString(folder));

    // Delivered: the next change is reported again.
    fs::remove(folder / "file3");
    EXPECT_TRUE(quor::test::pumpUntil([&] { return seen.count == 2; }, 10s));
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
}

TEST(DirectoryWatcherTest, ChangesSeenOneByOneWhileTheGuiIsBusyCollapse)
{
    const fs::path folder = quor::test::makeTempFolder("busy");
    Deliveries seen;
    quor::DirectoryWatcherThread watcher;
    watcher.start();
    watcher.watch(toString(folder), seen.slot());

    // The worker sees these changes one at a time while the GUI thread is not pumping: the first one queues a
    // delivery, the rest find it pending. Only a change the worker reads after that delivery ran (the last one,
    // if the worker lags) may add a second.
    for (int i = 0; i < 10; ++i) {
        touch(folder / ("file" + std::to_string(i)));
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(quor::test::pumpUntil([&] { return seen.count > 0; }, 10s));
    quor::test::pumpFor(50ms);
    EXPECT_LE(seen.count, 2);
}

TEST(DirectoryWatcherTest, WatchesTheWholeSubtreeIncludingNewFolders)
{
    const fs::path folder = quor::test::makeTempFolder("tree");
    fs::create_directories(folder / "a" / "b");
    Deliveries seen;
    quor::DirectoryWatcherThread watcher;
    watcher.start();
    watcher.watch(toString(folder), seen.slot());
    // The worker adds the folders below shortly after: the folder, a and a/b.
    ASSERT_TRUE(quor::test::pumpUntil([&] { return watcher.watchedFolderCount() == 3; }, 10s));

    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"file in a nested folder", [&] { touch(folder / "a" / "b" / "deep"); }},
        {"new folder", [&] { fs::create_directory(folder / "new"); }},
        {"file in the new folder", [&] { touch(folder / "new" / "inside"); }},
        {"folder renamed", [&] { fs::rename(folder / "new", folder / "renamed"); }},
        {"file in the renamed folder", [&] { touch(folder / "renamed" / "again"); }},
        {"attributes", [&] { fs::permissions(folder / "a" / "b" / "deep", fs::perms::owner_read); }},
    };
    for (const auto& step : steps) {
        // Each step waits for its own delivery, so the worker has followed the previous folder changes.
        quor::test::pumpFor(20ms);
        const int before = seen.count;
        step.change();
        EXPECT_TRUE(quor::test::pumpUntil([&] { return seen.count > before; }, 10s)) << step.step;
    }
}

TEST(DirectoryWatcherTest, FoldersAreSharedAndUnwatchableOnesGiveAnEmptyConnection)
{
    const fs::path folder = quor::test::makeTempFolder("shared");
    Deliveries first, second;
    quor::DirectoryWatcherThread watcher;
    watcher.start();
    watcher.watch(toString(folder), first.slot());
    watcher.watch(toString(folder), second.slot());
    EXPECT_EQ(watcher.entryCount(), 1u);

    const quor::SignalConnection missing = watcher.watch(toString(folder / "missing"), first.slot());
    EXPECT_FALSE(missing.slot().isAlive());
    touch(folder / "plain");
    const quor::SignalConnection notFolder = watcher.watch(toString(folder / "plain"), first.slot());
    EXPECT_FALSE(notFolder.slot().isAlive());
    EXPECT_EQ(watcher.entryCount(), 1u);

    EXPECT_TRUE(quor::test::pumpUntil([&] { return first.count > 0 && second.count > 0; }, 10s));
}

TEST(DirectoryWatcherTest, FolderWithoutSlotsIsClosedAtTheNextPurge)
{
    const fs::path one = quor::test::makeTempFolder("one");
    const fs::path two = quor::test::makeTempFolder("two");
    const fs::path three = quor::test::makeTempFolder("three");
    Deliveries seen;
    quor::DirectoryWatcherThread watcher;
    watcher.start();

    // Disconnected explicitly.
    quor::SignalConnection connection = watcher.watch(toString(one), seen.slot());
    connection.disconnect();
    watcher.watch(toString(two), seen.slot());
    EXPECT_EQ(watcher.entryCount(), 1u);

    // Its receiver died: the slot is unlinked at the next delivery, the folder at the purge after that.
    auto receiver = std::make_unique<Receiver>();
    Deliveries unseen;
    watcher.watch(toString(three), unseen.slot(), receiver.get());
    EXPECT_EQ(watcher.entryCount(), 2u);
    receiver.reset();
    touch(three / "change");
    // Every watch purges; the folder goes once its delivery has unlinked the dead slot.
    EXPECT_TRUE(quor::test::pumpUntil(
        [&] {
            watcher.watch(toString(two), seen.slot()).disconnect();
            return watcher.entryCount() == 1;
        },
        10s));
    EXPECT_EQ(unseen.count, 0);
}

TEST(DirectoryWatcherTest, VanishedFolderIsDroppedSilently)
{
    const fs::path parent = quor::test::makeTempFolder("vanish");
    const fs::path folder = parent / "doomed";
    const fs::path other = parent / "deleted";
    fs::create_directories(folder / "sub");
    fs::create_directories(other / "sub");
    touch(other / "sub" / "file");
    Deliveries seen, otherSeen;
    quor::DirectoryWatcherThread watcher;
    watcher.start();
    watcher.watch(toString(folder), seen.slot());
    watcher.watch(toString(other), otherSeen.slot());
    ASSERT_EQ(watcher.entryCount(), 2u);

    // Moved away in one step: dropped, and the change that dropped it is not delivered.
    fs::rename(folder, parent / "moved");
    EXPECT_TRUE(quor::test::pumpUntil([&] { return watcher.entryCount() == 1; }, 10s));
    quor::test::pumpFor(50ms);
    EXPECT_EQ(seen.count, 0);

    // Deleted with its contents.
    fs::remove_all(other);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return watcher.entryCount() == 0; }, 10s));

    // The same path, created again, can be watched afresh.
    fs::create_directory(folder);
    Deliveries again;
    EXPECT_TRUE(watcher.watch(toString(folder), again.slot()).slot().isAlive());
    EXPECT_EQ(watcher.entryCount(), 1u);
    touch(folder / "new");
    EXPECT_TRUE(quor::test::pumpUntil([&] { return again.count > 0; }, 10s));
}

TEST(DirectoryWatcherTest, StopEndsTheWorkerAndRestartNeedsNewWatches)
{
    const fs::path folder = quor::test::makeTempFolder("restart");
    Deliveries seen;
    quor::DirectoryWatcherThread watcher;
    watcher.start();
    watcher.watch(toString(folder), seen.slot());
    watcher.stop();
    watcher.stop(); // a second stop is harmless
    EXPECT_EQ(watcher.entryCount(), 0u);

    watcher.start();
    watcher.watch(toString(folder), seen.slot());
    touch(folder / "x");
    EXPECT_TRUE(quor::test::pumpUntil([&] { return seen.count > 0; }, 10s));
}

} // namespace
