#pragma once
// Work spread over a few threads for a moment: the picture builders run
// independent pieces (tiles, bands of rows) side by side and wait for all
// of them before they go on.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/layer.h"

namespace korvantis::platform {

// The threads a picture builder uses at most, the calling one included.
inline int SideBySideWorkers()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Runs work(0) .. work(count - 1), each once, spread over up to `workers`
// threads (the calling one among them); answers when all are done.  The
// calling thread's own pieces end with calledHere(), when given, so it can
// tell how far the whole has got.
template <class Work, class AfterOwn>
void RunSideBySide(int count, int workers, const Work& work, const AfterOwn& calledHere)
{
    workers = std::min(count, workers);
    if (workers <= 1) {
        for (int i = 0; i < count; ++i) {
            work(i);
            calledHere();
        }
        return;
    }
    std::atomic<int> next{0};
    auto run = [&](bool here) {
        for (int i = next++; i < count; i = next++) {
            work(i);
            if (here) calledHere();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers - 1));
    for (int t = 1; t < workers; ++t) threads.emplace_back(run, false);
    run(true);
    for (std::thread& t : threads) t.join();
}

template <class Work>
void RunSideBySide(int count, int workers, const Work& work)
{
    RunSideBySide(count, workers, work, [] {});
}

}  // namespace korvantis::platform
