#pragma once
// Plays a local video file into a UI raw image. Decoding runs on a worker thread of its own
// (VideoWorker.h); the pictures are uploaded on the main thread, in LateUpdate, into a
// texture that a RawImage draws like any image; a picture drawn smaller than the video is
// scaled down to its drawn size on the worker, before it is uploaded. The clock is the game's: it advances by
// the scaled frame time, so a paused game holds the picture, and in fixed-step runs picture k of a video at f
// pictures a second is on show exactly from k/f seconds after Play, every run (screenshots are reproducible).
// The video's sound, if any, plays through the mixer's effects or music group.
//
// Local files only: addresses with a scheme are refused, and with RootFolder set a file
// outside that folder is refused too. A file that cannot be opened or decoded is an error
// (the result of Open or Play, and ErrorReceived), never an end of playback.
//
// Without a renderer that draws (--no-render) nothing is converted or uploaded, but the
// file is still decoded on the same timeline, so ends and errors come as they would on screen.
//
//   auto& player = view.AddComponent<VideoPlayer>();   // beside a RawImage
//   player.RootFolder = cacheFolder;
//   player.LoopPointReached.Subscribe([](VideoPlayer&) { ... next video ... });
//   if (auto r = player.Open(file); !r) Log::Warning(r.Error());
//   player.Play();
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/video/VideoDecoder.h"

#include <memory>
#include <string>

namespace engine {

class RawImage;
class VideoWorker;

// Why a video did not play: the path was refused, the file itself did not open or decode,
// (fixed-step runs) the decoder gave no picture within its time limit, or this run has no
// video decoder at all (its module is missing); the last two say nothing about the file.
enum class VideoError { None, Refused, BadFile, Stalled, Unavailable };

class VideoPlayer : public Component {
    SD_COMPONENT(VideoPlayer)
public:
    VideoPlayer();
    ~VideoPlayer() override;

    std::string Url;          // the file Play opens when nothing is open (a local path)
    std::string RootFolder;   // when set, only files inside this folder are opened
    bool IsLooping = false;   // at the end, start again (LoopPointReached is still raised)
    bool PlayOnAwake = false; // plays Url when the player starts (its first frame)
    bool PlayAudio = true;    // the file's sound track, when it has one
    AudioGroup Group = AudioGroup::SFX;
    float Volume = 1.f;
    // Where pictures show; empty: the RawImage on this object.
    Handle<RawImage> TargetImage;

    // Raised on the main thread when playback reaches the end of the video, once per pass
    // (a looping player goes on and raises it again at the next end).
    Event<VideoPlayer&> LoopPointReached;
    // Raised when the file cannot be opened or decoded; playback has stopped.
    Event<VideoPlayer&, const std::string&> ErrorReceived;

    // Checks and opens `path` (it becomes Url) and starts decoding its first pictures; the
    // clock stays at 0 until Play. A failure is also raised as ErrorReceived.
    Result<void, VideoError> Open(const std::string& path);
    // Starts, or resumes after Pause; opens Url first when nothing is open or the last pass
    // ended. Returns the open's result.
    Result<void, VideoError> Play();
    void Pause();
    // Stops decoding and frees the worker; the picture on show stays. The next Play starts over.
    void Stop();

    bool IsPlaying() const { return Playing; }
    bool IsPrepared() const { return Worker != nullptr; }
    double Time() const { return Clock; } // seconds since Play, on the game clock
    // Index of the picture on show in its pass; -1 before the first and once playback has
    // ended or stopped (the texture keeps the last picture).
    long long Frame() const;
    const VideoInfo& Info() const { return Props; } // of the open file
    int Texture() const { return TextureId; }       // the picture as a renderer texture; 0 without one
    // The picture on show as RGBA rows (empty rows when nothing draws); null when Frame() is -1.
    // Transient.
    const DecodedPicture* Picture() const;
    const std::string& LastError() const { return Error; }
    VideoError LastErrorKind() const { return ErrorKind; }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Result<void, VideoError> Fail(VideoError kind, std::string why);
    RawImage* Target() const;
    // The size the picture is drawn at (0 x 0: the video's own): pictures are scaled down to
    // it before they are uploaded.
    void ShownSize(int& width, int& height) const;
    void Show(const DecodedPicture& picture);
    void ReleaseTexture();
    void PumpAudio();
    void StopAudio();

    std::unique_ptr<VideoWorker> Worker;
    VideoInfo Props;
    bool Playing = false;
    bool ClockRunning = false; // the first picture after Play has been shown: the clock runs
    double Clock = 0;
    int TextureId = 0, TextureW = 0, TextureH = 0;
    int AudioStream = 0; // the mixer's stream voice, 0 for none
    std::string Error;
    VideoError ErrorKind = VideoError::None;
};

} // namespace engine
