// Every label at the widest value it can take, measured as the window draws it:
// the text keeps to its box (it shrinks rather than running out), and the level
// title keeps clear of the buttons beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Profile.h"
#include "shell/screens/ShopItemView.h"
#include "shell/screens/UIShop.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/UIComplete.h"
#include "shell/screens/UIHome.h"
#include "shell/screens/UIRevive.h"
#include "support/OffscreenGame.h"

namespace ringfall {
namespace {

using namespace platform;

// The longest text a 32-bit signed int prints when it is not negative: ten digits.
const std::string kMaxInt = "2147483647";

// Takes corners 0 and 2 as the lower and upper ends of a diagonal, which makes a true rectangle
// only while the element is not rotated. The component's object must carry a RectTransform, since
// the result is used without a check.
Rect ScreenRect(const Component* c) {
  Vector3 k[4];
  c->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(k);
  return Rect::MinMax(k[0].x, k[0].y, k[2].x, k[2].y);
}

class TextFit : public testing::OffscreenTest {
 protected:
  TextFit() { seed = 3; }
  void SetUp() override {
    StartBoot(LocalOptions());
    ASSERT_NE(engine, nullptr);
    // Frames enough for the boot to reach home: the tests look up the Home and Gameplay scenes
    // straight after SetUp.
    engine->RunFrames(62);
    screens = SceneManager::Instance();
    ASSERT_NE(screens, nullptr);
  }
  void Open(SceneID id) {
    screens->OpenScene(id);
    Settle();
    engine->RunFrames(2);
    ASSERT_NE(screens->GetLoadedScene(id), nullptr);
  }
  // The label with `value` fits its box, and is drawn no smaller than `least`.
  void ExpectFits(const char* what, Text* text, const std::string& value, float least) {
    ASSERT_NE(text, nullptr) << what;
    // The value stays in the label afterwards, so later code in a test sees the last text tried.
    text->SetText(value);
    DrawnText d;
    // Measures what the backend draws, so the size compared is the one after any shrinking and not
    // the size the label asked for.
    ASSERT_TRUE(MeasureDrawnText(engine->backend(), *text, d)) << what;
    // Half a unit of slack absorbs rounding in the measurement.
    EXPECT_LE(d.size.x, d.box.x + 0.5f) << what << " \"" << value << "\" is wider than its box";
    EXPECT_LE(d.size.y, d.box.y + 0.5f) << what << " \"" << value << "\" is taller than its box";
    // Without this floor a label could pass the two checks above by shrinking until nobody could
    // read it.
    EXPECT_GE(d.fontSize, least) << what << " \"" << value << "\" shrank too far";
  }
  SceneManager* screens = nullptr;
};

TEST_F(TextFit, TheLevelTitleShrinksBetweenTheTopButtonsNeverUnderThem) {
  Gameplay* game = Gameplay::Instance();
  ASSERT_NE(game, nullptr);
  Text* title = game->levelText.Get();
  // From one digit to ten: "LEVEL 1" is 7 characters and "LEVEL 2147483647" is 16.
  for (const std::string& level : {std::string("1"), std::string("10"), std::string("100"), kMaxInt}) {
    ExpectFits("the level title", title, "LEVEL " + level, 40.f);
    DrawnText d;
    ASSERT_TRUE(MeasureDrawnText(engine->backend(), *title, d));
    // Only the one-digit level must be drawn at the full font size; the longer ones may shrink,
    // down to 40.
    if (level.size() == 1) {
      EXPECT_EQ(d.fontSize, static_cast<float>(title->fontSize())) << "a short title keeps its size";
    }
  }
  // Its box keeps a gap to the home switches and to the restart button.
  UIHome* home = dynamic_cast<UIHome*>(screens->GetLoadedScene(SceneID::Home));
  ASSERT_NE(home, nullptr);
  auto* hud = dynamic_cast<Velmar::GameplayScene*>(screens->GetLoadedScene(SceneID::Gameplay));
  ASSERT_NE(hud, nullptr);
  // This is the label's box, not its glyphs. The loop above has shown that the text keeps to the
  // box, so a box clear of the buttons means the title is clear of them at any of those lengths.
  const Rect box = ScreenRect(title);
  for (const Component* b : {static_cast<const Component*>(home->sfxToggle.Get()),
                             static_cast<const Component*>(home->vibrateToggle.Get()),
                             static_cast<const Component*>(hud->restartButton->GetComponent<RectTransform>())}) {
    Rect r = ScreenRect(b);
    EXPECT_FALSE(box.Overlaps(r)) << b->gameObject()->name() << " lies under the title";
  }
}

TEST_F(TextFit, EveryCountAndPriceAtItsWidest) {
  Gameplay* game = Gameplay::Instance();
  ASSERT_NE(game, nullptr);
  ExpectFits("the run's score", game->scoreText.Get(), kMaxInt, 30.f);
  auto* hud = dynamic_cast<Velmar::GameplayScene*>(screens->GetLoadedScene(SceneID::Gameplay));
  ASSERT_NE(hud, nullptr);
  ExpectFits("the badge's levels left", hud->avaibleItemText.Get(), "3", 44.f);

  Profile::Instance()->SetLevel(5);
  Open(SceneID::Complete);
  auto* complete = dynamic_cast<UIComplete*>(screens->GetLoadedScene(SceneID::Complete));
  ExpectFits("the completed level", complete->levelText.Get(), "LEVEL " + kMaxInt, 40.f);
  ExpectFits("the next skin's line", complete->nextBallText.Get(),
             "COMPLETE LEVEL " + kMaxInt + " TO UNLOCK", 30.f);
  ExpectFits("the score", complete->scoreText.Get(), kMaxInt, 40.f);
  screens->CloseScene(SceneID::Complete);

  Open(SceneID::Revive);
  auto* revive = dynamic_cast<UIRevive*>(screens->GetLoadedScene(SceneID::Revive));
  // The last value is the only one with two digits, so it sets the width; all of them must stay at
  // 100 or larger.
  for (const char* seconds : {"0", "4", "9", "10"})
    ExpectFits("the revive countdown", revive->txtTime.Get(), seconds, 100.f);
  screens->CloseScene(SceneID::Revive);

  Open(SceneID::Shop);
  auto* shop = dynamic_cast<UIShop*>(screens->GetLoadedScene(SceneID::Shop));
  ExpectFits("the coins", shop->coinText.Get(), kMaxInt, 20.f);
  // front() on an empty list is undefined, so the test stops here if the shop built no slots.
  ASSERT_FALSE(shop->targetItems.empty());
  ShopItemView* slot = shop->targetItems.front().Get();
  ExpectFits("a slot's price", slot->priceText.Get(), kMaxInt, 16.f);
  ExpectFits("a slot's level line", slot->levelText.Get(), "Level " + kMaxInt, 16.f);
  // The same label with a stricter floor: the ten-digit level may shrink to 16, but an ordinary
  // two-digit one must still be drawn at 38 or larger.
  ExpectFits("a slot's level line", slot->levelText.Get(), "Level 30", 38.f);
}

}  // namespace
}  // namespace ringfall
