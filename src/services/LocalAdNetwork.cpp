/*
 * Plays the part of an ad SDK inside the game's own loop. A load or show changes flags, starts
 * timers or draws the overlay; its outcome is queued by Post and reaches the subscribed handlers
 * from Deliver, in the end-of-frame hook. Init loads the first rewarded video, and a show that
 * uses one up loads the next when it ends or fails, while an interstitial is loaded only on
 * request. The overlay drives an open ad through Frame, and Finish takes it down. Events with no
 * handler set are dropped.
 */
#include "services/LocalAdNetwork.h"

#include <algorithm>
#include <utility>

#include "platform/core/Resources.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace ringfall::services {

using namespace platform;

namespace {
constexpr const char* kRewardName = "Reward";
}

LocalAdNetwork::LocalAdNetwork(Engine& engine, LocalAdSettings settings)
    : engine_(engine), settings_(settings), self_(std::make_shared<LocalAdNetwork*>(this)) {
  // The order matters: a timer that comes due runs before Deliver, so what it posts goes out in
  // the same frame. A pause stops only the clock; events already queued are still delivered.
  hook_ = engine_.AddEndOfFrameHook([this] {
    if (!paused_) clock_ += engine_.deltaTime();
    RunTimers();
    Deliver();
  });
}

LocalAdNetwork::~LocalAdNetwork() {
  *self_ = nullptr;
  engine_.RemoveHook(hook_);
  if (AdOverlay* o = overlay_.Get()) engine_.Destroy(o->gameObject());
}

void LocalAdNetwork::Subscribe(RewardedVideoEvents rewarded, InterstitialEvents interstitial) {
  rewarded_ = std::move(rewarded);
  interstitial_ = std::move(interstitial);
}

std::string LocalAdNetwork::AdvertiserId() { return SystemInfo::StoredGuid(kAdvertisingIdKey); }

void LocalAdNetwork::Init(const std::string& appKey) {
  // An empty key leaves initialized_ false, so a later call with a key still starts the network;
  // after that, further calls change nothing.
  if (initialized_) return;
  if (appKey.empty()) {
    Debug::LogError("Ad network: no application key; no ads will load");
    return;
  }
  appKey_ = appKey;
  initialized_ = true;
  Debug::Log(std::string("Ad network: started (") + AdsBehaviourName(settings_.behaviour) + ")");
  LoadRewardedVideo();
}

void LocalAdNetwork::ValidateIntegration() {
  Debug::Log(
      std::string("Ad network: integration ") + (initialized_ ? "complete" : "not initialised") + ", user id " +
      (userId_.empty() ? "missing" : "set") + ", " +
      (engine_.resources().HasTemplate(AdOverlay::TEMPLATE) ? "ad layout found" : "no ad layout: ads cannot show"));
}

// ---- events and timers ----

void LocalAdNetwork::Post(Event e, AdError error, AdPlacement placement, bool flag) {
  pending_.push_back({e, std::move(error), std::move(placement), flag});
}

void LocalAdNetwork::Deliver() {
  // Handlers may show or load again; what they cause waits for the next frame's end.
  std::vector<Pending> now;
  now.swap(pending_);
  std::weak_ptr<LocalAdNetwork*> alive = self_;
  for (Pending& p : now) {
    auto call = [&](const auto& fn, auto&&... args) {
      if (fn) fn(std::forward<decltype(args)>(args)...);
    };
    // A handler can replace the services (and this network) under us.
    auto life = alive.lock();
    if (!life || !*life) return;
    switch (p.event) {
      case Event::RvShowFailed:
        call(rewarded_.showFailed, p.error);
        break;
      case Event::RvOpened:
        call(rewarded_.opened);
        break;
      case Event::RvClosed:
        call(rewarded_.closed);
        break;
      case Event::RvStarted:
        call(rewarded_.started);
        break;
      case Event::RvEnded:
        call(rewarded_.ended);
        break;
      case Event::RvRewarded:
        call(rewarded_.rewarded, p.placement);
        break;
      case Event::RvClicked:
        call(rewarded_.clicked, p.placement);
        break;
      case Event::RvAvailability:
        call(rewarded_.availabilityChanged, p.flag);
        break;
      case Event::FsReady:
        call(interstitial_.ready);
        break;
      case Event::FsLoadFailed:
        call(interstitial_.loadFailed, p.error);
        break;
      case Event::FsOpened:
        call(interstitial_.opened);
        break;
      case Event::FsClosed:
        call(interstitial_.closed);
        break;
      case Event::FsShowSucceeded:
        call(interstitial_.showSucceeded);
        break;
      case Event::FsShowFailed:
        call(interstitial_.showFailed, p.error);
        break;
      case Event::FsClicked:
        call(interstitial_.clicked);
        break;
    }
  }
}

void LocalAdNetwork::After(float seconds, std::function<void()> fn) {
  // The deadline is on clock_, so a pause postpones it: a 0.5 s load asked for at 10.0 ends at the
  // first frame end where clock_ has reached 10.5.
  timers_.push_back({clock_ + seconds, std::move(fn)});
}

void LocalAdNetwork::RunTimers() {
  // Due timers are moved out before any runs, because their functions may call After, which would
  // upset the iterators into timers_. They run in the order they were added, not by deadline, and
  // one they add waits for the next frame's pass even with no delay.
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    // The small tolerance keeps a sum of frame times that rounds just below the deadline from
    // costing one more frame.
    if (it->at <= clock_ + 1e-4f) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  for (Timer& t : due) t.fn();
}

// ---- rewarded videos ----

void LocalAdNetwork::SetRewardedAvailable(bool available) {
  if (rewardedAvailable_ == available) return;
  rewardedAvailable_ = available;
  Post(Event::RvAvailability, {}, {}, available);
}

void LocalAdNetwork::LoadRewardedVideo() {
  if (rewardedLoading_ || rewardedAvailable_) return;
  rewardedLoading_ = true;
  After(settings_.loadTime, [this] {
    rewardedLoading_ = false;
    // The behaviour is read when the load ends, so a change made during it counts. FailShow must
    // fill too, or no show would get far enough to fail that way.
    AdsBehaviour b = settings_.behaviour;
    if (b == AdsBehaviour::Ok || b == AdsBehaviour::FailShow) {
      SetRewardedAvailable(true);
    } else {
      Debug::Log(b == AdsBehaviour::None ? "Ad network: no rewarded video to fill"
                                         : "Ad network: the rewarded video failed to load");
    }
  });
}

AdPlacement LocalAdNetwork::PlacementFor(const std::string& name) const { return {name, kRewardName, 1}; }

void LocalAdNetwork::FailShow(AdFormat format, AdError error) {
  ++counts_.showsFailed;
  Post(format == AdFormat::RewardedVideo ? Event::RvShowFailed : Event::FsShowFailed, std::move(error));
}

void LocalAdNetwork::ShowRewardedVideo(const std::string& placement) {
  // A refusal is counted and reported as a queued event, not as a result of the call; being busy
  // shares the no-fill code and differs only in its text.
  if (!initialized_ || !rewardedAvailable_ || Busy()) {
    FailShow(AdFormat::RewardedVideo, {kErrorNoFill, !initialized_ ? "The network is not initialised"
                                                     : Busy()      ? "An ad is already showing"
                                                                   : "No rewarded video to show"});
    return;
  }
  if (settings_.behaviour == AdsBehaviour::FailShow) {
    // The failing show uses up the video at once, so another show in the meantime is refused. With
    // the defaults the failure is posted after 0.3 s and the next load takes 0.5 s more.
    SetRewardedAvailable(false);
    After(settings_.failDelay, [this] {
      FailShow(AdFormat::RewardedVideo, {kErrorShowFailed, "The video could not be played"});
      LoadRewardedVideo();
    });
    return;
  }
  // Availability must be cleared before the ad opens: LoadRewardedVideo returns early while it is
  // set, so Finish could not load the next video.
  SetRewardedAvailable(false);
  OpenLater(AdFormat::RewardedVideo, placement);
}

void LocalAdNetwork::OpenLater(AdFormat format, const std::string& placement) {
  auto open = [this, format, placement] {
    opening_ = false;
    const bool rewarded = format == AdFormat::RewardedVideo;
    // A rewarded video that cannot be drawn is spent, so the next is loaded here; after a failed
    // interstitial the caller has to load again.
    if (!Open(format, placement)) {
      FailShow(format, {kErrorNoCreative, "The ad could not be drawn"});
      if (rewarded) LoadRewardedVideo();
      return;
    }
    Post(rewarded ? Event::RvOpened : Event::FsOpened);
    Post(rewarded ? Event::RvStarted : Event::FsShowSucceeded);
  };
  // Without a delay the overlay exists when the show call returns, though the opened events still
  // wait for the frame's end.
  if (settings_.openDelay <= 0.f) {
    open();
    return;
  }
  // Makes Busy() true during the wait, so a second show is refused rather than opening another
  // overlay.
  opening_ = true;
  After(settings_.openDelay, open);
}

// ---- interstitials ----

void LocalAdNetwork::LoadInterstitial() {
  if (!initialized_) {
    Post(Event::FsLoadFailed, {kErrorNotInitialized, "The network is not initialised"});
    return;
  }
  // A loaded interstitial is announced again without a new load, so a caller waiting for the ready
  // event is still answered.
  if (interstitialReady_) {
    Post(Event::FsReady);
    return;
  }
  if (interstitialLoading_) return;
  interstitialLoading_ = true;
  After(settings_.loadTime, [this] {
    interstitialLoading_ = false;
    if (settings_.behaviour == AdsBehaviour::None) {
      Post(Event::FsLoadFailed, {kErrorNoFill, "No interstitial to fill"});
    } else {
      interstitialReady_ = true;
      Post(Event::FsReady);
    }
  });
}

void LocalAdNetwork::ShowInterstitial() {
  if (!interstitialReady_ || Busy()) {
    FailShow(AdFormat::Interstitial,
             {kErrorNoFill, Busy() ? "An ad is already showing" : "No interstitial is ready"});
    return;
  }
  interstitialReady_ = false;
  if (settings_.behaviour == AdsBehaviour::FailShow) {
    After(settings_.failDelay,
          [this] { FailShow(AdFormat::Interstitial, {kErrorShowFailed, "The ad could not be played"}); });
    return;
  }
  OpenLater(AdFormat::Interstitial, "");
}

// ---- on screen ----

bool LocalAdNetwork::Open(AdFormat format, const std::string& placement) {
  GameObject* layout = engine_.resources().LoadTemplate(AdOverlay::TEMPLATE);
  GameObject* made = layout ? engine_.Instantiate(layout) : nullptr;
  AdOverlay* overlay = made ? made->GetComponent<AdOverlay>() : nullptr;
  if (!overlay) {
    Debug::LogError(std::string("Ad network: no ad layout at ") + AdOverlay::TEMPLATE);
    if (made) engine_.Destroy(made);
    return false;
  }
  engine_.DontDestroyOnLoad(made);
  if (auto* canvas = made->GetComponent<Canvas>()) canvas->SetSortingOrder(AdOverlay::kSortingOrder);
  overlay->format = format;
  // Numbered from 0 and counted only once the layout is known to work, so a failed open leaves
  // AdsShown() unchanged.
  overlay->creative = shownCount_++;
  overlay->placement = placement;
  std::weak_ptr<LocalAdNetwork*> alive = self_;
  auto act = [alive](void (LocalAdNetwork::*method)()) {
    return [alive, method] {
      if (auto life = alive.lock(); life && *life) ((*life)->*method)();
    };
  };
  overlay->onClose = act(&LocalAdNetwork::CloseRequested);
  overlay->onBack = act(&LocalAdNetwork::CloseRequested);
  overlay->onClick = [alive] {
    auto life = alive.lock();
    LocalAdNetwork* n = life ? *life : nullptr;
    AdOverlay* o = n ? n->Shown() : nullptr;
    if (!o) return;
    if (o->format == AdFormat::RewardedVideo) {
      n->Post(Event::RvClicked, {}, n->PlacementFor(o->placement));
    } else {
      n->Post(Event::FsClicked);
    }
  };
  overlay->onFrame = [alive](float dt) {
    if (auto life = alive.lock(); life && *life) (*life)->Frame(dt);
  };
  overlay_ = overlay;
  elapsed_ = 0.f;
  ended_ = false;
  overlay->Present(0.f, format == AdFormat::RewardedVideo ? settings_.rewardedLength : settings_.interstitialLength,
                   false);
  return true;
}

void LocalAdNetwork::Frame(float dt) {
  AdOverlay* o = Shown();
  if (!o || paused_) return;
  bool rewarded = o->format == AdFormat::RewardedVideo;
  float length = rewarded ? settings_.rewardedLength : settings_.interstitialLength;
  // With the defaults a rewarded video can be closed from 1 s and ends at 5 s, an interstitial can
  // be closed from 2 s. Clamping to the length holds the progress at the end while an interstitial
  // stays up.
  elapsed_ = std::min(length, elapsed_ + dt);
  float closeDelay = rewarded ? settings_.rewardedCloseDelay : settings_.interstitialCloseDelay;
  o->Present(elapsed_, length, elapsed_ + 1e-4f >= closeDelay);
  // ended_ lets the end be handled once, though an interstitial on its end card still gets frames.
  if (elapsed_ + 1e-4f < length || ended_) return;
  ended_ = true;
  // The video played to its end: a rewarded one grants its reward and closes, as
  // its player would close it; an interstitial waits on its end card to be closed.
  if (rewarded) Finish(true);
}

void LocalAdNetwork::CloseRequested() {
  AdOverlay* o = Shown();
  if (!o || !o->Closable()) return;
  Finish(o->format == AdFormat::RewardedVideo && ended_);
}

void LocalAdNetwork::Finish(bool rewarded) {
  AdOverlay* o = Shown();
  if (!o) return;
  AdFormat format = o->format;
  std::string placement = o->placement;
  engine_.Destroy(o->gameObject());
  // Cleared at once so that Busy() is false and a second close in the same frame finds nothing to
  // finish.
  overlay_ = nullptr;
  if (format == AdFormat::RewardedVideo) {
    ++(rewarded ? counts_.rewardedPlayed : counts_.rewardedClosedEarly);
    // A full play posts ended, rewarded and closed in that order, so the reward reaches the game
    // before the close; an early exit posts only closed.
    if (rewarded) {
      Post(Event::RvEnded);
      Post(Event::RvRewarded, {}, PlacementFor(placement));
    }
    Post(Event::RvClosed);
    LoadRewardedVideo();
  } else {
    ++counts_.interstitialsClosed;
    Post(Event::FsClosed);
  }
}

}  // namespace ringfall::services
