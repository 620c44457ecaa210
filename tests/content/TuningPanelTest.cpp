#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/TuningPanel.h"
#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "services/AdOverlay.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

class TuningPanelTest : public ringfall::testing::EngineTest {
 protected:
  // The gameplay screen's canvas with the panel, as the content builds it.
  UITuning* Build() {
    content::RegisterTuningPanel(engine->resources());
    GameObject* canvas = CreateObject("Canvas");
    canvas->AddComponent<RectTransform>()->Stretch();
    canvas->AddComponent<Canvas>();
    // Touches reach the sliders through the event system, so the tests that drag or raycast need
    // one in the scene.
    CreateObject("EventSystem")->AddComponent<EventSystem>();
    UITuning* t = content::BuildTuningPanel(canvas->transform());
    Frames(1);
    return t;
  }
  static bool AnyTuningKey(const KeyValueStore& store) {
    for (const char* id : {"speed", "other", "row0"})
      if (store.HasKey(UITuning::KEY_PREFIX + id)) return true;
    return false;
  }
  // Screen box of a UI object: bottom, top.
  static std::pair<float, float> Span(const GameObject* o) {
    Vector3 c[4];
    // Corner 0 is bottom left, corner 1 top left and corner 2 top right, with y growing upwards.
    // That is why corners 0 and 1 are enough for the height, and why corners 0 and 2 give a centre
    // elsewhere in these tests.
    o->GetComponent<RectTransform>()->GetScreenCorners(c);
    return {c[0].y, c[1].y};
  }
};

TEST_F(TuningPanelTest, WithoutOptionsOnlyTheToggleDoesAnything) {
  LogCapture log;
  UITuning* t = Build();
  EXPECT_FALSE(t->toggleHide->isOn());
  EXPECT_FALSE(t->TunningPanel->activeSelf());
  // With no option registered, saving and loading must leave the store and the log untouched.
  t->Save();
  t->Load();
  EXPECT_FALSE(AnyTuningKey(engine->store()));
  EXPECT_EQ(log.Count(LogLevel::Info), 0);
  t->toggleHide->SetIsOn(true);
  EXPECT_TRUE(t->TunningPanel->activeSelf());
  t->toggleHide->SetIsOn(false);
  EXPECT_FALSE(t->TunningPanel->activeSelf());
}

TEST_F(TuningPanelTest, SavedValuesComeBackAfterARestart) {
  UITuning* t = Build();
  // -1 lies outside the slider's range of 0 to 10, so any value in range proves that the callback
  // ran.
  float seen = -1;
  t->AddNewTunningOption("speed", 5.f, 0.f, 10.f, [&](float v) { seen = v; });
  UISlider* row = t->dictUISlider["speed"].Get();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->txtName->text(), "speed");
  EXPECT_EQ(row->txtNumb->text(), "5");
  EXPECT_EQ(row->gameObject()->name(), "speed");
  row->SetValue(7.256f);
  EXPECT_FLOAT_EQ(seen, 7.256f);
  // Rounding to two places is for the label only. The full 7.256 goes to the callback here and
  // comes back from the store after the restart.
  EXPECT_EQ(row->txtNumb->text(), "7.26");
  {
    LogCapture log;
    t->Save();
    EXPECT_TRUE(log.Contains("Save speed = 7.26"));
  }
  // A second registration is refused; the first row stays.
  {
    LogCapture log;
    t->AddNewTunningOption("speed", 1.f, 0.f, 2.f, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Already added this key: speed"), 1);
    EXPECT_EQ(t->listKey.size(), 1u);
    // The refused call asked for a range of 0 to 2. Had it touched the existing row, 7.256 could
    // not have survived.
    EXPECT_FLOAT_EQ(row->value(), 7.256f);
  }

  Restart();
  t = Build();
  // Set back to -1 so that the later check sees the call made by Load and not the value left from
  // the first run.
  seen = -1;
  t->AddNewTunningOption("speed", 5.f, 0.f, 10.f, [&](float v) { seen = v; });
  t->AddNewTunningOption("other", 0.5f, 0.f, 1.f, nullptr);
  LogCapture log;
  t->Load();
  EXPECT_FLOAT_EQ(t->dictUISlider["speed"]->value(), 7.256f);
  EXPECT_FLOAT_EQ(seen, 7.256f);
  EXPECT_TRUE(log.Contains("Load speed = 7.26"));
  EXPECT_TRUE(log.Contains("Doesn't has key other"));
  // Nothing was stored for this key, so Load has to leave the starting value alone instead of
  // setting it to 0.
  EXPECT_FLOAT_EQ(t->dictUISlider["other"]->value(), 0.5f);
}

TEST_F(TuningPanelTest, RowsStackWithoutOverlapAndAreClippedToThePanel) {
  UITuning* t = Build();
  // The panel starts hidden, so it is opened before its rows are laid out and measured.
  t->toggleHide->SetIsOn(true);
  for (int i = 0; i < 20; ++i) t->AddNewTunningOption("row" + std::to_string(i), 0.f, 0.f, 1.f, nullptr);
  Frames(1);  // the layout runs before drawing
  std::vector<GameObject*> rows;
  for (Transform* c : t->content->transform()->Children()) rows.push_back(c->gameObject());
  ASSERT_EQ(rows.size(), 20u);
  for (size_t i = 1; i < rows.size(); ++i) {
    auto above = Span(rows[i - 1]), below = Span(rows[i]);
    // first is the bottom and second the top: a row spanning 100 to 140 needs the next one to end
    // at 100 or lower. The 0.01 allows for rounding.
    EXPECT_LE(below.second, above.first + 0.01f) << i;  // each row lies wholly under the one before
    EXPECT_NEAR(above.first - above.second, below.first - below.second, 0.01f);
  }
  // The list is taller than the panel: every row is clipped to the viewport box.
  GameObject* viewport = t->content->transform()->parent()->gameObject();
  auto view = Span(viewport);
  // The last row must begin below the viewport, or neither the clipping nor the scrolling below
  // would be put to the test.
  EXPECT_LT(Span(rows.back()).second, view.first);
  std::vector<UINode> nodes;
  Canvas::RootCanvases().front()->Walk([&](const UINode& n) {
    // Keeps only the direct children of the content, one node per row; labels and slider parts sit
    // deeper and would upset the count of 20.
    if (n.object->transform()->parent() == t->content->transform()) nodes.push_back(n);
  });
  ASSERT_EQ(nodes.size(), 20u);
  for (const UINode& n : nodes) {
    EXPECT_TRUE(n.clipped);
    EXPECT_NEAR(n.clip.yMin(), view.first, 0.5f);
    EXPECT_NEAR(n.clip.yMax(), view.second, 0.5f);
  }
  // A row below the viewport takes no touch; scrolled to the bottom it does.
  Slider* last = t->dictUISlider["row19"]->slider.Get();
  Vector3 c[4];
  last->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(c);
  Vector2 onLast{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  EXPECT_NE(EventSystem::RaycastSelectable(onLast), last);
  auto* scroll = viewport->GetComponent<ScrollRect>();
  // 0 is the bottom of the list. The frame after it lets the rows move, and the corners must be
  // read again because the old point no longer lies on the slider.
  scroll->SetVerticalNormalizedPosition(0.f);
  Frames(1);
  last->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(c);
  onLast = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  EXPECT_GE(onLast.y, view.first);
  EXPECT_EQ(EventSystem::RaycastSelectable(onLast), last);
}

// Hears the back key as the screens do.
class BackListener : public MonoBehaviour {
  RF_COMPONENT(BackListener)
 public:
  void Update() override { presses += Input::GetKeyDown(KeyCode::Escape); }
  int presses = 0;
};

// Back closes the open card, and that press reaches no screen below; with the
// card closed, back is the screens' again. An ad over the card keeps the key.
TEST_F(TuningPanelTest, BackClosesTheOpenCardAndOnlyTheCard) {
  UITuning* t = Build();
  auto* screens = CreateObject("Screens")->AddComponent<BackListener>();
  auto back = [&] {
    engine->input().KeyDown(KeyCode::Escape);
    Frames(1);
    engine->input().KeyUp(KeyCode::Escape);
    Frames(1);
  };
  t->toggleHide->SetIsOn(true);
  Frames(1);
  back();
  EXPECT_FALSE(t->TunningPanel->activeSelf());
  EXPECT_FALSE(t->toggleHide->isOn());
  EXPECT_EQ(screens->presses, 0) << "the press that closed the card";
  back();
  EXPECT_EQ(screens->presses, 1) << "the card closed, back is the screens'";
  EXPECT_FALSE(engine->input().KeyTaken(KeyCode::Escape));

  t->toggleHide->SetIsOn(true);
  Frames(1);
  GameObject* ad = CreateObject("Ad");
  ad->AddComponent<services::AdOverlay>();
  Frames(1);
  back();
  EXPECT_TRUE(t->TunningPanel->activeSelf()) << "the ad over the card takes the press";
  Destroy(ad);
  Frames(1);
  back();
  EXPECT_FALSE(t->TunningPanel->activeSelf());
  EXPECT_EQ(screens->presses, 1);
  // A panel that goes (its gameplay screen reloads) with the card open gives the key back.
  t->toggleHide->SetIsOn(true);
  Frames(1);
  Destroy(t->gameObject());
  Frames(1);
  back();
  EXPECT_EQ(screens->presses, 2);
}

// The studio's options: the game's tuning values, each moved live by its
// slider, saved under "tunning_" + id and loaded into the game on the next start.
TEST_F(TuningPanelTest, TheGamesTuningValuesAreBoundLiveAndKeptUnderTheirKeys) {
  UITuning* t = Build();
  content::RegisterTuningOptions(*t);
  // The keys are compared in order, so this also fixes the order in which the options are
  // registered.
  EXPECT_EQ(t->listKey, (std::vector<std::string>{"jump_high", "jump_low", "gravity", "smash_speed", "rotation_speed",
                                                  "super_combo", "super_combo_duration", "min_layers", "max_layers"}));
  Config* config = Config::Instance();
  EXPECT_FLOAT_EQ(t->dictUISlider["rotation_speed"]->value(), config->RotationSpeed) << "rows start at the values";
  t->toggleHide->SetIsOn(true);
  Frames(1);

  // A drag to the right end of the turn speed's slider turns the tower faster.
  Slider* turn = t->dictUISlider["rotation_speed"]->slider.Get();
  Vector3 c[4];
  turn->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(c);
  const float y = (c[0].y + c[2].y) / 2;
  engine->input().FingerDown(0, {(c[0].x + c[2].x) / 2, y});
  Frames(1);
  // The finger goes 50 pixels past the right end, so the slider stops at its maximum of 360
  // whatever its exact width. A frame runs after each step so that press, move and release are
  // handled one by one.
  engine->input().FingerMove(0, {c[2].x + 50.f, y});
  Frames(1);
  engine->input().FingerUp(0, {c[2].x + 50.f, y});
  Frames(1);
  EXPECT_FLOAT_EQ(config->RotationSpeed, 360.f);
  // Whole-number values stay whole.
  t->dictUISlider["super_combo"]->SetValue(12.4f);
  EXPECT_EQ(config->SuperCombo, 12);
  EXPECT_EQ(t->dictUISlider["super_combo"]->txtNumb->text(), "12");
  t->Save();
  // The keys are written out in full on purpose of the check: a changed prefix or id would leave
  // values saved earlier unread, and this would show it.
  EXPECT_FLOAT_EQ(engine->store().GetFloat("tunning_rotation_speed"), 360.f);
  EXPECT_FLOAT_EQ(engine->store().GetFloat("tunning_super_combo"), 12.f);

  Restart();
  // The old pointer belongs to the run that ended, so the config is fetched again.
  config = Config::Instance();
  ASSERT_FLOAT_EQ(config->RotationSpeed, 90.f) << "a new run starts from the defaults";
  // Registering also loads the stored values, with no call to Load here. Since 90 was confirmed
  // just before, the 360 below can only have come from the store.
  content::RegisterTuningOptions(*Build());
  EXPECT_FLOAT_EQ(config->RotationSpeed, 360.f);
  EXPECT_EQ(config->SuperCombo, 12);
  EXPECT_FLOAT_EQ(config->JumpHeight, 1.5f) << "a value never saved keeps its default";
}

}  // namespace
