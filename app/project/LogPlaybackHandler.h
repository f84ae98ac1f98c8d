// Plays the project's logs back by moving its cursor in time. Playing comes with the playback controls: until then
// the handler is bound to one project at a time, keeps its rate and never moves the cursor.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"

class AppProject;

namespace zel {
struct LogCursor;
}

class LogPlaybackHandler : public quor::GuardedObject {
public:
    LogPlaybackHandler() = default;
    ~LogPlaybackHandler() override;
    LogPlaybackHandler(const LogPlaybackHandler&) = delete;
    LogPlaybackHandler& operator=(const LogPlaybackHandler&) = delete;

    // Follows the project's cursor moves; the project bound before is let go. Null unbinds.
    void bind(AppProject* project);
    AppProject* project() const { return m_project.get(); }
    // Playback speed as a multiple of real time; rates that are not positive numbers are ignored.
    void setPlaybackRate(double rate);
    double playbackRate() const { return m_rate; }
    // Whether the handler is playing: never, until playing comes.
    bool isPlaying() const { return false; }
    // Cursor moves heard from the bound project since it was bound.
    int cursorMovesHeard() const { return m_cursorMoves; }

private:
    void onCursorChanged(const zel::LogCursor& cursor, bool userMove);

    quor::GuardedPtr<AppProject> m_project;
    quor::SignalConnection m_cursorConnection;
    double m_rate = 1.0;
    int m_cursorMoves = 0;
};
