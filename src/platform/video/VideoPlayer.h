#pragma once
// Plays a video clip (a resource) or a video file into a texture that a
// RawImage shows. Preparing opens and decodes the video on a worker thread; the
// frames come back to the main thread through the engine's MainThreadQueue, so
// nothing blocks a frame. Headless runs decode the same way (without drawing),
// so tests can read the colours of the frames.
//
//   player->SetClip(clip);      // or SetUrl(path)
//   player->Prepare();          // isPrepared() turns true on a later frame
//   player->Play();             // the texture follows the clip's time
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/Texture2D.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoDecoder.h"

namespace ringfall::platform {

enum class VideoSource { VideoClip, Url };

class VideoPlayer : public Behaviour {
  RF_COMPONENT(VideoPlayer)
 public:
  // Decoded pictures are kept for looping; a clip whose pictures pass this many
  // bytes plays the part that fits.
  static constexpr size_t kMaxFrameBytes = 96u << 20;

  VideoPlayer() = default;
  // A copy takes the settings (source, looping), never a preparation.
  VideoPlayer(const VideoPlayer& o);
  ~VideoPlayer() override;

  VideoSource source() const { return source_; }
  const std::shared_ptr<VideoClip>& clip() const { return clip_; }
  const std::string& url() const { return url_; }
  // Setting a source drops what was prepared. SetClip(null) and SetUrl("")
  // answer false and leave the player without a source.
  bool SetClip(std::shared_ptr<VideoClip> clip);
  bool SetUrl(const std::string& path);

  bool isLooping = true;

  // Starts decoding the source on a worker thread; does nothing while it is
  // preparing or prepared (a failed one tries again). Without a source it fails at once.
  void Prepare();
  // The first picture is in the texture.
  bool isPrepared() const { return prepared_; }
  // The source could not be opened or decoded; error() says why.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  // Plays from where it stood (preparing first when it was not prepared).
  void Play();
  // Stops and goes back to the start; stays prepared.
  void Stop();
  bool isPlaying() const { return playing_; }

  // The output picture, made when the first frame arrives; null before.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Seconds into the clip and the index of the picture shown.
  double time() const { return time_; }
  int frame() const { return shown_; }
  size_t decodedFrames() const { return frames_.size(); }
  bool decodeFinished() const { return decodeDone_; }

  void Update() override;
  void OnDestroy() override;

  // Tests: called on the worker thread before it opens a source, so a test can
  // hold a preparation as long as it likes; it must return once `cancel` is
  // set (the player is going away). Null: no hook.
  using DecodeHook = std::function<void(const std::string& path, const std::atomic<bool>& cancel)>;
  static void SetDecodeHook(DecodeHook hook);

 private:
  struct Job;
  void Reset();
  void StopWorker();
  void OnFrame(uint64_t generation, std::shared_ptr<VideoFrame> frame);
  void OnDecodeEnd(uint64_t generation, bool ok, std::string error, double duration);
  void Show(int index);
  std::string SourcePath() const;

  VideoSource source_ = VideoSource::VideoClip;
  std::shared_ptr<VideoClip> clip_;
  std::string url_;

  std::shared_ptr<Job> job_;
  std::thread worker_;
  uint64_t generation_ = 0;
  std::vector<std::shared_ptr<VideoFrame>> frames_;
  std::shared_ptr<Texture2D> texture_;
  bool preparing_ = false, prepared_ = false, failed_ = false, decodeDone_ = false;
  bool playing_ = false;
  double time_ = 0;
  double duration_ = 0;  // the file's length, once decoded (0: unknown)
  int shown_ = -1;
  std::string error_;
};

}  // namespace ringfall::platform
