// The channel through which another process hands this instance a log file or asks it to come to the front: a
// Unix socket in the user's runtime folder (else the temporary folder), mode 0600, that accepts peers of the same
// user only and reads length-checked records {code, UTF-16 path}. Polled on the GUI thread by a timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text/String.h"

class InstanceSocket {
public:
    // Record codes: open the path and raise the window; raise the window. Other codes are ignored.
    static constexpr uint32_t kOpenAndRaise = 1226;
    static constexpr uint32_t kRaise = 1227;
    // The largest path accepted, in UTF-16 units (the terminating zero included).
    static constexpr uint32_t kMaxPathUnits = 32768;

    using OpenHandler = std::function<void(const quor::String& path)>;
    using RaiseHandler = std::function<void()>;

    InstanceSocket(OpenHandler open, RaiseHandler raise);
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    // "$XDG_RUNTIME_DIR/QuorTelvio.ipc", else "QuorTelvio-<uid>.ipc" in the temporary folder.
    static std::string defaultPath();

    // Listens on the path: a stale socket file left by a dead instance is replaced; a live instance's is not
    // (false). With poll interval > 0 a timer polls the socket; 0 leaves polling to the caller.
    bool listen(const std::string& path, int pollMilliseconds = 50);
    bool isListening() const { return m_listener >= 0; }
    const std::string& path() const { return m_path; }
    // Accepts waiting peers and handles every complete record that has arrived.
    void poll();

    // The client side: connects to the path and sends one record; false when no instance listens there.
    static bool send(const std::string& path, uint32_t code, const quor::String& text = quor::String());
    // The bytes of a record: code and byte count as 32-bit little-endian words, then the text in UTF-16LE with a
    // terminating zero (none for an empty text of a raise).
    static std::vector<uint8_t> record(uint32_t code, const quor::String& text);

private:
    struct Peer {
        int fd = -1;
        std::vector<uint8_t> buffer;
    };
    class PollTimer;

    void close();
    void acceptPeers();
    // Reads what the peer sent; false when the peer is gone or broke the record format (it is then dropped).
    bool readPeer(Peer& peer);
    bool handleRecords(Peer& peer);

    OpenHandler m_open;
    RaiseHandler m_raise;
    int m_listener = -1;
    std::string m_path;
    std::vector<Peer> m_peers;
    std::unique_ptr<PollTimer> m_timer;
};
