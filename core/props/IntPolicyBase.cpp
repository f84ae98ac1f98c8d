#include "core/props/IntPolicyBase.h"

namespace quor {

String IntPolicyBase::digitsOf(const String& text) const
{
    if (m_base == 2 && text.length() >= 2 && text[0] == L'0' && (text[1] == L'b' || text[1] == L'B'))
        return text.Mid(2);
    return text;
}

} // namespace quor
