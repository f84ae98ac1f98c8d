#include "gui/layout/TabInfo.h"

namespace quor::gui::wx {

const TabInfo& TabInfo::defaultInfo()
{
    static const TabInfo s_default;
    return s_default;
}

} // namespace quor::gui::wx
