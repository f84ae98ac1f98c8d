// The socket through which another process hands this instance a log file or raises its window: record codes,
// length checks, the socket file's mode, and stale and live sockets at the path.
#include "app/frame/InstanceSocket.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using quor::String;

namespace {

struct Received {
    std::vector<String> opened;
    int raised = 0;
};

std::unique_ptr<InstanceSocket> makeSocket(Received& received)
{
    return std::make_unique<InstanceSocket>([&received](const String& path) { received.opened.push_back(path); },
                                            [&received] { ++received.raised; });
}

// Sends raw bytes as one client and closes.
void sendBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::vector<uint8_t> header(uint32_t code, uint32_t length)
{
    std::vector<uint8_t> out;
    for (uint32_t word : {code, length})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return out;
}

TEST(InstanceSocket, RecordsOpenAndRaise)
{
    const std::string path = (quor::test::makeTempFolder("ipc") / "instance.ipc").string();
    Received received;
    auto socket = makeSocket(received);
    ASSERT_TRUE(socket->listen(path, 0));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The record form: code, byte count, UTF-16LE text with its terminating zero.
    EXPECT_EQ(InstanceSocket::record(1226, L"ab"),
              (std::vector<uint8_t>{0xCA, 0x04, 0, 0, 6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}));

    const String log = L"/logs/r\u00fcn \U0001F3CE.qlo";
    ASSERT_TRUE(InstanceSocket::send(path, InstanceSocket::kOpenAndRaise, log));
    ASSERT_TRUE(InstanceSocket::send(path, InstanceSocket::kRaise));
    ASSERT_TRUE(InstanceSocket::send(path, 1225, L"/ignored.qlo"));
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        socket->poll();
        return received.raised >= 2;
    }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    socket->poll();
    EXPECT_EQ(received.opened, std::vector<String>{log});
    EXPECT_EQ(received.raised, 2);

    // Broken records are refused without effect: no terminating zero, an odd length, a length past the limit, a
    // record cut short.
    std::vector<uint8_t> noZero = header(1226, 4);
    noZero.insert(noZero.end(), {'x', 0, 'y', 0});
    std::vector<uint8_t> odd = header(1226, 3);
    odd.insert(odd.end(), {'x', 0, 0});
    const std::vector<uint8_t> huge = header(1226, 2 * (InstanceSocket::kMaxPathUnits + 1));
    std::vector<uint8_t> cut = header(1226, 100);
    cut.insert(cut.end(), {'x', 0});
    for (const auto& bytes : {noZero, odd, huge, cut})
        sendBytes(path, bytes);
    quor::test::pumpFor(std::chrono::milliseconds(50));
    socket->poll();
    socket->poll();
    EXPECT_EQ(received.opened.size(), 1u);
    EXPECT_EQ(received.raised, 2);

    // Several records in one connection are all handled.
    std::vector<uint8_t> two = InstanceSocket::record(1227, String());
    const std::vector<uint8_t> open = InstanceSocket::record(1226, L"/two.qlo");
    two.insert(two.end(), open.begin(), open.end());
    sendBytes(path, two);
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        socket->poll();
        return received.opened.size() == 2;
    }));
    EXPECT_EQ(received.opened.back(), L"/two.qlo");
    EXPECT_EQ(received.raised, 4);
}

TEST(InstanceSocket, StaleSocketIsReplacedAndLiveOneKept)
{
    const std::string path = (quor::test::makeTempFolder("ipc") / "instance.ipc").string();
    Received first;
    auto live = makeSocket(first);
    ASSERT_TRUE(live->listen(path, 0));
    // A second instance does not take the path of a live one.
    Received second;
    auto other = makeSocket(second);
    EXPECT_FALSE(other->listen(path, 0));
    EXPECT_TRUE(fs::exists(path));
    ASSERT_TRUE(InstanceSocket::send(path, InstanceSocket::kRaise));
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        live->poll();
        return first.raised == 1;
    }));

    // A socket file nobody answers (a crashed instance) is replaced.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string stale = path + ".stale";
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        Received third;
        auto replacing = makeSocket(third);
        EXPECT_TRUE(replacing->listen(stale, 0));
        EXPECT_TRUE(InstanceSocket::send(stale, InstanceSocket::kRaise));
    }
    // Closing removes the socket file; then nobody answers.
    live.reset();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(InstanceSocket::send(path, InstanceSocket::kRaise));
}

} // namespace
