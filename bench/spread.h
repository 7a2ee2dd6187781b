#pragma once

// What the benches print of repeated runs: the least, the median and the greatest value, so a
// ratio comes with the spread it was drawn from.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;

    static Spread of(std::vector<double> values)
    {
        if (values.empty())
            return {};
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
        return {values.front(), median, values.back()};
    }

    // "min/median/max" with `decimals` digits after the point.
    void print(int decimals = 1) const
    {
        std::printf("%.*f/%.*f/%.*f", decimals, min, decimals, median, decimals, max);
    }
};

// CPU time this process has used so far (user and system, every thread), in milliseconds.
inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

#include <sys/resource.h>

// User CPU time this process has used so far, in milliseconds.
inline double userCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
}
