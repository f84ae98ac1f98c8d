// An owning document handle for tests, benchmarks and fuzz programs (no test framework needed).
#pragma once

#include "platform/store/Ox5.h"

#include <cstdint>

namespace ox5test {

// Owns one reference to a new document.
class Doc {
public:
    Doc() : m_session(OX5_newSession()) { OX5_addRefCount(m_session); }
    ~Doc() { OX5_remRefCount(m_session); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    OX5_Session* session() const { return m_session; }
    OX5_Item* root() const { return OX5_getRoot(m_session); }

    // Appends one child of tid under parent (the root by default) and answers it.
    OX5_Item* add(uint16_t tid, OX5_Item* parent = nullptr) const
    {
        parent = parent ? parent : root();
        if (OX5_appendItems(parent, tid, 1) != OX5_OK)
            return nullptr;
        return OX5_getItem(parent, tid, OX5_INDEX_LAST);
    }

private:
    OX5_Session* m_session;
};

} // namespace ox5test
