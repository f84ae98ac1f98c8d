// Building XML trees in tests.
#pragma once

#include "core/xml/Dom.h"

#include <memory>

namespace quor::test {

// Appends a new element of the given name to the parent and answers it.
inline DomElement* addElement(DomComposite& parent, const wchar_t* name)
{
    return parent.appendChild(std::make_unique<DomElement>(name));
}

} // namespace quor::test
