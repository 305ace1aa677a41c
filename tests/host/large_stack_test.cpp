/*
 * Checks run_on_thread_with_stack. The job must run on a thread other than the caller's, with a
 * stack of at least the requested size and less than one MiB over it. A size the system refuses
 * must make the call return false without running the job.
 */
#include "large_stack.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace barsmith;

namespace {

TEST(LargeStack, JobRunsOnAnotherThreadWithTheRequestedStack)
{
    constexpr size_t eight_mib = 8 * 1024 * 1024;
    size_t stack_size = 0;
    bool other_thread = false;
    pthread_t caller = pthread_self();
    ASSERT_TRUE(run_on_thread_with_stack(eight_mib, [&] {
        other_thread = !pthread_equal(pthread_self(), caller);
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
    }));
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack_size, eight_mib);
    EXPECT_LT(stack_size, eight_mib + 1024 * 1024);
}

TEST(LargeStack, RefusedStackSizeReportsFailure)
{
    bool ran = false;
    EXPECT_FALSE(run_on_thread_with_stack(1, [&] { ran = true; })); // below PTHREAD_STACK_MIN
    EXPECT_FALSE(ran);
}

}
