#pragma once
// Tweens bound to an object: when the target object is destroyed the tween ends
// quietly (no update, no completion).
//
//   Tween::Scale(transform(), 1.2f, 0.3f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//
// Values are read when the tween starts (after its delay), eased, and written
// every frame. Loops: 1 by default, -1 for endless.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace ringfall::platform {

class Transform;
class Graphic;
class Image;
class RectTransform;
class CanvasGroup;
class AudioSource;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, InCubic, OutBack, InBack, OutSine, InOutSine };
enum class LoopType { Restart, Yoyo, Incremental };

// The default ease of every tween.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

namespace detail {
struct TweenState {
  ObjectHandle target;
  bool hasTarget = false;
  float duration = 0, delay = 0, elapsed = 0, delayElapsed = 0;
  int loops = 1, completedLoops = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  bool realtime = false, playing = true, started = false, killed = false, completed = false;
  std::function<void()> capture;     // reads start values
  std::function<void(float)> apply;  // writes the value at eased progress
  std::function<void()> onUpdate, onComplete, onLoopEnd;
};
}  // namespace detail

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}

  Tween& SetEase(Ease e);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // Real time (unscaled by the time scale).
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  // Called at the end of each loop cycle.
  Tween& OnStepComplete(std::function<void()> fn);

  void Pause();
  void Play();
  void Restart();  // back to the start values, from the beginning (and running again)
  // Stops the tween; with complete = true it first jumps to the end and completes.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  bool IsActive() const;
  bool IsPlaying() const;
  float Elapsed() const { return s_ ? s_->elapsed : 0.f; }
  bool Valid() const { return static_cast<bool>(s_); }

  // A tween of any value through accessors.
  static Tween Float(const Object* target, std::function<float()> get, std::function<void(float)> set, float end,
                     float duration);
  static Tween FloatFromTo(const Object* target, float from, float end, float duration, std::function<void(float)> set);
  static Tween Vector(const Object* target, std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
                      float duration);
  static Tween ColorTo(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end,
                       float duration);
  // Transforms.
  static Tween Scale(Transform* t, Vector3 end, float duration);
  static Tween Scale(Transform* t, float end, float duration) { return Scale(t, Vector3{end, end, end}, duration); }
  static Tween Move(Transform* t, Vector3 end, float duration);
  static Tween LocalMove(Transform* t, Vector3 end, float duration);
  // Adds `euler` degrees to the local rotation over the duration.
  static Tween RotateBy(Transform* t, Vector3 euler, float duration);
  // Shakes the scale by `punch` around its start value and returns to it.
  static Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
  // UI: the colour's alpha of a graphic (image, text) or a canvas group's alpha.
  static Tween Fade(Graphic* g, float endAlpha, float duration);
  static Tween Fade(CanvasGroup* g, float endAlpha, float duration);
  static Tween ColorTo(Graphic* g, Color end, float duration);
  static Tween FillAmount(Image* image, float end, float duration);
  static Tween AnchorPos(RectTransform* rt, Vector2 end, float duration);
  static Tween AnchorPosX(RectTransform* rt, float endX, float duration);
  static Tween AnchorPosY(RectTransform* rt, float endY, float duration);
  // Sound: the source's volume to `to`. A null source gives an inert tween.
  static Tween Fade(AudioSource* source, float to, float duration);
  // Calls OnComplete after `seconds`; bound to `target` when given.
  static Tween Delay(const Object* target, float seconds);

  // Kill every tween of `target`.
  static int KillAll(const Object* target, bool complete = false);

 private:
  std::shared_ptr<detail::TweenState> s_;
};

class TweenManager {
 public:
  void Add(std::shared_ptr<detail::TweenState> s) { active_.push_back(std::move(s)); }
  void Advance(float dt, float unscaledDt);
  void Clear() { active_.clear(); }
  size_t Count() const { return active_.size(); }
  int KillTarget(ObjectHandle target, bool complete);

 private:
  std::vector<std::shared_ptr<detail::TweenState>> active_;
};

}  // namespace ringfall::platform
