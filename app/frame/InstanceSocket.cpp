#include "app/frame/InstanceSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <wx/timer.h>

#include "core/diag/Logger.h"
#include "core/text/CodePage.h"
#include "gui/wx/HandlerBoundary.h"

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxPeers = 8;

uint32_t readWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void putWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool makeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected client socket on the path, or -1.
int connectTo(const std::string& path)
{
    sockaddr_un address;
    if (!makeAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void logWarning(const quor::String& text)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->logText(quor::logging::Level::Warning, "InstanceSocket", L": " + text);
}

} // namespace

class InstanceSocket::PollTimer : public wxTimer {
public:
    explicit PollTimer(InstanceSocket& owner) : m_owner(owner) {}
    void Notify() override
    {
        quor::gui::wx::callAtBoundary([this] { m_owner.poll(); });
    }

private:
    InstanceSocket& m_owner;
};

InstanceSocket::InstanceSocket(OpenHandler open, RaiseHandler raise)
    : m_open(std::move(open)), m_raise(std::move(raise))
{
}

InstanceSocket::~InstanceSocket()
{
    close();
}

std::string InstanceSocket::defaultPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && std::filesystem::is_directory(runtime))
        return (std::filesystem::path(runtime) / "QuorTelvio.ipc").string();
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    return (temp / ("QuorTelvio-" + std::to_string(::getuid()) + ".ipc")).string();
}

bool InstanceSocket::listen(const std::string& path, int pollMilliseconds)
{
    close();
    sockaddr_un address;
    if (!makeAddress(path, address)) {
        logWarning(L"path too long: " + quor::String::FromUTF8(path.c_str()));
        return false;
    }
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        // Another live instance keeps its socket; a file that answers nobody is a leftover and goes.
        if (const int live = connectTo(path); live >= 0) {
            ::close(live);
            logWarning(L"another instance listens on " + quor::String::FromUTF8(path.c_str()));
            return false;
        }
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
            logWarning(L"not a socket of this user: " + quor::String::FromUTF8(path.c_str()));
            return false;
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket file is created without access for others; the mode is set again in case the umask was wider.
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        logWarning(L"cannot listen on " + quor::String::FromUTF8(path.c_str()) + L": " +
                   quor::String::FromUTF8(std::strerror(errno)));
        ::close(fd);
        if (bound)
            ::unlink(path.c_str());
        return false;
    }
    m_listener = fd;
    m_path = path;
    if (pollMilliseconds > 0) {
        m_timer = std::make_unique<PollTimer>(*this);
        m_timer->Start(pollMilliseconds);
    }
    return true;
}

void InstanceSocket::close()
{
    m_timer.reset();
    for (Peer& peer : m_peers)
        ::close(peer.fd);
    m_peers.clear();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        ::unlink(m_path.c_str());
    }
}

void InstanceSocket::poll()
{
    if (m_listener < 0)
        return;
    acceptPeers();
    // Handlers may open dialogs that poll again: work on the peers taken out of the list.
    std::vector<Peer> peers;
    peers.swap(m_peers);
    for (Peer& peer : peers) {
        if (readPeer(peer) && handleRecords(peer))
            m_peers.push_back(std::move(peer));
        else
            ::close(peer.fd);
    }
}

void InstanceSocket::acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != ::getuid() ||
            m_peers.size() >= kMaxPeers) {
            ::close(fd);
            continue;
        }
        m_peers.push_back({fd, {}});
    }
}

bool InstanceSocket::readPeer(Peer& peer)
{
    uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(peer.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            peer.buffer.insert(peer.buffer.end(), chunk, chunk + n);
            // Never more than one record of the largest size is held.
            if (peer.buffer.size() > kHeaderSize + 2 * size_t(kMaxPathUnits) + sizeof chunk)
                if (!handleRecords(peer))
                    return false;
            continue;
        }
        if (n == 0) {
            // The peer is done: what it sent completely is still handled.
            handleRecords(peer);
            return false;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

bool InstanceSocket::handleRecords(Peer& peer)
{
    size_t at = 0;
    bool keep = true;
    while (peer.buffer.size() - at >= kHeaderSize) {
        const uint8_t* header = peer.buffer.data() + at;
        const uint32_t code = readWord(header);
        const uint32_t bytes = readWord(header + 4);
        if (bytes % 2 != 0 || bytes / 2 > kMaxPathUnits) {
            logWarning(L"record refused: bad length");
            keep = false;
            break;
        }
        if (peer.buffer.size() - at - kHeaderSize < bytes)
            break;
        const uint8_t* data = header + kHeaderSize;
        at += kHeaderSize + bytes;
        if (code == kRaise) {
            if (m_raise)
                m_raise();
        } else if (code == kOpenAndRaise) {
            // The path ends in a zero unit; the text stops at the first zero.
            const uint32_t units = bytes / 2;
            if (units == 0 || data[bytes - 2] != 0 || data[bytes - 1] != 0) {
                logWarning(L"record refused: path without its terminating zero");
                continue;
            }
            std::u16string text;
            for (uint32_t i = 0; i + 1 < units; ++i) {
                const char16_t unit = char16_t(data[2 * i] | data[2 * i + 1] << 8);
                if (unit == 0)
                    break;
                text.push_back(unit);
            }
            const quor::String path = quor::fromUtf16(text);
            if (m_open && !path.empty())
                m_open(path);
            if (m_raise)
                m_raise();
        }
    }
    peer.buffer.erase(peer.buffer.begin(), peer.buffer.begin() + static_cast<std::ptrdiff_t>(at));
    return keep;
}

std::vector<uint8_t> InstanceSocket::record(uint32_t code, const quor::String& text)
{
    std::vector<uint8_t> out;
    putWord(out, code);
    std::u16string units;
    if (!text.empty() || code == kOpenAndRaise) {
        units = quor::toUtf16(text);
        units.push_back(0);
    }
    putWord(out, static_cast<uint32_t>(units.size() * 2));
    for (char16_t unit : units) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

bool InstanceSocket::send(const std::string& path, uint32_t code, const quor::String& text)
{
    const int fd = connectTo(path);
    if (fd < 0)
        return false;
    const std::vector<uint8_t> bytes = record(code, text);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}
