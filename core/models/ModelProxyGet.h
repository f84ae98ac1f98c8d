// An identity proxy over a list model of a known type, so that layers above it can reach the typed items.
#pragma once

#include "core/models/ForwardingModelProxy.h"
#include "core/objects/GuardedPtr.h"

#include <typeinfo>

namespace quor {

// Holds a second, typed guarded pointer to the same source. A source of another type is refused with
// std::bad_cast and leaves the proxy as it was.
template <class M> class ModelProxyGet : public ForwardingModelProxy {
public:
    using model_type = M;
    using item_type = typename M::item_type;

    // The typed source while it is alive, else null.
    M* typedSource() const noexcept { return m_typed.get(); }

    void setSourceModel(Model* model) override
    {
        M* typed = dynamic_cast<M*>(model);
        if (model && !typed)
            throw std::bad_cast();
        m_typed = typed;
        ForwardingModelProxy::setSourceModel(model);
    }
    // Announces the rows of the new source as inserted.
    void sourceModelChanged(Model* model) override
    {
        ForwardingModelProxy::sourceModelChanged(model);
        if (M* typed = m_typed.get()) {
            const int rows = typed->rowCount(ModelIndex::root());
            if (rows > 0)
                rowsInserted.emit(ModelIndex::root(), 0, rows - 1);
        }
    }

    // The source's item shown at an index, null when there is none.
    item_type* itemForIndex(const ModelIndex& index) const
    {
        M* typed = m_typed.get();
        return typed ? typed->itemForIndex(mapToSource(index)) : nullptr;
    }

private:
    GuardedPtr<M> m_typed;
};

} // namespace quor
