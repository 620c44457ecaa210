/*
 * Works out a canvas's layout rectangle and scale from the screen's safe area, and visits its tree
 * in drawing order. Walk resolves the canvas's own box and matrix, then WalkNode recurses through
 * the active children, passing down the matrix, the combined group settings and the mask clip, so
 * each UINode arrives complete at the callback. RootCanvases supplies the canvases to walk, sorted
 * from back to front.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"

namespace ringfall::platform {

namespace {
// Grows with each canvas made, copies included, so the last tie-break in RootCanvases has distinct
// numbers to compare.
uint64_t g_canvasCreation = 0;

Rect SafeArea() {
  if (!Engine::HasCurrent()) return {0.f, 0.f, 1080.f, 1920.f};
  return Engine::Current().input().safeArea();
}

// A mask on the node narrows its clip (and its children's) to the node's box on screen.
void ApplyMask(UINode& node) {
  auto* mask = node.object->GetComponent<RectMask2D>();
  if (!mask || !mask->enabled()) return;
  const Rect& r = node.rect;
  // All four corners are transformed because a rotated box has its screen extremes at corners that
  // cannot be known beforehand. The clip is the upright box around them, which for a rotated mask
  // is larger than the mask itself.
  Vector3 c[4] = {
      node.toScreen.MultiplyPoint({r.xMin(), r.yMin(), 0}), node.toScreen.MultiplyPoint({r.xMin(), r.yMax(), 0}),
      node.toScreen.MultiplyPoint({r.xMax(), r.yMax(), 0}), node.toScreen.MultiplyPoint({r.xMax(), r.yMin(), 0})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector3& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  if (node.clipped) {
    x0 = std::max(x0, node.clip.xMin()), y0 = std::max(y0, node.clip.yMin());
    x1 = std::min(x1, node.clip.xMax()), y1 = std::min(y1, node.clip.yMax());
  }
  node.clipped = true;
  // Masks that do not overlap would give a negative size. With an inherited clip of x 0..100 and a
  // mask at 200..300, x0 is 200 and x1 is 100, so the right edge is raised to 200 and the clip is
  // empty.
  node.clip = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// The group and clip state is passed down by value or const reference, so what one object changes
// reaches its own subtree and not its siblings.
void WalkNode(GameObject* obj, const Rect& parentRect, const Matrix4x4& parentMatrix, float alpha, bool blocks,
              bool interactable, bool clipped, const Rect& clip, const std::function<void(const UINode&)>& fn) {
  if (!obj->activeSelf()) return;
  UINode node;
  node.object = obj;
  Matrix4x4 local;
  if (auto* rt = obj->GetComponent<RectTransform>()) {
    rt->ComputeLocal(parentRect, parentMatrix, node.rect, local);
  } else {
    const Transform* t = obj->transform();
    // An object without a RectTransform has no size of its own: it hands on the parent's
    // rectangle, moved by its plain transform with z flattened to 0.
    node.rect = parentRect;
    local = Matrix4x4::TRS({t->localPosition().x, t->localPosition().y, 0.f}, t->localRotation(), t->localScale());
  }
  node.toScreen = parentMatrix * local;
  if (auto* g = obj->GetComponent<CanvasGroup>(); g && g->enabled()) {
    // Alphas multiply, so 0.5 inside 0.5 draws at 0.25, while a single false flag above switches
    // off the whole subtree below it.
    alpha *= g->alpha();
    blocks = blocks && g->blocksRaycasts();
    interactable = interactable && g->interactable();
  }
  node.alpha = alpha;
  node.blocksRaycasts = blocks;
  node.interactable = interactable;
  node.clipped = clipped;
  node.clip = clip;
  // Runs before the callback, so the masked object itself is clipped as well, and its children
  // start from the narrowed clip.
  ApplyMask(node);
  fn(node);
  const auto& kids = obj->transform()->Children();
  for (size_t i = 0; i < kids.size(); ++i)
    WalkNode(kids[i]->gameObject(), node.rect, node.toScreen, alpha, blocks, interactable, node.clipped, node.clip, fn);
}
}  // namespace

Canvas::Canvas() : creation_(++g_canvasCreation) {}
Canvas::Canvas(const Canvas& o)
    : Behaviour(o),
      detail::Instances<Canvas>(o),
      referenceResolution_(o.referenceResolution_),
      match_(o.match_),
      scaleMode_(o.scaleMode_),
      maxAspect_(o.maxAspect_),
      sortingOrder_(o.sortingOrder_),
      creation_(++g_canvasCreation) {}

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  // A size of zero or less has no usable ratio or logarithm. Returning 1 also gives size() a
  // divisor that is not zero.
  if (reference.x <= 0.f || reference.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  float logW = std::log2(screen.x / reference.x);
  float logH = std::log2(screen.y / reference.y);
  // Blending logarithms treats doubling and halving as equal and opposite: ratios of 2 and 0.5 at
  // match 0.5 give 1, where a plain average would give 1.25.
  return std::exp2(logW + (logH - logW) * Mathf::Clamp01(match));
}

float Canvas::ExpandScaleFor(Vector2 screen, Vector2 reference) {
  if (reference.x <= 0.f || reference.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f) return 1.f;
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

Rect Canvas::LayoutAreaFor(const Rect& safe, float maxAspect) {
  if (maxAspect <= 0.f || safe.width <= safe.height * maxAspect) return safe;
  // A safe area of 2000 x 1600 with a limit of 0.75 becomes 1200 wide, moved 400 to the right to
  // stay centred.
  const float w = safe.height * maxAspect;
  return Rect{safe.x + (safe.width - w) * 0.5f, safe.y, w, safe.height};
}

Rect Canvas::layoutArea() const { return LayoutAreaFor(SafeArea(), maxAspect_); }

float Canvas::scaleFactor() const {
  if (scaleMode_ == ScaleMode::MatchWidthOrHeight) {
    Vector2 s = SafeArea().size();
    return ScaleFor(s, referenceResolution_, match_);
  }
  // Expand measures the narrowed layout area, while the matching mode above measures the full safe
  // area. For a 1200 x 1600 area against 1080 x 1920, the ratios are 1.11 and 0.83, so the scale
  // is 0.83 and size() gives 1440 x 1920.
  return ExpandScaleFor(layoutArea().size(), referenceResolution_);
}

Vector2 Canvas::size() const {
  Vector2 s = layoutArea().size();
  float k = scaleFactor();
  return {s.x / k, s.y / k};
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::Walk(const std::function<void(const UINode&)>& fn) const {
  Rect rect;
  Matrix4x4 toScreen;
  if (!ResolveUILayout(transform(), rect, toScreen)) return;
  GameObject* obj = gameObject();
  if (!obj->activeInHierarchy()) return;
  UINode node;
  node.object = obj;
  node.rect = rect;
  node.toScreen = toScreen;
  // The walk starts from this canvas's own group; groups on objects above it are not consulted.
  if (auto* g = obj->GetComponent<CanvasGroup>(); g && g->enabled()) {
    node.alpha = g->alpha();
    node.blocksRaycasts = g->blocksRaycasts();
    node.interactable = g->interactable();
  }
  ApplyMask(node);
  fn(node);
  for (Transform* ch : obj->transform()->Children())
    WalkNode(ch->gameObject(), rect, toScreen, node.alpha, node.blocksRaycasts, node.interactable, node.clipped,
             node.clip, fn);
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  ForEach([&](Canvas* c) {
    if (!InCurrentEngine(c) || !c->gameObject() || c->gameObject()->IsTemplate()) return;
    if (!c->IsActiveAndEnabled() || c->gameObject()->IsDestroyed() || !c->isRootCanvas()) return;
    out.push_back(c);
  });
  // Within a sorting order, canvases stack as the hierarchy does: a canvas under
  // a later sibling draws later, whenever either was made. The path of each is
  // its top object's creation order, then the sibling index at every level.
  std::vector<std::pair<std::vector<uint64_t>, Canvas*>> keyed;
  keyed.reserve(out.size());
  for (Canvas* c : out) {
    std::vector<uint64_t> path;
    const Transform* t = c->transform();
    for (; t->parent(); t = t->parent()) path.push_back(static_cast<uint64_t>(t->GetSiblingIndex()));
    path.push_back(t->CreationOrder());
    // The path was gathered from the canvas upwards, but the comparison has to begin at the top
    // object. Reversed, {7, 2, 0} sorts before {7, 2, 1}: same top object and branch, earlier
    // sibling.
    std::reverse(path.begin(), path.end());
    keyed.emplace_back(std::move(path), c);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second->sortingOrder_ != b.second->sortingOrder_) return a.second->sortingOrder_ < b.second->sortingOrder_;
    if (a.first != b.first) return a.first < b.first;
    // Reached when the paths are equal, as for two canvases on one object; it keeps their order
    // stable between calls.
    return a.second->creation_ < b.second->creation_;
  });
  for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
  return out;
}

}  // namespace ringfall::platform
