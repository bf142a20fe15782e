#pragma once
// The decoding thread of one playing video and the small queue it fills. The worker owns
// the decoder and touches nothing else: it decodes pictures ahead of the clock into a
// bounded queue (a few pictures, so memory is set by the picture size, not the video's
// length) and waits while the queue is full. The main thread takes the pictures that are
// due at its clock, and the end and error markers, in order.
//
// Looping happens here: at the end of the file the worker goes back to the start and the
// next pass's pictures carry times that go on from the end of the last, so the main thread
// sees one continuous timeline with an end marker at each pass's end.
#include "engine/video/VideoDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class VideoWorker {
public:
    static constexpr int QueuePictures = 3;

    // Takes over an open decoder and starts decoding at once.
    VideoWorker(std::unique_ptr<VideoDecoder> decoder, bool loop);
    // Stops the thread and waits for it (at most one picture's decode).
    ~VideoWorker();
    VideoWorker(const VideoWorker&) = delete;
    VideoWorker& operator=(const VideoWorker&) = delete;

    // Read at the end of each pass: on, the worker starts the next one.
    void SetLoop(bool loop) { Loop = loop; }
    // The size pictures are converted to from the next one decoded (0: the video's own).
    void SetOutputSize(int width, int height) {
        OutputSize = (std::uint64_t(std::uint32_t(width)) << 32) | std::uint32_t(height);
    }

    // What came due between the last call and `clock` (seconds since the start of the first pass).
    struct Due {
        bool NewPicture = false; // Picture() changed
        int Ends = 0;            // passes that ended
        bool Finished = false;   // the last pass ended: nothing more will come
        bool Failed = false;
        bool Stalled = false;    // failed because no picture came in time, not because of the file
        std::string Error;
    };
    // `wait` blocks until the worker has decoded past `clock` (fixed-step runs: the same
    // picture at the same game time whatever the machine's speed); otherwise whatever has
    // arrived is taken and a late picture is skipped.
    Due Advance(double clock, bool wait);
    // The picture due last; null before the first. Transient: valid until the next Advance.
    const DecodedPicture* Picture() const { return HasPicture ? &Current : nullptr; }

    // Sound decoded so far (interleaved stereo samples at VideoAudioRate): moved into `out`.
    void TakeAudio(std::vector<std::int16_t>& out);

    // True once the thread has exited (tests: a stopped player frees its worker).
    bool ThreadDone() const { return Exited; }
    // Threads running now, all players together (tests).
    static int LiveThreads();

private:
    struct Item {
        enum class Kind { Picture, End, Error } What = Kind::Picture;
        DecodedPicture Picture;
        double EndTime = 0;
        bool Continues = false; // End: another pass follows
        std::string Error;
    };
    void Run();
    void Push(Item&& item);

    std::unique_ptr<VideoDecoder> Decoder;
    std::atomic<bool> Loop;
    std::atomic<std::uint64_t> OutputSize{0}; // width << 32 | height
    std::atomic<bool> Stopping{false};
    std::atomic<bool> Exited{false};

    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::deque<Item> Queue;
    std::vector<std::vector<std::uint8_t>> FreeBuffers; // pixel buffers handed back for reuse
    std::vector<std::int16_t> Audio;
    static constexpr std::size_t MaxAudioSamples = VideoAudioRate * VideoAudioChannels * 2; // 2 s

    DecodedPicture Current; // main thread only
    bool HasPicture = false;
    bool FinishedSeen = false;
    std::thread Thread; // last: starts once everything above exists
};

} // namespace engine
