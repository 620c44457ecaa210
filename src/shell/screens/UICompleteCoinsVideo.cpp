// The level-complete screen's offer to multiply the win's coins by a watched
// rewarded video.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/Config.h"
#include "platform/math/Math.h"
#include "platform/scene/GameObject.h"
#include "player/Profile.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "shell/screens/UIComplete.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

int UIComplete::CoinsVideoExtra(int coins, int multiplier) {
  if (coins <= 0 || multiplier <= 1) return 0;
  const int64_t extra = static_cast<int64_t>(coins) * (multiplier - 1);
  return static_cast<int>(std::min<int64_t>(extra, std::numeric_limits<int>::max()));
}

void UIComplete::OfferCoinsVideo(int won) {
  ++showing;
  offerTween.Kill();
  Profile* profile = Profile::Instance();
  wonLevel = profile ? profile->Level() - 1 : 0;
  const Config* config = Config::Instance();
  const int multiplier = config ? config->CoinsVideoMultiplier() : 0;
  coinsExtra = CoinsVideoExtra(won, multiplier);
  coinsLanded = false;
  nextOnAnswer = false;
  coinsOffer = coinsExtra > 0 ? CoinsOffer::Waiting : CoinsOffer::None;
  if (auto* t = multiplyText.Get()) t->SetText("\u00d7" + std::to_string(multiplier));
  if (auto* b = multiplyButton.Get()) {
    b->gameObject()->SetActive(false);
    b->SetLocalScale({0, 0, 1});
  }
}

// The offer comes once the win's coins are in the wallet and a video can be had;
// not beside the cross-promotion's video, which has the screen's middle then.
void UIComplete::Update() {
  if (coinsOffer != CoinsOffer::Waiting || !coinsLanded || leaving) return;
  if (MiniXPromoView* v = miniXPromoView.Get(); v && v->gameObject()->activeSelf()) return;
  Ads* ads = Ads::Instance();
  if (!ads || !ads->CanShowRewardedVideo()) return;
  ShowCoinsOffer();
}

void UIComplete::ShowCoinsOffer() {
  coinsOffer = CoinsOffer::Shown;
  RectTransform* b = multiplyButton.Get();
  if (!b) return;
  b->gameObject()->SetActive(true);
  b->SetLocalScale({0, 0, 1});
  offerTween = Tween::Scale(b->transform(), 1.f, kOfferPopTime).SetEase(Ease::OutBack);
}

void UIComplete::MultiplyCoins() {
  // One request at a time, and none once the screen leads on.
  if (coinsOffer != CoinsOffer::Shown || leaving) return;
  Ads* ads = Ads::Instance();
  if (!ads) return;
  coinsOffer = CoinsOffer::Asked;
  Ref<UIComplete> self(this);
  const int asked = showing, extra = coinsExtra, level = wonLevel;
  ads->ShowRewardedVideo(Ads::PLACE_COINS_MULTIPLIER, [self, asked, extra, level](RewardedVideoState state) {
    if (UIComplete* c = self.Get()) c->OnCoinsVideo(asked, extra, level, state);
  });
}

void UIComplete::OnCoinsVideo(int askedShowing, int extra, int level, RewardedVideoState state) {
  // Each request is answered once: a watched video pays once, whether or not the
  // screen is still there to show it (the player has watched it either way).
  const bool watched = state == RewardedVideoState::Watched;
  Profile* profile = Profile::Instance();
  if (watched && profile) {
    profile->SetCoinAmount(Mathf::SaturatingAdd(profile->CoinAmount(), extra));
    if (Analytics* a = Analytics::Instance()) a->LogEvent(Analytics::CoinsMultipliedEvent(level));
  }
  const bool here = askedShowing == showing && coinsOffer == CoinsOffer::Asked && gameObject()->activeInHierarchy();
  if (!here) {
    // Answered after the screen closed: it has nothing left to show or to do.
    if (askedShowing == showing) coinsOffer = CoinsOffer::None;
    return;
  }
  if (watched) {
    // The coins come out of the offer's button, which makes way for them.
    coinsOffer = CoinsOffer::Taken;
    offerTween.Kill();
    RectTransform* b = multiplyButton.Get();
    coinsShown = profile ? profile->CoinAmount() : coinsShown;
    PopCoins(extra, b);
    if (b) b->gameObject()->SetActive(false);
  } else {
    coinsOffer = CoinsOffer::Shown;
  }
  if (nextOnAnswer) {
    nextOnAnswer = false;
    Next();
  }
}

}  // namespace Velmar
