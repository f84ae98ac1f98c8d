// What the docking framework needs of the main window and the project, installed by the application at start-up.
// The default host has no project and no work pages.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"

class AppProject;
class wxWindow;

namespace quor {
class Archive;
}

class DockHost {
public:
    virtual ~DockHost();

    // The host in use: the one installed, else the default host.
    static DockHost& instance();
    // Installs the host (null returns to the default); the caller keeps it alive while installed.
    static void install(DockHost* host);

    // The project the archive is read for, found on its context stack; null without a project.
    virtual AppProject* projectOf(quor::Archive& archive);
    // The shortcut text of a main window action ("Rename View", "Take Screen Shot"); empty when it has none.
    virtual quor::String actionShortcut(const quor::String& action);
    // Whether the window lies inside the main window's current work page.
    virtual bool isInCurrentWorkPage(wxWindow* window);
    // The project's modified flag; the default host keeps it itself until the project exists. Marking it is
    // ignored while suppressed and until the events queued before the suppression ended have run.
    virtual void setModified(bool modified);
    virtual bool isModified() const;
    // begin raises the suppression count, and the matching call lowers it.
    virtual void suppressModified(bool begin);

    // Emitted with the new project whenever the main window's project changes.
    quor::Signal<AppProject*> projectChanged;

private:
    bool m_modified = false;
    int m_suppressed = 0;
    bool m_blocked = false;
};
