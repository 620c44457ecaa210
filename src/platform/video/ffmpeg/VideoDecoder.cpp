/*
 * Turns a video file into RGBA pictures through FFmpeg, and encodes generated pictures into a clip
 * the other way. Opening checks size and rate, sets up demuxer and codec and fixes the output
 * size; each call for a picture then drains the codec first and feeds it packets only when it asks
 * for more. FFmpeg's pictures run top-down and the engine's bottom-up, so both directions flip the
 * rows, going through a padded, aligned buffer that the scaler works on. The FFmpeg handles sit in
 * two owner structs whose destructors release them, which is why the functions can return early
 * from a failed step.
 */
#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace ringfall::platform {

namespace {
std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}
// Callers may pass no place for the reason, so failing code can report without testing the pointer
// itself.
void Set(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
// FFmpeg prints to stderr by default; the game's log is enough.
void QuietFfmpeg() {
  // A local static is initialised once even when several threads arrive together, which matters
  // because each player opens its decoder on its own worker. The level is process-wide.
  static const bool once = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}
}  // namespace

namespace detail {
// The FFmpeg handles of one open file, filled step by step by Open. They start null and the
// release calls accept null, so a decoder abandoned halfway through opening cleans up just what it
// got.
struct DecoderState {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool flushing = false;  // the file is read out; the decoder gives what it holds
  // Set at the end of the clip or on a fatal error and never cleared: from then on Next answers
  // false without touching FFmpeg.
  bool ended = false;
  int64_t framesOut = 0;
  int outWidth = 0, outHeight = 0;
  // The scaler writes whole SIMD blocks: it gets a padded, aligned picture of
  // its own, copied into the frame afterwards.
  std::vector<uint8_t> scratch;
  int scratchStride = 0;

  ~DecoderState() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};
}  // namespace detail

namespace {
// Why a stream's picture size or frame rate is past what a clip may have; empty
// when within. A size or rate the file does not give (0) is not refused here.
std::string OverTheCaps(int width, int height, AVRational rate) {
  // The area is capped as well as the sides: 4096 x 2160 is 8,847,360 pixels and is refused
  // against 8,294,400, though neither side is over 4096. The product is taken in 64 bits so that
  // it cannot overflow int.
  if (width > VideoDecoder::kMaxSourceSide || height > VideoDecoder::kMaxSourceSide ||
      static_cast<int64_t>(width) * height > VideoDecoder::kMaxSourcePixels)
    return "its pictures of " + std::to_string(width) + " x " + std::to_string(height) +
           " are larger than a clip may be";
  if (rate.num > 0 && rate.den > 0 && av_q2d(rate) > VideoDecoder::kMaxFrameRate)
    return "its " + std::to_string(static_cast<int64_t>(av_q2d(rate))) + " frames a second are more than a clip may have";
  return {};
}
}  // namespace

// Constructor and destructor are defined here because the header only declares DecoderState, and
// creating or deleting one needs the full type.
VideoDecoder::VideoDecoder() : s_(std::make_unique<detail::DecoderState>()) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& file, std::string* error) {
  QuietFfmpeg();
  std::error_code ec;
  // The error_code form answers false instead of throwing, so a missing file, a directory and an
  // unreadable path all end here. It also means FFmpeg is handed only names of real files, not its
  // other kinds of input.
  if (!std::filesystem::is_regular_file(file, ec)) {
    Set(error, "no video file at " + file.string());
    return nullptr;
  }
  std::unique_ptr<VideoDecoder> d(new VideoDecoder());
  detail::DecoderState& s = *d->s_;
  int rc = avformat_open_input(&s.format, file.c_str(), nullptr, nullptr);
  if (rc < 0) {
    Set(error, "cannot open " + file.string() + ": " + AvError(rc));
    return nullptr;
  }
  // Refused before anything is decoded: probing the streams decodes pictures at
  // their full size, and a small file can claim a huge one.
  for (unsigned i = 0; i < s.format->nb_streams; ++i) {
    const AVStream* any = s.format->streams[i];
    if (any->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (std::string why = OverTheCaps(any->codecpar->width, any->codecpar->height, any->avg_frame_rate); !why.empty()) {
      Set(error, file.string() + ": " + why);
      return nullptr;
    }
  }
  if ((rc = avformat_find_stream_info(s.format, nullptr)) < 0) {
    Set(error, "cannot read " + file.string() + ": " + AvError(rc));
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  // The two -1 values leave the choice of stream to FFmpeg. It also hands back the decoder for
  // that stream, used for both the allocation and the opening below.
  s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (s.stream < 0 || !codec) {
    Set(error, file.string() + " holds no picture stream this build can decode");
    return nullptr;
  }
  AVStream* st = s.format->streams[s.stream];
  // Checked again because the headers may have given no size or rate before probing, and a 0
  // passes the first check. The rate here is FFmpeg's best guess rather than the plain average.
  if (std::string why = OverTheCaps(st->codecpar->width, st->codecpar->height, av_guess_frame_rate(s.format, st, nullptr));
      !why.empty()) {
    Set(error, file.string() + ": " + why);
    return nullptr;
  }
  s.codec = avcodec_alloc_context3(codec);
  // Must come before avcodec_open2: it hands the codec the size and setup data found in the
  // container.
  if (!s.codec || avcodec_parameters_to_context(s.codec, st->codecpar) < 0) {
    Set(error, "cannot set up the decoder for " + file.string());
    return nullptr;
  }
  // One thread: the player already decodes on a worker of its own.
  s.codec->thread_count = 1;
  if ((rc = avcodec_open2(s.codec, codec, nullptr)) < 0) {
    Set(error, "cannot open the decoder for " + file.string() + ": " + AvError(rc));
    return nullptr;
  }
  // The caps let a size of 0 through, and the scale below divides by the longer side.
  if (s.codec->width <= 0 || s.codec->height <= 0) {
    Set(error, file.string() + " has no picture size");
    return nullptr;
  }
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.packet || !s.frame) {
    Set(error, "out of memory opening " + file.string());
    return nullptr;
  }
  // Never scales up. For 1920 x 1080 the scale is 1024 / 1920, giving 1024 x 576; a 4096 x 1
  // picture would round to a height of 0, so each side is kept at 1 or more.
  double scale = std::min(1.0, static_cast<double>(kMaxSide) / std::max(s.codec->width, s.codec->height));
  s.outWidth = std::max(1, static_cast<int>(std::lround(s.codec->width * scale)));
  s.outHeight = std::max(1, static_cast<int>(std::lround(s.codec->height * scale)));
  d->info_.width = s.outWidth;
  d->info_.height = s.outHeight;
  AVRational fr = av_guess_frame_rate(s.format, st, nullptr);
  d->info_.frameRate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 0.0;
  // The picture stream's own length comes first, counted in its time base; the container's, in
  // AV_TIME_BASE units, is the fallback. With neither, the duration stays 0.
  if (st->duration > 0)
    d->info_.duration = static_cast<double>(st->duration) * av_q2d(st->time_base);
  else if (s.format->duration > 0)
    d->info_.duration = static_cast<double>(s.format->duration) / AV_TIME_BASE;
  return d;
}

bool VideoDecoder::Next(VideoFrame& out) {
  detail::DecoderState& s = *s_;
  while (!s.ended) {
    // Asking for a picture before sending data empties the codec first, since one packet may yield
    // none, one or several pictures.
    int rc = avcodec_receive_frame(s.codec, s.frame);
    if (rc == 0) {
      AVStream* st = s.format->streams[s.stream];
      int64_t pts = s.frame->best_effort_timestamp;
      double fps = info_.frameRate > 0 ? info_.frameRate : 25.0;
      // Times count from the stream's start: a timestamp of 1024 with a start of 512 and a time
      // base of 1/12800 gives 0.04 s. Without a timestamp the count of pictures already given
      // stands in, so the eleventh at 25 a second is due at 0.4 s.
      out.time = pts != AV_NOPTS_VALUE
                     ? static_cast<double>(pts - (st->start_time != AV_NOPTS_VALUE ? st->start_time : 0)) *
                           av_q2d(st->time_base)
                     : static_cast<double>(s.framesOut) / fps;
      if (out.time < 0) out.time = 0;
      // The context is reused while the source size and format stay the same, and rebuilt if they
      // change mid-stream. The output size stays as Open set it, so all frames of a decoder fit
      // the same texture.
      s.sws = sws_getCachedContext(s.sws, s.frame->width, s.frame->height, static_cast<AVPixelFormat>(s.frame->format),
                                   s.outWidth, s.outHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!s.sws) {
        error_ = "cannot convert the pictures' colours";
        s.ended = true;
        return false;
      }
      out.width = s.outWidth;
      out.height = s.outHeight;
      const int stride = s.outWidth * 4;
      // Allocated once, as the output size is fixed. A row of 4000 bytes is padded to 4032; the
      // extra row and 64 bytes leave room for the scaler's overrun and for moving the start to an
      // aligned address.
      if (s.scratch.empty()) {
        s.scratchStride = (stride + 63) & ~63;
        s.scratch.assign(static_cast<size_t>(s.scratchStride) * static_cast<size_t>(s.outHeight + 1) + 64, 0);
      }
      // Moves up to the next multiple of 64: an address 16 past one advances by 48. The outer
      // remainder turns 64 into 0 when it is already aligned.
      uint8_t* base = s.scratch.data() + (64 - reinterpret_cast<uintptr_t>(s.scratch.data()) % 64) % 64;
      uint8_t* dst[4] = {base, nullptr, nullptr, nullptr};
      int dstStride[4] = {s.scratchStride, 0, 0, 0};
      sws_scale(s.sws, s.frame->data, s.frame->linesize, 0, s.frame->height, dst, dstStride);
      // Texture rows go bottom-up.
      out.rgba.resize(static_cast<size_t>(stride) * static_cast<size_t>(s.outHeight));
      for (int y = 0; y < s.outHeight; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(s.outHeight - 1 - y) * stride,
                    base + static_cast<size_t>(y) * s.scratchStride, static_cast<size_t>(stride));
      av_frame_unref(s.frame);
      ++s.framesOut;
      return true;
    }
    // The codec is fully drained. An earlier reading error stays in error_, so the caller can tell
    // it from a plain end.
    if (rc == AVERROR_EOF) {
      s.ended = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      error_ = "decoding failed: " + AvError(rc);
      s.ended = true;
      return false;
    }
    // Nothing is left to feed after the flush, so a codec still asking for data ends the clip
    // instead of looping.
    if (s.flushing) {
      s.ended = true;
      return false;
    }
    // The decoder wants more: feed it the next packet of the picture stream.
    rc = av_read_frame(s.format, s.packet);
    // A read error is handled like the end of the file, except that its reason is kept: the null
    // packet makes the codec release the pictures it still holds, and these are returned before
    // Next answers false.
    if (rc < 0) {
      if (rc != AVERROR_EOF) error_ = "reading failed: " + AvError(rc);
      s.flushing = true;
      avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    if (s.packet->stream_index == s.stream) {
      rc = avcodec_send_packet(s.codec, s.packet);
      // A damaged packet is skipped; a clip with nothing decodable ends empty.
      (void)rc;
    }
    // Packets of other streams, such as sound, are dropped here too; each read packet holds a
    // reference that must be released before the next read.
    av_packet_unref(s.packet);
  }
  return false;
}

// ---- writing ----

namespace {
// The encoder's handles, released on whichever return WriteClipInto takes. The output file is
// closed before the format context, because its handle is stored inside that context.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  AVStream* stream = nullptr;
  bool opened = false;
  ~Writer() {
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (opened) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  // Sends `f` (null: flush) and writes out every packet the encoder has ready.
  int Encode(AVFrame* f) {
    int rc = avcodec_send_frame(codec, f);
    if (rc < 0) return rc;
    for (;;) {
      // Both codes mean success here: EAGAIN that the encoder wants another picture, EOF that a
      // flush has given its last packet.
      rc = avcodec_receive_packet(codec, packet);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
      if (rc < 0) return rc;
      // The encoder counts in frames, while the container may pick a finer unit when its header is
      // written. Picture 3 at 25 a second becomes 1536 in a stream counting 1/12800 s.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's data and leaves the packet blank, so it is reused
      // without an unref.
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) return rc;
    }
  }
};

bool WriteClipInto(const std::filesystem::path& file, const ClipSpec& spec,
                   const std::function<void(int, std::vector<uint8_t>&)>& draw, std::string* error) {
  // Sides must be even because YUV420P stores colour at half the width and half the height.
  if (spec.width < 16 || spec.height < 16 || spec.width % 2 || spec.height % 2 || spec.fps < 1 || spec.frames < 1) {
    Set(error, "a clip needs an even size of at least 16 x 16, a frame rate and frames");
    return false;
  }
  Writer w;
  int rc = avformat_alloc_output_context2(&w.format, nullptr, nullptr, file.c_str());
  if (rc < 0 || !w.format) {
    Set(error, "no container for " + file.string() + ": " + AvError(rc));
    return false;
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) {
    Set(error, "this FFmpeg has no MPEG-4 encoder");
    return false;
  }
  w.stream = avformat_new_stream(w.format, nullptr);
  w.codec = avcodec_alloc_context3(codec);
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.stream || !w.codec || !w.frame || !w.packet) {
    Set(error, "out of memory");
    return false;
  }
  w.codec->width = spec.width;
  w.codec->height = spec.height;
  // One tick is one picture, which lets the loop below use the picture's index as its timestamp.
  w.codec->time_base = AVRational{1, spec.fps};
  w.codec->framerate = AVRational{spec.fps, 1};
  w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  w.codec->bit_rate = spec.bitRate;
  w.codec->gop_size = spec.fps;
  // Without B-frames, packets come out in the order the pictures went in.
  w.codec->max_b_frames = 0;
  // Some containers keep the codec's setup data in the file header rather than in the stream; the
  // encoder has to know before it is opened.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((rc = avcodec_open2(w.codec, codec, nullptr)) < 0) {
    Set(error, "cannot open the encoder: " + AvError(rc));
    return false;
  }
  // Done after opening, when the encoder's setup data exists, and before the header that stores it
  // is written.
  avcodec_parameters_from_context(w.stream->codecpar, w.codec);
  w.stream->time_base = w.codec->time_base;
  if ((rc = avio_open(&w.format->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0) {
    Set(error, "cannot write " + file.string() + ": " + AvError(rc));
    return false;
  }
  w.opened = true;
  if ((rc = avformat_write_header(w.format, nullptr)) < 0) {
    Set(error, "cannot write the header of " + file.string() + ": " + AvError(rc));
    return false;
  }
  w.frame->format = w.codec->pix_fmt;
  w.frame->width = spec.width;
  w.frame->height = spec.height;
  if ((rc = av_frame_get_buffer(w.frame, 0)) < 0) {
    Set(error, "out of memory: " + AvError(rc));
    return false;
  }
  w.sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGBA, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                         SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!w.sws) {
    Set(error, "cannot convert the pictures' colours");
    return false;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 4);
  const int stride = spec.width * 4;
  // The scaler reads whole SIMD blocks: a padded, top-down copy of each picture.
  const int paddedStride = (stride + 63) & ~63;
  std::vector<uint8_t> padded(static_cast<size_t>(paddedStride) * static_cast<size_t>(spec.height + 1) + 64, 0);
  uint8_t* base = padded.data() + (64 - reinterpret_cast<uintptr_t>(padded.data()) % 64) % 64;
  for (int i = 0; i < spec.frames; ++i) {
    // Cleared for each picture, so whatever `draw` leaves untouched is transparent black rather
    // than the previous picture. `draw` must keep the vector's size, as the row copy reads all of
    // it.
    std::fill(rgba.begin(), rgba.end(), uint8_t{0});
    draw(i, rgba);
    // The encoder may still refer to the last picture's buffer; this gives the frame a buffer of
    // its own before the scaler overwrites it.
    if ((rc = av_frame_make_writable(w.frame)) < 0) {
      Set(error, "encoding failed: " + AvError(rc));
      return false;
    }
    for (int y = 0; y < spec.height; ++y)
      std::memcpy(base + static_cast<size_t>(y) * paddedStride,
                  rgba.data() + static_cast<size_t>(spec.height - 1 - y) * stride, static_cast<size_t>(stride));
    const uint8_t* src[4] = {base, nullptr, nullptr, nullptr};
    int srcStride[4] = {paddedStride, 0, 0, 0};
    sws_scale(w.sws, src, srcStride, 0, spec.height, w.frame->data, w.frame->linesize);
    w.frame->pts = i;
    if ((rc = w.Encode(w.frame)) < 0) {
      Set(error, "encoding failed: " + AvError(rc));
      return false;
    }
  }
  // The flush comes first, since the trailer closes off the stream and held-back packets must be
  // in the file by then. If the flush fails, no trailer is written.
  if ((rc = w.Encode(nullptr)) < 0 || (rc = av_write_trailer(w.format)) < 0) {
    Set(error, "finishing " + file.string() + " failed: " + AvError(rc));
    return false;
  }
  return true;
}
}  // namespace

bool WriteClip(const std::filesystem::path& file, const ClipSpec& spec,
               const std::function<void(int, std::vector<uint8_t>&)>& draw, std::string* error) {
  QuietFfmpeg();
  bool ok = WriteClipInto(file, spec, draw, error);
  // The writer was destroyed when WriteClipInto returned, so the file is already closed when it is
  // removed. A failed removal is ignored, leaving `error` with the original reason.
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  return ok;
}

}  // namespace ringfall::platform
