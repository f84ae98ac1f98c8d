// The crash marker: each run keeps its line while it lives, a clean end removes it, and a line whose run died is
// reported once and removed.
#include "app/ShutdownChecker.h"

#include "core/io/PathText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string markerText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One checker per simulated run, all sharing a marker and a lock folder.
struct MarkerFixture {
    fs::path folder = quor::test::makeTempFolder("marker");
    fs::path marker = folder / "shutdown_check.txt";

    std::unique_ptr<ShutdownChecker> run()
    {
        auto checker = std::make_unique<ShutdownChecker>();
        checker->setPath(quor::fromOsPath(marker.c_str()));
        checker->setLockFolder(quor::fromOsPath(folder.c_str()));
        return checker;
    }
};

TEST(ShutdownChecker, FirstRunRegistersAndItsCleanEndLeavesNoLine)
{
    MarkerFixture fixture;
    auto first = fixture.run();
    first->setShutdownState(false);
    const std::string id = first->runId();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(markerText(fixture.marker), id + "\n");
    EXPECT_TRUE(first->wasLastShutdownClean());
    EXPECT_EQ(markerText(fixture.marker), id + "\n"); // a live run keeps its line

    first->setShutdownState(true);
    EXPECT_EQ(markerText(fixture.marker), "");
    EXPECT_TRUE(first->runId().empty());
    EXPECT_FALSE(fs::exists(fixture.folder / ("quor-" + id + ".lock")));
}

TEST(ShutdownChecker, RunThatDiedIsReportedOnceAndItsLineRemoved)
{
    MarkerFixture fixture;
    {
        auto killed = fixture.run();
        killed->setShutdownState(false);
    } // gone without ending its registration, as a killed process

    auto second = fixture.run();
    second->setShutdownState(false);
    const std::string secondLine = second->runId() + "\n";
    EXPECT_FALSE(second->wasLastShutdownClean());
    EXPECT_EQ(markerText(fixture.marker), secondLine);
    EXPECT_FALSE(second->wasLastShutdownClean()); // the answer is kept for the run
    second->setShutdownState(true);

    auto third = fixture.run();
    third->setShutdownState(false);
    EXPECT_TRUE(third->wasLastShutdownClean());
    third->setShutdownState(true);
    EXPECT_EQ(markerText(fixture.marker), "");
}

TEST(ShutdownChecker, TwoLiveInstancesKeepTheirLinesAndTheFirstToEndRemovesOnlyItsOwn)
{
    MarkerFixture fixture;
    auto first = fixture.run();
    auto second = fixture.run();
    first->setShutdownState(false);
    second->setShutdownState(false);
    const std::string secondLine = second->runId() + "\n";
    EXPECT_EQ(markerText(fixture.marker), first->runId() + "\n" + secondLine);
    EXPECT_TRUE(second->wasLastShutdownClean());

    first->setShutdownState(true);
    EXPECT_EQ(markerText(fixture.marker), secondLine);
    EXPECT_TRUE(first->wasLastShutdownClean());
}

TEST(ShutdownChecker, LinesAreMatchedWithoutCaseAndDamagedLinesNeverReachTheFileSystem)
{
    MarkerFixture fixture;
    auto run = fixture.run();
    run->setShutdownState(false);
    std::string upper = run->runId();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A decoy the scan must not delete: a line that names a file outside the lock folder is a dead run by itself.
    const fs::path decoy = fixture.folder / "keep.lock";
    std::ofstream(decoy) << "x";
    std::ofstream(fixture.marker, std::ios::trunc) << upper << "\n../keep\n" << upper << "\n";

    run->setShutdownState(true);
    EXPECT_EQ(markerText(fixture.marker), "");
    EXPECT_TRUE(fs::exists(decoy));
    EXPECT_FALSE(run->wasLastShutdownClean()); // the damaged line counted as a run that did not end
}

TEST(ShutdownChecker, MarkerHeldByAnotherProcessLeavesItUntouchedAndTheCheckAnswersClean)
{
    MarkerFixture fixture;
    std::ofstream(fixture.marker) << "0123abcd-dead-run0-0000-000000000000\n";
    const int holder = ::open(fixture.marker.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    auto run = fixture.run();
    const auto start = std::chrono::steady_clock::now();
    run->setShutdownState(false);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)); // it kept trying
    EXPECT_TRUE(run->wasLastShutdownClean());
    ::close(holder);
    EXPECT_EQ(markerText(fixture.marker), "0123abcd-dead-run0-0000-000000000000\n");
}

TEST(ShutdownChecker, PathMustBeSetBeforeTheMarkerIsUsed)
{
    ShutdownChecker checker;
    try {
        checker.setShutdownState(false);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ShutdownChecker file path not initialized");
    }
    EXPECT_THROW(checker.wasLastShutdownClean(), std::runtime_error);
    EXPECT_TRUE(checker.runId().empty());
}

} // namespace
