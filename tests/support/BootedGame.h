#pragma once
// The tests' harness, middle layer: the whole game booted as a player starts it
// (the boot scene, the services without remote addresses, the home screen over
// the first level), driven by taps and the back key, with the shell's screens at
// hand. Built on support/EngineFixture.h; support/OffscreenGame.h draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/ui/RectTransform.h"
#include "player/Profile.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIHome.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {

class BootedGameTest : public EngineTest {
 protected:
  // The services as the game ships them, but with no remote addresses: nothing
  // is fetched or uploaded.
  static services::ServiceOptions LocalOptions() {
    services::ServiceOptions o;
    o.remoteConfig.clear();
    o.analyticsUrl.clear();
    return o;
  }
  // The same with a short dependency check, for tests that boot often.
  static services::ServiceOptions QuietOptions() {
    services::ServiceOptions o = LocalOptions();
    o.dependencyCheckDelay = 0.01f;
    return o;
  }
  // QuietOptions with these remote values (a JSON document, as the studio serves
  // it; empty: none), kept outside the data folder.
  services::ServiceOptions WithRemote(const std::string& document) {
    services::ServiceOptions o = QuietOptions();
    if (document.empty()) return o;
    if (!remoteFolder_) remoteFolder_.emplace();
    const auto path = remoteFolder_->path() / "remote.json";
    EXPECT_TRUE(platform::Files::WriteText(path, document));
    o.remoteConfig = path.string();
    return o;
  }
  // A new run of the game on the same data folder, as far as the boot scene's
  // load: the services installed with `options`, then `setUp` (fakes go in
  // there), the content registered, BeforeBoot, the profile at `level`.
  void StartBoot(const services::ServiceOptions& options, const std::function<void()>& setUp = {}, int level = 1) {
    Restart();
    if (!engine) return;
    services::Configure(*engine, options);
    if (setUp) setUp();
    content::RegisterGameContent(*engine);
    BeforeBoot();
    if (level > 1) Profile::Instance()->SetLevel(level);
    content::LoadBootScene(*engine);
  }
  // A new run of the game on the same data folder, booted to the home screen.
  void Boot(int level = 1) { Boot(QuietOptions(), {}, level); }
  // The same with these services; `setUp` as for StartBoot.
  void Boot(const services::ServiceOptions& options, const std::function<void()>& setUp = {}, int level = 1) {
    StartBoot(options, setUp, level);
    ASSERT_NE(engine, nullptr);
    RunUntil([this] { return AtHome(); }, 600);
    ASSERT_NE(Home(), nullptr) << "the home screen is shown";
    Frames(30);  // the splash has faded
    platform::Device::ClearOpenedURLs();
  }
  // Called with the content registered, before anything of the game starts.
  virtual void BeforeBoot() {}

  // Home is loaded over a level in play: where a boot ends.
  bool AtHome() { return Gameplay::Instance() && Gameplay::Instance()->IsPlaying() && Home(); }
  // The same with the splash gone and no screen change under way: a start-up over.
  bool ReachedHome() { return AtHome() && !Screens().SplashShown() && !Screens().Busy(); }
  // Home is loaded and not covered.
  bool HomeShown() {
    UIHome* home = Home();
    return home && home->gameObject()->activeInHierarchy();
  }

  SceneManager& Screens() { return *SceneManager::Instance(); }
  UIHome* Home() {
    SceneManager* m = SceneManager::Instance();
    return m ? dynamic_cast<UIHome*>(m->GetLoadedScene(SceneID::Home)) : nullptr;
  }
  SceneBase* TopPopup() {
    auto& p = Screens().VisiblePopups();
    return p.empty() ? nullptr : p.back().Get();
  }
  Gameplay& Game() { return *Gameplay::Instance(); }
  // Gives every slice of the top `count` rings of the level in play the type
  // (all of them: count < 0).
  void MakeTopRings(int count, FragmentType type) {
    Level& level = *Game().GetLevel();
    const int rings = level.TopVisible + 1;
    for (int i = 0; i < (count < 0 ? rings : std::min(count, rings)); ++i)
      for (auto& f : level.Layers[static_cast<size_t>(level.TopVisible - i)]->Fragments()) f->SetType(type);
  }

  // A tap (down, then up on the next frame) at a point of the screen, in pixels
  // from the top-left (headless, the screen is the 1080 x 1920 canvas).
  void Tap(float x, float yFromTop) {
    platform::Vector2 p{x, ScreenHeight() - yFromTop};
    engine->input().FingerDown(0, p);
    Frames(1);
    engine->input().FingerUp(0, p);
    Frames(1);
  }
  // The centre of a control, in screen pixels from the top-left.
  platform::Vector2 CentreOf(platform::Component* c) {
    platform::Vector3 corners[4];
    c->gameObject()->GetComponent<platform::RectTransform>()->GetScreenCorners(corners);
    return {(corners[0].x + corners[2].x) * 0.5f, ScreenHeight() - (corners[0].y + corners[2].y) * 0.5f};
  }
  void Tap(platform::Vector2 fromTopLeft) { Tap(fromTopLeft.x, fromTopLeft.y); }
  void TapOn(platform::Component* c) { Tap(CentreOf(c)); }
  void Back() {
    engine->input().KeyDown(platform::KeyCode::Escape);
    Frames(1);
    engine->input().KeyUp(platform::KeyCode::Escape);
    Frames(1);
  }
  // Frames for `seconds` of game time at the fixture's 60 frames a second.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.5f)); }
  // Runs until the scene manager has carried out every request, at most `limit`
  // frames: the frames it took (`limit` when it is still busy).
  int Settle(int limit = 120) {
    const int took = FramesUntil(
        *engine, [this] { return !Screens().Busy() && Screens().QueuedActions() == 0; }, limit);
    return took < 0 ? limit : took;
  }

 private:
  std::optional<TempDir> remoteFolder_;
  float ScreenHeight() const { return static_cast<float>(engine->input().screenHeight()); }
};

}  // namespace ringfall::testing
