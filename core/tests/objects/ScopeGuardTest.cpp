#include "core/objects/ScopeGuard.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(ScopeGuard, RunsOnExitOrOnlyOnFailure)
{
    struct Case {
        const char* name;
        bool throws;
        bool dismiss;
        int exitRuns;
        int failureRuns;
    };
    const Case cases[] = {
        {"normal end", false, false, 1, 0},
        {"left by an exception", true, false, 1, 1},
        {"dismissed, normal end", false, true, 0, 0},
        {"dismissed, then an exception", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        int exitRuns = 0;
        int failureRuns = 0;
        try {
            auto exit = onScopeExit([&] { ++exitRuns; });
            auto failure = onScopeFailure([&] { ++failureRuns; });
            if (c.dismiss) {
                exit.dismiss();
                failure.dismiss();
            }
            if (c.throws)
                throw std::runtime_error("x");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(exitRuns, c.exitRuns) << c.name;
        EXPECT_EQ(failureRuns, c.failureRuns) << c.name;
    }
}

// A failure guard made while an exception is already in flight (in a destructor during unwinding) runs only for
// a new exception of its own scope.
TEST(ScopeGuard, CountsOnlyExceptionsOfItsOwnScope)
{
    int failureRuns = 0;
    struct Unwinder {
        int& runs;
        ~Unwinder()
        {
            auto guard = onScopeFailure([this] { ++runs; });
        }
    };
    try {
        Unwinder unwinder{failureRuns};
        throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(failureRuns, 0);
}

} // namespace
} // namespace quor
