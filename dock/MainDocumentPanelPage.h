// What the document area asks of a tab's page beyond its dock panel: a page can keep its workspace record unread
// until it is first shown. The work page implements it; pages without it are read at once.
#pragma once

#include "core/text/String.h"

#include <vector>

namespace quor {
class Archive;
}

class DocumentTabPage {
public:
    virtual ~DocumentTabPage() = default;

    // Keeps the archive's current element (the tab's "workpage") unread; an archive that cannot keep a copy of it
    // has it read at once.
    virtual void readDeferred(quor::Archive& archive) = 0;
    // After the record was read: prunes the page's tree and lays it out.
    virtual void finishLoading() = 0;
    // Reads a kept record without marking the project modified. False with the reason when reading failed: the
    // page then keeps the record (and what was read so far). True when nothing was kept.
    virtual bool loadDeferred(quor::String& error) = 0;
    virtual bool isDeferred() const = 0;
    // The titles of the windows held by a kept record, read without loading the page; empty when nothing is kept.
    virtual void windowTitles(std::vector<quor::String>& titles) = 0;
};
