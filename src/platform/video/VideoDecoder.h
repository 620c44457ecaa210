#pragma once
// Reads the pictures of a video file one after another, as RGBA frames. Used by
// the video player's worker thread and by the decoding benchmark; one decoder
// belongs to one thread at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ringfall::platform {

// One decoded picture: RGBA, 8 bits a channel, rows from the bottom up (the
// layout of Texture2D), shown from `time` seconds into the clip.
struct VideoFrame {
  double time = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct VideoInfo {
  int width = 0, height = 0;
  double frameRate = 0;  // frames a second (0 when the file does not say)
  double duration = 0;   // seconds (0 when the file does not say)
};

namespace detail {
struct DecoderState;
}

class VideoDecoder {
 public:
  // Pictures larger than this on either side are scaled down to fit (keeping
  // their proportions): a promotion clip never needs more.
  static constexpr int kMaxSide = 1024;
  // What a clip may be at the source: a file past these is refused before any
  // picture is decoded (a few megabytes can claim pictures of gigabytes).
  static constexpr int kMaxSourceSide = 4096;
  static constexpr int64_t kMaxSourcePixels = 3840 * 2160;
  static constexpr double kMaxFrameRate = 120.0;

  // Null, with the reason in `error`, when the file is missing, is not a video,
  // has no picture stream that can be decoded, or its pictures are past the caps.
  static std::unique_ptr<VideoDecoder> Open(const std::filesystem::path& file, std::string* error = nullptr);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  const VideoInfo& info() const { return info_; }
  // The next picture into `out`; false at the end of the clip or on a decoding
  // error (then `error()` says what went wrong).
  bool Next(VideoFrame& out);
  const std::string& error() const { return error_; }

 private:
  VideoDecoder();
  std::unique_ptr<detail::DecoderState> s_;
  VideoInfo info_;
  std::string error_;
};

// Writes a short clip of generated pictures: `draw(index, frame)` fills frame
// `index` (RGBA, bottom-up rows, width * height * 4 bytes). The container is
// chosen from the file name's extension (.mp4, .avi, .mkv ...); the pictures are
// encoded as MPEG-4 part 2, which every FFmpeg build can write. False, with the
// reason in `error`, when anything fails; a half-written file is removed.
struct ClipSpec {
  int width = 256, height = 256;
  int fps = 25;
  int frames = 50;
  int bitRate = 1'500'000;
};
bool WriteClip(const std::filesystem::path& file, const ClipSpec& spec,
               const std::function<void(int index, std::vector<uint8_t>& rgba)>& draw, std::string* error = nullptr);

}  // namespace ringfall::platform
