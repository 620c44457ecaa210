// A build that plays no video (the shipped game, whose cross-promotion is off,
// and the browser build) has no FFmpeg: a player there fails to prepare (and
// the cross-promotion's view stays hidden), and no clip can be written.
#include "platform/video/VideoDecoder.h"

namespace ringfall::platform {

namespace detail {
struct DecoderState {};
}  // namespace detail

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& file, std::string* error) {
  if (error) *error = "this build plays no video (" + file.string() + ")";
  return nullptr;
}

bool VideoDecoder::Next(VideoFrame&) {
  error_ = "this build plays no video";
  return false;
}

bool WriteClip(const std::filesystem::path&, const ClipSpec&, const std::function<void(int, std::vector<uint8_t>&)>&,
               std::string* error) {
  if (error) *error = "this build writes no video";
  return false;
}

}  // namespace ringfall::platform
