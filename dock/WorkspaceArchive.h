// The workspace of a project file: the main docking layout under "project"/"workspace"/"layout" and the document
// area's tabs under "project"/"layout". A file is checked whole before anything of it is applied, so a damaged
// file changes nothing but the tabs, which fall back to one default tab.
#pragma once

#include "core/text/String.h"

class MainDocumentPanel;
class MainDockPanel;

namespace quor {
class ArchiveXml;
}

namespace workspace {

// Writes the workspace of the panel (and of the docking layout, when given) as a project file, replacing it.
void save(const quor::String& path, MainDocumentPanel& panel, MainDockPanel* dockingLayout);

// Reads the workspace file into the panel (and the docking layout, when given). A file that cannot be read,
// does not parse or fails the check leaves the file untouched, is told once through the message service, and
// leaves the panel with one default tab; the answer is false and error (may be null) gets the text told.
bool load(const quor::String& path, MainDocumentPanel& panel, MainDockPanel* dockingLayout,
          quor::String* error = nullptr);

// Checks a parsed workspace document: the elements it needs, class names the registries know, group ids that
// are UUIDs, and layout numbers that are finite and in range. The first problem found goes to problem.
bool check(quor::ArchiveXml& archive, quor::String& problem);

} // namespace workspace
