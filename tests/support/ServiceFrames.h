#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/Harness.h"

namespace testing_support {

// Frames until done, with a moment between them for service threads that wait on the main thread.
inline bool pumpUntil(engine::test::Harness& h, const std::function<bool()>& done, int frames = 5000) {
    for (int i = 0; i < frames && !done(); ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace testing_support
