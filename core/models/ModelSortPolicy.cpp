#include "core/models/ModelSortPolicy.h"

namespace quor {

String sortModeName(ModelSortMode mode)
{
    switch (mode) {
    case ModelSortMode::None:
        return String(L"None");
    case ModelSortMode::Ascending:
        return String(L"Ascending");
    case ModelSortMode::Descending:
        return String(L"Descending");
    }
    return String();
}

ModelSortMode sortModeFromName(const String& text)
{
    if (text == L"Ascending")
        return ModelSortMode::Ascending;
    if (text == L"Descending")
        return ModelSortMode::Descending;
    return ModelSortMode::None;
}

} // namespace quor
