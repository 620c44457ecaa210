#pragma once
// The game booted headless to its home screen, with helpers to touch it like a
// player: taps at canvas points or on controls, the back key.
#include <gtest/gtest.h>

#include <functional>

#include "content/GameplayScene.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/ui/RectTransform.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "shell/screens/UIHome.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {

class BootedGameTest : public EngineTest {
 protected:
  static services::ServiceOptions QuietOptions() {
    services::ServiceOptions o;
    o.remoteConfig.clear();
    o.analyticsUrl.clear();
    o.dependencyCheckDelay = 0.01f;
    return o;
  }
  // A new run booted to the home screen. `setUp` runs once the services are
  // installed and before the boot scene loads (fakes go in there).
  void Boot(const services::ServiceOptions& options = QuietOptions(), const std::function<void()>& setUp = {}) {
    Restart();
    services::Configure(*engine, options);
    if (setUp) setUp();
    content::RegisterGameContent(*engine);
    content::LoadBootScene(*engine);
    for (int i = 0; i < 600 && !(Gameplay::Instance() && Gameplay::Instance()->IsPlaying() && Home()); ++i) Frames(1);
    ASSERT_NE(Home(), nullptr) << "the home screen is shown";
    Frames(30);  // the splash has faded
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
  // A tap (down, then up on the next frame) at a point of the 1080 x 1920 canvas, from the top-left.
  void Tap(platform::Vector2 fromTopLeft) {
    platform::Vector2 p{fromTopLeft.x, 1920.f - fromTopLeft.y};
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
  void TapOn(platform::Component* c) { Tap(CentreOf(c)); }
  void Back() {
    engine->input().KeyDown(platform::KeyCode::Escape);
    Frames(1);
    engine->input().KeyUp(platform::KeyCode::Escape);
    Frames(1);
  }
  void Settle() {
    for (int i = 0; i < 120 && (Screens().Busy() || Screens().QueuedActions() > 0); ++i) Frames(1);
  }
  // Frames for `seconds` of game time at the fixture's 60 frames a second.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.5f)); }
};

}  // namespace ringfall::testing
