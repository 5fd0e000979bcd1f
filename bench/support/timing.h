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

}  // namespace vestra::bench
