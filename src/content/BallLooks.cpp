/*
 * Draws three effects from the state of the game: the fire around a burning ball, the count of
 * rings broken in one smash, and small fading shards in place of broken pieces. Each class polls
 * the ball, the score or the garbage object in its LateUpdate and finds events by comparing with
 * what it kept from the frame before. They do not call one another, and each has its own switch in
 * Config. The game's state is only read, except that ShardLook hides the renderers of broken
 * pieces and hangs its own copies under them.
 */
#include "content/BallLooks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Ball.h"
#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::content {

using namespace platform;

namespace {
// An S-curve from 0 to 1: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp lets callers pass
// times before the start or after the end.
float Smooth(float t) {
  t = Mathf::Clamp01(t);
  return t * t * (3.f - 2.f * t);
}
}  // namespace

// ---- the fire ----

float FireLook::EdgeAlpha(float left, float duration) {
  // Written as "not greater" so that NaN is turned away along with zero and negative values,
  // before the division.
  if (!(duration > 0.f) || !(left > 0.f)) return 0.f;
  return kEdgeAlpha * Mathf::Clamp01(left / duration);
}

void FireLook::LateUpdate() {
  const Config* config = Config::Instance();
  const Ball* b = ball.Get();
  if (!config || !b) return;
  const float left = b->SuperTime();
  const bool burning = config->FireTrail() && left > 0.f;
  // Only the change from not burning to burning starts the flash; time added to a fire already lit
  // does not. The test must come before burning_ is updated.
  if (burning && !burning_) flashLeft_ = kFlashTime;  // the fire lights
  burning_ = burning;

  if (TrailRenderer* trail = flames.Get()) {
    // A trail put out keeps its last flames until they have burnt away.
    trail->SetEmitting(burning);
    trail->SetStartWidth(config->BallRadius * 2.1f);
    trail->SetEndWidth(config->BallRadius * 0.3f);
  }
  // The share of the fire still left, 1 when freshly lit; a duration of zero gives 0 instead of a
  // division by zero.
  const float strength = config->SuperComboDuration > 0.f ? Mathf::Clamp01(left / config->SuperComboDuration) : 0.f;
  if (SpriteRenderer* g = glow.Get()) {
    g->gameObject()->SetActive(burning);
    if (burning) {
      // A slow flicker made of two waves, never a random draw (those belong to the game).
      const float t = Time::time();
      // The waves add up to 0.12 at most, so the flicker stays between 0.76 and 1 and the glow's
      // alpha does not pass 0.8.
      const float flicker = 0.88f + 0.07f * std::sin(t * 23.f) + 0.05f * std::sin(t * 37.f + 1.3f);
      g->SetColor({1.f, 0.55f, 0.12f, (0.45f + 0.35f * strength) * flicker});
    }
  }
  if (Image* e = edges.Get()) {
    const float a = burning ? EdgeAlpha(left, config->SuperComboDuration) : 0.f;
    e->gameObject()->SetActive(a > 0.f);
    e->SetColor({kEmber.r, 0.38f, 0.08f, a});
  }
  if (Image* f = flash.Get()) {
    const bool on = flashLeft_ > 0.f;
    f->gameObject()->SetActive(on);
    if (on) {
      // Shown before time is taken off, so the first frame has the full kFlashAlpha. The flash
      // runs out on its own clock, even if the fire ends sooner.
      f->SetColor({1.f, 0.9f, 0.7f, kFlashAlpha * flashLeft_ / kFlashTime});
      flashLeft_ -= Time::deltaTime();
    }
  }
}

// ---- the chain ----

float ChainCount::ScaleFor(int chain, int full) {
  // The scale runs from 0.8 to 1.5: 5 of 10 rings gives 1.15, and longer chains stay at 1.5. A
  // `full` of zero counts as reached.
  const float k = full > 0 ? Mathf::Clamp01(static_cast<float>(chain) / static_cast<float>(full)) : 1.f;
  return 0.8f + 0.7f * k;
}

// Takes the current score as the starting point, otherwise points made earlier would be counted
// into the first chain.
void ChainCount::OnEnable() {
  chain_ = 0;
  smashing_ = burning_ = false;
  fireLeft_ = 0.f;
  const Gameplay* g = gameplay.Get();
  lastScore_ = g ? g->Score() : 0;
  if (Text* t = count.Get()) t->gameObject()->SetActive(false);
  if (Text* t = fire.Get()) t->gameObject()->SetActive(false);
}

// Takes the ball from the world through the camera to pixels, then to canvas units from the centre
// of the layout area. On a screen 1080 wide with that centre at 540 and a scale of 2, an ndc.x of
// 0.5 is pixel 810, which gives 135. When it returns false, `at` is left as it was.
bool ChainCount::BallOnCanvas(Vector2& at) const {
  const Gameplay* g = gameplay.Get();
  const Ball* b = g ? g->GetBall() : nullptr;
  // The game camera, found once: looking it up walks every object of the scene.
  if (!camera_.Get()) camera_ = Camera::main();
  const Camera* cam = camera_.Get();
  const Canvas* c = canvas.Get();
  if (!b || !cam || !c || Screen::width() <= 0 || Screen::height() <= 0) return false;
  const Matrix4x4 toClip = cam->projectionMatrix() * cam->worldToCameraMatrix();
  const Vector3 ndc = toClip.MultiplyPoint(b->transform()->position());
  const float scale = c->scaleFactor();
  if (!(scale > 0.f)) return false;
  const Vector2 px{(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::width()),
                   (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::height())};
  const Vector2 centre = c->layoutArea().center();
  at = {(px.x - centre.x) / scale, (px.y - centre.y) / scale};
  return true;
}

void ChainCount::LateUpdate() {
  const Config* config = Config::Instance();
  const Gameplay* g = gameplay.Get();
  const Ball* b = g ? g->GetBall() : nullptr;
  if (!config || !b) return;
  // Every ring broken adds one to the score: the rings broken while the ball smashes
  // on are the chain. A bounce (or a level's end) ends it.
  const int score = g->Score();
  const bool smashing = b->State() == BallState::Smashing;
  if (smashing && !smashing_) chain_ = 0;
  // A score that falls, as when it is reset, adds nothing. lastScore_ follows the score on frames
  // without a smash too, so points made then do not leak into the next chain.
  if (smashing) chain_ += std::max(0, score - lastScore_);
  if (!smashing) chain_ = 0;
  smashing_ = smashing;
  lastScore_ = score;
  const bool burning = b->SuperTime() > 0.f;
  if (burning && !burning_ && smashing) fireLeft_ = kFireTime;  // this chain filled the gauge
  burning_ = burning;

  // Read after the counting, so switching the option on in the middle of a chain shows the right
  // number.
  const bool on = config->ChainCount();
  Vector2 at;
  // The ball's place is worked out only on the frames that show something.
  const bool seen = on && (chain_ >= kShownFrom || fireLeft_ > 0.f) && BallOnCanvas(at);
  if (Text* t = count.Get()) {
    const bool show = seen && chain_ >= kShownFrom;
    t->gameObject()->SetActive(show);
    if (show) {
      t->SetText("\xC3\x97" + std::to_string(chain_));  // "×7"
      const float s = ScaleFor(chain_, config->SuperCombo);
      // Undoes ScaleFor's range, 0.8 to 1.5, back to 0 to 1; the two must change together.
      const float warm = Mathf::Clamp01((s - 0.8f) / 0.7f);
      t->SetColor(Color::Lerp({1.f, 1.f, 1.f, 0.8f}, {1.f, 0.86f, 0.3f, 1.f}, warm));
      auto* rt = t->gameObject()->GetComponent<RectTransform>();
      rt->SetAnchoredPosition(at + kCountOffset);
      rt->SetLocalScale({s, s, 1.f});
    }
  }
  if (Text* t = fire.Get()) {
    const bool show = seen && fireLeft_ > 0.f;
    t->gameObject()->SetActive(show);
    if (show) {
      // The size starts at 0.7, overshoots to 1.15 at 0.1 seconds and settles at 1 by 0.25.
      const float age = kFireTime - fireLeft_;
      // Pops in over a tenth of a second, fades over the last third.
      const float pop = 0.7f + 0.45f * Smooth(age / 0.1f) - 0.15f * Smooth((age - 0.1f) / 0.15f);
      const float alpha = Mathf::Clamp01(fireLeft_ / (kFireTime / 3.f));
      t->SetColor({1.f, 0.78f, 0.25f, alpha});
      auto* rt = t->gameObject()->GetComponent<RectTransform>();
      rt->SetAnchoredPosition(at + kFireOffset);
      rt->SetLocalScale({pop, pop, 1.f});
    }
  }
  // Runs even when nothing is shown, so a label hidden by the option does not turn up late.
  if (fireLeft_ > 0.f) fireLeft_ -= Time::deltaTime();
}

// ---- the shards ----

float ShardLook::AlphaAt(float age) { return 1.f - Smooth(age / kFadeTime); }

// Pulls each vertex towards the mean of the vertices, so a piece shrinks in place even when its
// mesh lies far from its origin. An empty mesh skips the division.
std::shared_ptr<Mesh> ShardLook::Shrunk(const Mesh& mesh, float scale) {
  const std::vector<Vector3>& from = mesh.vertices();
  Vector3 centre{};
  for (const Vector3& v : from) centre += v;
  if (!from.empty()) centre = centre / static_cast<float>(from.size());
  std::vector<Vector3> to;
  to.reserve(from.size());
  for (const Vector3& v : from) to.push_back(centre + (v - centre) * scale);
  auto out = std::make_shared<Mesh>(mesh.name + "Shard");
  out->SetVertices(std::move(to));
  if (!mesh.colors().empty()) out->SetColors(mesh.colors());
  if (!mesh.uv().empty()) out->SetUVs(mesh.uv());
  // The old indices still fit because the vertices keep their number and order. Normals can be
  // copied too, as shrinking evenly does not turn them.
  out->SetTriangles(mesh.triangles());
  if (!mesh.normals().empty())
    out->SetNormals(mesh.normals());
  else
    out->RecalculateNormals();
  return out;
}

// The copy is a child of the piece, so it moves with it, and adding it does not change the list of
// the ring's children being walked. Pieces without a mesh or material keep their own look.
void ShardLook::Dress(GameObject& ring, Broken& into) {
  for (Transform* piece : ring.transform()->Children()) {
    GameObject* o = piece->gameObject();
    auto* renderer = o->GetComponent<MeshRenderer>();
    auto* filter = o->GetComponent<MeshFilter>();
    if (!renderer || !filter || !filter->sharedMesh() || !renderer->sharedMaterial()) continue;
    const std::shared_ptr<Mesh>& source = filter->sharedMesh();
    auto& cached = shrunk_[source.get()];
    // A new entry holds null and is filled here. Since the entry also owns its source mesh, that
    // address cannot pass to another mesh while the entry lives.
    if (cached.first != source) cached = {source, Shrunk(*source, kShardScale)};
    GameObject* look = CreateObject("Shard", piece);
    look->SetLayer(o->layer());
    look->AddComponent<MeshFilter>(cached.second);
    auto* drawn = look->AddComponent<MeshRenderer>();
    drawn->SetMaterial(*renderer->sharedMaterial());
    renderer->SetEnabled(false);
    into.looks.emplace_back(drawn);
  }
}

void ShardLook::LateUpdate() {
  const Config* config = Config::Instance();
  const Gameplay* g = gameplay.Get();
  GameObject* garbage = g ? g->Garbage() : nullptr;
  const float dt = Time::deltaTime();
  // Rings broken since the last frame (they are the garbage's newest children).
  if (garbage && config && config->SmallShards()) {
    for (Transform* child : garbage->transform()->Children()) {
      GameObject* ring = child->gameObject();
      // Rings already dressed must be skipped, or they would get a second set of shards. An entry
      // whose ring is gone gives null and matches no child.
      const bool known = std::any_of(broken_.begin(), broken_.end(), [&](const Broken& b) { return b.ring.Get() == ring; });
      if (known) continue;
      Broken b;
      b.ring = ring;
      Dress(*ring, b);
      broken_.push_back(std::move(b));
    }
  }
  for (Broken& b : broken_) {
    // Runs outside the option's test, so shards already made go on fading after it is switched
    // off.
    b.age += dt;
    const float a = AlphaAt(b.age);
    for (auto& ref : b.looks)
      if (MeshRenderer* r = ref.Get())
        if (Material* m = r->material()) m->color.a = a;
  }
  // Entries go when the ring is destroyed, not when the fade ends: a ring still among the
  // garbage's children would otherwise count as new and be dressed again.
  std::erase_if(broken_, [](const Broken& b) { return !b.ring.Get(); });
  // Meshes of styles no longer in use go with the rings that used them.
  if (broken_.empty() && shrunk_.size() > 32) shrunk_.clear();
}

}  // namespace ringfall::content
