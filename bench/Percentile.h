#pragma once

// The order statistics the benchmarks report: the sample at fraction p (0..1) of the sorted
// samples, nearest rank rounded half up; 0 for no samples. The median is the upper middle
// of an even count, so a figure is always one sample actually measured.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

inline double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5))];
}

inline double Median(std::vector<double> samples)
{
    return Percentile(std::move(samples), 0.5);
}
