#include "units/colour/DarkModeFlag.h"

#include <atomic>

namespace quor::gui::wx {

namespace {
std::atomic<int> s_darkModeFlag{0};
}

int darkModeFlag()
{
    return s_darkModeFlag.load(std::memory_order_relaxed);
}

void setDarkModeFlag(int flag)
{
    s_darkModeFlag.store(flag, std::memory_order_relaxed);
}

bool isDarkMode()
{
    return darkModeFlag() == 1;
}

} // namespace quor::gui::wx
