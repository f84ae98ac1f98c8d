// Offers the current channel values of a project to other programs. Streaming comes later: the server follows the
// project's cursor data, and opening its acceptor takes no connections, so nothing is ever served.
#pragma once

#include "core/objects/GuardedObject.h"

class AppProject;

namespace zel {
class LogFile;
}

class ChannelDataServer : public quor::GuardedObject {
public:
    // Follows the project's cursor data from here on.
    explicit ChannelDataServer(AppProject& project);
    ~ChannelDataServer() override;
    ChannelDataServer(const ChannelDataServer&) = delete;
    ChannelDataServer& operator=(const ChannelDataServer&) = delete;

    // Would start accepting clients; until streaming comes nothing listens.
    void openPipeAcceptor();
    bool isListening() const { return false; }
    // Cursor data announcements heard from the project.
    int cursorDataHeard() const { return m_cursorData; }

private:
    void onCursorData(zel::LogFile* log);

    int m_cursorData = 0;
};
