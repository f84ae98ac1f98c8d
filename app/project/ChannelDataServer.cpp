#include "app/project/ChannelDataServer.h"

#include "app/project/AppProject.h"

ChannelDataServer::ChannelDataServer(AppProject& project)
{
    project.cursorData.connect(this, &ChannelDataServer::onCursorData);
}

ChannelDataServer::~ChannelDataServer() = default;

void ChannelDataServer::openPipeAcceptor()
{
    // No acceptor exists yet: the server stays closed to clients.
}

void ChannelDataServer::onCursorData(zel::LogFile* /*log*/)
{
    ++m_cursorData;
}
