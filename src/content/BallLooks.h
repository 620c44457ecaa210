#pragma once
// How the ball's moments look: the fire burning on the ball, the count of a held
// smash's chain beside it, and the shards of a broken ring. Each reads the game
// (the ball's state, the fire's time, the score, the broken rings) and never writes
// it: what the game decides is the same with or without them. Each has a remote
// switch in Config (on by default).
#include <map>
#include <memory>
#include <vector>

#include "platform/effects/SpriteRenderer.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ringfall {
class Ball;
class Gameplay;
}  // namespace ringfall

namespace ringfall::content {

// While the fire lasts: a flame trail in the fire's colours and a glow around the
// ball, the screen's edges tinted warm as strongly as the fire has time left, and
// when it lights a short flash over the screen (the camera's shake is the ball's own).
class FireLook : public platform::MonoBehaviour {
  RF_COMPONENT(FireLook)
 public:
  platform::Ref<Ball> ball;
  platform::Ref<platform::TrailRenderer> flames;  // on a child of the ball
  platform::Ref<platform::SpriteRenderer> glow;   // on a child of the ball, behind it
  platform::Ref<platform::Image> edges;           // over the whole screen, under the HUD
  platform::Ref<platform::Image> flash;           // over the whole screen, under the HUD

  static constexpr float kEdgeAlpha = 0.85f, kFlashTime = 0.22f, kFlashAlpha = 0.5f;
  static constexpr platform::Color kHot{1.f, 0.82f, 0.3f, 1.f}, kEmber{1.f, 0.28f, 0.04f, 1.f};

  // The edges' opacity with `left` seconds of a `duration`-second fire to go.
  static float EdgeAlpha(float left, float duration);

  void LateUpdate() override;
  void RemapReferences(const platform::Remapper& r) override {
    r(ball);
    r(flames);
    r(glow);
    r(edges);
    r(flash);
  }

 private:
  bool burning_ = false;
  float flashLeft_ = 0.f;
};

// The count of the rings a held smash has broken in a row, "×7", beside the ball:
// it grows and warms with the chain and goes when the ball bounces. A chain that
// lights the fire says so ("FIRE!") for a moment.
class ChainCount : public platform::MonoBehaviour {
  RF_COMPONENT(ChainCount)
 public:
  platform::Ref<Gameplay> gameplay;
  platform::Ref<platform::Canvas> canvas;
  platform::Ref<platform::Text> count;  // anchored to the canvas's centre
  platform::Ref<platform::Text> fire;   // anchored to the canvas's centre

  // The count shows from this many rings on.
  static constexpr int kShownFrom = 2;
  static constexpr float kFireTime = 0.9f;
  // Beside the ball: the count to its right, the fire's word above it (canvas units).
  static constexpr platform::Vector2 kCountOffset{190.f, 30.f}, kFireOffset{0.f, 210.f};

  int Chain() const { return chain_; }
  // The count's scale for a chain of `chain` rings when `full` fill the gauge.
  static float ScaleFor(int chain, int full);

  void OnEnable() override;
  void LateUpdate() override;
  void RemapReferences(const platform::Remapper& r) override {
    r(gameplay);
    r(canvas);
    r(count);
    r(fire);
  }

 private:
  // Where the ball is on the canvas, from the canvas's centre; false when no camera sees it.
  bool BallOnCanvas(platform::Vector2& at) const;

  mutable platform::Ref<platform::Camera> camera_;
  int chain_ = 0;
  int lastScore_ = 0;
  bool smashing_ = false, burning_ = false;
  float fireLeft_ = 0.f;
};

// A broken ring's pieces drawn smaller than the ring they came from, fading out
// as they fall. The pieces' bodies and their motion stay as they are: each piece's
// own renderer is put out and a smaller copy of its shape, centred on the piece,
// rides on it as a child.
class ShardLook : public platform::MonoBehaviour {
  RF_COMPONENT(ShardLook)
 public:
  platform::Ref<Gameplay> gameplay;

  static constexpr float kShardScale = 0.55f, kFadeTime = 0.8f;
  // The shards' opacity `age` seconds after the break.
  static float AlphaAt(float age);
  // `mesh` shrunk to `scale` about its vertices' centre.
  static std::shared_ptr<platform::Mesh> Shrunk(const platform::Mesh& mesh, float scale);

  void LateUpdate() override;
  void RemapReferences(const platform::Remapper& r) override {
    r(gameplay);
    for (Broken& b : broken_) {
      r(b.ring);
      r.All(b.looks);
    }
  }

 private:
  struct Broken {
    platform::Ref<platform::GameObject> ring;
    std::vector<platform::Ref<platform::MeshRenderer>> looks;
    float age = 0.f;
  };
  void Dress(platform::GameObject& ring, Broken& into);

  std::vector<Broken> broken_;
  std::map<const platform::Mesh*, std::pair<std::shared_ptr<platform::Mesh>, std::shared_ptr<platform::Mesh>>> shrunk_;
};

}  // namespace ringfall::content
