/*
 * Turns random draws into a queue of small steps and plays one for each call of Act. The planning
 * methods only append, so a point passed by value is fixed when planned, while the engine's input
 * and the finger and pause flags change when the step is played. The draws come from the soak's
 * shared generator, so adding, dropping or reordering one changes all that follows for the same
 * seed.
 */
#include "studio/monkey/Touches.h"

#include <algorithm>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "studio/monkey/Invariants.h"

namespace ringfall::studio::detail {

using namespace platform;

void Touches::Reset() {
  plan_.clear();
  down_ = false;
  paused_ = false;
}

bool Touches::Act() {
  if (plan_.empty()) return true;
  // The step is moved out of the queue before it runs, so clearing or extending the plan meanwhile
  // cannot destroy the function being called.
  Step s = std::move(plan_.front());
  plan_.pop_front();
  // An empty step is a waited frame and counts as success.
  return !s || s();
}

void Touches::Wait(int frames) {
  for (int i = 0; i < frames; ++i) plan_.push_back(nullptr);
}
void Touches::Down(Vector2 p) {
  Then([this, p] { return PutDown(p); });
}
bool Touches::PutDown(Vector2 p) {
  // Checked before any input is sent: on failure the finger stays as it was.
  if (!invariants_.TouchReachesTheTop(p)) return false;
  soak_.engine->input().FingerDown(0, p);
  down_ = true;
  at_ = p;
  return true;
}
void Touches::Move(Vector2 p) {
  Then([this, p] {
    soak_.engine->input().FingerMove(0, p);
    at_ = p;
    return true;
  });
}
void Touches::Up() {
  Then([this] {
    // Lifts at the last point played, not one chosen at planning time.
    soak_.engine->input().FingerUp(0, at_);
    down_ = false;
    return true;
  });
}
void Touches::Key() {
  Then([this] {
    soak_.engine->input().KeyDown(KeyCode::Escape);
    return true;
  });
  Then([this] {
    soak_.engine->input().KeyUp(KeyCode::Escape);
    return true;
  });
}
void Touches::Tap(Vector2 p) {
  Down(p);
  Up();
}
void Touches::Tap(std::function<Vector2()> where) {
  // The point is asked for when the step runs, so it fits the layout of that moment.
  Then([this, where = std::move(where)] { return PutDown(where()); });
  Up();
}
void Touches::Pause() {
  Then([this] {
    soak_.engine->SetPaused(true);
    paused_ = true;
    return true;
  });
}
void Touches::Resume() {
  Then([this] {
    soak_.engine->SetPaused(false);
    paused_ = false;
    return true;
  });
}

Vector2 Touches::AnyPoint() {
  const InputState& in = soak_.engine->input();
  return {soak_.Float(0.f, static_cast<float>(in.screenWidth())),
          soak_.Float(0.f, static_cast<float>(in.screenHeight()))};
}

std::optional<Vector2> Touches::AnyButton() {
  std::vector<Vector2> at;
  for (Canvas* c : Canvas::RootCanvases())
    c->Walk([&](const UINode& n) {
      for (auto& comp : n.object->Components()) {
        auto* s = dynamic_cast<Selectable*>(comp.get());
        if (!s || !s->IsActiveAndEnabled()) continue;
        // The exit button ends the game; it is pressed now and then, not as often as the rest.
        if (n.object->name() == "ExitButton" && !soak_.Chance(0.1)) continue;
        Vector2 centre = n.rect.center();
        Vector3 p = n.toScreen.MultiplyPoint({centre.x, centre.y, 0});
        const InputState& in = soak_.engine->input();
        // A finger touches the screen only (the badge waits off its edge).
        if (p.x < 0.f || p.y < 0.f || p.x >= static_cast<float>(in.screenWidth()) ||
            p.y >= static_cast<float>(in.screenHeight()))
          continue;
        at.push_back({p.x, p.y});
      }
    });
  // Also keeps the draw below from being asked for the invalid range 0 to -1.
  if (at.empty()) return std::nullopt;
  return at[static_cast<size_t>(soak_.Int(0, static_cast<int>(at.size()) - 1))];
}

void Touches::PlanSomething() {
  Wait(soak_.Int(0, 30));
  // Out of 100: 40 button taps, 15 taps anywhere, 17 holds, 10 drags, 10 back keys, 4 pauses and 4
  // double taps.
  const int pick = soak_.Int(0, 99);
  if (pick < 40) {
    if (auto b = AnyButton()) {
      const InputState& in = soak_.engine->input();
      Vector2 p = *b + Vector2{soak_.Float(-12.f, 12.f), soak_.Float(-12.f, 12.f)};
      // The offset can push a point off the screen: on a width of 1080, a centre at 1075 moved by
      // 10 gives 1085, brought back to 1079.
      p.x = std::clamp(p.x, 0.f, static_cast<float>(in.screenWidth() - 1));
      p.y = std::clamp(p.y, 0.f, static_cast<float>(in.screenHeight() - 1));
      Tap(p);
      return;
    }
    Tap(AnyPoint());
  } else if (pick < 55) {
    Tap(AnyPoint());
  } else if (pick < 72) {
    Down(soak_.Chance(0.5) ? kMiddle + Vector2{soak_.Float(-300.f, 300.f), soak_.Float(-500.f, 500.f)} : AnyPoint());
    Wait(soak_.Int(2, 150));
    Up();
  } else if (pick < 82) {
    Vector2 from = AnyPoint(), to = AnyPoint();
    Down(from);
    const int steps = soak_.Int(3, 40);
    // Starts at 1 because the finger is already at the start: 4 steps go to a quarter, a half,
    // three quarters and the whole way.
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Up();
  } else if (pick < 92) {
    Key();
  } else if (pick < 96) {
    Pause();
    Wait(soak_.Int(5, 200));
    Resume();
  } else {
    // Two taps at once on the same button, as a quick double tap does.
    if (auto b = AnyButton()) {
      Tap(*b);
      Tap(*b);
    }
  }
}

}  // namespace ringfall::studio::detail
