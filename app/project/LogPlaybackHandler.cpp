#include "app/project/LogPlaybackHandler.h"

#include <cmath>

#include "app/project/AppProject.h"

LogPlaybackHandler::~LogPlaybackHandler()
{
    m_cursorConnection.disconnect();
}

void LogPlaybackHandler::bind(AppProject* project)
{
    if (project == m_project.get())
        return;
    m_cursorConnection.disconnect();
    m_project = quor::GuardedPtr<AppProject>(project);
    m_cursorMoves = 0;
    if (project)
        m_cursorConnection = project->cursorChanged.connect(this, &LogPlaybackHandler::onCursorChanged);
}

void LogPlaybackHandler::setPlaybackRate(double rate)
{
    if (std::isfinite(rate) && rate > 0)
        m_rate = rate;
}

void LogPlaybackHandler::onCursorChanged(const zel::LogCursor& /*cursor*/, bool /*userMove*/)
{
    // A playing handler would take the new position as its clock's start; it only counts the move.
    ++m_cursorMoves;
}
