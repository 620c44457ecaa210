#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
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

// What the worker thread shares with the player: the flags it reads and the
// count of pictures it may run ahead by. The pictures themselves go through the
// main-thread queue to a weak handle of the player.
struct VideoPlayer::Job {
  std::atomic<bool> cancel{false};
  std::atomic<bool> looping{true};
  std::mutex m;
  std::condition_variable cv;
  int64_t posted = 0, consumed = 0;  // guarded by m
};

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Behaviour(o), isLooping(o.isLooping), source_(o.source_), clip_(o.clip_), url_(o.url_) {}

VideoPlayer::~VideoPlayer() { StopWorker(); }

void VideoPlayer::OnDestroy() { StopWorker(); }

void VideoPlayer::StopWorker() {
  if (job_) {
    {
      std::lock_guard<std::mutex> lock(job_->m);
      job_->cancel = true;
    }
    job_->cv.notify_all();
  }
  // The worker checks the flag between pictures: a join waits one picture at most.
  if (worker_.joinable()) worker_.join();
  job_.reset();
  // Pictures it posted before it stopped belong to no stream any more.
  ++generation_;
  queue_.clear();
}

void VideoPlayer::Reset() {
  StopWorker();
  current_ = first_ = Due{};
  received_ = 0;
  skipFirst_ = false;
  preparing_ = prepared_ = failed_ = decodeDone_ = playing_ = false;
  time_ = end_ = 0;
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
  if (SourcePath().empty()) {
    failed_ = true;
    error_ = "the video player has no source";
    return;
  }
  StartWorker();
}

void VideoPlayer::StartWorker() {
  job_ = std::make_shared<Job>();
  job_->looping = isLooping;
  decodeDone_ = false;
  MainThreadPoster poster = MainThreadQueue::Of(Engine::Current()).Poster();
  Ref<VideoPlayer> self(this);
  uint64_t gen = generation_;
  std::shared_ptr<Job> job = job_;
  std::string path = SourcePath();
  DecodeHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_decodeHook;
  }
  auto work = [job, poster, self, gen, path, hook] {
    if (hook) hook(path, job->cancel);
    auto finish = [&](bool ok, std::string error, double end) {
      poster.Post([self, gen, ok, error, end] {
        if (VideoPlayer* p = self.Get()) p->OnDecodeEnd(gen, ok, error, end);
      });
    };
    double passStart = 0;
    size_t total = 0;
    for (;;) {
      std::string error;
      std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(path, &error);
      if (!decoder) {
        if (job->cancel) return;
        finish(total > 0, error, passStart);
        return;
      }
      double last = 0, fps = decoder->info().frameRate;
      size_t inPass = 0;
      for (;;) {
        {
          std::unique_lock<std::mutex> lock(job->m);
          job->cv.wait(lock, [&] { return job->cancel || job->posted - job->consumed < kFramesAhead; });
          if (job->cancel) return;
        }
        auto frame = std::make_shared<VideoFrame>();
        if (!decoder->Next(*frame)) {
          if (!decoder->error().empty()) error = decoder->error();
          break;
        }
        last = frame->time;
        ++inPass;
        Due due{frame, passStart + frame->time, passStart};
        {
          std::lock_guard<std::mutex> lock(job->m);
          ++job->posted;
        }
        poster.Post([self, gen, due] {
          if (VideoPlayer* p = self.Get()) p->OnFrame(gen, due);
        });
      }
      if (job->cancel) return;
      // A clip with no picture has failed; one that decoded some plays them.
      if (inPass == 0) {
        finish(total > 0, error.empty() ? "no picture could be decoded from " + path : error, passStart);
        return;
      }
      total += inPass;
      // A clip's last pictures may repeat the one before and decode to nothing:
      // the file's own length, when it says, keeps the loop's timing.
      double step = fps > 0 ? 1.0 / fps : (inPass > 1 ? last / static_cast<double>(inPass - 1) : 0.04);
      double length = std::max(last + step, decoder->info().duration);
      if (!job->looping) {
        finish(true, {}, passStart + length);
        return;
      }
      passStart += length;
    }
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // No threads in the browser build, and no decoder either: the work fails at
  // once, on this thread, and reports through the queue as it would.
  work();
#else
  worker_ = std::thread(std::move(work));
#endif
}

void VideoPlayer::OnFrame(uint64_t generation, Due due) {
  if (generation != generation_) return;
  ++received_;
  if (skipFirst_) {
    skipFirst_ = false;
    Consumed();
    return;
  }
  if (!first_.frame) {
    first_ = due;
    const VideoFrame& f = *due.frame;
    if (!texture_ || texture_->width() != f.width || texture_->height() != f.height)
      texture_ = Texture2D::Create(f.width, f.height);
    prepared_ = true;
    Show(due);
    shown_ = 0;
    Consumed();
    return;
  }
  queue_.push_back(std::move(due));
}

void VideoPlayer::OnDecodeEnd(uint64_t generation, bool ok, std::string error, double end) {
  if (generation != generation_) return;
  decodeDone_ = true;
  end_ = end;
  if (worker_.joinable()) worker_.join();
  job_.reset();
  if (ok) return;
  failed_ = true;
  prepared_ = false;
  playing_ = false;
  error_ = std::move(error);
  Debug::LogWarning("video: " + error_);
}

void VideoPlayer::Consumed() {
  if (!job_) return;
  {
    std::lock_guard<std::mutex> lock(job_->m);
    ++job_->consumed;
  }
  job_->cv.notify_all();
}

void VideoPlayer::Show(const Due& due) {
  current_ = due;
  if (!texture_ || !due.frame) return;
  const VideoFrame& f = *due.frame;
  if (f.width != texture_->width() || f.height != texture_->height()) return;
  std::memcpy(texture_->MutablePixels().data(), f.rgba.data(), f.rgba.size());
  texture_->Apply();
}

void VideoPlayer::Play() {
  if (failed_) return;
  if (!preparing_) Prepare();
  if (failed_) return;
  if (job_) job_->looping = isLooping;
  playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  if (!prepared_) return;
  // Back to the first picture; the worker starts again from the clip's start.
  StopWorker();
  time_ = 0;
  end_ = 0;
  Show(first_);
  shown_ = 0;
  // The restarted stream's first picture is the one already shown.
  skipFirst_ = true;
  StartWorker();
}

void VideoPlayer::Update() {
  if (!playing_ || !prepared_) return;
  if (job_) job_->looping = isLooping;
  time_ += Engine::Current().unscaledDeltaTime();
  // Every picture whose time has come, the newest shown.
  bool changed = false;
  while (!queue_.empty() && queue_.front().at <= time_ + 1e-6) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    ++shown_;
    changed = true;
    Consumed();
  }
  if (changed) Show(current_);
  if (queue_.empty()) {
    if (decodeDone_ && time_ >= end_) {
      playing_ = false;
      return;
    }
    // The worker is behind: hold the picture shown rather than run ahead of it.
    if (!decodeDone_ && time_ > current_.at) time_ = current_.at;
  }
}

}  // namespace ringfall::platform
