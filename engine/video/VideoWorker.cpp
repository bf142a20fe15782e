#include "engine/video/VideoWorker.h"

#include <chrono>

#ifdef __linux__
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

namespace {
std::atomic<int> Running{0};
// Clock and picture times are compared with this slack: a picture due at 5/24 s must show on
// the fixed step that lands on 5/24 s, whatever the rounding of the summed steps.
constexpr double Slack = 1e-4;
// A fixed-step run waits this long for the next picture before calling the video stuck.
constexpr auto StallLimit = std::chrono::seconds(10);
} // namespace

VideoWorker::VideoWorker(std::unique_ptr<VideoDecoder> decoder, bool loop)
    : Decoder(std::move(decoder)), Loop(loop) {
    ++Running;
    Thread = std::thread([this] { Run(); });
}

VideoWorker::~VideoWorker() {
    {
        std::lock_guard guard(Lock);
        Stopping = true;
    }
    Changed.notify_all();
    if (Thread.joinable()) Thread.join();
}

int VideoWorker::LiveThreads() {
    return Running.load();
}

void VideoWorker::Push(Item&& item) {
    std::unique_lock guard(Lock);
    Changed.wait(guard, [&] {
        return Stopping || int(Queue.size()) < QueuePictures || item.What != Item::Kind::Picture;
    });
    if (Stopping) return;
    Queue.push_back(std::move(item));
    guard.unlock();
    Changed.notify_all();
}

void VideoWorker::Run() {
    // A batch thread: woken by the main loop when it takes a picture, it must not take over
    // the main loop's core there and then (an ordinary thread woken after a long sleep does,
    // and the frame waits out the decode of a whole picture). Between frames it catches up.
#ifdef __linux__
    sched_param batch{};
    (void)::sched_setscheduler(pid_t(::syscall(SYS_gettid)), SCHED_BATCH, &batch);
#endif
    double offset = 0; // start of this pass on the timeline
    double passEnd = 0;
    long long passPictures = 0;
    std::vector<std::int16_t> sound;
    while (!Stopping) {
        Item item;
        {
            std::lock_guard guard(Lock);
            if (!FreeBuffers.empty()) {
                item.Picture.Rgba = std::move(FreeBuffers.back());
                FreeBuffers.pop_back();
            }
        }
        sound.clear();
        const std::uint64_t size = OutputSize;
        Decoder->SetOutputSize(int(size >> 32), int(size & 0xffffffffu));
        const auto step = Decoder->Next(item.Picture, sound);
        if (step && *step == VideoDecoder::Step::Audio) {
            std::lock_guard guard(Lock);
            // Sound nobody takes (no device, or a paused clock) is dropped, not hoarded.
            if (Audio.size() + sound.size() <= MaxAudioSamples)
                Audio.insert(Audio.end(), sound.begin(), sound.end());
            continue;
        }
        if (step && *step == VideoDecoder::Step::Picture) {
            item.Picture.Time += offset;
            passEnd = std::max(passEnd, item.Picture.Time + item.Picture.Duration);
            ++passPictures;
            Push(std::move(item));
            continue;
        }
        // A pass without a single picture is a broken file, never an end of playback.
        if (!step || passPictures == 0) {
            Item failed;
            failed.What = Item::Kind::Error;
            failed.Error = !step ? step.Error() : "the video has no pictures";
            Push(std::move(failed));
            break;
        }
        Item end;
        end.What = Item::Kind::End;
        end.EndTime = passEnd;
        end.Continues = Loop;
        const bool again = end.Continues;
        Push(std::move(end));
        if (!again) break;
        if (auto rewound = Decoder->Rewind(); !rewound) {
            Item failed;
            failed.What = Item::Kind::Error;
            failed.Error = rewound.Error();
            Push(std::move(failed));
            break;
        }
        offset = passEnd;
        passPictures = 0;
    }
    // The decoder's memory goes with the thread, not with the player.
    Decoder.reset();
    Exited = true;
    --Running;
    Changed.notify_all();
}

VideoWorker::Due VideoWorker::Advance(double clock, bool wait) {
    Due due;
    if (FinishedSeen) {
        due.Finished = true;
        return due;
    }
    std::unique_lock guard(Lock);
    for (;;) {
        while (!Queue.empty()) {
            Item& head = Queue.front();
            if (head.What == Item::Kind::Error) {
                due.Failed = due.Finished = FinishedSeen = true;
                due.Error = head.Error;
                Queue.pop_front();
                break;
            }
            if (head.What == Item::Kind::End) {
                if (head.EndTime > clock + Slack) break;
                ++due.Ends;
                const bool more = head.Continues;
                Queue.pop_front();
                if (!more) {
                    due.Finished = FinishedSeen = true;
                    break;
                }
                continue;
            }
            if (head.Picture.Time > clock + Slack) break;
            if (HasPicture && !Current.Rgba.empty()) FreeBuffers.push_back(std::move(Current.Rgba));
            Current = std::move(head.Picture);
            HasPicture = due.NewPicture = true;
            Queue.pop_front();
        }
        Changed.notify_all();
        if (!wait || due.Finished || !Queue.empty() || Exited) break;
        if (!Changed.wait_for(guard, StallLimit, [&] { return !Queue.empty() || Exited.load(); })) {
            due.Failed = due.Stalled = due.Finished = FinishedSeen = true;
            due.Error = "the video decoder is stuck";
            break;
        }
    }
    return due;
}

void VideoWorker::TakeAudio(std::vector<std::int16_t>& out) {
    std::lock_guard guard(Lock);
    out.insert(out.end(), Audio.begin(), Audio.end());
    Audio.clear();
}

} // namespace engine
