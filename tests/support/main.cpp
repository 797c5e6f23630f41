#include <gtest/gtest.h>

#include <cstdlib>

#ifndef PULO_ENGINE_FREE
#include "tests/support/LocalService.h"
#endif

int main(int argc, char** argv) {
    // Tests never reach for a sound card; SDL's dummy driver plays into nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifndef PULO_ENGINE_FREE
    // The game-service SDK serves the tests from the scripted service; the engine-free suites
    // have no SDK.
    gpg::LocalService::install();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifndef PULO_ENGINE_FREE
    // The service was made first, so it would go last: its threads, which may still run a
    // callback into the engine, end while the engine's statics stand.
    gpg::LocalService::get().releaseAndShutdown();
#endif
    return result;
}
