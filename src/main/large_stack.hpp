#pragma once

#include <cstddef>
#include <functional>

namespace barsmith {

// Runs `job` on a new thread whose stack reservation is `stack_size` bytes
// and waits for it. False when the thread could not be created.
bool run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& job);

}
