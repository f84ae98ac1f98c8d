// A proxy that shows its source unchanged: the base of proxies that only add or replace answers (other columns
// over the same rows).
#pragma once

#include "core/models/ModelProxy.h"

namespace quor {

// Identity mapping; every source notification is re-emitted unchanged.
class ForwardingModelProxy : public ModelProxy {
public:
    ForwardingModelProxy() = default;

    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;

    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, Model* model) override;
};

} // namespace quor
