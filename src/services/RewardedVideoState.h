#pragma once
// The outcome of a rewarded-video request, as the caller of
// Ads::ShowRewardedVideo receives it. Callers grant their reward only on Watched.
#include <cstdint>

namespace ringfall {

enum class RewardedVideoState : int32_t {
  // Closed before it ended and before a reward was granted; also the answer to
  // a request made while another one is still pending.
  Closed = 0,
  // Nothing could be shown: refused at once.
  NotReady = 1,
  // An ad was chosen but could not be shown (or never opened in time).
  Failed = 2,
  // Played to its end or granted its reward, or the substitute interstitial was closed.
  Watched = 3,
};

inline const char* RewardedVideoStateName(RewardedVideoState s) {
  switch (s) {
    case RewardedVideoState::Closed:
      return "Closed";
    case RewardedVideoState::NotReady:
      return "NotReady";
    case RewardedVideoState::Failed:
      return "Failed";
    case RewardedVideoState::Watched:
      return "Watched";
  }
  return "Unknown";
}

}  // namespace ringfall
