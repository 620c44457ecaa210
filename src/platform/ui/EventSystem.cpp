/*
 * Turns touches into pointer down, drag, up and click calls on Selectables. Update finds the
 * control under a new touch by raycasting the root canvases from front to back, and remembers it
 * in presses_ by finger, so later phases go to the control first pressed. One enabled event system
 * is current at a time; the others stay idle until it is disabled and hands over.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace ringfall::platform {

namespace {
// The enabled event system, with the run it belongs to: a handle of one
// engine means nothing in another.
Ref<EventSystem> g_current;
uint64_t g_currentRun = 0;

// The clip is tested in screen pixels, but the rectangle is in the node's own space, so the point
// is taken back through the inverse matrix. That costlier step comes last.
bool Hits(const UINode& node, Vector2 p) {
  if (!node.blocksRaycasts) return false;
  if (node.clipped && !node.clip.Contains(p)) return false;
  bool any = false;
  for (auto& c : node.object->Components())
    if (auto* g = c->As<Graphic>(); g && g->raycastTarget() && g->IsActiveAndEnabled()) any = true;
  if (!any) return false;
  Vector3 local = node.toScreen.Inverse().MultiplyPoint({p.x, p.y, 0});
  return node.rect.Contains({local.x, local.y});
}
}  // namespace

EventSystem* EventSystem::current() {
  if (!Engine::HasCurrent() || g_currentRun != Engine::Current().RunId()) return nullptr;
  EventSystem* es = g_current.Get();
  return es && es->IsActiveAndEnabled() ? es : nullptr;
}

void EventSystem::OnEnable() {
  engineRun_ = Engine::Current().RunId();
  if (!current()) {
    g_current = this;
    g_currentRun = engineRun_;
  }
}

void EventSystem::OnDisable() {
  // Fingers still down are forgotten, so their later move and release phases find no press and are
  // ignored.
  presses_.clear();
  if (g_current.Get() == this && g_currentRun == engineRun_) {
    g_current = nullptr;
    g_currentRun = 0;
    // Hand over to another enabled event system, if any.
    for (EventSystem* other : Engine::Current().FindObjectsOfType<EventSystem>())
      if (other != this && other->IsActiveAndEnabled()) {
        g_current = other;
        g_currentRun = engineRun_;
        break;
      }
  }
}

// The first canvas with a hit ends the search, so a raycast-target graphic in front blocks what
// lies behind it even when it belongs to no control.
Graphic* EventSystem::RaycastGraphic(Vector2 p) {
  std::vector<Canvas*> canvases = Canvas::RootCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    GameObject* top = nullptr;
    (*it)->Walk([&](const UINode& node) {
      if (Hits(node, p)) top = node.object;  // later in drawing order = on top
    });
    if (!top) continue;
    for (auto& c : top->Components())
      if (auto* g = c->As<Graphic>(); g && g->raycastTarget() && g->IsActiveAndEnabled()) return g;
  }
  return nullptr;
}

Selectable* EventSystem::RaycastSelectable(Vector2 p) {
  Graphic* g = RaycastGraphic(p);
  if (!g) return nullptr;
  // Climbs from the graphic, so touching a label inside a button finds the button. An active
  // control that is not interactable still ends the climb, and the touch does not fall through to
  // a parent.
  for (const Transform* t = g->transform(); t; t = t->parent())
    for (auto& c : t->gameObject()->Components())
      if (auto* s = c->As<Selectable>(); s && s->IsActiveAndEnabled()) return s;
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
  if (fingerId < 0) fingerId = 0;  // the mouse is finger 0
  for (const Touch& t : Engine::Current().input().Touches())
    if (t.fingerId == fingerId) return RaycastGraphic(t.position) != nullptr;
  return false;
}

void EventSystem::Update() {
  if (current() != this) return;
  const std::vector<Touch> touches = Engine::Current().input().Touches();
  for (const Touch& t : touches) {
    auto press =
        std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == t.fingerId; });
    PointerEventData e{t.fingerId, t.position, press != presses_.end() ? press->pressPosition : t.position};
    switch (t.phase) {
      case TouchPhase::Began: {
        if (press != presses_.end()) presses_.erase(press);
        Selectable* s = RaycastSelectable(t.position);
        // Recorded even when nothing was hit or the control is not interactable; the isPressed
        // checks later decide whether it gets drags or a click.
        presses_.push_back({t.fingerId, s, t.position});
        if (s && s->IsInteractable()) s->OnPointerDown(e);
        break;
      }
      case TouchPhase::Moved: {
        if (press == presses_.end()) break;
        if (Selectable* s = press->target.Get(); s && s->isPressed()) s->OnDrag(e);
        break;
      }
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        if (press == presses_.end()) break;
        // The entry is copied out and erased before any handler runs, because a handler may
        // disable this event system and clear presses_, leaving the iterator dangling.
        Ref<Selectable> target = press->target;
        presses_.erase(press);
        Selectable* s = target.Get();
        if (!s) break;
        // Read before OnPointerUp, which may reset the pressed state.
        bool wasPressed = s->isPressed();
        s->OnPointerUp(e);
        // A click needs a real release, not a cancel, over the same control that was pressed. The
        // target is looked up again because OnPointerUp may have destroyed it.
        if (t.phase == TouchPhase::Ended && wasPressed && target.Get() && RaycastSelectable(t.position) == target.Get())
          target->OnPointerClick(e);
        break;
      }
    }
  }
}

}  // namespace ringfall::platform
