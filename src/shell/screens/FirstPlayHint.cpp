#include "shell/screens/FirstPlayHint.h"

#include <algorithm>
#include <cmath>

#include "core/Gameplay.h"
#include "platform/scene/GameObject.h"
#include "shell/SceneManager.h"

namespace ringfall {

using namespace platform;

namespace {
bool HomeShown() {
  SceneManager* screens = SceneManager::Instance();
  SceneBase* home = screens ? screens->GetLoadedScene(SceneID::Home) : nullptr;
  return home && home->gameObject()->activeInHierarchy();
}
// A frame time's rounding must not keep a smash of exactly half a second from counting.
constexpr float kTimeTolerance = 1e-4f;
}  // namespace

void FirstPlayHint::Start() {
  SetAlpha(0);
  if (auto* h = holdHint.Get()) h->SetActive(false);
  if (auto* d = darkHint.Get()) d->SetActive(false);
}

void FirstPlayHint::Learn(const Gameplay& game, Hints& hints) {
  if (game.IsLost()) {
    // Every death is on a dark slice: the next attempt's start says so.
    if (!sawLoss) hints.OweDark();
    sawLoss = true;
    heldSmash = 0;
    pressedInAttempt = false;
    return;
  }
  sawLoss = false;
  if (!game.IsPlaying()) return;
  const Ball* ball = game.GetBall();
  const bool smashing = game.Touched() && ball && ball->State() == BallState::Smashing;
  heldSmash = smashing ? heldSmash + Time::smoothDeltaTime() : 0.f;
  if (heldSmash + kTimeTolerance >= Hints::kHoldToLearn) hints.LearnHold();
  if (showing == Hints::Lesson::AvoidTheDark && hints.DarkOwed()) {
    // Learned by a press, made with the hint up, that ends with the ball alive.
    if (game.Touched())
      pressedInAttempt = true;
    else if (pressedInAttempt)
      hints.LearnDark();
  }
}

void FirstPlayHint::LateUpdate() {
  Gameplay* game = Gameplay::Instance();
  Hints* hints = Hints::Instance();
  if (!game || !hints) return;
  Learn(*game, *hints);

  const Hints::Lesson want = game->IsPlaying() && !HomeShown() ? hints->Next() : Hints::Lesson::None;
  if (want != Hints::Lesson::None && want != showing) {
    // A new lesson takes the place of the one before at once.
    showing = want;
    if (auto* h = holdHint.Get()) h->SetActive(want == Hints::Lesson::HoldToSmash);
    if (auto* d = darkHint.Get()) d->SetActive(want == Hints::Lesson::AvoidTheDark);
    cycle = 0;
  }
  const float dt = Time::unscaledDeltaTime();
  const float target = want != Hints::Lesson::None ? 1.f : 0.f;
  const float step = kFadeTime > 0 ? dt / kFadeTime : 1.f;
  SetAlpha(target > alpha ? std::min(target, alpha + step) : std::max(target, alpha - step));
  if (alpha <= 0.f && want == Hints::Lesson::None && showing != Hints::Lesson::None) {
    showing = Hints::Lesson::None;
    if (auto* h = holdHint.Get()) h->SetActive(false);
    if (auto* d = darkHint.Get()) d->SetActive(false);
  }
  if (showing != Hints::Lesson::None) Animate(dt);
}

void FirstPlayHint::Animate(float dt) {
  cycle = std::fmod(cycle + dt, kPressCycle);
  const float p = cycle / kPressCycle;
  // The hand: down, held while the ripple spreads from the fingertip, up, a pause.
  constexpr float kDown = 0.15f, kUp = 0.65f, kRest = 0.8f, kPressed = 0.82f;
  float s = 1.f;
  if (p < kDown)
    s = 1.f - (1.f - kPressed) * (p / kDown);
  else if (p < kUp)
    s = kPressed;
  else if (p < kRest)
    s = kPressed + (1.f - kPressed) * ((p - kUp) / (kRest - kUp));
  if (Transform* h = hand.Get()) h->SetLocalScale({s, s, 1});
  if (Image* ripple = press.Get()) {
    const bool held = p >= kDown && p < kUp;
    const float k = held ? (p - kDown) / (kUp - kDown) : 0.f;
    ripple->transform()->SetLocalScale({0.5f + k, 0.5f + k, 1});
    Color c = ripple->color();
    ripple->SetColor({c.r, c.g, c.b, held ? 0.7f * (1.f - k) : 0.f});
  }
  if (GameObject* d = darkHint.Get(); d && d->activeSelf()) {
    const float pulse = 1.f + 0.05f * std::sin(cycle / kPressCycle * 6.2831853f);
    d->transform()->SetLocalScale({pulse, pulse, 1});
  }
}

void FirstPlayHint::SetAlpha(float a) {
  alpha = a;
  if (CanvasGroup* g = group.Get()) g->SetAlpha(a);
}

void FirstPlayHint::RemapReferences(const Remapper& r) {
  r(group);
  r(holdHint);
  r(darkHint);
  r(hand);
  r(press);
}

}  // namespace ringfall
