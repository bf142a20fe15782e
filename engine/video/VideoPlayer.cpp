/*
 * Moves pictures from a decoder on a worker thread onto a texture. Open checks the path, sets the
 * decoder up and hands it to the worker; Play lets LateUpdate run. LateUpdate passes the draw size
 * down, moves the clock, takes what is due, uploads it, feeds the mixer, and raises errors or ends
 * last. A live Worker means a video is open, so Stop, a failure and the last end drop it, while
 * the texture outlives it.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPath.h"
#include "engine/video/VideoWorker.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Defined here, where VideoWorker is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

namespace {
// A renderer that draws pictures; null in pure-logic runs.
RenderSystem* DrawingRenderer() {
    RenderSystem* r = RenderSystem::Get();
    return r && r->Mode() != RenderMode::None ? r : nullptr;
}
} // namespace

// Stops before raising, so a handler sees a player with nothing open and the reason already in
// LastError.
Result<void, VideoError> VideoPlayer::Fail(VideoError kind, std::string why) {
    Stop();
    Error = std::move(why);
    ErrorKind = kind;
    Log::Warning("video " + Log::Quote(Url) + ": " + Error);
    ErrorReceived.Raise(*this, Error);
    return engine::Fail(kind, Error);
}

Result<void, VideoError> VideoPlayer::Open(const std::string& path) {
    Stop();
    Url = path;
    Error.clear();
    ErrorKind = VideoError::None;
    Props = {};
    const auto checked = VideoPath::Check(path, RootFolder);
    if (!checked) return Fail(VideoError::Refused, checked.Error());
    auto created = VideoDecoder::Create();
    if (!created) return Fail(VideoError::Unavailable, created.Error());
    std::unique_ptr<VideoDecoder> decoder = std::move(*created);
    if (auto opened = decoder->Open(*checked, PlayAudio); !opened) return Fail(VideoError::BadFile, opened.Error());
    // Conversion and Props are settled before the worker exists: from then on its thread uses the
    // decoder, and the pointer here is empty.
    decoder->SetConvert(DrawingRenderer() != nullptr);
    Props = decoder->Info();
    Worker = std::make_unique<VideoWorker>(std::move(decoder), IsLooping);
    Clock = 0;
    ClockRunning = false;
    return {};
}

Result<void, VideoError> VideoPlayer::Play() {
    if (!Worker) {
        if (auto opened = Open(Url); !opened) return opened;
    }
    if (!Playing && AudioStream)
        if (AudioSystem* audio = AudioSystem::Get()) audio->SetStreamPaused(AudioStream, false);
    Playing = true;
    return {};
}

void VideoPlayer::Pause() {
    if (Playing && AudioStream)
        if (AudioSystem* audio = AudioSystem::Get()) audio->SetStreamPaused(AudioStream, true);
    Playing = false;
}

void VideoPlayer::Stop() {
    Playing = false;
    ClockRunning = false;
    Clock = 0;
    StopAudio();
    if (Worker) {
        // The last picture stays on its texture; its pixels go with the worker.
        Worker.reset();
    }
}

long long VideoPlayer::Frame() const {
    const DecodedPicture* p = Picture();
    return p ? p->Index : -1;
}

const DecodedPicture* VideoPlayer::Picture() const {
    return Worker ? Worker->Picture() : nullptr;
}

void VideoPlayer::Start() {
    if (PlayOnAwake && !Url.empty() && !Worker) (void)Play();
}

void VideoPlayer::LateUpdate() {
    if (!Worker || !Playing) return;
    Worker->SetLoop(IsLooping);
    int shownW = 0, shownH = 0;
    ShownSize(shownW, shownH);
    Worker->SetOutputSize(shownW, shownH);
    // The clock waits at 0 for the first picture, so a slow decoder start skips nothing. At 1/60 s
    // steps and 24 pictures a second, picture 1 (due at 0.0417 s) shows on the third update after
    // picture 0, at 0.05 s.
    if (ClockRunning) Clock += double(Time::DeltaTime());
    const auto due = Worker->Advance(Clock, Time::State().FixedStep);
    if (due.NewPicture) {
        Show(*Worker->Picture());
        ClockRunning = true;
    }
    PumpAudio();
    // Advance sets Finished along with Failed, so returning here keeps a failure from also being
    // raised as an end.
    if (due.Failed) {
        (void)Fail(due.Stalled ? VideoError::Stalled : VideoError::BadFile, due.Error);
        return;
    }
    // End handlers may stop, destroy or reopen this player: nothing of it is read after them.
    if (due.Finished) {
        Playing = false;
        StopAudio();
        // The worker has exited; the last picture stays up. A Play from here starts over.
        Worker.reset();
    }
    // In fixed steps of 0.1 s, a looping video 0.04 s long passes its ends at 0.04 and 0.08 s in
    // one update and raises twice.
    for (int i = 0; i < due.Ends; ++i)
        LoopPointReached.Raise(*this);
}

RawImage* VideoPlayer::Target() const {
    if (RawImage* target = TargetImage.Get()) return target;
    return gameObject() ? Owner().GetComponent<RawImage>() : nullptr;
}

void VideoPlayer::ShownSize(int& width, int& height) const {
    width = height = 0;
    RawImage* target = Target();
    if (auto* rect = target ? target->Owner().GetComponent<RectTransform>() : nullptr) {
        const Rect r = rect->ScreenRect();
        width = int(std::lround(std::max(0.f, r.W)));
        height = int(std::lround(std::max(0.f, r.H)));
        return;
    }
    // Nothing laid out shows it: at most the frame's size, the video's shape kept. No picture
    // needs more pixels than the screen has, so the queue holds a few screens' worth at most.
    RenderSystem* renderer = DrawingRenderer();
    if (!renderer || Props.Width <= 0 || Props.Height <= 0) return;
    // A 1920x1080 video on a 1080x1920 frame scales by min(1, 0.5625, 1.78) to 1080x608.
    const double scale = std::min(
        {1.0, double(renderer->FrameWidth()) / Props.Width, double(renderer->FrameHeight()) / Props.Height});
    // At least 1, since a side rounded to 0 would ask for the video's own size.
    width = std::max(1, int(std::lround(Props.Width * scale)));
    height = std::max(1, int(std::lround(Props.Height * scale)));
}

void VideoPlayer::Show(const DecodedPicture& picture) {
    RawImage* target = Target();
    RenderSystem* renderer = DrawingRenderer();
    if (!renderer || picture.Rgba.empty()) return;
    // Pictures queued before a resize still arrive at the old size, so the texture follows each
    // picture, not ShownSize.
    if (TextureId && (TextureW != picture.Width || TextureH != picture.Height)) ReleaseTexture();
    if (!TextureId) {
        TextureId = renderer->CreatePixelTexture(picture.Width, picture.Height);
        TextureW = picture.Width;
        TextureH = picture.Height;
        if (!TextureId) return;
    }
    (void)renderer->UpdatePixels(TextureId, picture.Rgba.data(), picture.Width * 4);
    if (target) target->TextureId = TextureId;
}

void VideoPlayer::ReleaseTexture() {
    if (!TextureId) return;
    if (RenderSystem* r = RenderSystem::Get()) r->DestroyTexture(TextureId);
    RawImage* target = Target();
    // The image may have been given another texture since; only ours is cleared.
    if (target && target->TextureId == TextureId) target->TextureId = 0;
    TextureId = TextureW = TextureH = 0;
}

void VideoPlayer::PumpAudio() {
    if (!Worker || !Props.HasAudio) return;
    AudioSystem* audio = AudioSystem::Get();
    if (!audio) return;
    // Group and Volume are handed over only here, when the stream opens.
    if (!AudioStream) AudioStream = audio->OpenStream(Group, Volume);
    std::vector<std::int16_t> samples;
    Worker->TakeAudio(samples);
    if (AudioStream && !samples.empty()) audio->QueueStream(AudioStream, samples.data(), samples.size());
}

void VideoPlayer::StopAudio() {
    if (!AudioStream) return;
    if (AudioSystem* audio = AudioSystem::Get()) audio->CloseStream(AudioStream);
    AudioStream = 0;
}

// Stops rather than pauses, so a Play after re-enabling starts from the first picture.
void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnDestroy() {
    Stop();
    ReleaseTexture();
}

} // namespace engine
