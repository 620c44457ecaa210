/*
 * Tests the two things the game's components share: singletons found or created on first use, and
 * the event bus. The singleton tests follow one instance through creation, scene loads,
 * destruction, quit and restart. The bus tests announce events, run frames to have them delivered,
 * and read what the listeners noted down. Nothing is delivered until a frame runs.
 */
#include <gtest/gtest.h>

#include "foundation/EventManager.h"
#include "platform/log/Debug.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::EngineTest;

namespace ringfall {
// Declared in the ringfall namespace rather than the unnamed one because the tests expect the
// object name and the warning to contain "ringfall::Counter".
class Counter : public Singleton<Counter> {
  RF_COMPONENT(Counter)
 public:
  int value = 0;
};
}  // namespace ringfall

namespace {
// Notes each delivery in order as its name plus the payload. Its two handlers let a test subscribe
// one object twice with different methods.
struct Listener : MonoBehaviour {
  RF_COMPONENT(Listener)
 public:
  std::vector<std::string> got;
  std::string name = "L";
  // An event without data is noted by name alone. Data must hold a std::string, as any other type
  // makes the cast throw; that is why the tests announce std::string("1") and not a bare literal.
  void OnEvent(const std::any& data) {
    got.push_back(name + (data.has_value() ? ":" + std::any_cast<std::string>(data) : ""));
  }
  void OnOther(const std::any&) { got.push_back(name + ":other"); }
};
}  // namespace

using SingletonTest = EngineTest;

TEST_F(SingletonTest, FirstUseCreatesANamedSurvivorAndLaterCallsReturnIt) {
  Counter* c = Counter::Instance();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->gameObject()->name(), "ringfall::Counter (Singleton)");
  EXPECT_EQ(c->gameObject()->scene(), kDontDestroyOnLoadScene);
  EXPECT_EQ(Counter::Instance(), c);
  engine->RegisterScene("Other", [] { CreateObject("x"); });
  // The load isn't finished when the call returns, so frames run before the check. Single mode
  // replaces the loaded scenes, which an object in an ordinary scene would not outlive.
  engine->LoadSceneAsync("Other", LoadSceneMode::Single);
  Frames(2);
  EXPECT_EQ(Counter::Instance(), c) << "survives scene loads";
}

// An instance placed by hand is adopted as it is: it keeps its name and its scene, so unlike a
// created one it isn't moved among the objects that survive loads.
TEST_F(SingletonTest, AnInstanceInASceneIsFoundNotCreated) {
  Counter* placed = CreateObject("placed")->AddComponent<Counter>();
  EXPECT_EQ(Counter::Instance(), placed);
  EXPECT_EQ(placed->gameObject()->name(), "placed");
  EXPECT_NE(placed->gameObject()->scene(), kDontDestroyOnLoadScene);
}

TEST_F(SingletonTest, DestroyedInPlayInstanceIsNullWithAWarningPerCallAfterQuitSilently) {
  const char* warning = "[Singleton] Instance 'ringfall::Counter' already destroyed. Returning null.";
  Counter* c = Counter::Instance();
  // The frame lets the destruction take effect before the instance is asked for again. It is not
  // created anew in the same run: the answer stays null until a restart.
  Destroy(c->gameObject());
  Frames(1);
  LogCapture logs;
  EXPECT_EQ(Counter::Instance(), nullptr);
  EXPECT_EQ(Counter::Instance(), nullptr);
  EXPECT_EQ(logs.Count(LogLevel::Warning, warning), 2);
  // Once the game quits, asking is what the components still running do: no warning, even for that one.
  engine->RequestQuit();
  // Drops the two warnings counted above. The log isn't cleared again, so the final count of zero
  // covers the restart, both quits and the teardown of the engine.
  logs.Clear();
  EXPECT_EQ(Counter::Instance(), nullptr);
  // A new run of the game starts again from nothing.
  Restart();
  EXPECT_NE(Counter::Instance(), nullptr);
  engine->RequestQuit();
  EXPECT_EQ(Counter::Instance(), nullptr);
  Frames(2);
  EXPECT_EQ(Counter::Instance(), nullptr);
  // Ends the engine while the log is still capturing, so warnings from components being torn down
  // would be counted too.
  engine.reset();
  EXPECT_EQ(logs.Count(LogLevel::Warning), 0) << "the quit answers null quietly";
}

using EventBus = EngineTest;

// The limit is one event per frame over all types, not one per type: three events need three
// frames, and the ConfigsLoaded event waits its turn between the two AvaibleItem ones.
TEST_F(EventBus, OneDeliveryPerFrameInAnnouncementOrder) {
  auto* bus = EventManager::Instance();
  auto* l = CreateObject()->AddComponent<Listener>();
  bus->Subscribe(EventType::AvaibleItem, {l, &Listener::OnEvent});
  bus->Subscribe(EventType::ConfigsLoaded, {l, &Listener::OnOther});
  bus->Annouce(EventType::AvaibleItem, std::string("1"));
  bus->Annouce(EventType::ConfigsLoaded);
  bus->Annouce(EventType::AvaibleItem, std::string("3"));
  EXPECT_TRUE(l->got.empty()) << "announcing never calls a subscriber";
  Frames(1);
  EXPECT_EQ(l->got, (std::vector<std::string>{"L:1"}));
  Frames(1);
  EXPECT_EQ(l->got.back(), "L:other");
  Frames(1);
  EXPECT_EQ(l->got.back(), "L:3");
  // Extra frames show that a delivered event has left the queue and isn't sent again.
  Frames(3);
  EXPECT_EQ(l->got.size(), 3u);
}

TEST_F(EventBus, EventsWithoutSubscribersAreDroppedForGood) {
  auto* bus = EventManager::Instance();
  auto* l = CreateObject()->AddComponent<Listener>();
  bus->Annouce(EventType::NewItem);
  // The frame takes the event off the queue with nobody to receive it, so the later subscription
  // comes too late. Had the listener subscribed before this frame, it would have been called.
  Frames(1);
  bus->Subscribe(EventType::NewItem, {l, &Listener::OnOther});
  Frames(3);
  EXPECT_TRUE(l->got.empty());
  EXPECT_EQ(bus->QueuedCount(), 0u);
}

TEST_F(EventBus, SubscriptionsAreUniqueOrderedAndLookedUpAtDelivery) {
  auto* bus = EventManager::Instance();
  auto* a = CreateObject()->AddComponent<Listener>();
  auto* b = CreateObject()->AddComponent<Listener>();
  a->name = "A";
  b->name = "B";
  bus->Subscribe(EventType::AvaibleItem, {a, &Listener::OnEvent});
  bus->Subscribe(EventType::AvaibleItem, {a, &Listener::OnEvent});
  EXPECT_EQ(bus->SubscriberCount(EventType::AvaibleItem), 1u);
  bus->Unsubscribe(EventType::AvaibleItem, {a, &Listener::OnEvent});
  EXPECT_EQ(bus->SubscriberCount(EventType::AvaibleItem), 0u) << "twice subscribed, once unsubscribed: empty";
  bus->Unsubscribe(EventType::AvaibleItem, {a, &Listener::OnEvent});  // from an empty entry: nothing

  bus->Annouce(EventType::AvaibleItem, std::string("x"));
  // Subscribed after the announcement but before delivery: still delivered, in subscription order.
  bus->Subscribe(EventType::AvaibleItem, {b, &Listener::OnEvent});
  // A subscription is the pair of object and method. The first pair was removed above, so this one
  // is new and goes to the end of the list, behind b.
  bus->Subscribe(EventType::AvaibleItem, {a, &Listener::OnEvent});
  bus->Subscribe(EventType::AvaibleItem, {a, &Listener::OnOther});  // same object, other method: distinct
  Frames(1);
  EXPECT_EQ(b->got, (std::vector<std::string>{"B:x"}));
  EXPECT_EQ(a->got, (std::vector<std::string>{"A:x", "A:other"}));
}

// Pins the numbers behind the names, since code that indexes by event type depends on them. A
// value inserted before one of these shifts it and fails the test; one added at the end changes
// only the count, which is the last number plus one: 12 + 1 = 13.
TEST(EventTypeOrder, DeclaredOrderIndexesTheEntries) {
  EXPECT_EQ(static_cast<int>(EventType::ProfileReloaded), 0);
  EXPECT_EQ(static_cast<int>(EventType::ConfigsLoaded), 9);
  EXPECT_EQ(static_cast<int>(EventType::AvaibleItem), 10);
  EXPECT_EQ(static_cast<int>(EventType::LevelPregressChanged), 12);
  EXPECT_EQ(Velmar::kEventTypeCount, 13);
}
