#include "shell/screens/UIComplete.h"

#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/scene/GameObject.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "player/Statistics.h"
#include "services/SoundManager.h"
#include "shell/SceneManager.h"
#include "shell/screens/LevelProgress.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

namespace {
std::shared_ptr<Sprite> SkinPicture(const BallSkin& skin) {
  return Engine::Current().resources().LoadShared<Sprite>("Sprites/" + skin.image);
}
bool ShowScore() {
  Config* c = Config::Instance();
  return c && c->ShowScore;
}
}  // namespace

void UIComplete::MoveComplete(float y) {
  if (auto* rt = completeRT.Get()) rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
}

void UIComplete::Init(const std::any&) {
  leaving = false;
  Profile* profile = Profile::Instance();
  Gameplay* game = Gameplay::Instance();
  int level = profile ? profile->Level() : 1;
  if (auto* t = levelText.Get()) t->SetText("LEVEL " + std::to_string(level - 1));
  if (auto* t = scoreText.Get()) t->SetText(std::to_string(game ? game->Score() : 0));
  if (auto* rt = scoreRT.Get()) rt->SetLocalScale({0, 0, 1});
  if (game) game->HideScore();

  ShopManager* shop = ShopManager::Instance();
  const BallSkin* next = shop ? shop->GetNextBall() : nullptr;
  const BallSkin* fresh = shop ? shop->GetNewBall() : nullptr;
  nextBallSkin = next ? std::optional<BallSkin>(*next) : std::nullopt;
  newBallSkin = fresh ? std::optional<BallSkin>(*fresh) : std::nullopt;
  if (auto* p = nextBall.Get()) p->gameObject()->SetActive(false);
  if (auto* p = newBall.Get()) p->gameObject()->SetActive(false);
  if (auto* p = resultRT.Get()) p->gameObject()->SetActive(false);
  // The best score has taken this run's score already, when the level was won.
  Statistics* stats = Statistics::Instance();
  // A video shown by an earlier showing of this screen is hidden until case C shows one.
  if (auto* v = miniXPromoView.Get()) v->gameObject()->SetActive(false);
  // A panel shrink or a shine from an earlier showing must not carry on into this one.
  panelTween.Kill();
  shineTween.Kill();
  MoveComplete(-890.f);
  ShowCoins();
  OfferCoinsVideo(game ? game->CoinsWon() : 0);

  if (nextBallSkin) {
    RectTransform* panel = nextBall.Get();
    if (panel) panel->gameObject()->SetActive(true);
    if (auto* img = nextBallImage.Get()) img->SetSprite(SkinPicture(*nextBallSkin));
    // A skin unlocks when its level is reached: the level to win is the one before.
    if (auto* t = nextBallText.Get())
      t->SetText("COMPLETE LEVEL " + std::to_string(static_cast<long long>(nextBallSkin->levelToUnlock) - 1) +
                 " TO UNLOCK");
    ShowPanel(panel);
  } else if (newBallSkin) {
    RectTransform* panel = newBall.Get();
    if (panel) panel->gameObject()->SetActive(true);
    if (auto* shine = shineRT.Get())
      shineTween = Tween::RotateBy(shine->transform(), {0, 0, -360.f}, 4.f).SetEase(Ease::Linear).SetLoops(-1);
    if (auto* img = newBallImage.Get()) img->SetSprite(SkinPicture(*newBallSkin));
    ShowPanel(panel);
  } else {
    // Neither skin: the cross-promotion's video when one is prepared, else the
    // score takes the space when it is shown at all.
    if (MiniXPromoView* view = miniXPromoView.Get(); view && view->Play()) {
      MoveComplete(-435.f);
      return;
    }
    MoveComplete(-435.f);
    if (!ShowScore()) {
      // Nothing to present and no score to pop: the level's result, plainly, under the title.
      if (RectTransform* result = resultRT.Get()) {
        result->gameObject()->SetActive(true);
        if (auto* t = ringsText.Get()) t->SetText(std::to_string(game ? LevelProgress::RingsBroken(*game) : 0));
        if (auto* t = bestText.Get()) t->SetText(std::to_string(stats ? stats->BestScore() : 0));
      }
      return;
    }
    if (auto* rt = scoreRT.Get()) {
      rt->SetLocalScale({1, 1, 1});
      rt->SetAnchoredPosition({0, 100});
    }
  }
}

void UIComplete::ShowPanel(RectTransform* panel) {
  MoveComplete(-435.f);
  if (!panel) return;
  panel->SetLocalScale({1, 1, 1});
  if (!ShowScore()) return;
  panelTween = Tween::Scale(panel->transform(), 0.f, animationTime).SetDelay(1.5f).OnComplete([this] { PopScore(); });
}

void UIComplete::PopScore() {
  RectTransform* rt = scoreRT.Get();
  if (!rt) return;
  rt->SetAnchoredPosition({0, 100});
  Tween::Scale(rt->transform(), 1.f, animationTime).SetEase(Ease::OutBack);
}

void UIComplete::SetCoinText(int coins) {
  if (auto* t = coinText.Get()) t->SetText(std::to_string(coins));
}

void UIComplete::ShowCoins() {
  // A flight from an earlier showing must not carry on into this one.
  coinTween.Kill();
  coinShrink.Kill();
  Gameplay* game = Gameplay::Instance();
  Profile* profile = Profile::Instance();
  const int won = game ? game->CoinsWon() : 0;
  coinsShown = profile ? profile->CoinAmount() : 0;
  // Without coins for the win the screen stays as it always was: no wallet.
  if (auto* counter = coinCounter.Get()) {
    counter->gameObject()->SetActive(won > 0);
    counter->SetLocalScale({1, 1, 1});
  }
  SetCoinText(coinsShown - won);
  if (auto* rt = coinFly.Get()) rt->gameObject()->SetActive(won > 0);
  if (won > 0) PopCoins(won);
}

void UIComplete::PopCoins(int amount, const RectTransform* from) {
  coinTween.Kill();
  coinShrink.Kill();
  RectTransform* rt = coinFly.Get();
  if (!rt) return;
  rt->gameObject()->SetActive(true);
  if (auto* t = coinFlyText.Get()) t->SetText("+" + std::to_string(amount));
  rt->SetAnchoredPosition(kCoinFlyFrom);
  rt->SetLocalScale({1, 1, 1});
  if (from) {
    // Over `from`'s middle: the two middles lie as far apart on the canvas as on
    // the screen, in the canvas's units.
    Vector3 a[4], b[4];
    rt->GetScreenCorners(a);
    from->GetScreenCorners(b);
    const float pixels = a[2].x - a[0].x, units = rt->rect().width;
    if (pixels > 0.f && units > 0.f) {
      const float k = units / pixels * 0.5f;
      rt->SetAnchoredPosition(kCoinFlyFrom + Vector2{(b[0].x + b[2].x - a[0].x - a[2].x) * k,
                                                     (b[0].y + b[2].y - a[0].y - a[2].y) * k});
    }
  }
  rt->SetLocalScale({0, 0, 1});
  if (auto* counter = coinCounter.Get()) counter->SetLocalScale({1, 1, 1});
  coinTween = Tween::Scale(rt->transform(), 1.f, kCoinPopTime)
                  .SetDelay(kCoinPopDelay)
                  .SetEase(Ease::OutBack)
                  .OnComplete([this] { FlyCoins(); });
}

void UIComplete::FlyCoins() {
  RectTransform* rt = coinFly.Get();
  RectTransform* counter = coinCounter.Get();
  if (!rt || !counter) return CoinsArrived();
  coinShrink = Tween::Scale(rt->transform(), 0.45f, kCoinFlyTime).SetEase(Ease::InQuad);
  coinTween = Tween::AnchorPos(rt, counter->anchoredPosition(), kCoinFlyTime).SetEase(Ease::InQuad).OnComplete([this] {
    CoinsArrived();
  });
}

void UIComplete::CoinsArrived() {
  coinsLanded = true;
  if (auto* fly = coinFly.Get()) fly->gameObject()->SetActive(false);
  SetCoinText(coinsShown);
  if (auto* sound = SoundManager::Instance()) sound->PlaySFX("coin", 1.f);
  if (auto* counter = coinCounter.Get())
    coinTween = Tween::PunchScale(counter->transform(), {0.22f, 0.22f, 0.f}, 0.4f, 6);
}

void UIComplete::UseNow() {
  if (!newBallSkin) return;
  if (Profile* profile = Profile::Instance()) profile->SetBallSkinName(newBallSkin->id);
  Next();
}

void UIComplete::Next() {
  // One press leads on; a second one while the cover comes must not reload twice.
  if (leaving) return;
  // A video asked for is answered first: the screen leaves once it is.
  if (coinsOffer == CoinsOffer::Asked) {
    nextOnAnswer = true;
    return;
  }
  leaving = true;
  // The promotion's video must not play on into the next level.
  if (MiniXPromoView* view = miniXPromoView.Get()) view->Stop();
  if (SceneManager* m = SceneManager::Instance()) m->CloseAndReloadGameplay(SceneID::Complete);
}

void UIComplete::RemapReferences(const Remapper& r) {
  r(levelText);
  r(scoreText);
  r(scoreRT);
  r(completeRT);
  r(nextBall);
  r(nextBallImage);
  r(nextBallText);
  r(newBall);
  r(newBallImage);
  r(shineRT);
  r(miniXPromoView);
  r(resultRT);
  r(ringsText);
  r(bestText);
  r(coinCounter);
  r(coinText);
  r(coinFly);
  r(coinFlyText);
  r(multiplyButton);
  r(multiplyText);
}

}  // namespace Velmar
