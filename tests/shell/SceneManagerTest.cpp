// The scene manager as scenarios: what is visible, in which order, and when
// each request completes, on a headless engine with small test screens.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "platform/log/Debug.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shell/FPS.h"
#include "shell/PopupAnimation.h"
#include "shell/SceneManager.h"
#include "support/BootedGame.h"

namespace ringfall::testing {
namespace {

using namespace platform;

// Drives a real scene manager through queued open, close and reload requests and checks what ends
// up visible, in which order and after how many frames. The fixture builds the manager and its two
// shields by hand, then registers a builder for each test screen that the manager runs when the
// screen is asked for. Those screens count their calls in a map owned by the fixture, so the
// counts outlive the screens. Requests only queue up, so a test steps frames or settles before it
// looks at the result. The last test checks the frame counter on a bare engine.
struct Calls {
  int init = 0, back = 0;
};

// One template puts the same counters on both screen bases. Neither override calls its base, so a
// back press on a test screen is counted and closes nothing.
template <class Base>
class Probe : public Base {
 public:
  // Points into the fixture's map and is set by the builder right after the component is added. It
  // is null until then, hence the checks below.
  Calls* calls = nullptr;
  void Init(const std::any&) override {
    if (calls) ++calls->init;
  }
  void OnBackButtonPressed() override {
    if (calls) ++calls->back;
  }
};
class TestScene : public Probe<Velmar::Scene> {
  RF_COMPONENT(TestScene)
};
class TestPopup : public Probe<Velmar::Popup> {
  RF_COMPONENT(TestPopup)
};

class SceneManagerTest : public BootedGameTest {
 protected:
  void SetUp() override {
    BootedGameTest::SetUp();
    GameObject* root = engine->CreateObject("SceneManager");
    // The root stays inactive until both shields are assigned, so the manager first becomes active
    // with its fields complete.
    root->SetActive(false);
    GameObject* shieldObj = engine->CreateObject("PopupShield", root->transform());
    shieldObj->AddComponent<Canvas>();
    shieldObj->AddComponent<RectTransform>()->Stretch();
    shield = shieldObj->AddComponent<SceneShield>();
    shield->image = shieldObj->AddComponent<Image>();
    shieldObj->SetActive(false);
    GameObject* loadingObj = engine->CreateObject("LoadingShield", root->transform());
    loading = loadingObj->AddComponent<LoadingShield>();
    loading->image = loadingObj->AddComponent<Image>();
    GameObject* icon = engine->CreateObject("Icon", loadingObj->transform());
    loading->icon = icon->AddComponent<Image>();
    loadingObj->SetActive(false);
    manager = root->AddComponent<SceneManager>();
    manager->popupShield = shield;
    manager->loadingShield = loading;
    root->SetActive(true);
    // Of the four scenes only Shop stays alive after closing, while both popups do. Complete and
    // ShowItemPopup are deliberately left without a builder: the failed-load tests need scenes
    // that do not exist.
    for (SceneID id : {SceneID::Gameplay, SceneID::Home, SceneID::Shop, SceneID::Revive})
      Screen<TestScene>(id, /*alive=*/id == SceneID::Shop);
    for (SceneID id : {SceneID::Rate, SceneID::Exit}) Screen<TestPopup>(id, true);
  }

  // Registers an engine scene holding one screen of type T under a canvas root.
  template <class T>
  void Screen(SceneID id, bool alive, float flyFor = 0.f) {
    const std::string name = SceneNames::GetSceneName(id);
    // The builder runs later, when the scene is loaded, so it holds its own copies of the name and
    // settings. Registering a name again replaces its builder, which several tests use to swap in
    // a broken or animated screen.
    engine->RegisterScene(name, [this, name, alive, flyFor] {
      GameObject* root = CreateObject(name + "Root");
      root->AddComponent<Canvas>();
      root->AddComponent<RectTransform>()->Stretch();
      auto* s = root->AddComponent<T>();
      s->aliveAfterClose = alive;
      // A reloaded copy gets the same entry as the one before it, so counts add up over all copies
      // of a screen.
      s->calls = &calls[name];
      if (flyFor > 0.f) {
        auto* fly = root->AddComponent<PopupFlyingAnimation>();
        // T may be a plain scene, for which this cast gives null. The animation is then still
        // added, but no popup is told to use it.
        fly->popup = dynamic_cast<Popup*>(static_cast<SceneBase*>(s));
        fly->target = root->transform();
        fly->duration = flyFor;
        if (auto* p = dynamic_cast<Popup*>(static_cast<SceneBase*>(s))) p->animation = fly;
      }
    });
  }
  // Lists the scenes from the bottom up. The builder calls its root "HomeRoot" while the tests
  // expect "Home", so the manager's renaming of a loaded screen is checked here too.
  std::vector<std::string> Visible() const {
    std::vector<std::string> out;
    for (auto& s : manager->VisibleScenes()) out.push_back(s ? s->gameObject()->name() : "(gone)");
    return out;
  }
  std::vector<std::string> Popups() const {
    std::vector<std::string> out;
    // A popup under another one stays in the list but is inactive, which shows as "Rate
    // (covered)".
    for (auto& p : manager->VisiblePopups())
      out.push_back(p ? p->gameObject()->name() + (p->gameObject()->activeSelf() ? "" : " (covered)") : "(gone)");
    return out;
  }
  bool ShieldShown() const { return shield->gameObject()->activeSelf(); }

  SceneManager* manager = nullptr;
  SceneShield* shield = nullptr;
  LoadingShield* loading = nullptr;
  // A std::map keeps its entries in place as others are added, so the pointers handed to the
  // screens stay valid.
  std::map<std::string, Calls> calls;
};

TEST_F(SceneManagerTest, MainSceneLoadsGameplayThenHomeAboveIt) {
  manager->LoadMainScene();
  // A single frame catches the queue midway: gameplay is being loaded and home is the one action
  // still waiting.
  Frames(1);
  EXPECT_TRUE(manager->Busy());
  EXPECT_EQ(manager->QueuedActions(), 1u) << "home waits until gameplay has reported in";
  Settle();
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Gameplay", "Home"}));
  // Both screens moved under the manager and their engine scenes went away.
  EXPECT_EQ(manager->GetLoadedScene(SceneID::Home)->transform()->parent(), manager->SceneNode());
  EXPECT_EQ(engine->GetSceneByName("Home"), nullptr);
  // Asked for again (as each game's first state does), home completes at once and stays one.
  manager->OpenScene(SceneID::Home);
  EXPECT_LE(Settle(), 2);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Gameplay", "Home"}));
  // A count of one shows that the second request found the open screen and did not initialise it
  // again.
  EXPECT_EQ(calls["Home"].init, 1);
}

TEST_F(SceneManagerTest, PopupsStackUncoverAndCloseTogether) {
  manager->OpenScene(SceneID::Home);
  manager->OpenPopup(SceneID::Rate);
  Settle();
  EXPECT_EQ(Popups(), (std::vector<std::string>{"Rate"}));
  EXPECT_TRUE(ShieldShown());
  manager->OpenPopup(SceneID::Exit);
  Settle();
  EXPECT_EQ(Popups(), (std::vector<std::string>{"Rate (covered)", "Exit"}));
  manager->ClosePopup();
  Settle();
  EXPECT_EQ(Popups(), (std::vector<std::string>{"Rate"})) << "closing the top popup uncovers the one below";
  // Being covered and uncovered again is not a new opening, so Init has still run only once.
  EXPECT_EQ(calls["Rate"].init, 1);
  EXPECT_TRUE(ShieldShown());
  manager->OpenPopup(SceneID::Exit);
  // Queued behind the opening of Exit without settling between, so it has to close a popup that
  // was not yet open when the call was made.
  manager->ClosePopups();
  Settle();
  EXPECT_TRUE(Popups().empty());
  // The shield fades out after the queue is already empty, so settling alone would look too early.
  Frames(40);
  EXPECT_FALSE(ShieldShown()) << "the shield hides when the last popup goes";
  // Parked, not destroyed: they come back without loading.
  EXPECT_EQ(manager->GetLoadedScene(SceneID::Rate)->transform()->parent(), manager->PoolNode());
}

TEST_F(SceneManagerTest, BackKeyGoesToTheTopmostScreen) {
  manager->OpenScene(SceneID::Gameplay);
  manager->OpenScene(SceneID::Home);
  Settle();
  // The key goes down in the current frame and up in the next, so the two frames below take in the
  // whole press.
  script->Key(engine->frameCount(), KeyCode::Escape, true).Key(engine->frameCount() + 1, KeyCode::Escape, false);
  Frames(2);
  EXPECT_EQ(calls["Home"].back, 1);
  EXPECT_EQ(calls["Gameplay"].back, 0);
  manager->OpenPopup(SceneID::Exit);
  Settle();
  script->Key(engine->frameCount(), KeyCode::Escape, true).Key(engine->frameCount() + 1, KeyCode::Escape, false);
  Frames(2);
  EXPECT_EQ(calls["Exit"].back, 1);
  // The counts are never reset, so home must still stand at the one press from before.
  EXPECT_EQ(calls["Home"].back, 1) << "a popup over home takes the back key";
}

TEST_F(SceneManagerTest, ReloadPutsTheNewCopyBackInItsPlace) {
  manager->OpenScene(SceneID::Gameplay);
  manager->OpenScene(SceneID::Home);
  Settle();
  // By its id: the new copy may well be made where the old one's memory was.
  const auto oldId = manager->GetLoadedScene(SceneID::Gameplay)->InstanceId();
  manager->ReloadScene(SceneID::Gameplay);
  Settle();
  SceneBase* fresh = manager->GetLoadedScene(SceneID::Gameplay);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->InstanceId(), oldId);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Gameplay", "Home"}));
  // Drawn below home as before, not on top of it.
  EXPECT_LT(fresh->transform()->GetSiblingIndex(),
            manager->GetLoadedScene(SceneID::Home)->transform()->GetSiblingIndex());
  std::vector<Canvas*> order = Canvas::RootCanvases();
  // Gives a canvas's place in the drawing order, where a lower index is drawn earlier and so lies
  // underneath. One that is not in the list gets the list's size.
  auto at = [&](SceneID id) {
    return std::find(order.begin(), order.end(), manager->GetLoadedScene(id)->gameObject()->GetComponent<Canvas>()) -
           order.begin();
  };
  EXPECT_LT(at(SceneID::Gameplay), at(SceneID::Home));
}

TEST_F(SceneManagerTest, CloseSceneWithNothingVisibleCompletesAtOnce) {
  manager->CloseScene();
  manager->OpenScene(SceneID::Home);
  // Home can only open once the close request has left the queue. The small limit covers both, so
  // a close that waited for something to happen would fail here.
  EXPECT_LE(Settle(), 4);
  EXPECT_EQ(Visible(), (std::vector<std::string>{"Home"}));
}

// A screen that cannot be loaded must not hold the queue: the next request is served.
TEST_F(SceneManagerTest, FailedLoadsLetTheQueueGoOn) {
  // These two replace the working builders from SetUp: one fails while building, the other
  // finishes but leaves an object with no screen on it.
  engine->RegisterScene("Shop", [] { throw std::runtime_error("the shop's layout is broken"); });
  engine->RegisterScene("Revive", [] { CreateObject("NoScreenHere"); });
  struct Case {
    const char* what;
    SceneID id;
    bool popup;
  };
  const Case cases[] = {
      {"builder throws", SceneID::Shop, false},
      {"no screen component", SceneID::Revive, false},
      {"unknown scene", SceneID::Complete, false},
      {"unknown popup", SceneID::ShowItemPopup, true},
  };
  // All cases share one manager, so each also shows that the failure before it left the queue
  // usable. From the second case on home is already open and its request has nothing to load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so a message logged by an earlier one cannot satisfy the check.
    LogCapture log;
    if (c.popup)
      manager->OpenPopup(c.id);
    else
      manager->OpenScene(c.id);
    manager->OpenScene(SceneID::Home);
    EXPECT_LT(Settle(), 10);
    EXPECT_TRUE(log.Contains("could not be opened")) << "the failure is logged";
    EXPECT_EQ(manager->GetLoadedScene(c.id), nullptr);
    EXPECT_NE(manager->GetLoadedScene(SceneID::Home), nullptr);
    EXPECT_EQ(engine->GetSceneByName(SceneNames::GetSceneName(c.id)), nullptr) << "nothing of it stays loaded";
    Frames(40);
    EXPECT_FALSE(ShieldShown()) << "no popup left: no dimming";
  }
}

TEST_F(SceneManagerTest, AFailedPopupOverAnotherUncoversIt) {
  manager->OpenPopup(SceneID::Rate);
  Settle();
  manager->OpenPopup(SceneID::ShowItemPopup);  // has no scene
  Settle();
  // Had the failure left Rate hidden, this would read "Rate (covered)".
  EXPECT_EQ(Popups(), (std::vector<std::string>{"Rate"}));
  EXPECT_TRUE(ShieldShown());
}

TEST_F(SceneManagerTest, FlyingPopupTakesItsTimeAndEndsExactlyWhereAuthored) {
  // Replaces the plain Rate popup with one that flies for half a second, or 30 frames at 60 a
  // second.
  Screen<TestPopup>(SceneID::Rate, true, 0.5f);
  manager->OpenPopup(SceneID::Rate);
  int inFrames = Settle();
  EXPECT_GE(inFrames, 30) << "at least 0.5 s at 60 frames a second";
  auto* fly = manager->GetLoadedScene(SceneID::Rate)->gameObject()->GetComponent<PopupFlyingAnimation>();
  auto* rt = fly->target->gameObject()->GetComponent<RectTransform>();
  // Compared exactly, not nearly: the last step must land on the end point itself, with no
  // rounding left from the movement.
  EXPECT_EQ(rt->anchoredPosition(), fly->to);
  manager->ClosePopup();
  EXPECT_GE(Settle(), 30);
  // Still valid after closing, because Rate is registered to stay alive and is parked instead of
  // destroyed.
  EXPECT_EQ(rt->anchoredPosition(), fly->from);
  EXPECT_FALSE(fly->enabled());
}

// Closing and reopening a popup quickly (two back presses): the dimming must stay.
TEST_F(SceneManagerTest, ShieldShowAfterAQuickHideStaysShown) {
  shield->Show(0.7f);
  Frames(10);
  // The second Show comes five frames into this fade-out. If the fade's ending still took effect,
  // it would switch the shield off under the new Show.
  shield->Hide();
  Frames(5);
  shield->Show(0.7f);
  Frames(60);
  EXPECT_TRUE(ShieldShown());
  EXPECT_NEAR(shield->image->color().a, 0.7f, 1e-3f);
}

// A show during the loading shield's fade-out is not lost with its callback.
TEST_F(SceneManagerTest, LoadingShieldShowDuringItsFadeOutCallsBack) {
  int called = 0;
  // The three callbacks add 1, 10 and 100, so the sum tells which of them ran. The expected 101 is
  // the first and the third; 111 would mean the ignored one was kept and called later.
  manager->ShowLoading(true, 1.f, [&] { ++called; });
  Frames(40);
  EXPECT_EQ(called, 1);
  manager->ShowLoading(true, 1.f, [&] { called += 10; });
  Frames(40);
  EXPECT_EQ(called, 1) << "a show while fully shown is ignored";
  manager->HideLoading();
  Frames(5);
  manager->ShowLoading(false, 1.f, [&] { called += 100; });
  Frames(40);
  EXPECT_EQ(called, 101);
  EXPECT_TRUE(loading->gameObject()->activeSelf());
  manager->HideLoading();
  Frames(40);
  EXPECT_FALSE(loading->gameObject()->activeSelf());
  EXPECT_FALSE(loading->Spinning()) << "the icon's turn pauses once it has faded";
}

// Layers stack as the manager lays them out, whatever was made first.
TEST_F(SceneManagerTest, LayersDrawInTheManagersOrderNotCreationOrder) {
  manager->OpenScene(SceneID::Home);
  manager->OpenPopup(SceneID::Rate);
  Settle();
  std::vector<Canvas*> order = Canvas::RootCanvases();
  // Same measure as in the reload test, but taken from an object so that the shield can be placed
  // as well as the screens.
  auto at = [&](GameObject* o) {
    return std::find(order.begin(), order.end(), o->GetComponent<Canvas>()) - order.begin();
  };
  GameObject* home = manager->GetLoadedScene(SceneID::Home)->gameObject();
  GameObject* rate = manager->GetLoadedScene(SceneID::Rate)->gameObject();
  // The shield was made before both screens; it still draws between them.
  EXPECT_LT(at(home), at(shield->gameObject()));
  EXPECT_LT(at(shield->gameObject()), at(rate));
}

}  // namespace
}  // namespace ringfall::testing

namespace ringfall::testing {
namespace {

// Counting the hitch would give 51 frames in 1.3 s, about 39 a second, far outside the tolerance
// of 0.5.
TEST_F(EngineTest, FpsLeavesOutHitches) {
  auto* fps = engine->CreateObject("Fps")->AddComponent<FPS>();
  Frames(1);  // the first frame sets the clock
  script->SetFrameTime(0.3);
  Frames(1);  // a hitch: not counted
  script->SetFrameTime(0.02);
  Frames(50);
  EXPECT_NEAR(fps->Shown(), 50.f, 0.5f) << "50 frames of 0.02 s: 50 a second, the hitch left out";
}

}  // namespace
}  // namespace ringfall::testing
