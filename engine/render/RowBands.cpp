#include "engine/render/RowBands.h"

#include <algorithm>
#include <emmintrin.h>

namespace engine {

namespace {
constexpr int MaxThreads = 16;

std::uint64_t Pack(std::uint32_t job, int bands, int next) {
    return (std::uint64_t(job) << 32) | (std::uint64_t(bands) << 16) | std::uint64_t(next);
}
} // namespace

RowBands& RowBands::Shared() {
    static RowBands pool(DefaultThreads(0));
    return pool;
}

int RowBands::DefaultThreads(long long pixels) {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    return int(std::min(cores, pixels >= 1920LL * 1080 ? 6u : 4u));
}

void RowBands::UseDefaultFor(long long pixels) {
    if (!Chosen) Resize(DefaultThreads(pixels));
}

RowBands::RowBands(int threads) { Start(threads); }

RowBands::~RowBands() { Stop(); }

void RowBands::SetThreads(int threads) {
    Chosen = true;
    Resize(threads);
}

void RowBands::Resize(int threads) {
    threads = std::clamp(threads, 1, MaxThreads);
    if (threads == Count) return;
    Stop();
    Start(threads);
}

void RowBands::Start(int threads) {
    Count = std::clamp(threads, 1, MaxThreads);
    Quit = false;
    // A helper counts jobs from the moment it is made, not from when it first runs.
    const std::uint32_t now = Wake.load();
    for (int i = 1; i < Count; ++i) Helpers.emplace_back([this, now] { Helper(now); });
}

void RowBands::Stop() {
    Quit = true;
    Wake.fetch_add(1);
    Wake.notify_all();
    for (auto& t : Helpers) t.join();
    Helpers.clear();
    Count = 1;
}

void RowBands::TakeBands(std::uint32_t job) {
    std::uint64_t state = State.load(std::memory_order_acquire);
    for (;;) {
        const int bands = int((state >> 16) & 0xffff), next = int(state & 0xffff);
        if (std::uint32_t(state >> 32) != job || next >= bands) return;
        if (!State.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel)) continue;
        // The band is ours, and the job stays as it is until it is drawn.
        const int from = Top + next * BandRows, to = std::min(Bottom, from + BandRows);
        Fn(Data, from, to);
        BandsDone.fetch_add(1, std::memory_order_release);
        state = State.load(std::memory_order_acquire);
    }
}

void RowBands::Helper(std::uint32_t seen) {
    for (;;) {
        // Draws come in quick runs within a frame: look for the next one for a little while
        // before sleeping until it comes.
        std::uint32_t now = seen;
        for (int spin = 0; spin < 2000 && (now = Wake.load(std::memory_order_acquire)) == seen; ++spin) _mm_pause();
        if (now == seen) {
            Wake.wait(seen, std::memory_order_acquire);
            now = Wake.load(std::memory_order_acquire);
        }
        seen = now;
        if (Quit.load(std::memory_order_acquire)) return;
        TakeBands(std::uint32_t(State.load(std::memory_order_acquire) >> 32));
    }
}

void RowBands::RunSplit(int top, int bottom, BandFn fn, void* data) {
    const int rows = bottom - top;
    const int bands = std::min({rows / MinBandRows, Count * 3, 0xffff});
    Fn = fn;
    Data = data;
    Top = top;
    Bottom = bottom;
    BandRows = (rows + bands - 1) / bands;
    const int used = (rows + BandRows - 1) / BandRows;
    BandsDone.store(0, std::memory_order_relaxed);
    const std::uint32_t job = ++Job;
    State.store(Pack(job, used, 0), std::memory_order_release);
    Wake.fetch_add(1, std::memory_order_release);
    Wake.notify_all();
    TakeBands(job);
    // The last bands may still be in a helper's hands.
    while (BandsDone.load(std::memory_order_acquire) < used) _mm_pause();
}

} // namespace engine
