#pragma once
// Wall-clock seconds one call takes.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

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

// The best times of `rounds` calls of `first` and of `second` over `trials` turns,
// taken one after the other so that both meet the same noise of a busy machine;
// both are called a little first.
template <class A, class B>
std::pair<double, double> best_in_turns(int trials, int rounds, A first, B second) {
    for (int i = 0; i < 100; ++i) first(), second();
    std::pair<double, double> best{1e9, 1e9};
    for (int trial = 0; trial < trials; ++trial) {
        best.first = std::min(best.first, seconds_of(rounds, first));
        best.second = std::min(best.second, seconds_of(rounds, second));
    }
    return best;
}

// The median times of one call of `first` and of `second`, called in turns
// `rounds` times each: for calls of some tens of microseconds, where a burst of
// a busy machine would spoil a whole trial.
template <class A, class B>
std::pair<double, double> medians_in_turns(int rounds, A first, B second) {
    for (int i = 0; i < 100; ++i) first(), second();
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(seconds(first));
        b.push_back(seconds(second));
    }
    const auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2];
    };
    return {median(a), median(b)};
}

}  // namespace vestra::bench
