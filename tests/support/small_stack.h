// Runs a piece of test code on a thread of its own with a small stack, so
// that a walk that still recurses once per node of a long input crashes the
// test instead of passing on the main thread's 8 MB.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace velom_test {

constexpr std::size_t kSmallStackBytes = 256 * 1024;

inline void RunOnSmallStack(const std::function<void()>& work, std::size_t bytes = kSmallStackBytes) {
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, bytes));
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(0, created);
    ASSERT_EQ(0, pthread_join(thread, nullptr));
}

}  // namespace velom_test
