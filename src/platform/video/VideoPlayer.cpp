#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace {
std::mutex g_hookMutex;
VideoPlayer::DecodeHook g_decodeHook;
}  // namespace

void VideoPlayer::SetDecodeHook(DecodeHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_decodeHook = std::move(hook);
}

// What the worker thread shares with the player: only the cancel flag. The
// results go through the main-thread queue to a weak handle of the player.
struct VideoPlayer::Job {
  std::atomic<bool> cancel{false};
};

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Behaviour(o), isLooping(o.isLooping), source_(o.source_), clip_(o.clip_), url_(o.url_) {}

VideoPlayer::~VideoPlayer() { StopWorker(); }

void VideoPlayer::OnDestroy() { StopWorker(); }

void VideoPlayer::StopWorker() {
  if (job_) job_->cancel = true;
  // The worker checks the flag between pictures: a join waits one picture at most.
  if (worker_.joinable()) worker_.join();
  job_.reset();
}

void VideoPlayer::Reset() {
  StopWorker();
  ++generation_;
  frames_.clear();
  preparing_ = prepared_ = failed_ = decodeDone_ = playing_ = false;
  time_ = duration_ = 0;
  shown_ = -1;
  error_.clear();
}

bool VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  Reset();
  source_ = VideoSource::VideoClip;
  clip_ = std::move(clip);
  url_.clear();
  return clip_ != nullptr;
}

bool VideoPlayer::SetUrl(const std::string& path) {
  Reset();
  source_ = VideoSource::Url;
  clip_.reset();
  url_ = path;
  return !url_.empty();
}

std::string VideoPlayer::SourcePath() const {
  if (source_ == VideoSource::VideoClip) return clip_ ? clip_->file().string() : std::string();
  return url_;
}

void VideoPlayer::Prepare() {
  if (preparing_ && !failed_) return;
  Reset();
  preparing_ = true;
  std::string path = SourcePath();
  if (path.empty()) {
    failed_ = true;
    error_ = "the video player has no source";
    return;
  }
  job_ = std::make_shared<Job>();
  MainThreadPoster poster = MainThreadQueue::Of(Engine::Current()).Poster();
  Ref<VideoPlayer> self(this);
  uint64_t gen = generation_;
  std::shared_ptr<Job> job = job_;
  DecodeHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_decodeHook;
  }
  worker_ = std::thread([job, poster, self, gen, path, hook] {
    if (hook) hook(path, job->cancel);
    std::string error;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(path, &error);
    bool ok = decoder != nullptr;
    size_t bytes = 0;
    int count = 0;
    while (ok && !job->cancel) {
      auto frame = std::make_shared<VideoFrame>();
      if (!decoder->Next(*frame)) {
        if (!decoder->error().empty()) error = decoder->error();
        break;
      }
      bytes += frame->rgba.size();
      if (bytes > kMaxFrameBytes) break;
      ++count;
      poster.Post([self, gen, frame] {
        if (VideoPlayer* p = self.Get()) p->OnFrame(gen, frame);
      });
    }
    if (job->cancel) return;
    // A clip that decoded some pictures plays them; one with none has failed.
    if (count == 0) {
      ok = false;
      if (error.empty()) error = "no picture could be decoded from " + path;
    }
    double duration = decoder ? decoder->info().duration : 0.0;
    poster.Post([self, gen, ok, error, duration] {
      if (VideoPlayer* p = self.Get()) p->OnDecodeEnd(gen, ok, error, duration);
    });
  });
}

void VideoPlayer::OnFrame(uint64_t generation, std::shared_ptr<VideoFrame> frame) {
  if (generation != generation_) return;
  frames_.push_back(std::move(frame));
  if (!prepared_) {
    const VideoFrame& f = *frames_.front();
    if (!texture_ || texture_->width() != f.width || texture_->height() != f.height)
      texture_ = Texture2D::Create(f.width, f.height);
    prepared_ = true;
    Show(0);
  }
}

void VideoPlayer::OnDecodeEnd(uint64_t generation, bool ok, std::string error, double duration) {
  if (generation != generation_) return;
  decodeDone_ = true;
  duration_ = duration;
  if (worker_.joinable()) worker_.join();
  job_.reset();
  if (ok) return;
  failed_ = true;
  prepared_ = false;
  playing_ = false;
  error_ = std::move(error);
  Debug::LogWarning("video: " + error_);
}

void VideoPlayer::Show(int index) {
  if (index == shown_ || index < 0 || index >= static_cast<int>(frames_.size()) || !texture_) return;
  const VideoFrame& f = *frames_[static_cast<size_t>(index)];
  if (f.width != texture_->width() || f.height != texture_->height()) return;
  std::memcpy(texture_->MutablePixels().data(), f.rgba.data(), f.rgba.size());
  texture_->Apply();
  shown_ = index;
}

void VideoPlayer::Play() {
  if (failed_) return;
  if (!preparing_) Prepare();
  if (failed_) return;
  playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  Show(0);
}

void VideoPlayer::Update() {
  if (!playing_ || !prepared_ || frames_.empty()) return;
  time_ += Engine::Current().unscaledDeltaTime();
  const VideoFrame& last = *frames_.back();
  double step =
      frames_.size() > 1 ? (last.time - frames_.front()->time) / static_cast<double>(frames_.size() - 1) : 1.0 / 25.0;
  // A clip's last pictures may repeat the one before and decode to nothing:
  // the file's own length, when it says, keeps the loop's timing.
  double end = std::max(last.time + std::max(step, 1e-3), duration_);
  if (decodeDone_ && time_ >= end) {
    if (!isLooping) {
      playing_ = false;
      time_ = 0;
      return;
    }
    time_ = std::fmod(time_, end);
  } else if (!decodeDone_ && time_ > last.time) {
    // The worker has not got this far yet: hold the newest picture.
    time_ = last.time;
  }
  // The newest picture whose time has come; frames arrive in presentation order.
  auto it = std::upper_bound(frames_.begin(), frames_.end(), time_ + 1e-6,
                             [](double t, const std::shared_ptr<VideoFrame>& f) { return t < f->time; });
  int index = std::max(0, static_cast<int>(it - frames_.begin()) - 1);
  Show(index);
}

}  // namespace ringfall::platform
