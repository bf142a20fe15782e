#pragma once
// One video file decoded with FFmpeg, one step at a time, on whichever thread owns it (the
// player's worker). It opens local files only: FFmpeg may use its "file" protocol and the
// MP4/QuickTime and Matroska/WebM demuxers and nothing else, so a file that is really a
// playlist or a concat script cannot send FFmpeg to another file or to the network.
// Pictures come out as RGBA rows; the audio track, if any, as interleaved 16-bit stereo at
// the mixer's rate.
#include "engine/core/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


namespace engine {

// Largest picture the player takes (either side, pixels): the frame queue's memory is set by it.
inline constexpr int MaxVideoSide = 4096;
// The audio the decoder hands out: the sound device's format.
inline constexpr int VideoAudioRate = 44100;
inline constexpr int VideoAudioChannels = 2;

struct VideoInfo {
    int Width = 0, Height = 0;
    double FrameRate = 0;     // frames per second (nominal)
    double Duration = 0;      // seconds, from the container (0 when it does not say)
    long long FrameCount = 0; // from the container's index (0 when it does not say)
    bool HasAudio = false;
};

struct DecodedPicture {
    double Time = 0;     // seconds from the start of the file
    double Duration = 0; // seconds this picture stays up
    long long Index = 0; // 0 for the first picture of the file
    int Width = 0, Height = 0;
    // Width * 4 bytes a row, Height rows (and a few spare bytes after them); empty when
    // pictures are not converted.
    std::vector<std::uint8_t> Rgba;
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;

    // A decoder from the video module (FFmpeg), which is opened on the first call and kept
    // for the rest of the run; fails with the reason when the module is missing or does not
    // load: this run cannot decode any video, whatever the file.
    static Result<std::unique_ptr<VideoDecoder>> Create();

    // Opens a local file (a checked path, see VideoPath) and its video decoder, and the audio
    // decoder when `audio` is set and the file has a sound track. Fails with the reason when
    // the file is not a video we can play.
    virtual Status Open(const std::string& file, bool audio) = 0;
    virtual const VideoInfo& Info() const = 0;

    // False leaves pictures unconverted (nothing draws them) while keeping their times.
    virtual void SetConvert(bool convert) = 0;
    // Pictures are converted to RGBA at this size (0: the video's own), never larger than
    // the video on either side: a picture shown smaller is scaled down here, off the main thread.
    virtual void SetOutputSize(int width, int height) = 0;

    enum class Step { Picture, Audio, End };
    // Decodes until the next picture or block of sound, the end of the file, or a failure
    // (which says what). A picture is written into `picture`, reusing its buffer; sound is
    // appended to `audio`.
    virtual Result<Step> Next(DecodedPicture& picture, std::vector<std::int16_t>& audio) = 0;
    // Back to the first picture (looping).
    virtual Status Rewind() = 0;
};

} // namespace engine
