#include "studio/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "content/GameplayScene.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "services/AdOverlay.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "services/LocalAdNetwork.h"
#include "services/ServiceHost.h"
#include "services/UITuning.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"

namespace ringfall::studio {

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kFps = 60;
// A screen closed but still shown after this many frames is left over (the
// longest out-animation takes half a second).
constexpr int kStrayFrames = 2 * kFps;
// The gameplay screen may be missing this long while it reloads.
constexpr int kNoGameplayFrames = 3 * kFps;
// "Back, then a tap in the middle" rounds a probe may take to reach play.
constexpr int kProbeRounds = 40;
constexpr int kProbeWait = 40;  // frames after each key and tap
const Vector2 kMiddle{540.f, 960.f};

const char* kUsage =
    "usage: ringfall monkey [--minutes M] [--seed S] [--ads ok|none|fail-load|fail-show|mixed]\n"
    "                       [--data-dir D] [--quiet]\n"
    "  Random taps, holds, drags, back keys and pauses over every screen, headless at\n"
    "  60 frames a second of game time, with the shell's invariants checked after every\n"
    "  frame. Exits 0 when none broke, 1 at the first break (with the seed and frame).\n";

// A scratch data folder, removed at the end unless one was given.
class Folder {
 public:
  explicit Folder(fs::path given) : path_(std::move(given)) {
    if (!path_.empty()) {
      std::error_code ec;
      fs::create_directories(path_, ec);
      return;
    }
    std::string tmpl = (fs::temp_directory_path() / "ringfall-monkey-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    owned_ = !path_.empty();
  }
  ~Folder() {
    if (!owned_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool owned_ = false;
};

bool Live(const Component* c) {
  const GameObject* o = c ? c->gameObject() : nullptr;
  return o && !o->IsTemplate() && !o->IsDestroyed();
}

bool Under(const Transform* t, const GameObject* root) {
  for (; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

// The screen a graphic belongs to, if any.
SceneBase* ScreenOf(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* s = t->gameObject()->GetComponent<SceneBase>()) return s;
  return nullptr;
}

std::string ScreenName(const SceneBase* s) { return s ? SceneNames::GetSceneName(s->id) : std::string("nothing"); }

class Monkey {
 public:
  Monkey(const MonkeyOptions& o, MonkeyReport& r) : options_(o), report_(r), rng_(o.seed), folder_(o.dataDir) {}

  void Run() {
    if (folder_.path().empty()) return Break("no data folder could be made");
    if (!options_.ads) {
      // Mixed ads: the interstitial may stand in for a missing video.
      remote_ = folder_.path() / "monkey-remote.json";
      Files::WriteText(remote_, R"({"interstitial_as_rewarded_video": true})");
    }
    Ads::AnswerObserver = [this](RewardedVideoState s) {
      Count(AnswerName(s));
      watchedAnswers_ += s == RewardedVideoState::Watched;
    };
    Analytics::EventObserver = [this](const std::string& name) {
      watchedEvents_ += name == "ad_rw_watched" || name == "fs_as_rw_watched";
    };
    LogCapture log;
    Launch();
    const long total = static_cast<long>(options_.minutes * 60.0 * kFps);
    nextProbe_ = Int(10, 25) * kFps;
    nextAdChange_ = 0;
    for (frame_ = 0; frame_ < total && report_.brokenAt < 0; ++frame_) {
      if (engine_->QuitRequested()) {
        Enter("exit (the game quit and was started again)");
        Launch();
      }
      Plan();
      const bool ok = Act();
      if (!ok) break;
      engine_->Tick();
      report_.frames = frame_ + 1;
      Observe();
      if (report_.brokenAt < 0) CheckInvariants();
      for (const LogEntry& e : log.Entries())
        if (e.level == LogLevel::Error) {
          Break("an error line in the log: " + e.message);
          break;
        }
      log.Clear();
    }
    FinishAds();
    Ads::AnswerObserver = nullptr;
    Analytics::EventObserver = nullptr;
    if (Profile* p = Find<Profile>()) report_.levelReached = p->Level();
    engine_.reset();
    report_.clean = report_.brokenAt < 0;
  }

 private:
  // ---- the game ----

  // The service of that type if the game has made it (the monkey makes none).
  template <class T>
  T* Find() const {
    return engine_ ? engine_->FindObjectOfType<T>() : nullptr;
  }

  void Launch() {
    FinishAds();
    engine_.reset();
    EngineOptions eo;
    eo.seed = options_.seed + static_cast<uint32_t>(report_.launches);
    eo.dataDir = folder_.path();
    eo.headless = true;
    engine_ = std::make_unique<Engine>(eo);
    services::ServiceOptions so;
    so.remoteConfig = remote_.string();
    so.analyticsUrl.clear();
    so.ads = options_.ads.value_or(services::AdsBehaviour::Ok);
    services::Configure(*engine_, so);
    content::RegisterGameContent(*engine_);
    content::LoadBootScene(*engine_);
    ++report_.launches;
    network_ = dynamic_cast<services::LocalAdNetwork*>(&services::ServiceHost::Of(*engine_).ads());
    plan_.clear();
    down_ = false;
    paused_ = false;
    probing_ = false;
    seenGameplay_ = false;
    noGameplay_ = 0;
    stray_.clear();
    lastGameplay_ = 0;
    lastState_.clear();
    lateSeen_ = 0;
  }

  // What the ad network did in the launch that ends, into the report.
  void FinishAds() {
    if (!network_) return;
    const services::LocalAdCounts& c = network_->counts();
    report_.adOutcomes["ad played to its end"] += c.rewardedPlayed;
    report_.adOutcomes["ad closed early"] += c.rewardedClosedEarly;
    report_.adOutcomes["substitute interstitial closed"] += c.interstitialsClosed;
    report_.adOutcomes["show failed in the network"] += c.showsFailed;
    earnedBefore_ += c.rewardedPlayed + c.interstitialsClosed;
    network_ = nullptr;
  }
  int Earned() const {
    const services::LocalAdCounts* c = network_ ? &network_->counts() : nullptr;
    return earnedBefore_ + (c ? c->rewardedPlayed + c->interstitialsClosed : 0);
  }

  static std::string AnswerName(RewardedVideoState s) {
    switch (s) {
      case RewardedVideoState::Watched:
        return "answered watched";
      case RewardedVideoState::Closed:
        return "answered closed";
      case RewardedVideoState::NotReady:
        return "answered not available";
      case RewardedVideoState::Failed:
        return "answered failed";
    }
    return "answered ?";
  }
  void Count(const std::string& what) { ++report_.adOutcomes[what]; }

  // ---- randomness ----

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  Vector2 AnyPoint() {
    const InputState& in = engine_->input();
    return {Float(0.f, static_cast<float>(in.screenWidth())), Float(0.f, static_cast<float>(in.screenHeight()))};
  }

  // ---- what to do next ----

  using Act_ = std::function<bool()>;  // false: stop (the run broke)

  void Wait(int frames) {
    for (int i = 0; i < frames; ++i) plan_.push_back(nullptr);
  }
  void Then(Act_ a) { plan_.push_back(std::move(a)); }
  void Down(Vector2 p) {
    Then([this, p] {
      if (!TouchReachesTheTop(p)) return false;
      engine_->input().FingerDown(0, p);
      down_ = true;
      at_ = p;
      return true;
    });
  }
  void Move(Vector2 p) {
    Then([this, p] {
      engine_->input().FingerMove(0, p);
      at_ = p;
      return true;
    });
  }
  void Up() {
    Then([this] {
      engine_->input().FingerUp(0, at_);
      down_ = false;
      return true;
    });
  }
  void Key() {
    Then([this] {
      engine_->input().KeyDown(KeyCode::Escape);
      return true;
    });
    Then([this] {
      engine_->input().KeyUp(KeyCode::Escape);
      return true;
    });
  }
  void Tap(Vector2 p) {
    Down(p);
    Up();
  }

  // A button somewhere on screen, covered or not (what lies under a cover must not take it).
  std::optional<Vector2> AnyButton() {
    std::vector<Vector2> at;
    for (Canvas* c : Canvas::RootCanvases())
      c->Walk([&](const UINode& n) {
        for (auto& comp : n.object->Components()) {
          auto* s = dynamic_cast<Selectable*>(comp.get());
          if (!s || !s->IsActiveAndEnabled()) continue;
          // The exit button ends the game; it is pressed now and then, not as often as the rest.
          if (n.object->name() == "ExitButton" && !Chance(0.1)) continue;
          Vector2 centre = n.rect.center();
          Vector3 p = n.toScreen.MultiplyPoint({centre.x, centre.y, 0});
          const InputState& in = engine_->input();
          // A finger touches the screen only (the badge waits off its edge).
          if (p.x < 0.f || p.y < 0.f || p.x >= static_cast<float>(in.screenWidth()) ||
              p.y >= static_cast<float>(in.screenHeight()))
            continue;
          at.push_back({p.x, p.y});
        }
      });
    if (at.empty()) return std::nullopt;
    return at[static_cast<size_t>(Int(0, static_cast<int>(at.size()) - 1))];
  }

  void Plan() {
    if (!plan_.empty()) return;
    if (frame_ >= nextAdChange_ && !options_.ads && network_) ChangeAds();
    if (frame_ >= nextProbe_) return StartProbe();
    Wait(Int(0, 30));
    const int pick = Int(0, 99);
    if (pick < 40) {
      if (auto b = AnyButton()) {
        const InputState& in = engine_->input();
        Vector2 p = *b + Vector2{Float(-12.f, 12.f), Float(-12.f, 12.f)};
        p.x = std::clamp(p.x, 0.f, static_cast<float>(in.screenWidth() - 1));
        p.y = std::clamp(p.y, 0.f, static_cast<float>(in.screenHeight() - 1));
        Tap(p);
        return;
      }
      Tap(AnyPoint());
    } else if (pick < 55) {
      Tap(AnyPoint());
    } else if (pick < 72) {
      Down(Chance(0.5) ? kMiddle + Vector2{Float(-300.f, 300.f), Float(-500.f, 500.f)} : AnyPoint());
      Wait(Int(2, 150));
      Up();
    } else if (pick < 82) {
      Vector2 from = AnyPoint(), to = AnyPoint();
      Down(from);
      const int steps = Int(3, 40);
      for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Up();
    } else if (pick < 92) {
      Key();
    } else if (pick < 96) {
      Then([this] {
        engine_->SetPaused(true);
        paused_ = true;
        return true;
      });
      Wait(Int(5, 200));
      Then([this] {
        engine_->SetPaused(false);
        paused_ = false;
        return true;
      });
    } else {
      // Two taps at once on the same button, as a quick double tap does.
      if (auto b = AnyButton()) {
        Tap(*b);
        Tap(*b);
      }
    }
  }

  // Mixed ads: what the network does changes every few seconds.
  void ChangeAds() {
    nextAdChange_ = frame_ + Int(3, 15) * kFps;
    const int b = Int(0, 9);
    network_->SetBehaviour(b < 5    ? services::AdsBehaviour::Ok
                           : b < 7  ? services::AdsBehaviour::FailShow
                           : b < 8  ? services::AdsBehaviour::FailLoad
                                    : services::AdsBehaviour::None);
    const int d = Int(0, 9);
    // Mostly at once, sometimes slow, now and then past the game's time-out.
    network_->SetOpenDelay(d < 6 ? 0.f : d < 8 ? Float(0.2f, 3.f) : Ads::kRewardedOpenTimeout + Float(0.2f, 4.f));
  }

  // ---- the probe: back, then a tap in the middle, until play ----

  void StartProbe() {
    probing_ = true;
    probeFrames_ = 0;
    probeRound_ = 0;
    probeLevel_ = Find<Profile>() ? Find<Profile>()->Level() : 0;
    ++report_.probes;
    if (down_) Up();
    if (paused_)
      Then([this] {
        engine_->SetPaused(false);
        paused_ = false;
        return true;
      });
    ProbeRound();
  }
  void ProbeRound() {
    ++probeRound_;
    Key();
    Wait(kProbeWait);
    Tap(kMiddle);
    Wait(kProbeWait);
  }
  bool InPlay() {
    SceneManager* m = Find<SceneManager>();
    Gameplay* g = Gameplay::Instance();
    if (!m || !g || !g->IsPlaying() || m->SplashShown() || m->OpenPending(SceneID::Home)) return false;
    if (!m->VisiblePopups().empty() || m->Busy() || m->QueuedActions() > 0) return false;
    if (m->loadingShield && m->loadingShield->gameObject()->activeSelf()) return false;
    if (network_ && network_->Busy()) return false;
    const auto& scenes = m->VisibleScenes();
    return !scenes.empty() && scenes.back().Get() && scenes.back()->id == SceneID::Gameplay;
  }
  void StepProbe() {
    ++probeFrames_;
    Profile* p = Find<Profile>();
    if (InPlay() || (p && p->Level() > probeLevel_)) {
      probing_ = false;
      plan_.clear();
      if (down_) Up();
      report_.longestProbe = std::max(report_.longestProbe, probeFrames_);
      nextProbe_ = frame_ + Int(10, 40) * kFps;
      return;
    }
    if (!plan_.empty()) return;
    if (probeRound_ >= kProbeRounds)
      return Break("a dead end: " + std::to_string(kProbeRounds) +
                   " rounds of back and a tap in the middle did not lead back to play (on " + State() + ")");
    ProbeRound();
  }

  bool Act() {
    if (plan_.empty()) return true;
    Act_ a = std::move(plan_.front());
    plan_.pop_front();
    return !a || a();
  }

  // ---- what the player sees ----

  std::string State() const {
    SceneManager* m = Find<SceneManager>();
    if (services::AdOverlay* ad = network_ ? network_->Shown() : nullptr)
      return ad->format == services::AdFormat::RewardedVideo ? "ad: rewarded video" : "ad: interstitial";
    if (!m) return "starting";
    if (m->SplashShown()) return "splash";
    if (!m->VisiblePopups().empty()) return "popup: " + ScreenName(m->VisiblePopups().back().Get());
    if (m->VisibleScenes().empty()) return "no screen (the game reloads)";
    const SceneBase* top = m->VisibleScenes().back().Get();
    if (top && top->id == SceneID::Gameplay) {
      Gameplay* g = Gameplay::Instance();
      if (!g) return "gameplay: loading";
      return g->IsPlaying() ? "gameplay: in play"
             : g->IsPaused() ? "gameplay: paused"
             : g->IsWon()    ? "gameplay: won"
             : g->IsLost()   ? "gameplay: lost"
                             : "gameplay: starting";
    }
    return "screen: " + ScreenName(top);
  }
  void Enter(const std::string& state) {
    ++report_.entries[state];
    report_.frameCounts[state];
  }
  void Observe() {
    std::string now = State();
    if (now != lastState_) Enter(now);
    lastState_ = now;
    ++report_.frameCounts[now];
    SceneManager* m = Find<SceneManager>();
    if (m && m->loadingShield && m->loadingShield->gameObject()->activeSelf()) ++report_.frameCounts["loading shield up"];
    if (paused_) ++report_.frameCounts["app paused"];
    if (Ads* ads = Find<Ads>(); ads && ads->LateShowsOpened() > lateSeen_) {
      report_.adOutcomes["ad opened after the time-out"] += ads->LateShowsOpened() - lateSeen_;
      lateSeen_ = ads->LateShowsOpened();
    }
    if (probing_) StepProbe();
  }

  // ---- invariants ----

  void Break(const std::string& what) {
    if (report_.brokenAt >= 0) return;
    report_.brokenAt = frame_;
    report_.broken = what;
  }

  // The screen (or overlay) a touch must land on now, and whether it may land on nothing.
  bool TouchReachesTheTop(Vector2 p) {
    SceneManager* m = Find<SceneManager>();
    if (!m) return true;
    Graphic* hit = EventSystem::RaycastGraphic(p);
    const Transform* ht = hit ? hit->transform() : nullptr;
    std::string where = hit ? hit->gameObject()->name() + " of " + ScreenName(ScreenOf(ht)) : "nothing";
    auto fail = [&](const std::string& top) {
      Break("a touch at (" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) +
            ") reached " + where + " under " + top);
      return false;
    };
    // Overlays above every screen take it first.
    if (services::AdOverlay* ad = network_ ? network_->Shown() : nullptr)
      return ht && Under(ht, ad->gameObject()) ? true : fail("the ad");
    // A studio build's tuning panel lies above every screen on purpose.
    if (Velmar::UITuning* tuning = Find<Velmar::UITuning>(); tuning && ht && Under(ht, tuning->gameObject()))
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

  void CheckInvariants() {
    SceneManager* m = Find<SceneManager>();
    if (!m) return;
    // The lists: every entry alive, shown and listed once; only the top popup shown.
    std::set<const SceneBase*> listed;
    int gameplayListed = 0;
    for (auto& ref : m->VisibleScenes()) {
      Scene* s = ref.Get();
      if (!s || !Live(s)) return Break("a visible scene is gone");
      if (!listed.insert(s).second) return Break("the scene " + ScreenName(s) + " is listed twice");
      if (!s->gameObject()->activeInHierarchy()) return Break("the visible scene " + ScreenName(s) + " is hidden");
      gameplayListed += s->id == SceneID::Gameplay;
    }
    if (gameplayListed > 1) return Break("the gameplay screen is listed twice");
    const auto& popups = m->VisiblePopups();
    for (size_t i = 0; i < popups.size(); ++i) {
      Popup* p = popups[i].Get();
      if (!p || !Live(p)) return Break("a visible popup is gone");
      if (!listed.insert(p).second) return Break("the popup " + ScreenName(p) + " is listed twice");
      const bool active = p->gameObject()->activeInHierarchy();
      if (i + 1 < popups.size() && active && !m->Busy())
        return Break("two popups shown at once: " + ScreenName(p) + " under " + ScreenName(popups.back().Get()));
    }
    // Exactly one gameplay screen (none only while it reloads).
    int games = 0;
    for (GameplayScene* g : engine_->FindObjectsOfType<GameplayScene>(true)) games += Live(g);
    if (games > 1) return Break(std::to_string(games) + " gameplay screens");
    if (games == 1) {
      seenGameplay_ = true;
      noGameplay_ = 0;
    } else if (seenGameplay_ && ++noGameplay_ > kNoGameplayFrames) {
      return Break("no gameplay screen for " + std::to_string(kNoGameplayFrames) + " frames");
    }
    // No screen left over from a closed one.
    for (SceneBase* s : engine_->FindObjectsOfType<SceneBase>(true)) {
      if (!Live(s)) continue;
      if (m->GetLoadedScene(s->id) != s && !m->Busy())
        return Break("the screen " + s->gameObject()->name() + " is not registered");
      const uint64_t id = s->InstanceId();
      if (s->gameObject()->activeInHierarchy() && !listed.count(s)) {
        if (++stray_[id] > kStrayFrames) return Break("the closed screen " + ScreenName(s) + " is still shown");
      } else {
        stray_.erase(id);
      }
    }
    CheckProgress();
  }

  void CheckProgress() {
    Profile* p = Find<Profile>();
    ShopManager* shop = Find<ShopManager>();
    if (!p || !shop) return;
    if (p->Level() < level_) return Break("the level went back from " + std::to_string(level_) + " to " +
                                          std::to_string(p->Level()));
    level_ = p->Level();
    std::set<std::string> owned;
    int videoSkins = 0;
    for (const BallSkin& s : shop->BallSkins())
      if (p->BallSkinOwned(s.id)) {
        owned.insert(s.id);
        if (s.price < 0) ++videoSkins;
      }
    for (const std::string& id : owned_)
      if (!owned.count(id)) return Break("the owned skin " + id + " was lost");
    const bool newSkin = owned.size() > owned_.size();
    if (p->CoinAmount() < coins_ && !newSkin)
      return Break("coins went down from " + std::to_string(coins_) + " to " + std::to_string(p->CoinAmount()) +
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
        Count("revived");
      }
      lastGameplay_ = id;
      wasLost_ = g->IsLost();
    }
    // A video is reported watched exactly when its caller is told so.
    if (watchedEvents_ != watchedAnswers_)
      return Break(std::to_string(watchedEvents_) + " videos reported watched, " + std::to_string(watchedAnswers_) +
                   " answered watched");
    if (grants_ > Earned())
      return Break(std::to_string(grants_) + " rewards granted for " + std::to_string(Earned()) +
                   " videos played to their end");
  }

  const MonkeyOptions& options_;
  MonkeyReport& report_;
  std::mt19937 rng_;
  Folder folder_;
  fs::path remote_;
  std::unique_ptr<Engine> engine_;
  services::LocalAdNetwork* network_ = nullptr;
  std::deque<Act_> plan_;
  long frame_ = 0;
  long nextProbe_ = 0, nextAdChange_ = 0;
  bool down_ = false, paused_ = false;
  Vector2 at_;
  bool probing_ = false;
  int probeFrames_ = 0, probeRound_ = 0, probeLevel_ = 0;
  bool seenGameplay_ = false;
  int noGameplay_ = 0;
  std::unordered_map<uint64_t, int> stray_;
  std::string lastState_;
  int lateSeen_ = 0;
  // Progress.
  int level_ = 0, coins_ = 0, videoSkins_ = 0;
  std::set<std::string> owned_;
  int grants_ = 0, earnedBefore_ = 0;
  int watchedAnswers_ = 0, watchedEvents_ = 0;
  uint64_t lastGameplay_ = 0;
  bool wasLost_ = false;
};

}  // namespace

MonkeyReport RunMonkey(const MonkeyOptions& options) {
  MonkeyReport report;
  Monkey(options, report).Run();
  return report;
}

std::string DescribeMonkey(const MonkeyOptions& o, const MonkeyReport& r) {
  std::ostringstream out;
  char line[160];
  std::snprintf(line, sizeof line, "ringfall monkey: seed %u, %ld frames (%.1f game-minutes), %s\n", o.seed, r.frames,
                static_cast<double>(r.frames) / (60.0 * kFps), r.clean ? "clean" : "BROKEN");
  out << line;
  if (!r.clean)
    out << "  broke at frame " << r.brokenAt << " (seed " << o.seed << "): " << r.broken << "\n"
        << "  again: ringfall monkey --minutes " << o.minutes << " --seed " << o.seed << "\n";
  out << "  level reached " << r.levelReached << "; the game started " << r.launches << " time(s); " << r.probes
      << " checks of back-then-a-tap, the slowest back in play after " << r.longestProbe << " frames\n";
  out << "  states (times entered, frames):\n";
  for (const auto& [name, frames] : r.frameCounts) {
    auto e = r.entries.find(name);
    std::snprintf(line, sizeof line, "    %-46s %6d %9ld\n", name.c_str(), e == r.entries.end() ? 0 : e->second,
                  frames);
    out << line;
  }
  out << "  ads:\n";
  for (const auto& [name, n] : r.adOutcomes) {
    std::snprintf(line, sizeof line, "    %-46s %6d\n", name.c_str(), n);
    out << line;
  }
  return out.str();
}

int RunMonkeyCommand(int argc, char** argv) {
  MonkeyOptions o;
  bool quiet = false;
  auto bad = [](const std::string& what) {
    std::cerr << "ringfall monkey: " << what << "\n" << kUsage;
    return 2;
  };
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    const std::string v = hasValue ? argv[i + 1] : "";
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--minutes" && hasValue) {
      char* end = nullptr;
      double m = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(m > 0.0) || m > 24 * 60.0) return bad("bad --minutes '" + v + "' (0 to 1440)");
      o.minutes = m;
      ++i;
    } else if (a == "--seed" && hasValue) {
      char* end = nullptr;
      unsigned long s = std::strtoul(v.c_str(), &end, 10);
      if (v.empty() || *end || v[0] == '-' || s == 0 || s > 0xffffffffUL) return bad("bad --seed '" + v + "'");
      o.seed = static_cast<uint32_t>(s);
      ++i;
    } else if (a == "--ads" && hasValue) {
      services::AdsBehaviour b;
      if (v == "mixed") {
        o.ads.reset();
      } else if (services::ParseAdsBehaviour(v, b)) {
        o.ads = b;
      } else {
        return bad("bad --ads '" + v + "'");
      }
      ++i;
    } else if (a == "--data-dir" && hasValue && !v.empty()) {
      o.dataDir = v;
      ++i;
    } else {
      return bad("bad argument '" + a + "'");
    }
  }
  Debug::SetConsoleLevel(LogLevel::Error);
  MonkeyReport r = RunMonkey(o);
  std::string text = DescribeMonkey(o, r);
  if (quiet && r.clean) text = text.substr(0, text.find('\n') + 1);
  std::fputs(text.c_str(), r.clean ? stdout : stderr);
  return r.clean ? 0 : 1;
}

}  // namespace ringfall::studio
