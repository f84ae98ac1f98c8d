// The atomic integer type that the system's intrusive reference counts are instantiated on.
#pragma once

#include <atomic>

namespace quor::thread {

// Every read-modify-write on it is atomic; increment and decrement return as the standard atomic does.
template <class T> using Atomic = std::atomic<T>;

} // namespace quor::thread
