#pragma once
// Waiting for back-end answers in tests: frames are stepped (with a short real
// pause, as the real services answer from another thread) until the answer
// comes; an answer inside the call itself is a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/hosted/BackendService.h"
#include "tests/support/Harness.h"

namespace backendtest {

template <class T>
platform::BackendResult<T> Await(testsupport::Harness& h,
                                 const std::function<void(platform::BackendCallback<T>)>& send,
                                 int maxFrames = 200000) {
    std::optional<platform::BackendResult<T>> got;
    int answers = 0;
    send([&](const platform::BackendResult<T>& r) {
        ++answers;
        got = r;
    });
    EXPECT_FALSE(got.has_value()) << "answered inside the call";
    for (int i = 0; i < maxFrames && !got; ++i) {
        h.Frames(1);
        if (!got) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    h.Frames(2);
    EXPECT_EQ(answers, 1) << "answered " << answers << " times";
    if (!got) return platform::BackendResult<T>::Fail(-1, "no answer");
    return *got;
}

}  // namespace backendtest
