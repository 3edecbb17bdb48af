#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// The median time of runs of action, in milliseconds; after each run, between runs and not
// timed, runs settle (to let background work finish).
inline double medianMillis(int runs, const std::function<void()> &action, const std::function<void()> &settle = {})
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        action();
        samples.push_back(timer.nsecsElapsed() / 1e6);
        if (settle)
            settle();
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
