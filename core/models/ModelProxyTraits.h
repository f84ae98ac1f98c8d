// Other columns over the items of a list model: a proxy whose columns come from its own traits class.
#pragma once

#include "core/models/ModelProxyGet.h"
#include "core/models/RandomAccessModel.h"

namespace quor {

// Shows the rows of a list model of type M with the columns of the traits X; edits that the traits refuse go on
// to the source (the source's prototype rule included).
template <class M, class X> class ModelProxyTraits : public ModelAddTraits<ModelProxyGet<M>, X> {
public:
    using ModelAddTraits<ModelProxyGet<M>, X>::ModelAddTraits;
};

// The same proxy under the name the list views use.
template <class M, class X> class RandomAccessModelProxy : public ModelProxyTraits<M, X> {
public:
    using ModelProxyTraits<M, X>::ModelProxyTraits;
};

} // namespace quor
