#pragma once
// One video file decoded with FFmpeg, one step at a time, on whichever thread owns it (the
// player's worker). It opens local files only: FFmpeg may use its "file" protocol and the
// MP4/QuickTime and Matroska/WebM demuxers and nothing else, so a file that is really a
// playlist or a concat script cannot send FFmpeg to another file or to the network.
// Pictures come out as RGBA rows; the audio track, if any, as interleaved 16-bit stereo at
// the mixer's rate.
#include "engine/core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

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
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a local file (a checked path, see VideoPath) and its video decoder, and the audio
    // decoder when `audio` is set and the file has a sound track. Fails with the reason when
    // the file is not a video we can play.
    Status Open(const std::string& file, bool audio);
    const VideoInfo& Info() const { return Props; }

    // False leaves pictures unconverted (nothing draws them) while keeping their times.
    void SetConvert(bool convert) { ConvertPictures = convert; }
    // Pictures are converted to RGBA at this size (0: the video's own), never larger than
    // the video on either side: a picture shown smaller is scaled down here, off the main thread.
    void SetOutputSize(int width, int height);

    enum class Step { Picture, Audio, End };
    // Decodes until the next picture or block of sound, the end of the file, or a failure
    // (which says what). A picture is written into `picture`, reusing its buffer; sound is
    // appended to `audio`.
    Result<Step> Next(DecodedPicture& picture, std::vector<std::int16_t>& audio);
    // Back to the first picture (looping).
    Status Rewind();

private:
    void Close();
    Status Convert(const AVFrame& frame, DecodedPicture& picture);
    void ResampleAudio(const AVFrame& frame, std::vector<std::int16_t>& audio);

    AVFormatContext* Format = nullptr;
    AVCodecContext* VideoCodec = nullptr;
    AVCodecContext* AudioCodec = nullptr;
    AVPacket* Packet = nullptr;
    AVFrame* Frame = nullptr;
    SwsContext* Scaler = nullptr;
    SwrContext* Resampler = nullptr;
    int VideoStream = -1, AudioStream = -1;
    VideoInfo Props;
    bool ConvertPictures = true;
    int OutW = 0, OutH = 0;
    bool InputDone = false, VideoDone = false, AudioDone = true;
    long long VideoPackets = 0, Pictures = 0;
    double NextTime = 0;
    double StartTime = 0; // of the video stream, seconds
};

} // namespace engine
