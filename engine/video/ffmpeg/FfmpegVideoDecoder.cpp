// The video module: VideoDecoder on FFmpeg, built as a shared module of its own
// (slapduel-video.so) that the engine opens the first time a video is played, so a run that
// never plays one never loads FFmpeg and the many libraries it pulls in.
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

constexpr std::size_t RowSlack = 256;

double Seconds(std::int64_t value, AVRational base) {
    return double(value) * av_q2d(base);
}

// The demuxers a house-ad video can come in. Every other one is off: several (HLS, DASH,
// concat, image2) open further files or addresses named inside the file.
constexpr const char* AllowedDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";

Status OpenCodec(AVFormatContext* format, int stream, AVCodecContext*& out) {
    const AVCodecParameters* par = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        return Fail(std::string("no decoder for ") + avcodec_get_name(par->codec_id));
    }
    out = avcodec_alloc_context3(codec);
    if (!out) {
        return Fail("out of memory");
    }
    if (int rc = avcodec_parameters_to_context(out, par); rc < 0) {
        return Fail(AvError(rc));
    }
    // One thread: the decoder is the worker, and its cost stays one core at most.
    out->thread_count = 1;
    // A damaged stream is an error, not a picture patched from its neighbours.
    out->err_recognition |= AV_EF_EXPLODE;
    out->pkt_timebase = format->streams[stream]->time_base;
    if (int rc = avcodec_open2(out, codec, nullptr); rc < 0) {
        return Fail(std::string("cannot open the ") + codec->name + " decoder: " + AvError(rc));
    }
    return {};
}

class FfmpegVideoDecoder final : public VideoDecoder {
public:
    FfmpegVideoDecoder() = default;
    ~FfmpegVideoDecoder() override { Close(); }

    Status Open(const std::string& file, bool audio) override;
    const VideoInfo& Info() const override { return Props; }
    void SetConvert(bool convert) override { ConvertPictures = convert; }
    void SetOutputSize(int width, int height) override;
    Result<Step> Next(DecodedPicture& picture, std::vector<std::int16_t>& audio) override;
    Status Rewind() override;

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

} // namespace

void FfmpegVideoDecoder::Close() {
    avcodec_free_context(&VideoCodec);
    avcodec_free_context(&AudioCodec);
    if (Format) avformat_close_input(&Format);
    av_packet_free(&Packet);
    av_frame_free(&Frame);
    sws_freeContext(Scaler);
    Scaler = nullptr;
    swr_free(&Resampler);
    VideoStream = AudioStream = -1;
}

Status FfmpegVideoDecoder::Open(const std::string& file, bool audio) {
    // FFmpeg's own lines would go to standard error from any thread; every failure comes
    // back to the player as a result with its reason instead.
    static const bool Quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)Quiet;
    Close();
    Props = {};
    Format = avformat_alloc_context();
    if (!Format) {
        return Fail("out of memory");
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", AllowedDemuxers, 0);
    // "file:" makes FFmpeg take the rest as a file name, whatever colons it holds.
    const std::string url = "file:" + file;
    int rc = avformat_open_input(&Format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        Format = nullptr;
        return Fail(rc == AVERROR_INVALIDDATA || rc == AVERROR(EINVAL)
                    ? "not a video file (or not one of MP4, WebM, Matroska)"
                    : "cannot open the video: " + AvError(rc));
    }
    if (rc = avformat_find_stream_info(Format, nullptr); rc < 0) {
        return Fail("cannot read the video: " + AvError(rc));
    }
    VideoStream = av_find_best_stream(Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (VideoStream < 0) {
        return Fail("the file has no video track");
    }
    AVStream* vs = Format->streams[VideoStream];
    const int w = vs->codecpar->width, h = vs->codecpar->height;
    if (w <= 0 || h <= 0 || w > MaxVideoSide || h > MaxVideoSide) {
        return Fail("the video is " + std::to_string(w) + "x" + std::to_string(h) + " (at most " +
                std::to_string(MaxVideoSide) + " a side)");
    }
    if (auto opened = OpenCodec(Format, VideoStream, VideoCodec); !opened) return opened;
    if (audio) {
        AudioStream = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, VideoStream, nullptr, 0);
        if (AudioStream >= 0 && !OpenCodec(Format, AudioStream, AudioCodec)) {
            // A sound track we cannot decode leaves the pictures playable, silent.
            avcodec_free_context(&AudioCodec);
            AudioStream = -1;
        }
        if (AudioStream >= 0) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&Resampler, &stereo, AV_SAMPLE_FMT_S16, VideoAudioRate,
                                    &AudioCodec->ch_layout, AudioCodec->sample_fmt, AudioCodec->sample_rate,
                                    0, nullptr) < 0 ||
                swr_init(Resampler) < 0) {
                swr_free(&Resampler);
                avcodec_free_context(&AudioCodec);
                AudioStream = -1;
            }
        }
    }
    // Only the streams we decode are read off the disk.
    for (unsigned i = 0; i < Format->nb_streams; ++i)
        if (int(i) != VideoStream && int(i) != AudioStream) Format->streams[i]->discard = AVDISCARD_ALL;

    Packet = av_packet_alloc();
    Frame = av_frame_alloc();
    if (!Packet || !Frame) {
        return Fail("out of memory");
    }
    Props.Width = w;
    Props.Height = h;
    AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    Props.FrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    if (vs->duration > 0)
        Props.Duration = Seconds(vs->duration, vs->time_base);
    else if (Format->duration > 0)
        Props.Duration = double(Format->duration) / AV_TIME_BASE;
    Props.FrameCount = vs->nb_frames;
    Props.HasAudio = AudioStream >= 0;
    StartTime = vs->start_time != AV_NOPTS_VALUE ? Seconds(vs->start_time, vs->time_base) : 0.0;
    InputDone = VideoDone = false;
    AudioDone = AudioStream < 0;
    VideoPackets = Pictures = 0;
    NextTime = 0;
    return {};
}

void FfmpegVideoDecoder::SetOutputSize(int width, int height) {
    OutW = std::clamp(width, 0, Props.Width);
    OutH = std::clamp(height, 0, Props.Height);
}

Status FfmpegVideoDecoder::Convert(const AVFrame& frame, DecodedPicture& picture) {
    const int w = OutW > 0 && OutH > 0 ? OutW : frame.width;
    const int h = OutW > 0 && OutH > 0 ? OutH : frame.height;
    picture.Width = w;
    picture.Height = h;
    if (!ConvertPictures) {
        picture.Rgba.clear();
        return {};
    }
    Scaler = sws_getCachedContext(Scaler, frame.width, frame.height, AVPixelFormat(frame.format), w, h,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!Scaler) {
        return Fail("cannot convert the video's pictures");
    }
    // swscale's vector code writes whole blocks and may run past the last row's end.
    picture.Rgba.resize(std::size_t(w) * std::size_t(h) * 4 + RowSlack);
    std::uint8_t* planes[4] = {picture.Rgba.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {w * 4, 0, 0, 0};
    if (sws_scale(Scaler, frame.data, frame.linesize, 0, frame.height, planes, pitches) != h) {
        return Fail("cannot convert the video's pictures");
    }
    return {};
}

void FfmpegVideoDecoder::ResampleAudio(const AVFrame& frame, std::vector<std::int16_t>& audio) {
    const int room = swr_get_out_samples(Resampler, frame.nb_samples);
    if (room <= 0) return;
    const std::size_t at = audio.size();
    audio.resize(at + std::size_t(room) * VideoAudioChannels);
    auto* out = reinterpret_cast<std::uint8_t*>(audio.data() + at);
    const int got = swr_convert(Resampler, &out, room, const_cast<const std::uint8_t**>(frame.extended_data),
                                frame.nb_samples);
    audio.resize(at + std::size_t(std::max(got, 0)) * VideoAudioChannels);
}

Result<VideoDecoder::Step> FfmpegVideoDecoder::Next(DecodedPicture& picture, std::vector<std::int16_t>& audio) {
    if (!Format) {
        return Fail("no video is open");
    }
    for (;;) {
        // Whatever the decoders hold comes out before more of the file is read.
        if (!VideoDone) {
            int rc = avcodec_receive_frame(VideoCodec, Frame);
            if (rc == 0) {
                AVStream* vs = Format->streams[VideoStream];
                double t = NextTime;
                if (Frame->best_effort_timestamp != AV_NOPTS_VALUE)
                    t = Seconds(Frame->best_effort_timestamp, vs->time_base) - StartTime;
                double d = Frame->pkt_duration > 0 ? Seconds(Frame->pkt_duration, vs->time_base) : 0.0;
                if (d <= 0) d = 1.0 / Props.FrameRate;
                t = std::max(t, 0.0);
                picture.Time = t;
                picture.Duration = d;
                picture.Index = Pictures++;
                NextTime = t + d;
                auto converted = Convert(*Frame, picture);
                av_frame_unref(Frame);
                if (!converted) return Fail(converted.Error());
                return Step::Picture;
            }
            if (rc == AVERROR_EOF)
                VideoDone = true;
            else if (rc != AVERROR(EAGAIN)) {
                return Fail("cannot decode the video: " + AvError(rc));
            }
        }
        if (!AudioDone) {
            int rc = avcodec_receive_frame(AudioCodec, Frame);
            if (rc == 0) {
                ResampleAudio(*Frame, audio);
                av_frame_unref(Frame);
                return Step::Audio;
            }
            // A sound track that breaks goes quiet; the pictures play on.
            if (rc != AVERROR(EAGAIN)) AudioDone = true;
        }
        if (VideoDone && AudioDone) return Step::End;
        if (InputDone) {
            // Draining, and a decoder still asks for input: it has nothing more to give.
            VideoDone = AudioDone = true;
            continue;
        }
        int rc = av_read_frame(Format, Packet);
        if (rc == AVERROR_EOF) {
            InputDone = true;
            // The index promised more pictures than the file holds: it was cut short.
            if (Props.FrameCount > 0 && VideoPackets < Props.FrameCount) {
                return Fail("the video file ends early (" + std::to_string(VideoPackets) + " of " +
                        std::to_string(Props.FrameCount) + " pictures)");
            }
            (void)avcodec_send_packet(VideoCodec, nullptr);
            if (AudioCodec) (void)avcodec_send_packet(AudioCodec, nullptr);
            continue;
        }
        if (rc < 0) {
            return Fail("cannot read the video: " + AvError(rc));
        }
        if (Packet->flags & AV_PKT_FLAG_CORRUPT) {
            av_packet_unref(Packet);
            return Fail("the video file is damaged (a picture is cut short)");
        }
        if (Packet->stream_index == VideoStream) {
            ++VideoPackets;
            rc = avcodec_send_packet(VideoCodec, Packet);
            av_packet_unref(Packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                return Fail("cannot decode the video: " + AvError(rc));
            }
        } else if (Packet->stream_index == AudioStream && !AudioDone) {
            if (avcodec_send_packet(AudioCodec, Packet) < 0) AudioDone = true;
            av_packet_unref(Packet);
        } else {
            av_packet_unref(Packet);
        }
    }
}

Status FfmpegVideoDecoder::Rewind() {
    if (!Format) {
        return Fail("no video is open");
    }
    AVStream* vs = Format->streams[VideoStream];
    const std::int64_t start = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    if (int rc = av_seek_frame(Format, VideoStream, start, AVSEEK_FLAG_BACKWARD); rc < 0) {
        return Fail("cannot go back to the start of the video: " + AvError(rc));
    }
    avcodec_flush_buffers(VideoCodec);
    if (AudioCodec) avcodec_flush_buffers(AudioCodec);
    InputDone = VideoDone = false;
    AudioDone = AudioStream < 0;
    VideoPackets = Pictures = 0;
    NextTime = 0;
    return {};
}

} // namespace engine

// The module's one entry point: a new decoder, owned by the caller.
extern "C" __attribute__((visibility("default"))) engine::VideoDecoder* SlapDuelNewVideoDecoder() {
    return new (std::nothrow) engine::FfmpegVideoDecoder();
}
