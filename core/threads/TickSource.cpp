#include "core/threads/TickSource.h"

#include <ctime>

namespace quor {
namespace {

uint32_t monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

uint32_t localTimeOfDayMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    // A leap second (tm_sec 60) is folded into the last second of the minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return uint32_t((local.tm_hour * 3600 + local.tm_min * 60 + second) * 1000 + ts.tv_nsec / 1000000);
}

class SystemTickSource final : public TickSource {
public:
    uint32_t tickMs() override { return monotonicMs(); }
    uint32_t timeOfDayMs() override { return localTimeOfDayMs(); }
};

} // namespace

TickSource& TickSource::system()
{
    static SystemTickSource s_source;
    return s_source;
}

uint32_t tickMs()
{
    return monotonicMs();
}

} // namespace quor
