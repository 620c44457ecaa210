#pragma once
// Shown over the finished level after a win: the level just completed, the
// run's score, and below it the ball skin the next level unlocks or one that
// has just been unlocked (which can be taken into use at once), or else the
// cross-promotion's video when one is prepared, or else the level's result. The
// coins the win earned fly as "+N" into the coin counter at the top. Its buttons
// lead to the next level, and so does the back key (the screen has no other way out).
// Once the coins have landed, and while a rewarded video can be had, it offers to
// multiply them ("x3", Config::CoinsVideoMultiplier) above NEXT: a watched video
// adds the coins again (multiplier - 1 times) and they fly in the same way; any
// other answer changes nothing and leaves the offer. One offer per win.
#include <any>
#include <optional>

#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/BallSkin.h"
#include "services/MiniXPromoView.h"
#include "services/RewardedVideoState.h"
#include "shell/SceneBase.h"

namespace Velmar {

class UIComplete : public Scene {
  RF_COMPONENT(UIComplete)
 public:
  UIComplete() { aliveAfterClose = true; }

  ringfall::platform::Ref<ringfall::platform::Text> levelText;
  ringfall::platform::Ref<ringfall::platform::Text> scoreText;
  ringfall::platform::Ref<ringfall::platform::RectTransform> scoreRT;
  ringfall::platform::Ref<ringfall::platform::RectTransform> completeRT;
  ringfall::platform::Ref<ringfall::platform::RectTransform> nextBall;
  ringfall::platform::Ref<ringfall::platform::Image> nextBallImage;
  ringfall::platform::Ref<ringfall::platform::Text> nextBallText;
  ringfall::platform::Ref<ringfall::platform::RectTransform> newBall;
  ringfall::platform::Ref<ringfall::platform::Image> newBallImage;
  ringfall::platform::Ref<ringfall::platform::RectTransform> shineRT;
  ringfall::platform::Ref<MiniXPromoView> miniXPromoView;
  // With neither a skin nor a video: the level's result (its rings, the best run).
  ringfall::platform::Ref<ringfall::platform::RectTransform> resultRT;
  ringfall::platform::Ref<ringfall::platform::Text> ringsText;
  ringfall::platform::Ref<ringfall::platform::Text> bestText;
  // The wallet: counter and its number; the "+N" that flies into it.
  ringfall::platform::Ref<ringfall::platform::RectTransform> coinCounter;
  ringfall::platform::Ref<ringfall::platform::Text> coinText;
  ringfall::platform::Ref<ringfall::platform::RectTransform> coinFly;
  ringfall::platform::Ref<ringfall::platform::Text> coinFlyText;
  // The offer to multiply the win's coins: its button and the "x3" on it.
  ringfall::platform::Ref<ringfall::platform::RectTransform> multiplyButton;
  ringfall::platform::Ref<ringfall::platform::Text> multiplyText;
  std::optional<ringfall::BallSkin> nextBallSkin;
  std::optional<ringfall::BallSkin> newBallSkin;
  float animationTime = 0.35f;
  // Where the "+N" pops up (anchored like the counter) and how its flight goes.
  static constexpr ringfall::platform::Vector2 kCoinFlyFrom{-540.f, -640.f};
  static constexpr float kCoinPopDelay = 0.45f, kCoinPopTime = 0.3f, kCoinFlyTime = 0.55f;

  void Init(const std::any& data) override;
  void UseNow();
  void Next();
  void OnBackButtonPressed() override { Next(); }
  // The offer's button: asks for the video (once at a time).
  void MultiplyCoins();
  void Update() override;

  // The offer of this showing: none (no coins, no multiplier), waiting for the
  // coins to land and a video to be had, shown, its video asked for (NEXT and the
  // back key wait for the answer), or taken.
  enum class CoinsOffer { None, Waiting, Shown, Asked, Taken };
  CoinsOffer CoinsOfferState() const { return coinsOffer; }
  // What a watched video adds to a win of `coins`: coins x (multiplier - 1).
  static int CoinsVideoExtra(int coins, int multiplier);
  static constexpr float kOfferPopTime = 0.3f;
  void RemapReferences(const ringfall::platform::Remapper& r) override;

 private:
  void ShowPanel(ringfall::platform::RectTransform* panel);
  void MoveComplete(float y);
  void PopScore();
  void ShowCoins();
  void FlyCoins();
  void CoinsArrived();
  void SetCoinText(int coins);
  // "+amount" pops up under the title (or over `from`) and flies into the
  // wallet, which then shows coinsShown.
  void PopCoins(int amount, const ringfall::platform::RectTransform* from = nullptr);
  void OfferCoinsVideo(int won);
  void ShowCoinsOffer();
  void OnCoinsVideo(int askedShowing, int extra, int level, ringfall::RewardedVideoState state);
  ringfall::platform::Tween coinTween;
  ringfall::platform::Tween coinShrink;  // the "+N" getting smaller on its way
  int coinsShown = 0;
  ringfall::platform::Tween shineTween;
  ringfall::platform::Tween panelTween;
  bool leaving = false;
  CoinsOffer coinsOffer = CoinsOffer::None;
  int showing = 0;  // counts the showings, so an answer knows the win it was asked for
  int wonLevel = 0;
  int coinsExtra = 0;
  bool coinsLanded = false;
  bool nextOnAnswer = false;
  ringfall::platform::Tween offerTween;
};

}  // namespace Velmar

namespace ringfall {
using Velmar::UIComplete;
}
