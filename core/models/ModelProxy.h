// Base of every model that presents one source model in a changed shape (sorted, filtered, as a tree, reflowed,
// with other columns or headers).
#pragma once

#include "core/models/Model.h"
#include "core/objects/GuardedPtr.h"

namespace quor {

// Holds its source through a guarded pointer (it never owns it, and the source may die first: the proxy then
// answers the neutral values of a model without source), keeps itself connected to the source's seven change
// signals and turns each notification into the matching one in its own coordinates. A concrete proxy defines
// mapToSource and mapFromSource and overrides the counting and index operations whose answer differs.
class ModelProxy : public Model {
public:
    ModelProxy& operator=(const ModelProxy&) = delete;
    ~ModelProxy() override;

    // The source while it is alive, else null.
    Model* sourceModel() const override;
    ModelIndex mapToSource(const ModelIndex& index) const override = 0;
    ModelIndex mapFromSource(const ModelIndex& index) const override = 0;
    void sourceModelChanged(Model* newSource) override;

    // Single-row insertions are announced in this proxy's coordinates; several rows at once are left to the
    // source's following change notification.
    virtual void onSourceRowsInserted(const ModelIndex& parent, int first, int last);
    virtual void onSourceRowsRemoved(const ModelIndex& parent, int first, int last);
    virtual void onSourceColumnsInserted(const ModelIndex& parent, int first, int last);
    virtual void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last);
    // The only way to change the source: disconnects from the old one, connects to the new one (null allowed),
    // emits sourceChanged and then a whole-model change.
    virtual void setSourceModel(Model* newSource);
    virtual void onSourceAboutToReset();
    virtual void onSourceReset();
    // An empty source selection becomes a whole-model change; otherwise the mapped cells are announced, and
    // nothing when none of them is visible here.
    virtual void onSourceChanged(const ModelSelection& selection, Model* model);

protected:
    ModelProxy() = default;
    // Same source (not connected to its signals until setSourceModel); the copy's signals reach the observers of
    // the copied proxy.
    ModelProxy(const ModelProxy& other) = default;

    // The guarded source pointer, for subclasses that keep their own view of it.
    const GuardedPtr<Model>& source() const noexcept { return m_source; }

private:
    GuardedPtr<Model> m_source;
};

} // namespace quor
