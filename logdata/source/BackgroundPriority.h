// Lowers the calling thread's scheduling for background work in a way the thread can undo without privilege.
#pragma once

namespace zel {

// Moves the calling thread from the normal time-sharing policy to the batch policy while it does background work,
// and back. The batch policy marks the thread as CPU-bound, so the scheduler lets it preempt others less. An
// unprivileged thread may always go back from the batch policy to the normal one; a raised nice value or the idle
// policy could only be undone with a privilege the process usually lacks, and the thread would stay slow for good.
// A thread under any other policy is left as it is. The object belongs to the thread it lowers.
class BackgroundPriority {
public:
    BackgroundPriority() = default;
    // Restores the thread when it is still lowered.
    ~BackgroundPriority() { restore(); }
    BackgroundPriority(const BackgroundPriority&) = delete;
    BackgroundPriority& operator=(const BackgroundPriority&) = delete;

    // Answers whether the calling thread was lowered (false when it was not under the normal policy).
    bool lower();
    // Puts the thread back under the normal policy when lower() moved it; false when the system refused.
    bool restore();
    bool isLowered() const { return m_lowered; }

private:
    bool m_lowered = false;
    int m_resetOnFork = 0;
};

} // namespace zel
