#pragma once
// The software frame drawn on a few threads at once: a large draw is split into bands of
// frame rows, and each band is drawn by whichever thread takes it first (the drawing thread
// takes bands too, so a busy or sleeping helper never holds a frame up for long). Every
// frame pixel is worked out from the draw's own whole rectangle, never from the band, so a
// frame comes out the same with one thread as with many. Run returns once every band is
// drawn: nothing is left running when the caller goes on to the next draw or to SDL.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace engine {

class RowBands {
public:
    // The pool the renderer's frame draws use: min(cores, 4) threads unless set otherwise.
    static RowBands& Shared();
    // How many threads a frame of `pixels` is drawn on by default: min(cores, 4), and up to 6
    // from 1920×1080 up, where the dialogs' full-frame layers keep four threads busy past 4 ms.
    static int DefaultThreads(long long pixels);
    // Takes DefaultThreads(pixels) unless SetThreads chose a count already.
    void UseDefaultFor(long long pixels);

    explicit RowBands(int threads);
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    // Threads that draw (1: every draw on the calling thread, as before), and the fewest
    // pixels a draw must cover to be split (tests set it low to split every draw).
    void SetThreads(int threads);
    int Threads() const { return Count; }
    void SetMinPixels(long long pixels) { MinPixels = pixels; }
    long long MinPixelsToSplit() const { return MinPixels; }

    // Draws rows [top, bottom) by calling draw(from, to) on bands of them, `pixels` being how
    // much the whole draw covers. Called from one drawing thread at a time.
    template <class Draw>
    void Run(int top, int bottom, long long pixels, Draw&& draw) {
        const int rows = bottom - top;
        if (rows <= 0) return;
        // A second thread drawing at the same time (art prepared off the frame) draws alone.
        if (Count <= 1 || pixels < MinPixels || rows < 2 * MinBandRows || InUse.exchange(true, std::memory_order_acquire)) {
            draw(top, bottom);
            return;
        }
        RunSplit(top, bottom, &Call<Draw>, &draw);
        InUse.store(false, std::memory_order_release);
    }

private:
    using BandFn = void (*)(void*, int, int);
    template <class Draw>
    static void Call(void* d, int from, int to) {
        (*static_cast<Draw*>(d))(from, to);
    }
    void RunSplit(int top, int bottom, BandFn fn, void* data);
    // Takes and draws bands of job `job` until none is left.
    void TakeBands(std::uint32_t job);
    void Helper(std::uint32_t seen);
    void Resize(int threads);
    void Start(int threads);
    void Stop();

    static constexpr int MinBandRows = 8;
    int Count = 1;
    bool Chosen = false;
    long long MinPixels = 16 * 1024;
    std::vector<std::thread> Helpers;

    // The job: bands of `BandRows` rows from `Top` up to `Bottom`. Written only while no
    // band of the last job is left or being drawn.
    BandFn Fn = nullptr;
    void* Data = nullptr;
    int Top = 0, Bottom = 0, BandRows = 0;
    // The job's number (high 32 bits), its band count (next 16) and the next band to take
    // (low 16): a band is taken by raising it, so a helper that wakes late for a finished
    // job can never take a band of the next one.
    std::atomic<std::uint64_t> State{0};
    std::atomic<int> BandsDone{0};
    // Raised for each job, for helpers to sleep on.
    std::atomic<std::uint32_t> Wake{0};
    std::uint32_t Job = 0;
    std::atomic<bool> Quit{false};
    std::atomic<bool> InUse{false};
};

} // namespace engine
