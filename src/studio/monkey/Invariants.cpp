#include "studio/monkey/Invariants.h"

#include "app/Counted.h"
#include "core/Gameplay.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "services/AdOverlay.h"
#include "services/LocalAdNetwork.h"
#include "services/UITuning.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "studio/monkey/AdSwitcher.h"
#include "studio/monkey/ShownNumbers.h"

namespace ringfall::studio::detail {

using namespace platform;

namespace {

// A screen closed but still shown after this many frames is left over (the
// longest out-animation takes half a second).
constexpr int kStrayFrames = 2 * kFps;
// The gameplay screen may be missing this long while it reloads.
constexpr int kNoGameplayFrames = 3 * kFps;
// A number shown may disagree with the game this long while its screen catches up.
constexpr int kCatchUpFrames = 3;

}  // namespace

void Invariants::OnLaunch() {
  seenGameplay_ = false;
  noGameplay_ = 0;
  stray_.clear();
  lastGameplay_ = 0;
  wrong_.clear();
  wrongFrames_ = 0;
}

// The screen (or overlay) a touch must land on now, and whether it may land on nothing.
bool Invariants::TouchReachesTheTop(Vector2 p) {
  SceneManager* m = soak_.Find<SceneManager>();
  if (!m) return true;
  Graphic* hit = EventSystem::RaycastGraphic(p);
  const Transform* ht = hit ? hit->transform() : nullptr;
  std::string where = hit ? hit->gameObject()->name() + " of " + ScreenName(ScreenOf(ht)) : "nothing";
  auto fail = [&](const std::string& top) {
    soak_.Break("a touch at (" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) +
                ") reached " + where + " under " + top);
    return false;
  };
  // Overlays above every screen take it first.
  if (services::AdOverlay* ad = soak_.network ? soak_.network->Shown() : nullptr)
    return ht && Under(ht, ad->gameObject()) ? true : fail("the ad");
  // A studio build's tuning panel lies above every screen on purpose.
  if (Velmar::UITuning* tuning = soak_.Find<Velmar::UITuning>(); tuning && ht && Under(ht, tuning->gameObject()))
    return true;
  if (LoadingShield* l = m->loadingShield.Get(); l && l->gameObject()->activeSelf())
    return ht && Under(ht, l->gameObject()) ? true : fail("the loading shield");
  if (m->SplashShown()) return true;  // the splash takes nothing; nothing is up to take it
  SceneShield* shield = m->popupShield.Get();
  const bool shieldUp = shield && shield->gameObject()->activeSelf();
  SceneBase* screen = ht ? ScreenOf(ht) : nullptr;
  // A screen on its way out (no longer listed, still shown) lies above what it uncovers.
  auto closing = [&](SceneBase* s) {
    if (!s) return false;
    for (auto& v : m->VisibleScenes())
      if (v.Get() == s) return false;
    for (auto& v : m->VisiblePopups())
      if (v.Get() == s) return false;
    return true;
  };
  if (!m->VisiblePopups().empty() || shieldUp) {
    Popup* top = m->VisiblePopups().empty() ? nullptr : m->VisiblePopups().back().Get();
    if (ht && ((top && Under(ht, top->gameObject())) || (shield && Under(ht, shield->gameObject())) ||
               (screen && dynamic_cast<Popup*>(screen) && closing(screen))))
      return true;
    return fail(top ? "the popup " + ScreenName(top) : "the popup shield");
  }
  const auto& scenes = m->VisibleScenes();
  if (scenes.empty()) return true;
  SceneBase* top = scenes.back().Get();
  if (!top) return true;
  if (screen == top || closing(screen)) return true;
  // Home and the game itself leave their open parts to what lies below (none of it takes touches).
  const bool covers = top->id != SceneID::Home && top->id != SceneID::Gameplay;
  if (!hit && !covers) return true;
  return fail("the screen " + ScreenName(top));
}

void Invariants::Check() {
  SceneManager* m = soak_.Find<SceneManager>();
  if (!m) return;
  // The lists: every entry alive, shown and listed once; only the top popup shown.
  std::set<const SceneBase*> listed;
  int gameplayListed = 0;
  for (auto& ref : m->VisibleScenes()) {
    Scene* s = ref.Get();
    if (!s || !Live(s)) return soak_.Break("a visible scene is gone");
    if (!listed.insert(s).second) return soak_.Break("the scene " + ScreenName(s) + " is listed twice");
    if (!s->gameObject()->activeInHierarchy()) return soak_.Break("the visible scene " + ScreenName(s) + " is hidden");
    gameplayListed += s->id == SceneID::Gameplay;
  }
  if (gameplayListed > 1) return soak_.Break("the gameplay screen is listed twice");
  const auto& popups = m->VisiblePopups();
  for (size_t i = 0; i < popups.size(); ++i) {
    Popup* p = popups[i].Get();
    if (!p || !Live(p)) return soak_.Break("a visible popup is gone");
    if (!listed.insert(p).second) return soak_.Break("the popup " + ScreenName(p) + " is listed twice");
    const bool active = p->gameObject()->activeInHierarchy();
    if (i + 1 < popups.size() && active && !m->Busy())
      return soak_.Break("two popups shown at once: " + ScreenName(p) + " under " + ScreenName(popups.back().Get()));
  }
  // Exactly one gameplay screen (none only while it reloads).
  int games = 0;
  for (GameplayScene* g : soak_.engine->FindObjectsOfType<GameplayScene>(true)) games += Live(g);
  if (games > 1) return soak_.Break(std::to_string(games) + " gameplay screens");
  if (games == 1) {
    seenGameplay_ = true;
    noGameplay_ = 0;
  } else if (seenGameplay_ && ++noGameplay_ > kNoGameplayFrames) {
    return soak_.Break("no gameplay screen for " + std::to_string(kNoGameplayFrames) + " frames");
  }
  // No screen left over from a closed one.
  for (SceneBase* s : soak_.engine->FindObjectsOfType<SceneBase>(true)) {
    if (!Live(s)) continue;
    if (m->GetLoadedScene(s->id) != s && !m->Busy())
      return soak_.Break("the screen " + s->gameObject()->name() + " is not registered");
    const uint64_t id = s->InstanceId();
    if (s->gameObject()->activeInHierarchy() && !listed.count(s)) {
      if (++stray_[id] > kStrayFrames) return soak_.Break("the closed screen " + ScreenName(s) + " is still shown");
    } else {
      stray_.erase(id);
    }
  }
  CheckProgress();
  if (soak_.report.brokenAt >= 0) return;
  // A number shown follows the game a frame or two late (its screen reads the
  // kept value in its own update); one that stays wrong is wrong.
  std::string wrong = WrongShownNumber();
  wrongFrames_ = wrong.empty() ? 0 : wrong == wrong_ ? wrongFrames_ + 1 : 1;
  wrong_ = std::move(wrong);
  if (wrongFrames_ > kCatchUpFrames) soak_.Break(wrong_);
}

void Invariants::CheckProgress() {
  Profile* p = soak_.Find<Profile>();
  ShopManager* shop = soak_.Find<ShopManager>();
  if (!p || !shop) return;
  if (p->Level() < level_)
    return soak_.Break("the level went back from " + std::to_string(level_) + " to " + std::to_string(p->Level()));
  level_ = p->Level();
  std::set<std::string> owned;
  int videoSkins = 0;
  for (const BallSkin& s : shop->BallSkins())
    if (p->BallSkinOwned(s.id)) {
      owned.insert(s.id);
      if (s.price < 0) ++videoSkins;
    }
  for (const std::string& id : owned_)
    if (!owned.count(id)) return soak_.Break("the owned skin " + id + " was lost");
  const bool newSkin = owned.size() > owned_.size();
  if (p->CoinAmount() < coins_ && !newSkin)
    return soak_.Break("coins went down from " + std::to_string(coins_) + " to " + std::to_string(p->CoinAmount()) +
                       " with nothing bought");
  coins_ = p->CoinAmount();
  if (videoSkins > videoSkins_) grants_ += videoSkins - videoSkins_;
  videoSkins_ = videoSkins;
  owned_ = std::move(owned);
  // A revive: the lost game goes on.
  if (Gameplay* g = Gameplay::Instance()) {
    const uint64_t id = g->InstanceId();
    if (id == lastGameplay_ && wasLost_ && g->IsPlaying()) {
      ++grants_;
      soak_.Count("revived");
    }
    lastGameplay_ = id;
    wasLost_ = g->IsLost();
  }
  // A video is reported watched exactly when its caller is told so.
  if (ads_.WatchedEvents() != ads_.WatchedAnswers())
    return soak_.Break(app::Counted(ads_.WatchedEvents(), "video", "videos") + " reported watched, " +
                       std::to_string(ads_.WatchedAnswers()) + " answered watched");
  if (grants_ > ads_.Earned())
    return soak_.Break(app::Counted(grants_, "reward", "rewards") + " granted for " +
                       app::Counted(ads_.Earned(), "video", "videos") + " played to their end");
}

}  // namespace ringfall::studio::detail
