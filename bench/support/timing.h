#pragma once
// Wall-clock seconds one call takes.
#include <chrono>

namespace vestra::bench {

template <class F>
double seconds(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Wall-clock seconds `rounds` calls take one after another.
template <class F>
double seconds_of(int rounds, F f) {
    return seconds([&] {
        for (int i = 0; i < rounds; ++i) f();
    });
}

}  // namespace vestra::bench
