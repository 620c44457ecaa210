#pragma once
// Plays a video clip (a resource) or a video file into a texture that a
// RawImage shows. Preparing opens the video and decodes it on a worker thread,
// a few pictures ahead of the one shown; the pictures come back to the main
// thread through the engine's MainThreadQueue, so nothing blocks a frame. Headless runs decode the same way (without
// drawing), so tests can read the colours of the frames.
//
//   player->SetClip(clip);      // or SetUrl(path)
//   player->Prepare();          // isPrepared() turns true on a later frame
//   player->Play();             // the texture follows the clip's time
#include <atomic>
#include <cstdint>
#include <deque>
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
  // The worker decodes at most this many pictures ahead of the one shown, so a
  // clip of any length costs a few pictures of memory; a looping clip is read
  // again from its start after its end.
  static constexpr int kFramesAhead = 6;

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
  // Stops and goes back to the start (the first picture stays shown, and the
  // worker decodes from the start again); stays prepared.
  void Stop();
  bool isPlaying() const { return playing_; }

  // The output picture, made when the first frame arrives; null before.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Seconds into the clip (into this pass of a looping one), and the number of
  // pictures shown since the start before the one shown now.
  double time() const { return time_ - current_.passStart; }
  int frame() const { return shown_; }
  // Pictures received from the worker since the start, and those waiting to be shown.
  size_t decodedFrames() const { return received_; }
  size_t queuedFrames() const { return queue_.size(); }
  // The worker is done: a clip that does not loop was read to its end, or it failed.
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
  // A decoded picture and when it is due, in seconds of playing since the start
  // (a looping clip's later passes come after the earlier ones).
  struct Due {
    std::shared_ptr<VideoFrame> frame;
    double at = 0;
    double passStart = 0;
  };
  void Reset();
  void StartWorker();
  void StopWorker();
  void OnFrame(uint64_t generation, Due due);
  void OnDecodeEnd(uint64_t generation, bool ok, std::string error, double end);
  void Show(const Due& due);
  void Consumed();
  std::string SourcePath() const;

  VideoSource source_ = VideoSource::VideoClip;
  std::shared_ptr<VideoClip> clip_;
  std::string url_;

  std::shared_ptr<Job> job_;
  std::thread worker_;
  uint64_t generation_ = 0;
  std::deque<Due> queue_;  // decoded, not yet due
  Due current_, first_;
  size_t received_ = 0;
  std::shared_ptr<Texture2D> texture_;
  bool preparing_ = false, prepared_ = false, failed_ = false, decodeDone_ = false;
  bool playing_ = false;
  bool skipFirst_ = false;  // after a Stop: the restarted stream's first picture is on show already
  double time_ = 0;
  double end_ = 0;  // when the last picture of a clip that does not loop is over
  int shown_ = -1;
  std::string error_;
};

}  // namespace ringfall::platform
