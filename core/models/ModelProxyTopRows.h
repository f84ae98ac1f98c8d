// Base of the proxies that rearrange the top-level rows of their source (hiding rows, sorting them).
#pragma once

#include "core/models/ModelProxy.h"

namespace quor {

// Maps to and from the root through the source, and maps root selections cell by cell while the rows are
// rearranged. Without a source, mapping to or from the root gives an invalid index.
class ModelProxyTopRows : public ModelProxy {
public:
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;

protected:
    ModelProxyTopRows() = default;

    // Whether the proxy rearranges the rows now (otherwise it passes its source through); a proxy that builds its
    // row map lazily builds it here when it does.
    virtual bool rearrangesRows() const = 0;
};

} // namespace quor
