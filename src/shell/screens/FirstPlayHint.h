#pragma once
// The first-play hints over a running level, once the home screen has gone, low
// on the screen and clear of the ball's path: a hand pressing and holding beside
// the tower with "HOLD TO SMASH" until the player's first smash held for half a
// second, and, at the start of the attempt after the first death on a dark
// slice, "AVOID THE DARK". What has been learned is kept in the settings
// (Hints). The hints take no touches and change nothing in the game: play goes
// on under them as it would without.
#include "platform/core/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Hints.h"

namespace ringfall {

class Gameplay;

class FirstPlayHint : public platform::MonoBehaviour {
  RF_COMPONENT(FirstPlayHint)
 public:
  platform::Ref<platform::CanvasGroup> group;  // the whole hint, faded in and out
  platform::Ref<platform::GameObject> holdHint;
  platform::Ref<platform::GameObject> darkHint;
  platform::Ref<platform::Transform> hand;
  platform::Ref<platform::Image> press;  // the ripple under the fingertip

  static constexpr float kFadeTime = 0.25f;
  // One press-and-hold of the hand: down, held, up, a pause.
  static constexpr float kPressCycle = 1.8f;

  // The lesson on screen now (None while hidden or fading out).
  Hints::Lesson Showing() const { return showing; }

  void Start() override;
  void LateUpdate() override;
  void RemapReferences(const platform::Remapper& r) override;

 private:
  void Learn(const Gameplay& game, Hints& hints);
  void Animate(float dt);
  void SetAlpha(float a);

  Hints::Lesson showing = Hints::Lesson::None;
  float alpha = 0;
  float heldSmash = 0;            // seconds of the smash being held now
  bool pressedInAttempt = false;  // the finger went down while "AVOID THE DARK" was up
  bool sawLoss = false;
  float cycle = 0;
};

}  // namespace ringfall
