/*
 * Serves one rewarded-video request at a time: ShowRewardedVideo stores the caller's callback, the
 * SDK's events move the request along, and a close, a failure or the time-out in Update takes the
 * callback out and answers it. An interstitial standing in for the video shares this path, marked
 * by interstitialAsRewardedVideo. A show given up at its time-out is remembered in lateShow, which
 * keeps its events apart from live requests. Init has to run first, since no ad counts as
 * available before it.
 */
#include "services/Ads.h"

#include <utility>

#include "foundation/Config.h"
#include "foundation/ScreenRequests.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "services/AdMediation.h"
#include "services/Analytics.h"
#include "services/Guarded.h"
#include "services/ServiceHost.h"
#include "services/Toast.h"

namespace ringfall {

using platform::Debug;
using platform::Ref;
using platform::Time;

namespace {
constexpr const char* kSdk = "Ads: the ad-mediation SDK";

void Log(const std::string& name) {
  if (Analytics* a = Analytics::Instance()) a->LogEvent(name);
}
void Log(const std::string& name, const std::string& place) {
  if (Analytics* a = Analytics::Instance()) a->LogEvent(name, "place", place);
}
void ShowShield() {
  if (ScreenRequests* s = ScreenRequests::Instance()) s->ShowLoading(true, 0.7f, nullptr);
}
void HideShield() {
  if (ScreenRequests* s = ScreenRequests::Instance()) s->HideLoading();
}
// Calls the caller's callback; an error it throws stays with the caller.
void Answer(std::function<void(RewardedVideoState)> callback, RewardedVideoState state) {
  if (!callback) return;
  // The observer hears the outcome before the caller does.
  if (Ads::AnswerObserver) Ads::AnswerObserver(state);
  services::Guarded("Ads: a rewarded video's callback", [&] { callback(state); });
}
}  // namespace

// Null while no engine is current; the callers then leave the SDK alone.
services::AdMediation* Ads::Sdk() const {
  if (!platform::Engine::HasCurrent()) return nullptr;
  return &services::ServiceHost::Current().ads();
}

// ---- start ----

void Ads::Init(const std::string& appKey) {
  if (initialized) return;
  services::AdMediation* sdk = Sdk();
  if (!sdk) return;
  // The handlers go in before the SDK is initialised, so that events raised from then on find them
  // in place.
  Subscribe(*sdk);
  services::Guarded(kSdk, [&] { sdk->SetUserId(sdk->AdvertiserId()); });
  services::Guarded(kSdk, [&] { sdk->Init(appKey); });
  if (interstitialLoadDelayTime > 0.f) {
    LoadInterstitialWithDelay(interstitialLoadDelayTime);
  } else {
    LoadInterstitial();
  }
  // A call that returned early for want of an SDK leaves this false, so Init can be called again.
  initialized = true;
  services::Guarded(kSdk, [&] { sdk->ValidateIntegration(); });
}

void Ads::Subscribe(services::AdMediation& sdk) {
  // Handlers hold the component weakly: an event after it is gone does nothing.
  Ref<Ads> self(this);
  // Turns a member function into a handler that passes on whatever arguments its event carries, so
  // one helper fits all the signatures below.
  auto bind = [self](auto method) {
    return [self, method](auto&&... args) {
      if (Ads* a = self.Get()) (a->*method)(std::forward<decltype(args)>(args)...);
    };
  };
  services::RewardedVideoEvents rv;
  rv.showFailed = bind(&Ads::RewardedVideoAdShowFailedEvent);
  rv.opened = bind(&Ads::RewardedVideoAdOpenedEvent);
  rv.closed = bind(&Ads::RewardedVideoAdClosedEvent);
  rv.started = bind(&Ads::RewardedVideoAdStartedEvent);
  rv.ended = bind(&Ads::RewardedVideoAdEndedEvent);
  rv.rewarded = bind(&Ads::RewardedVideoAdRewardedEvent);
  rv.clicked = bind(&Ads::RewardedVideoAdClickedEvent);
  rv.availabilityChanged = bind(&Ads::RewardedVideoAvailabilityChangedEvent);
  services::InterstitialEvents fs;
  fs.ready = bind(&Ads::InterstitialAdReadyEvent);
  fs.loadFailed = bind(&Ads::InterstitialAdLoadFailedEvent);
  fs.opened = bind(&Ads::InterstitialAdOpenedEvent);
  fs.closed = bind(&Ads::InterstitialAdClosedEvent);
  fs.showSucceeded = bind(&Ads::InterstitialAdShowSucceededEvent);
  fs.showFailed = bind(&Ads::InterstitialAdShowFailedEvent);
  fs.clicked = bind(&Ads::InterstitialAdClickedEvent);
  services::Guarded(kSdk, [&] { sdk.Subscribe(std::move(rv), std::move(fs)); });
}

bool Ads::RewardedVideoReady() const {
  if (!initialized) return false;
  services::AdMediation* sdk = Sdk();
  // Stays false when there is no SDK or the query throws.
  bool available = false;
  if (sdk) services::Guarded(kSdk, [&] { available = sdk->IsRewardedVideoAvailable(); });
  return available;
}

// ---- the background interstitial ----

void Ads::LoadInterstitialWithDelay(float waitTime) {
  // A wait on the game clock, then the load; dropped if the component goes first.
  Ref<Ads> self(this);
  platform::Engine::Current().Invoke(this, waitTime, [self] {
    if (Ads* a = self.Get()) a->LoadInterstitial();
  });
}

// Starts a new series of attempts with the count back at zero. requestingInterstitial stays set
// through the retries, which keeps InterstitialValid false until an interstitial is ready or the
// attempts run out.
void Ads::LoadInterstitial() {
  interstitialState = InterstitialState::NotReady;
  nInterstitialAttempts = 0;
  requestingInterstitial = true;
  if (services::AdMediation* sdk = Sdk()) services::Guarded(kSdk, [&] { sdk->LoadInterstitial(); });
}

// Reached from a failed load and from a failed show. If the interstitial was standing in for a
// rewarded video, the failure goes to that request and does not count as an attempt.
void Ads::RetryInterstitial() {
  if (interstitialAsRewardedVideo) {
    OnRewardedVideoFailed();
    interstitialAsRewardedVideo = false;
    Log("fs_as_rw_failed");
    return;
  }
  ++nInterstitialAttempts;
  // With a maximum of 3, a load is followed by two retries: the third failure raises the count to
  // 3 and ends the series.
  if (nInterstitialAttempts < maxInterstitialAttempts) {
    if (services::AdMediation* sdk = Sdk()) services::Guarded(kSdk, [&] { sdk->LoadInterstitial(); });
  } else {
    requestingInterstitial = false;
  }
}

// ---- rewarded requests ----

void Ads::Servable(bool& rewarded, bool& substitute) const {
  // At most one of the two comes back true. The rewarded video wins; the interstitial is asked
  // about only when there is no video, the config allows the swap and no load is in flight.
  rewarded = substitute = false;
  // The SDK is still busy with a show given up at its time-out.
  if (lateShow != LateShow::None) return;
  rewarded = RewardedVideoReady();
  services::AdMediation* sdk = Sdk();
  if (rewarded || !sdk) return;
  Config* config = Config::Instance();
  if (config && config->InterstitialAsRewadedVideo() && InterstitialValid())
    services::Guarded(kSdk, [&] { substitute = sdk->IsInterstitialReady(); });
}

bool Ads::CanShowRewardedVideo() const {
  if (rewardedVideoCallback) return false;
  bool rewarded = false, substitute = false;
  Servable(rewarded, substitute);
  return rewarded || substitute;
}

void Ads::ShowRewardedVideo(const std::string& place, std::function<void(RewardedVideoState)> callback) {
  if (!callback) {
    // A request must be answered to someone: without a callback it could not be told pending.
    Debug::LogError("Ads: a rewarded video was asked for without a callback (place " + place + ")");
    callback = [](RewardedVideoState) {};
  }
  rewardedVideoTriggerPlace = place;
  Log("ad_rw_clicked", place);
  if (rewardedVideoCallback) {
    // Only the new caller is answered; the pending request keeps its callback and goes on.
    Answer(std::move(callback), RewardedVideoState::Closed);
    return;
  }
  services::AdMediation* sdk = Sdk();
  bool rewarded = false, substitute = false;
  Servable(rewarded, substitute);
  if (!rewarded && !substitute) {
    Log("ad_rw_not_available");
    Answer(std::move(callback), RewardedVideoState::NotReady);
    ShowRewardedVideoFailMessage();
    return;
  }
  // The request's state is complete before the SDK is asked to show anything. The outcome starts
  // as Closed and stays so unless an event turns it to Watched, so a video closed early is
  // answered Closed.
  rewardedVideoCallback = std::move(callback);
  rewardedVideoState = RewardedVideoState::Closed;
  // Unscaled time keeps this wait independent of the game clock's speed: a request made at 100 s
  // fails at 108 s if no ad has opened.
  openDeadline = Time::unscaledTime() + kRewardedOpenTimeout;
  ShowShield();
  if (rewarded) {
    services::Guarded(kSdk, [&] { sdk->ShowRewardedVideo(place); });
  } else {
    // Set before the show, because the interstitial's events read it to tell whether a caller is
    // waiting.
    interstitialAsRewardedVideo = true;
    services::Guarded(kSdk, [&] { sdk->ShowInterstitial(); });
  }
}

void Ads::OnRewardedVideoFailed() {
  ShowRewardedVideoFailMessage();
  HideShield();
  openDeadline = -1.f;
  // The member is emptied before the callback runs, so the request no longer counts as pending
  // inside it and a second failure finds nobody to answer.
  Answer(std::exchange(rewardedVideoCallback, nullptr), RewardedVideoState::Failed);
}

// A request the SDK never opens must not hold the shield and its caller for ever.
void Ads::Update() {
  // The waits for the SDK do not count while the app is paused.
  if (appPaused) {
    // Moving the deadline along by each paused frame's length freezes the wait: 5 s left before
    // such a frame are still 5 s after it.
    if (openDeadline >= 0.f) openDeadline += Time::unscaledDeltaTime();
    if (lateDeadline >= 0.f) lateDeadline += Time::unscaledDeltaTime();
  }
  // A late show that has not opened is forgotten after a second wait of 8 s, and requests can be
  // served again. One that has opened blocks them until it closes or fails.
  if (lateShow != LateShow::None && !lateOpened && Time::unscaledTime() >= lateDeadline) LateShowEnded();
  if (openDeadline < 0.f || !rewardedVideoCallback) return;
  if (Time::unscaledTime() < openDeadline) return;
  Debug::LogWarning("Ads: the rewarded video did not open within " + std::to_string(kRewardedOpenTimeout) +
                    " s; the request fails");
  // The SDK may still open it: what it then shows counts for nobody.
  lateShow = interstitialAsRewardedVideo ? LateShow::Interstitial : LateShow::RewardedVideo;
  // The late-show state is set before the caller is answered: a callback that asks again at once
  // then gets NotReady and cannot be mixed up with the old show.
  lateOpened = false;
  lateDeadline = Time::unscaledTime() + kRewardedOpenTimeout;
  if (interstitialAsRewardedVideo) {
    OnRewardedVideoFailed();
    // lateShow carries the kind of show from here on. With the flag cleared, later events of this
    // interstitial answer no request.
    interstitialAsRewardedVideo = false;
    Log("fs_as_rw_failed");
  } else {
    Log("ad_rw_show_failed");
    OnRewardedVideoFailed();
  }
}

void Ads::OnApplicationPause(bool paused) {
  appPaused = paused;
  if (services::AdMediation* sdk = Sdk()) services::Guarded(kSdk, [&] { sdk->OnApplicationPause(paused); });
}

void Ads::OnDestroy() {
  // The SDK outlives the component by a little (it is an engine module): drop its handlers.
  if (initialized)
    if (services::AdMediation* sdk = Sdk()) services::Guarded(kSdk, [&] { sdk->Subscribe({}, {}); });
  Singleton<Ads>::OnDestroy();
}

void Ads::ShowMessage(const std::string& msg) { services::Toast::Show(msg); }

// ---- rewarded video events ----

void Ads::RewardedVideoAdOpenedEvent() {
  // A late opening is only counted, as its request was already answered with Failed.
  if (IsLate(LateShow::RewardedVideo)) {
    LateShowOpened();
    return;
  }
  openDeadline = -1.f;
  Log("ad_rw_shown", rewardedVideoTriggerPlace);
  HideShield();
}

// The ended and rewarded events each settle the outcome on their own, so either order works; the
// answer itself waits for the close.
void Ads::RewardedVideoAdEndedEvent() {
  if (!IsLate(LateShow::RewardedVideo)) rewardedVideoState = RewardedVideoState::Watched;
}

void Ads::RewardedVideoAdRewardedEvent(const services::AdPlacement&) {
  if (!IsLate(LateShow::RewardedVideo)) rewardedVideoState = RewardedVideoState::Watched;
}

void Ads::RewardedVideoAdClosedEvent() {
  if (IsLate(LateShow::RewardedVideo)) {
    LateShowEnded();
    return;
  }
  HideShield();
  openDeadline = -1.f;
  Answer(std::exchange(rewardedVideoCallback, nullptr), rewardedVideoState);
  if (rewardedVideoState == RewardedVideoState::Watched)
    Log(interstitialAsRewardedVideo ? "fs_as_rw_watched" : "ad_rw_watched", rewardedVideoTriggerPlace);
}

void Ads::RewardedVideoAdShowFailedEvent(const services::AdError& error) {
  Debug::Log("Ads: the rewarded video failed to show (" + std::to_string(error.code) + " " + error.description + ")");
  if (IsLate(LateShow::RewardedVideo)) {
    LateShowEnded();
    return;
  }
  Log("ad_rw_show_failed");
  OnRewardedVideoFailed();
}

void Ads::RewardedVideoAdStartedEvent() {}
void Ads::RewardedVideoAdClickedEvent(const services::AdPlacement&) {}
void Ads::RewardedVideoAvailabilityChangedEvent(bool) {}

// ---- interstitial events ----

void Ads::InterstitialAdReadyEvent() {
  // Ends the series of attempts, so the interstitial may now stand in for a video.
  requestingInterstitial = false;
  interstitialState = InterstitialState::Available;
}

void Ads::InterstitialAdLoadFailedEvent(const services::AdError& error) {
  Debug::Log("Ads: an interstitial failed to load (" + std::to_string(error.code) + " " + error.description + ")");
  // The state reads LoadFailed during the retries, until an interstitial is ready or
  // LoadInterstitial starts a new series.
  interstitialState = InterstitialState::LoadFailed;
  RetryInterstitial();
}

// This event and the opened event both count as the opening, whichever comes first: LateShowOpened
// counts a show once, and stopping the deadline twice changes nothing.
void Ads::InterstitialAdShowSucceededEvent() {
  if (IsLate(LateShow::Interstitial)) LateShowOpened();
  if (!interstitialAsRewardedVideo) return;
  openDeadline = -1.f;
  Log("fs_as_rw_shown", rewardedVideoTriggerPlace);
}

void Ads::InterstitialAdShowFailedEvent(const services::AdError& error) {
  Debug::Log("Ads: an interstitial failed to show (" + std::to_string(error.code) + " " + error.description + ")");
  if (IsLate(LateShow::Interstitial)) {
    LateShowEnded();
    RetryInterstitial();
    return;
  }
  Log("ad_fs_show_failed");
  RetryInterstitial();
}

void Ads::InterstitialAdClosedEvent() {
  if (IsLate(LateShow::Interstitial)) LateShowEnded();
  if (interstitialAsRewardedVideo) {
    // Interstitials have no ended or rewarded event, so closing one counts as having watched it.
    rewardedVideoState = RewardedVideoState::Watched;
    RewardedVideoAdClosedEvent();
    // Cleared after the shared close handler, which reads it to report fs_as_rw_watched.
    interstitialAsRewardedVideo = false;
  }
  // The interstitial just shown is spent; the next one is requested with a full set of attempts.
  LoadInterstitial();
}

void Ads::InterstitialAdOpenedEvent() {
  if (IsLate(LateShow::Interstitial)) LateShowOpened();
  if (interstitialAsRewardedVideo) openDeadline = -1.f;
}

void Ads::InterstitialAdClickedEvent() {}

}  // namespace ringfall
