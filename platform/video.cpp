// video.cpp -- the video extract player on FFmpeg: pictures decoded one ahead of the one on
// screen and shown when the clock reaches them, the sound track decoded just ahead of the sound
// output and fed to it in step with the pictures.
//
// The clock is ClockMillis(), with or without a sound device: the wall clock in the program, the
// virtual clock under the headless backend, so that a run plays the same way on both. The sound
// follows it: each frame is queued so that it is heard at its own time, counting what the output
// still has to play before it; when the two drift apart by more than kSoundToleranceMs, frames are
// skipped or silence is put in.
//
// Every file is untrusted: only local files in the common video containers are opened, queues of
// compressed data are bounded, picture sizes are checked, and one call does a bounded amount of
// work. A damaged file plays what can be decoded of it.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <vector>

#include "platform/device.h"
#include "platform/internal.h"

namespace {

// The quiz runs 15 minutes at most: no extract plays longer, whatever its file claims.
constexpr long long kMaxExtractMs = 15LL * 60 * 1000;
constexpr int kMaxPictureSide = 8192;
constexpr long long kMaxPicturePixels = 7680LL * 4320;
// Compressed data read ahead for one track while the other one is being looked for.
constexpr size_t kMaxQueuedPackets = 2048;
constexpr size_t kMaxQueuedBytes = 32u * 1024 * 1024;
// Packets one call may read or decode: a hostile file cannot hold the program in one call.
constexpr int kWorkPerCall = 4096;
constexpr long long kSoundToleranceMs = 40;
// Pictures of a file that carries no timing are this far apart.
constexpr long long kDefaultFrameMs = 40;
constexpr int kMaxOutputRate = 96000;
constexpr int kMinOutputRate = 8000;

// Containers the player opens; raw audio formats and playlists that name other files are left out.
constexpr const char* kContainers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg,mpeg,mpegts,mpegvideo,avi,asf,flv,m4v,h264,hevc,nut,ivf,dv";

struct PacketQueue {
    std::deque<AVPacket*> packets;
    size_t bytes = 0;

    bool Full() const { return packets.size() >= kMaxQueuedPackets || bytes >= kMaxQueuedBytes; }
    void Push(AVPacket* packet) {
        bytes += (size_t)packet->size;
        packets.push_back(packet);
    }
    AVPacket* Pop() {
        AVPacket* packet = packets.front();
        packets.pop_front();
        bytes -= (size_t)packet->size;
        return packet;
    }
    void Clear() {
        for (AVPacket* packet : packets) av_packet_free(&packet);
        packets.clear();
        bytes = 0;
    }
};

struct Track {
    int index = -1;
    AVCodecContext* codec = nullptr;
    AVRational timeBase{0, 1};
    PacketQueue queue;
    bool drainSent = false;  // the decoder has been told the file ended
    bool ended = false;      // and has given back all it had
};

// Decoded sound waiting for the output, placed on the extract's time line in output frames.
struct SoundChunk {
    long long start = 0;
    std::vector<int16_t> samples;
    size_t used = 0;  // frames already queued or skipped
};

struct Player {
    bool open = false;
    AVFormatContext* format = nullptr;
    long long originUs = 0;  // the file's start time: the extract's time 0
    bool demuxEnded = false;
    long long estimateMs = 0;

    Track video;
    long long frameMs = kDefaultFrameMs;
    AVFrame* shown = nullptr;  // the picture due now, or the first one before the start
    long long shownMs = 0;
    bool shownDrawn = false;
    AVFrame* next = nullptr;   // the picture after it, decoded ahead
    long long nextMs = 0;
    long long lastPictureMs = -1;
    long long pictureEndMs = 0;

    Track audio;
    SwrContext* resampler = nullptr;
    AVChannelLayout resamplerInput{};
    int resamplerRate = 0;
    AVSampleFormat resamplerFormat = AV_SAMPLE_FMT_NONE;
    int outRate = 0;
    int outChannels = 0;
    int stream = -1;  // the sound output, -1 for none
    std::deque<SoundChunk> sound;
    long long soundEndMs = 0;
    long long nextSoundFrame = -1;  // where the frame queued next stands, -1 before the first

    bool started = false;
    long long startMillis = 0;
    bool endKnown = false;
    long long endMs = 0;

    BITMAP* picture = nullptr;  // a picture scaled apart, for a rectangle not wholly on the frame
    SwsContext* scaler = nullptr;
    int drawnX = 0, drawnY = 0, drawnWidth = 0, drawnHeight = 0;  // where `shown` went
    // What the scaler was made for, and the colours it was set up for: setting them again for
    // every picture would cost as much as scaling it.
    int scalerFrom[3] = {-1, -1, -1}, scalerTo[2] = {-1, -1};
    bool coloursSet = false;
    int colourSpace = -1, colourRange = -1;

    VideoStats stats;
};

Player player;

long long ClampMs(long long ms) { return std::clamp(ms, 0LL, kMaxExtractMs); }

// Timestamps beyond this many microseconds are taken as none: the sums below cannot overflow.
constexpr long long kMaxTimestampUs = 1LL << 60;

// A timestamp of `track` in milliseconds from the extract's start (before it for sound that
// primes the decoder); false when it has none.
bool TrackMs(const Track& track, int64_t timestamp, long long& ms) {
    if (timestamp == AV_NOPTS_VALUE || track.timeBase.den <= 0 || track.timeBase.num <= 0) return false;
    const int64_t us = av_rescale_q(timestamp, track.timeBase, AVRational{1, 1000000});
    if (us <= -kMaxTimestampUs || us >= kMaxTimestampUs) return false;
    ms = (us - player.originUs) / 1000;
    return true;
}

AVPixelFormat BitmapPixelFormat() {
    if (_rgb_r_shift_32 == 16 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 0) return AV_PIX_FMT_RGB32;
    if (_rgb_r_shift_32 == 0 && _rgb_g_shift_32 == 8 && _rgb_b_shift_32 == 16) return AV_PIX_FMT_BGR32;
    return AV_PIX_FMT_NONE;
}

AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return nullptr;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec) return nullptr;
    codec->pkt_timebase = stream->time_base;
    // A picture up to the size of standard television decodes cheapest on this one thread; a
    // larger one gets the machine's cores, so that it still keeps up.
    const AVCodecParameters* parameters = stream->codecpar;
    const bool large = (long long)parameters->width * parameters->height > 720LL * 576;
    codec->thread_count = parameters->codec_type == AVMEDIA_TYPE_VIDEO && large ? 0 : 1;
    if (avcodec_parameters_to_context(codec, stream->codecpar) < 0 || avcodec_open2(codec, decoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        return nullptr;
    }
    return codec;
}

void FreeTrack(Track& track) {
    track.queue.Clear();
    avcodec_free_context(&track.codec);
    track = Track{};
}

void FreeEverything() {
    if (player.stream >= 0) device::CloseAudioStream(player.stream);
    FreeTrack(player.video);
    FreeTrack(player.audio);
    av_frame_free(&player.shown);
    av_frame_free(&player.next);
    swr_free(&player.resampler);
    av_channel_layout_uninit(&player.resamplerInput);
    sws_freeContext(player.scaler);
    if (player.picture) destroy_bitmap(player.picture);
    avformat_close_input(&player.format);
    player = Player{};
}

// Reads one packet into its track's queue; packets of other tracks are dropped. False at the
// end of the file, or at damage the demuxer cannot read past.
bool ReadPacket() {
    if (player.demuxEnded || !player.format) return false;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    if (av_read_frame(player.format, packet) < 0) {
        av_packet_free(&packet);
        player.demuxEnded = true;
        return false;
    }
    if (packet->stream_index == player.video.index && player.video.codec && !player.video.ended) {
        player.video.queue.Push(packet);
        return true;
    }
    if (packet->stream_index == player.audio.index && player.audio.codec) {
        if (player.stream >= 0 && !player.audio.ended) {
            // Sound read far ahead of the pictures in a badly interleaved file: the oldest goes.
            if (player.audio.queue.Full()) {
                AVPacket* old = player.audio.queue.Pop();
                av_packet_free(&old);
            }
            player.audio.queue.Push(packet);
            return true;
        }
        // No sound output: the track only tells how long the extract lasts.
        long long start = 0, length = 0;
        if (TrackMs(player.audio, packet->pts, start)) {
            if (packet->duration > 0 && packet->duration < kMaxTimestampUs)
                length = av_rescale_q(packet->duration, player.audio.timeBase, AVRational{1, 1000});
            player.soundEndMs = std::max(player.soundEndMs, ClampMs(start + std::clamp(length, 0LL, kMaxExtractMs)));
        }
    }
    av_packet_free(&packet);
    return true;
}

// Feeds the track's decoder until it gives a frame into `frame`. False when the track has ended,
// or when `work` ran out first (the call after goes on).
bool DecodeFrame(Track& track, AVFrame* frame, int& work) {
    while (!track.ended) {
        if (--work < 0) return false;
        const int received = avcodec_receive_frame(track.codec, frame);
        if (received == 0) return true;
        if (received != AVERROR(EAGAIN)) {  // the end, or a decoder that gave up
            track.ended = true;
            return false;
        }
        if (track.queue.packets.empty()) {
            if (!player.demuxEnded) {
                // Sound is not looked for past a full queue of pictures (a file badly interleaved):
                // it waits until the pictures have caught up.
                if (&track == &player.audio && player.video.queue.Full()) return false;
                ReadPacket();
                continue;
            }
            if (!track.drainSent) {
                avcodec_send_packet(track.codec, nullptr);
                track.drainSent = true;
                continue;
            }
            track.ended = true;  // drained, yet the decoder never said so
            return false;
        }
        const int sent = avcodec_send_packet(track.codec, track.queue.packets.front());
        if (sent == AVERROR(EAGAIN)) continue;  // frames to take first
        // Taken, or refused as damaged: either way it is done with.
        AVPacket* done = track.queue.Pop();
        av_packet_free(&done);
    }
    return false;
}

bool PictureSizeOk(const AVFrame* frame) {
    return frame->width > 0 && frame->height > 0 && frame->width <= kMaxPictureSide &&
           frame->height <= kMaxPictureSide && (long long)frame->width * frame->height <= kMaxPicturePixels &&
           frame->format >= 0 && frame->data[0];
}

// The next picture in order, with its time; null when there is none yet (or none any more).
AVFrame* NextPicture(long long& ms, int& work) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return nullptr;
    while (DecodeFrame(player.video, frame, work)) {
        player.stats.framesDecoded += 1;
        if (!PictureSizeOk(frame)) {
            av_frame_unref(frame);
            continue;
        }
        long long at = 0;
        // No timing, or timing going backwards: the picture follows the one before.
        if (!TrackMs(player.video, frame->best_effort_timestamp, at) || at < 0 || at < player.lastPictureMs)
            at = player.lastPictureMs < 0 ? 0 : ClampMs(player.lastPictureMs + player.frameMs);
        at = ClampMs(at);
        player.lastPictureMs = at;
        player.pictureEndMs = std::max(player.pictureEndMs, ClampMs(at + player.frameMs));
        ms = at;
        return frame;
    }
    av_frame_free(&frame);
    return nullptr;
}

// Makes `shown` the latest picture due at `t`, decoding only up to the first one not due yet.
// The very first picture is shown at once, even when the file starts it a little later.
void AdvancePictures(long long t, int& work) {
    for (;;) {
        if (!player.next) player.next = NextPicture(player.nextMs, work);
        if (!player.next) return;
        if (player.shown && player.nextMs > t) return;
        if (player.shown && !player.shownDrawn) player.stats.framesDropped += 1;
        av_frame_free(&player.shown);
        player.shown = player.next;
        player.shownMs = player.nextMs;
        player.shownDrawn = false;
        player.next = nullptr;
    }
}

// The resampler for frames of this format: signed 16-bit interleaved at the output's rate.
bool ResamplerFor(const AVFrame* frame) {
    AVChannelLayout layout{};
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&frame->ch_layout))
        av_channel_layout_copy(&layout, &frame->ch_layout);
    else
        av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    if (player.resampler && frame->sample_rate == player.resamplerRate && frame->format == player.resamplerFormat &&
        av_channel_layout_compare(&layout, &player.resamplerInput) == 0) {
        av_channel_layout_uninit(&layout);
        return true;
    }
    swr_free(&player.resampler);
    av_channel_layout_uninit(&player.resamplerInput);
    player.resamplerInput = layout;
    player.resamplerRate = frame->sample_rate;
    player.resamplerFormat = (AVSampleFormat)frame->format;
    if (layout.nb_channels < 1 || layout.nb_channels > 64 || frame->sample_rate < 1000 || frame->sample_rate > 384000)
        return false;
    AVChannelLayout output{};
    av_channel_layout_default(&output, player.outChannels);
    const bool ok = swr_alloc_set_opts2(&player.resampler, &output, AV_SAMPLE_FMT_S16, player.outRate, &layout,
                                        (AVSampleFormat)frame->format, frame->sample_rate, 0, nullptr) == 0 &&
                    swr_init(player.resampler) == 0;
    av_channel_layout_uninit(&output);
    if (!ok) swr_free(&player.resampler);
    return ok;
}

// Decodes the next stretch of sound into the waiting chunks. False when there is none yet.
bool DecodeSound(int& work) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return false;
    bool got = false;
    while (!got && DecodeFrame(player.audio, frame, work)) {
        if (frame->nb_samples > 0 && frame->nb_samples <= 1 << 20 && ResamplerFor(frame)) {
            const int room = swr_get_out_samples(player.resampler, frame->nb_samples);
            if (room > 0) {
                SoundChunk chunk;
                chunk.samples.resize((size_t)room * player.outChannels);
                uint8_t* out = reinterpret_cast<uint8_t*>(chunk.samples.data());
                const int frames = swr_convert(player.resampler, &out, room,
                                               const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                if (frames > 0) {
                    chunk.samples.resize((size_t)frames * player.outChannels);
                    long long at = 0;
                    if (TrackMs(player.audio, frame->best_effort_timestamp, at)) {
                        chunk.start = std::clamp(at, -kMaxExtractMs, kMaxExtractMs) * player.outRate / 1000;
                    } else if (!player.sound.empty()) {  // sound with no timing follows the sound before it
                        const SoundChunk& last = player.sound.back();
                        chunk.start = last.start + (long long)last.samples.size() / player.outChannels;
                    } else {
                        chunk.start = player.soundEndMs * player.outRate / 1000;
                    }
                    player.soundEndMs =
                        std::max(player.soundEndMs, ClampMs((chunk.start + frames) * 1000 / player.outRate));
                    player.sound.push_back(std::move(chunk));
                    got = true;
                }
            }
        }
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return got;
}

// Queues the sound due from now on into the output's room, each frame where it is heard at its
// time: what the output still holds plays first.
void FeedSound(long long t, int& work) {
    if (player.stream < 0) return;
    const int rate = player.outRate;
    const int channels = player.outChannels;
    int room = device::AudioStreamRoom(player.stream);
    const long long queued = device::AudioStreamQueued(player.stream);
    const long long heardNext = t * rate / 1000 + queued;  // where a frame queued now is heard
    const long long tolerance = kSoundToleranceMs * rate / 1000;
    if (player.nextSoundFrame < 0 || std::llabs(player.nextSoundFrame - heardNext) > tolerance)
        player.nextSoundFrame = heardNext;
    static const std::vector<int16_t> silence(4096 * 2, 0);
    while (room > 0) {
        if (player.sound.empty() && !DecodeSound(work)) break;
        SoundChunk& chunk = player.sound.front();
        const long long chunkFrames = (long long)chunk.samples.size() / channels;
        const long long at = chunk.start + (long long)chunk.used;
        if (at + tolerance < player.nextSoundFrame) {
            // Late: its time has gone by.
            chunk.used += (size_t)std::min(chunkFrames - (long long)chunk.used, player.nextSoundFrame - at);
        } else if (at > player.nextSoundFrame + tolerance) {
            // Early: silence until its time.
            const int frames = (int)std::min<long long>({at - player.nextSoundFrame, room, 4096});
            device::QueueAudio(player.stream, silence.data(), frames);
            player.nextSoundFrame += frames;
            room -= frames;
        } else {
            const int frames = (int)std::min<long long>(chunkFrames - (long long)chunk.used, room);
            device::QueueAudio(player.stream, chunk.samples.data() + chunk.used * channels, frames);
            chunk.used += (size_t)frames;
            player.nextSoundFrame += frames;
            player.stats.soundFramesQueued += frames;
            room -= frames;
        }
        if ((long long)chunk.used >= chunkFrames) player.sound.pop_front();
    }
    // The drift: the frame heard now, against the playback time.
    const long long heardNow = player.nextSoundFrame - device::AudioStreamQueued(player.stream);
    const long long drift = heardNow * 1000 / rate - t;
    player.stats.soundDriftMs = drift;
    if (t < player.soundEndMs && std::llabs(drift) > std::llabs(player.stats.maxSoundDriftMs))
        player.stats.maxSoundDriftMs = drift;
}

// Pictures that stopped early (a decoder that gave up) leave the rest of the file to be read for
// the sound's length, when no sound output reads it.
void ReadPastPictures(int& work) {
    if (player.stream >= 0 || !player.video.ended) return;
    while (!player.demuxEnded && --work >= 0) ReadPacket();
}

long long ElapsedMs() {
    if (!player.started) return 0;
    return ClampMs(ClockMillis() - player.startMillis);
}

// Decodes what is due at the playback time, and settles the end once both tracks have ended.
void Advance() {
    if (!player.open) return;
    const long long t = ElapsedMs();
    int work = kWorkPerCall;
    AdvancePictures(t, work);
    FeedSound(t, work);
    ReadPastPictures(work);
    if (!player.endKnown) {
        const bool picturesEnded = player.video.ended && !player.next;
        const bool soundEnded = !player.audio.codec || (player.audio.ended && player.sound.empty()) ||
                                (player.stream < 0 && player.demuxEnded);
        if (picturesEnded && soundEnded) {
            player.endKnown = true;
            player.endMs = std::max(player.pictureEndMs, player.soundEndMs);
        } else if (t >= kMaxExtractMs) {
            player.endKnown = true;
            player.endMs = kMaxExtractMs;
        }
    }
}

long long EndMs() {
    if (!player.open) return 0;
    if (player.endKnown) return player.endMs;
    // Until the end of the file is reached, the end lies beyond the playback time.
    return std::max(player.estimateMs, ElapsedMs() + 1);
}

void DrawShownPicture(int x, int y, int width, int height) {
    const AVFrame* frame = player.shown;
    if (!frame || !plat::frame || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return;
    const AVPixelFormat target = BitmapPixelFormat();
    // Scaled straight into the frame when the rectangle lies inside it; else through a picture
    // of its own, which the blit clips.
    BITMAP* frameBitmap = plat::frame;
    const bool direct = target != AV_PIX_FMT_NONE && x >= 0 && y >= 0 && x + width <= frameBitmap->w &&
                        y + height <= frameBitmap->h && is_memory_bitmap(frameBitmap) && frameBitmap->h > 1;
    if (!direct && (!player.picture || player.picture->w != width || player.picture->h != height)) {
        if (player.picture) destroy_bitmap(player.picture);
        player.picture = plat::NewBitmap(width, height);
        if (!player.picture) return;
    }
    const AVPixelFormat scaled = target == AV_PIX_FMT_NONE ? AV_PIX_FMT_RGB0 : target;
    const int from[3] = {frame->width, frame->height, frame->format};
    if (!std::equal(from, from + 3, player.scalerFrom) || player.scalerTo[0] != width || player.scalerTo[1] != height) {
        std::copy(from, from + 3, player.scalerFrom);
        player.scalerTo[0] = width;
        player.scalerTo[1] = height;
        player.coloursSet = false;  // a new scaler may come back at the old one's address
    }
    player.scaler = sws_getCachedContext(player.scaler, frame->width, frame->height, (AVPixelFormat)frame->format,
                                         width, height, scaled, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!player.scaler) return;
    // The picture's own colour matrix and range, into full-range RGB.
    if (!player.coloursSet || player.colourSpace != frame->colorspace || player.colourRange != frame->color_range) {
        player.coloursSet = true;
        player.colourSpace = frame->colorspace;
        player.colourRange = frame->color_range;
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(player.scaler, &inverse, &sourceRange, &table, &targetRange, &brightness,
                                     &contrast, &saturation) >= 0) {
            const int colorspace = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame->colorspace;
            const int range = frame->color_range == AVCOL_RANGE_JPEG ? 1 : sourceRange;
            sws_setColorspaceDetails(player.scaler, sws_getCoefficients(colorspace), range, table, 1, brightness,
                                     contrast, saturation);
        }
    }
    BITMAP* bitmap = direct ? frameBitmap : player.picture;
    uint8_t* lines[4] = {direct ? bitmap->line[y] + 4 * x : bitmap->line[0], nullptr, nullptr, nullptr};
    int strides[4] = {bitmap->h > 1 ? (int)(bitmap->line[1] - bitmap->line[0]) : width * 4, 0, 0, 0};
    sws_scale(player.scaler, frame->data, frame->linesize, 0, frame->height, lines, strides);
    if (direct) return;
    if (target == AV_PIX_FMT_NONE) {
        // A frame packed otherwise: each pixel made again from its bytes.
        for (int row = 0; row < height; ++row) {
            auto* pixel = reinterpret_cast<uint32_t*>(bitmap->line[row]);
            for (int column = 0; column < width; ++column) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(pixel + column);
                pixel[column] = (uint32_t)makecol32(bytes[0], bytes[1], bytes[2]);
            }
        }
    }
    blit(bitmap, frameBitmap, 0, 0, x, y, width, height);
}

// Shows the picture just drawn: the rest of the frame was shown before the extract started, so
// only the rectangle goes over to what is presented.
void PresentRectangle(int x, int y, int width, int height) {
    if (!plat::frame || !plat::shown) return;
    blit(plat::frame, plat::shown, x, y, x, y, width, height);
    device::Present(plat::shown);
}

}  // namespace

void OpenVideo(const char* path) {
    CloseVideo();
    av_log_set_level(AV_LOG_QUIET);  // a damaged file would fill standard error
    struct stat info;
    // stat() first: opening a FIFO named like a video would block.
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
    try {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", kContainers, 0);
        const int opened = avformat_open_input(&player.format, path, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            FreeEverything();
            return;
        }
        player.open = true;
        AVFormatContext* format = player.format;
        if (avformat_find_stream_info(format, nullptr) < 0) {
            FreeEverything();
            return;
        }
        const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // A sound file with its cover picture is no video.
        if (videoIndex < 0 || (format->streams[videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            FreeEverything();
            return;
        }
        AVStream* videoStream = format->streams[videoIndex];
        player.video.index = videoIndex;
        player.video.timeBase = videoStream->time_base;
        player.video.codec = OpenDecoder(videoStream);
        if (!player.video.codec) {
            FreeEverything();
            return;
        }
        const AVRational rate = av_guess_frame_rate(format, videoStream, nullptr);
        if (rate.num > 0 && rate.den > 0) player.frameMs = std::clamp<long long>(1000LL * rate.den / rate.num, 1, 1000);
        if (format->start_time != AV_NOPTS_VALUE && std::llabs(format->start_time) < kMaxTimestampUs / 2)
            player.originUs = format->start_time;
        if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            player.estimateMs = ClampMs(format->duration / 1000);

        const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0) {
            AVStream* audioStream = format->streams[audioIndex];
            player.audio.index = audioIndex;
            player.audio.timeBase = audioStream->time_base;
            player.audio.codec = OpenDecoder(audioStream);
            if (player.audio.codec) {
                const int sourceRate = player.audio.codec->sample_rate;
                player.outRate = sourceRate >= kMinOutputRate && sourceRate <= kMaxOutputRate ? sourceRate : 48000;
                player.outChannels = player.audio.codec->ch_layout.nb_channels == 1 ? 1 : 2;
                player.stream = device::OpenAudioStream(player.outRate, player.outChannels);
                player.stats.hasSound = player.stream >= 0;
            }
        }
        // The first picture now: a file with none to give is not played at all.
        int work = kWorkPerCall;
        player.shown = NextPicture(player.shownMs, work);
        if (!player.shown) {
            FreeEverything();
            return;
        }
    } catch (const std::bad_alloc&) {
        FreeEverything();
    }
}

void PlayVideo(int x, int y, int width, int height, int /*flags*/) {
    if (!player.open) return;
    try {
        if (!player.started) {
            player.started = true;
            player.startMillis = ClockMillis();
        }
        Advance();
        if (!player.shown) return;
        // Between two pictures there is nothing to do.
        if (player.shownDrawn && x == player.drawnX && y == player.drawnY && width == player.drawnWidth &&
            height == player.drawnHeight)
            return;
        DrawShownPicture(x, y, width, height);
        player.shownDrawn = true;
        player.drawnX = x;
        player.drawnY = y;
        player.drawnWidth = width;
        player.drawnHeight = height;
        player.stats.framesShown += 1;
        PresentRectangle(x, y, width, height);
    } catch (const std::bad_alloc&) {
        player.endKnown = true;  // out of memory: the extract ends where it is
        player.endMs = ElapsedMs();
    }
}

long long GetVideoCurrentTime() { return std::min(ElapsedMs(), EndMs()); }

long long GetVideoEndTime() { return EndMs(); }

void CloseVideo() { FreeEverything(); }

VideoStats GetVideoStats() { return player.stats; }
