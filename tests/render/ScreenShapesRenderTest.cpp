// The game on phones of every shape, from a 4:3 tablet to a 21:9 phone, with a
// notch, and on its side: the backdrop reaches every edge (no black bars), every
// button and label lies inside the screen's safe area (a rewarded video's tag
// and close button too), and a tap where a bar used to be plays like any other.
// With RINGFALL_RENDER_OUT set, each picture is written there as
// <screen>-<width>x<height>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Ball.h"
#include "core/Gameplay.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "services/Ads.h"
#include "services/LocalAdNetwork.h"
#include "services/ServiceHost.h"
#include "shell/SceneManager.h"
#include "support/OffscreenGame.h"

namespace ringfall {
namespace {

using namespace platform;

struct Shape {
  int width, height;
  SafeInsets insets;
  const char* what;
};

std::string Name(const Shape& s) {
  std::string n = std::to_string(s.width) + "x" + std::to_string(s.height);
  if (!(s.insets == SafeInsets{})) n += "-notched";
  return n;
}
void PrintTo(const Shape& s, std::ostream* os) { *os << Name(s) << " (" << s.what << ")"; }

class ScreenShapes : public testing::OffscreenTest, public ::testing::WithParamInterface<Shape> {
 protected:
  ScreenShapes() {
    seed = 3;
    window.width = GetParam().width;
    window.height = GetParam().height;
    window.safeInsets = GetParam().insets;
  }
  void SetUp() override {
    StartBoot(LocalOptions());
    ASSERT_NE(engine, nullptr);
  }

  // Bars are the clear colour, pure black: no pixel of an edge may be.
  static void BackdropReachesEveryEdge(const Picture& p, const std::string& screen) {
    ASSERT_EQ(p.width, GetParam().width);
    ASSERT_EQ(p.height, GetParam().height);
    auto bar = [&](int x, int y) {
      Color c = p.At(x, y);
      return c.r == 0.f && c.g == 0.f && c.b == 0.f;
    };
    int black = 0;
    for (int y = 0; y < p.height; ++y) black += bar(0, y) + bar(p.width - 1, y);
    for (int x = 0; x < p.width; ++x) black += bar(x, 0) + bar(x, p.height - 1);
    EXPECT_EQ(black, 0) << screen << ": black pixels on the picture's edges";
  }

  // Every button and label shown lies inside the safe area; one waiting off the
  // layout's edge (the skin badge) is clipped away entirely.
  void EverythingInsideTheSafeArea(const std::string& screen) {
    const Rect safe = engine->input().safeArea();
    int buttons = 0;
    for (Canvas* canvas : Canvas::RootCanvases())
      canvas->Walk([&](const UINode& node) {
        if (node.alpha <= 0.01f) return;
        auto* button = node.object->GetComponent<Selectable>();
        auto* text = node.object->GetComponent<Text>();
        if (!(button && button->enabled()) && !(text && text->enabled() && !text->text().empty())) return;
        Vector3 a = node.toScreen.MultiplyPoint({node.rect.xMin(), node.rect.yMin(), 0});
        Vector3 b = node.toScreen.MultiplyPoint({node.rect.xMax(), node.rect.yMax(), 0});
        Rect r = Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        if (node.clipped &&
            (r.xMin() >= node.clip.xMax() || r.xMax() <= node.clip.xMin() || r.yMin() >= node.clip.yMax() ||
             r.yMax() <= node.clip.yMin()))
          return;  // wholly clipped away: not shown
        buttons += button != nullptr;
        const float slack = 1.f;
        EXPECT_TRUE(r.xMin() >= safe.xMin() - slack && r.yMin() >= safe.yMin() - slack &&
                    r.xMax() <= safe.xMax() + slack && r.yMax() <= safe.yMax() + slack)
            << screen << ": " << node.object->name() << " at " << r.xMin() << "," << r.yMin() << " - " << r.xMax()
            << "," << r.yMax() << " outside the safe area " << safe.xMin() << "," << safe.yMin() << " - "
            << safe.xMax() << "," << safe.yMax();
      });
    EXPECT_GT(buttons, 0) << screen;
  }

  void Check(const std::string& screen) {
    Picture p = Shot(screen + "-" + Name(GetParam()) + ".png");
    BackdropReachesEveryEdge(p, screen);
    EverythingInsideTheSafeArea(screen);
  }

  // The screen asked for has come and its animations have played.
  void Arrive() {
    Settle();
    engine->RunFrames(30);
  }
};

TEST_P(ScreenShapes, FillEdgeToEdgeWithEverythingInsideTheSafeArea) {
  engine->RunFrames(62);
  SceneManager* screens = SceneManager::Instance();
  ASSERT_NE(screens, nullptr);
  ASSERT_NE(screens->GetLoadedScene(SceneID::Home), nullptr);
  Check("home");

  // A tap near the bottom corner, where a tall phone used to show a bar, closes
  // home and plays like a tap on the tower.
  const Vector2 corner{4.f, 4.f};
  Gameplay* game = Gameplay::Instance();
  ASSERT_NE(game, nullptr);
  engine->input().FingerDown(0, corner);
  engine->RunFrames(1);
  EXPECT_TRUE(game->Touched()) << "a touch at the very corner reaches the game";
  engine->input().FingerUp(0, corner);
  engine->RunFrames(30);
  EXPECT_EQ(screens->GetLoadedScene(SceneID::Home), nullptr) << "the corner tap closed home";
  Check("play");

  Profile::Instance()->SetLevel(5);
  screens->OpenScene(SceneID::Complete);
  Arrive();
  Check("complete");
  screens->CloseScene(SceneID::Complete);
  screens->OpenScene(SceneID::Revive);
  Arrive();
  Check("revive");
  screens->CloseScene(SceneID::Revive);
  screens->OpenScene(SceneID::Shop);
  Arrive();
  Check("shop");
  screens->CloseScene(SceneID::Shop);
  screens->OpenPopup(SceneID::Rate);
  Arrive();
  Check("rate");
  screens->ClosePopup();
  Settle();

  // A rewarded video, once it may be closed: its tag and close button keep clear of the notch too.
  for (int i = 0; i < 600 && !Ads::Instance()->RewardedVideoReady(); ++i) engine->RunFrames(1);
  ASSERT_TRUE(Ads::Instance()->RewardedVideoReady());
  Ads::Instance()->ShowRewardedVideo("revive", [](RewardedVideoState) {});
  auto& network = dynamic_cast<services::LocalAdNetwork&>(services::ServiceHost::Of(*engine).ads());
  for (int i = 0; i < 600 && !(network.Shown() && network.Shown()->Closable()); ++i) engine->RunFrames(1);
  ASSERT_TRUE(network.Shown() && network.Shown()->Closable());
  engine->RunFrames(2);
  Check("ad");
}

// A win's coins offered for a video, over the skin the next level unlocks and
// over one unlocked just now (the tightest: USE NOW above it): the offer sits
// between the middle and NEXT, a target's gap from both, inside the safe area.
TEST_P(ScreenShapes, TheCoinsOfferFitsBetweenTheMiddleAndNext) {
  engine->RunFrames(62);
  SceneManager* screens = SceneManager::Instance();
  ASSERT_NE(screens, nullptr);
  // The canvas's pixels to the screen's: it keeps its width, or on a wide screen its height.
  const float scale =
      std::min(static_cast<float>(GetParam().width) / 1080.f, static_cast<float>(GetParam().height) / 1920.f);
  auto rectOf = [&](const char* name) {
    Vector3 c[4] = {};
    GameObject* o = engine->Find(name);
    EXPECT_TRUE(o && o->activeInHierarchy()) << name << " is shown";
    if (o) o->GetComponent<RectTransform>()->GetScreenCorners(c);
    return Rect::MinMax(c[0].x, c[0].y, c[2].x, c[2].y);
  };
  // Won at level 4 the next level's skin is announced; won at level 2 level 3's is unlocked.
  for (int level : {4, 2}) {
    SCOPED_TRACE(level);
    engine->input().FingerDown(0, {4.f, 4.f});
    engine->RunFrames(1);
    engine->input().FingerUp(0, {4.f, 4.f});
    engine->RunFrames(30);
    ASSERT_EQ(screens->GetLoadedScene(SceneID::Home), nullptr);
    Profile::Instance()->SetLevel(level);
    Gameplay::Instance()->Win();
    engine->RunFrames(60 * 4);
    Arrive();
    const std::string screen = level == 2 ? "complete-offer-new-skin" : "complete-offer";
    GameObject* multiply = engine->Find("MultiplyButton");
    ASSERT_TRUE(multiply && multiply->activeInHierarchy()) << screen;
    Check(screen);
    const Rect offer = rectOf("MultiplyButton"), next = rectOf("NextButton");
    EXPECT_GE(offer.yMin() - next.yMax(), 32.f * scale - 1.f) << screen << ": the gap above NEXT";
    const char* above = level == 2 ? "UseNowButton" : "NextBallText";
    EXPECT_GE(rectOf(above).yMin() - offer.yMax(), 32.f * scale - 1.f) << screen << ": the gap under " << above;
    engine->input().KeyDown(KeyCode::Escape);
    engine->RunFrames(1);
    engine->input().KeyUp(KeyCode::Escape);
    ASSERT_TRUE(RunUntil([&] { return screens->GetLoadedScene(SceneID::Home) != nullptr; }, 200));
    Arrive();
  }
}

// The game camera keeps the tower's framing by width: a taller phone shows more
// around the same tower, a wider screen the whole tower at full height.
TEST_P(ScreenShapes, TheTowerKeepsItsWidthOnTallScreensAndItsHeightOnWideOnes) {
  engine->RunFrames(62);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  const float aspect = static_cast<float>(GetParam().width) / static_cast<float>(GetParam().height);
  const float kept = 9.f / 16.f;
  const float halfWidthTan = std::tan(cam->drawnFieldOfView() * 0.5f * Mathf::Deg2Rad) * aspect;
  const float halfHeightTan = std::tan(cam->drawnFieldOfView() * 0.5f * Mathf::Deg2Rad);
  const float authored = std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
  if (aspect < kept) {
    EXPECT_NEAR(halfWidthTan, authored * kept, 1e-4f) << "the width seen at 9:16";
    EXPECT_GT(halfHeightTan, authored) << "and more above and below";
  } else {
    EXPECT_NEAR(halfHeightTan, authored, 1e-4f) << "the height seen at 9:16";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Phones, ScreenShapes,
    ::testing::Values(Shape{540, 960, {}, "the 9:16 window"}, Shape{720, 1280, {}, "a 9:16 phone"},
                      Shape{1080, 2400, {}, "a 20:9 phone"}, Shape{1080, 2520, {}, "a 21:9 phone"},
                      Shape{768, 1024, {}, "a 4:3 tablet"},
                      Shape{1080, 2400, {132, 0, 96, 0}, "a 20:9 phone with a notch and a gesture bar"},
                      Shape{1280, 720, {}, "a window on its side"}),
    [](const ::testing::TestParamInfo<Shape>& info) {
      std::string n = Name(info.param);
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

}  // namespace
}  // namespace ringfall
