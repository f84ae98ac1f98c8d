// Clean-up that runs when a scope ends: always, or only when the scope is left by an exception. It takes the place
// of "catch (...) { clean up; throw; }" blocks, so the clean-up stands next to what it undoes.
#pragma once

#include <exception>
#include <utility>

namespace quor {

template <class Action, bool OnlyOnFailure>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Action action) : m_action(std::move(action)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() noexcept
    {
        if (!m_active)
            return;
        if constexpr (OnlyOnFailure) {
            if (std::uncaught_exceptions() <= m_exceptionsAtStart)
                return;
        }
        m_action();
    }

    // The scope succeeded after all: the clean-up does not run.
    void dismiss() noexcept { m_active = false; }

private:
    Action m_action;
    int m_exceptionsAtStart = std::uncaught_exceptions();
    bool m_active = true;
};

// Runs the action when the scope ends, however it ends.
template <class Action>
ScopeGuard<Action, false> onScopeExit(Action action)
{
    return ScopeGuard<Action, false>(std::move(action));
}

// Runs the action only when the scope is left by an exception; the exception then goes on.
template <class Action>
ScopeGuard<Action, true> onScopeFailure(Action action)
{
    return ScopeGuard<Action, true>(std::move(action));
}

} // namespace quor
