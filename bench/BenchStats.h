#pragma once
// The figures the benchmarks report over their samples: the median and a percentile (the
// sample at p% of the sorted list), both 0 for no samples.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchsupport {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
}

} // namespace benchsupport
