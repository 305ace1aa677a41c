/*
 * Runs the job on a fresh POSIX thread created with the requested stack size, and blocks until
 * that thread is joined.
 */
#include "large_stack.hpp"

#include <pthread.h>

namespace barsmith {

bool run_on_thread_with_stack(std::size_t stack_size, const std::function<void()>& job)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes.
    auto entry = [](void* job_pointer) noexcept -> void* {
        (*static_cast<const std::function<void()>*>(job_pointer))();
        return nullptr;
    };
    bool created = pthread_attr_setstacksize(&attributes, stack_size) == 0
        && pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&job)) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

}
