// Waits in 1 ms steps, at most five seconds, for something another thread
// does; answers whether it happened.
#pragma once
#include <chrono>
#include <thread>

template <typename F>
bool waitfor(F done) {
    for (int i = 0; i < 5000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
