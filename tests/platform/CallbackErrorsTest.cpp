// Errors never stop the game: whatever a component's callback throws is logged
// with the object's name and the frame goes on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/log/Debug.h"
#include "platform/tween/Tween.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {
namespace {

using namespace platform;

// Update throws in one of two ways, picked by `standard`: a std::runtime_error whose message can
// be logged, or a plain int that carries no text at all.
class Thrower : public MonoBehaviour {
  RF_COMPONENT(Thrower)
 public:
  bool standard = true;
  bool inStart = false;
  int updates = 0;
  void Start() override {
    if (inStart) throw std::runtime_error("broken start");
  }
  void Update() override {
    // Counted before the throw, so the number shows how often Update was entered, even though it
    // never returns normally.
    ++updates;
    if (standard) throw std::runtime_error("broken update");
    throw 42;
  }
};

class Counter : public MonoBehaviour {
  RF_COMPONENT(Counter)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

using CallbackErrorsTest = EngineTest;

TEST_F(CallbackErrorsTest, ThrowingCallbacksAreLoggedAndTheFrameGoesOn) {
  LogCapture log;
  auto* a = engine->CreateObject("Standard")->AddComponent<Thrower>();
  auto* b = engine->CreateObject("Odd")->AddComponent<Thrower>();
  b->standard = false;
  engine->CreateObject("BadStart")->AddComponent<Thrower>()->inStart = true;
  // Created after the three throwers, so its count reaches 3 only if their exceptions did not cut
  // the frame short.
  auto* after = engine->CreateObject("After")->AddComponent<Counter>();
  // A zero delay makes both this call and the tween below come due within the three frames run
  // next.
  engine->Invoke(after, 0.f, [] { throw std::logic_error("broken delayed call"); });
  Tween::Delay(after, 0.f).OnComplete([] { throw std::runtime_error("broken tween"); });
  ASSERT_NO_THROW(Frames(3));
  EXPECT_EQ(a->updates, 3);
  EXPECT_EQ(after->updates, 3) << "components after a failing one still run";
  // One error is expected for each of the three frames, so a failing component is neither dropped
  // nor silenced after its first throw.
  EXPECT_GE(log.Count(LogLevel::Error, "'Standard': broken update"), 3);
  EXPECT_GE(log.Count(LogLevel::Error, "'Odd': an exception of an unknown type"), 3);
  EXPECT_TRUE(log.Contains("Start of Thrower on 'BadStart': broken start"));
  EXPECT_TRUE(log.Contains("broken delayed call"));
  EXPECT_TRUE(log.Contains("broken tween"));
}

}  // namespace
}  // namespace ringfall::testing
