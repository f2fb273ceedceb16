#pragma once
// The closing line of a benchmark's comparison, as the project's benchmarks
// print it: "compare CASE min-ratio R median-ratio M ours S anchor S", R the
// minimum of ours over the minimum of the anchor, M the median of the
// repetitions' own ratios (ours and the anchor measured side by side), S the
// minima.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace BenchCompare {

inline double Minimum(const std::vector<double>& q)
{
    return q.empty() ? 0.0 : *std::min_element(q.begin(), q.end());
}

inline double Median(std::vector<double> q)
{
    std::sort(q.begin(), q.end());
    const size_t n = q.size();
    return n == 0 ? 0.0 : (n % 2 ? q[n / 2] : 0.5 * (q[n / 2 - 1] + q[n / 2]));
}

// Our lines' mean step length in a cell-length unit (what an anchor's tracer
// takes its step in, so that both take steps of the same length); dNone when
// the lines have no step. Each line holds (point, value) pairs.
template <class Lines>
double MeanStepLength(const Lines& qLines, double dCellLength, double dNone)
{
    double dLength = 0.0;
    long long nSteps = 0;
    for (const auto& q : qLines)
        for (int i = 1; i < q.size(); ++i) {
            const auto d = q[i].first - q[i - 1].first;
            dLength += std::sqrt(d.Dot(d));
            ++nSteps;
        }
    return nSteps > 0 ? dLength / double(nSteps) / dCellLength : dNone;
}

inline void Print(const char* szCase, const std::vector<double>& qOurs, const std::vector<double>& qAnchor)
{
    std::vector<double> qRatios;
    for (size_t n = 0; n < qOurs.size() && n < qAnchor.size(); ++n)
        if (qAnchor[n] > 0.0)
            qRatios.push_back(qOurs[n] / qAnchor[n]);
    const double dOurs = Minimum(qOurs), dAnchor = Minimum(qAnchor);
    std::printf("compare %s min-ratio %.3f median-ratio %.3f ours %.6g anchor %.6g\n", szCase,
                dAnchor > 0.0 ? dOurs / dAnchor : 0.0, Median(qRatios), dOurs, dAnchor);
    std::fflush(stdout);
}

} // namespace BenchCompare
