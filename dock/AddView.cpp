#include "dock/AddView.h"

AddViewKinds& AddViewKinds::instance()
{
    static AddViewKinds s_instance;
    return s_instance;
}

void AddViewKinds::add(const AddViewKind& kind)
{
    for (AddViewKind& existing : m_kinds) {
        if (existing.name == kind.name) {
            existing = kind;
            return;
        }
    }
    m_kinds.push_back(kind);
}

const AddViewKind* AddViewKinds::find(const quor::String& name) const
{
    for (const AddViewKind& kind : m_kinds) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}
