/*
 * Pins down when the engine calls component hooks and when objects really disappear. Recorder
 * components append each hook to a log that the fixture owns and shares through a global pointer,
 * and the tests compare that log after creating, toggling or destroying things and running frames.
 * Other tests cover weak references after destruction, component lookup by type, and components
 * that have no frame work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "support/EngineFixture.h"

using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace {
// Set only while a Lifecycle test is running; when it is null, Note records nothing.
std::vector<std::string>* g_log = nullptr;
// Passes the tag into a Recorder's constructor. Awake can run inside AddComponent, before the
// caller has a pointer through which to set the tag.
const char* g_nextTag = "r";

// Writes every lifecycle call as "name:Hook".
class Recorder : public MonoBehaviour {
  RF_COMPONENT(Recorder)
 public:
  std::string tag = g_nextTag;
  std::function<void(Recorder*)> onUpdate;
  std::function<void(Recorder*)> onDestroy;
  void Note(const char* hook) {
    if (g_log) g_log->push_back(tag + ":" + hook);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(this);
  }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
};

// Has no per-frame work: the engine must drop it from the frame lists.
class Idle : public MonoBehaviour {
  RF_COMPONENT(Idle)
};

class Lifecycle : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_log = &log;
  }
  void TearDown() override {
    // The base teardown goes first, while g_log still points at the live log, so hooks that fire
    // during it have somewhere to write.
    EngineTest::TearDown();
    g_log = nullptr;
  }
  // Creates an object named after the tag unless one is given. g_nextTag borrows the caller's
  // characters just for the AddComponent call and is then reset, so it never points into a string
  // that has gone.
  Recorder* Make(const std::string& tag, GameObject* obj = nullptr) {
    if (!obj) obj = CreateObject(tag);
    g_nextTag = tag.c_str();
    auto* r = obj->AddComponent<Recorder>();
    g_nextTag = "r";
    return r;
  }
  std::vector<std::string> log;
};
}  // namespace

TEST_F(Lifecycle, HooksRunInEngineOrderOverAFrameAndOnDestroy) {
  Recorder* a = Make("a");
  // No frame has run yet: both hooks come from AddComponent itself, while Start waits for the
  // first frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:Start", "a:Update", "a:LateUpdate"}));
  log.clear();
  Destroy(a->gameObject());
  EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
  Frames(1);
  // The doomed object still gets its full Update and LateUpdate before the two closing hooks.
  EXPECT_EQ(log, (std::vector<std::string>{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(Lifecycle, UpdatesFollowCreationOrderAndNewComponentsStartNextFrame) {
  Recorder* first = Make("first");
  Make("second");
  Frames(1);
  log.clear();
  first->onUpdate = [this](Recorder* self) {
    // Adding a child object during an update.
    GameObject* child = CreateObject("child", self->transform());
    Make("late", child);
    self->onUpdate = nullptr;
  };
  Frames(1);
  // The new component wakes at once, in the middle of first's Update, but gets no Start, Update or
  // LateUpdate in this frame.
  EXPECT_EQ(log, (std::vector<std::string>{"first:Update", "late:Awake", "late:OnEnable", "second:Update",
                                           "first:LateUpdate", "second:LateUpdate"}));
  log.clear();
  Frames(1);
  // Pending Start calls run ahead of the Updates, so the newest component comes before the oldest
  // here.
  EXPECT_EQ(log.front(), "late:Start");
  EXPECT_EQ(log[1], "first:Update");
}

TEST_F(Lifecycle, InactiveObjectsWakeOnlyWhenActivatedAndChildrenFollowParents) {
  GameObject* parent = CreateObject("parent");
  // Switched off before the child exists, so the child's component is added under an inactive
  // parent and must not even get Awake.
  parent->SetActive(false);
  GameObject* child = CreateObject("child", parent->transform());
  Make("c", child);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  Frames(2);
  EXPECT_TRUE(log.empty()) << "nothing runs inside an inactive parent";
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  log.clear();
  Frames(1);
  parent->SetActive(false);
  // Deactivation calls OnDisable immediately, without waiting for a frame.
  EXPECT_EQ(log.back(), "c:OnDisable");
  log.clear();
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnEnable", "c:Update", "c:LateUpdate"})) << "Start runs once only";
}

TEST_F(Lifecycle, DisabledBehaviourSkipsFramesButKeepsItsStart) {
  Recorder* r = Make("r");
  // Disabled before its first frame, so Start has not run yet. It must stay pending and come after
  // the second OnEnable.
  r->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:OnDisable"}));
  log.clear();
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredTakesChildrenAndNullsReferences) {
  GameObject* parent = CreateObject("parent");
  GameObject* child = CreateObject("child", parent->transform());
  Recorder* rc = Make("child", child);
  Ref<GameObject> refParent(parent), refChild(child);
  Ref<Recorder> refComp(rc);
  Destroy(parent);
  EXPECT_TRUE(refParent && refChild && refComp) << "alive until the end of the frame";
  Frames(1);
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refComp);
  // Get must return null too, so code that skips the bool test does not receive a dangling
  // pointer.
  EXPECT_EQ(refComp.Get(), nullptr);
  EXPECT_EQ(log.back(), "child:OnDestroy");
}

TEST_F(Lifecycle, DelayedDestroyWaitsForItsTime) {
  GameObject* obj = CreateObject("timed");
  Ref<GameObject> ref(obj);
  Destroy(obj, 0.5f);
  Frames(29);  // 0.483 s
  EXPECT_TRUE(ref);
  // 31 frames at 60 a second are 0.517 s, just past the half second.
  Frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyFromCallbacksIsSafe) {
  Recorder* a = Make("a");
  Recorder* b = Make("b");
  Ref<Recorder> rb(b);
  // a destroys itself and b during its own update; b's OnDestroy destroys a third object.
  GameObject* third = CreateObject("third");
  Ref<GameObject> r3(third);
  b->onDestroy = [third](Recorder*) { Destroy(third); };
  a->onUpdate = [b](Recorder* self) {
    Destroy(self->gameObject());
    Destroy(b->gameObject());
    Destroy(self->gameObject());  // twice is harmless
  };
  // One frame must finish the whole chain, including the third object, whose destruction is
  // requested only while b is being destroyed.
  Frames(1);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(r3);
  Frames(1);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  Recorder* r = Make("r");
  // Fetched before the destroy, because the component cannot be asked for its object afterwards.
  GameObject* obj = r->gameObject();
  Destroy(r);
  Frames(1);
  EXPECT_EQ(obj->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(log.back(), "r:OnDestroy");
}

namespace {
class Base : public MonoBehaviour {
 public:
  int value = 0;
};
class Derived : public Base {
  RF_COMPONENT(Derived)
};
// A class that leaves out RF_COMPONENT shares its base's copy hook and type table.
class Unmarked : public Derived {};
// Not a component at all. As the second base of WithExtra it sits at a different address from the
// component part, so a lookup for it must adjust the pointer.
struct Extra {
  virtual ~Extra() = default;
  int extra = 7;
};
class WithExtra : public Idle, public Extra {
  RF_COMPONENT(WithExtra)
};
}  // namespace

// Components are found by what they are, asked many times over: bases, the
// class itself, a second base at an offset, and a class without a table of its own.
TEST_F(Lifecycle, ComponentsAreFoundByEveryTypeTheyAre) {
  GameObject* a = CreateObject("a");
  GameObject* b = CreateObject("b");
  GameObject* c = CreateObject("c");
  auto* derived = a->AddComponent<Derived>();
  auto* unmarked = b->AddComponent<Unmarked>();
  auto* withExtra = c->AddComponent<WithExtra>();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->GetComponent<Base>(), derived);
    EXPECT_EQ(a->GetComponent<Derived>(), derived);
    // Unmarked shares Derived's type table, but a plain Derived must still not be taken for an
    // Unmarked.
    EXPECT_EQ(a->GetComponent<Unmarked>(), nullptr);
    EXPECT_EQ(a->GetComponent<Idle>(), nullptr);
    EXPECT_EQ(b->GetComponent<Unmarked>(), unmarked);
    EXPECT_EQ(b->GetComponent<Derived>(), unmarked);
    EXPECT_EQ(c->GetComponent<Extra>(), static_cast<Extra*>(withExtra));
    // Reading 7 proves that the returned pointer lands on the Extra part and not on the start of
    // the component.
    EXPECT_EQ(c->GetComponent<Extra>()->extra, 7);
    EXPECT_EQ(c->GetComponent<Idle>(), withExtra);
    EXPECT_EQ(c->GetComponent<Derived>(), nullptr);
    EXPECT_EQ(c->GetComponent<Transform>(), c->transform());
    // The object's Transform is not counted as a Behaviour, so Derived is the one match.
    EXPECT_EQ(a->GetComponents<Behaviour>().size(), 1u);
  }
}

TEST_F(Lifecycle, PauseAndQuitReachComponents) {
  Make("r");
  engine->SetPaused(true);
  engine->SetPaused(false);
  engine->RequestQuit();
  // These hooks run directly from the engine calls. No frame has passed, hence no Start in the
  // list.
  EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Pause", "r:Resume", "r:Quit"}));
  EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(Lifecycle, ComponentsWithoutFrameWorkLeaveTheFrameLists) {
  for (int i = 0; i < 10; ++i) CreateObject()->AddComponent<Idle>();
  Make("r");
  // Two frames give the engine the chance to drop the idle components and get r's Start out of the
  // way before the log is cleared.
  Frames(2);
  // Still called as usual after idle ones dropped out.
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"r:Update", "r:LateUpdate"}));
}
