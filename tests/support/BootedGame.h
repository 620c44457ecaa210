#pragma once
// The whole game booted as a player starts it (the boot scene, the services
// without remote addresses, the home screen over the first level), driven by
// taps and the back key on the 1080 x 1920 canvas.
#include <gtest/gtest.h>

#include <functional>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/device/Device.h"
#include "platform/ui/RectTransform.h"
#include "player/Profile.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIHome.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {

class BootedGameTest : public EngineTest {
 protected:
  // The services without remote addresses, and a short dependency check.
  static services::ServiceOptions QuietOptions() {
    services::ServiceOptions o;
    o.remoteConfig.clear();
    o.analyticsUrl.clear();
    o.dependencyCheckDelay = 0.01f;
    return o;
  }
  // A new run of the game on the same data folder, booted to the home screen.
  void Boot(int level = 1) { Boot(QuietOptions(), {}, level); }
  // The same with these services; `setUp` runs once they are installed and before
  // the boot scene loads (fakes go in there).
  void Boot(const services::ServiceOptions& options, const std::function<void()>& setUp = {}, int level = 1) {
    Restart();
    services::Configure(*engine, options);
    if (setUp) setUp();
    content::RegisterGameContent(*engine);
    BeforeBoot();
    if (level > 1) Profile::Instance()->SetLevel(level);
    content::LoadBootScene(*engine);
    for (int i = 0; i < 600 && !(Gameplay::Instance() && Gameplay::Instance()->IsPlaying() && Home()); ++i) Frames(1);
    ASSERT_NE(Home(), nullptr) << "the home screen is shown";
    Frames(30);  // the splash has faded
    platform::Device::ClearOpenedURLs();
  }
  // Called with the content registered, before anything of the game starts.
  virtual void BeforeBoot() {}

  SceneManager& Screens() { return *SceneManager::Instance(); }
  UIHome* Home() {
    SceneManager* m = SceneManager::Instance();
    return m ? dynamic_cast<UIHome*>(m->GetLoadedScene(SceneID::Home)) : nullptr;
  }
  SceneBase* TopPopup() {
    auto& p = Screens().VisiblePopups();
    return p.empty() ? nullptr : p.back().Get();
  }
  // A tap (down, then up on the next frame) at a point of the 1080 x 1920 canvas, from the top-left.
  void Tap(float x, float yFromTop) {
    platform::Vector2 p{x, 1920.f - yFromTop};
    engine->input().FingerDown(0, p);
    Frames(1);
    engine->input().FingerUp(0, p);
    Frames(1);
  }
  // The centre of a control, in canvas pixels from the top-left.
  platform::Vector2 CentreOf(platform::Component* c) {
    platform::Vector3 corners[4];
    c->gameObject()->GetComponent<platform::RectTransform>()->GetScreenCorners(corners);
    return {(corners[0].x + corners[2].x) * 0.5f, 1920.f - (corners[0].y + corners[2].y) * 0.5f};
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
  // Runs until the scene manager has carried out every request.
  void Settle() {
    for (int i = 0; i < 120 && (Screens().Busy() || Screens().QueuedActions() > 0); ++i) Frames(1);
  }
};

}  // namespace ringfall::testing
