/*
 * Draws one short message at a time on a canvas of its own, built on first use and kept across
 * scene loads. Show fills and sizes the pill through Display, which then has PlaceClear pick its
 * height from the screen boxes of the controls below. From there Update only advances an age, and
 * Opacity derives the alpha from that age, so replacing or dismissing a message comes down to
 * setting the age to the right point on the curve.
 */
#include "services/Toast.h"

#include <algorithm>
#include <cmath>

#include "foundation/Layers.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"

namespace ringfall::services {

using namespace platform;

namespace {
constexpr const char* kName = "Toast";
// Room a character of the toast's text takes on average, in canvas pixels.
constexpr float kCharWidth = 24.f;
constexpr float kMaxWidth = 900.f;
constexpr float kPadX = 56.f, kPadY = 34.f, kLine = 56.f;
// Also the lowest height tried and the gap kept free at the top of the canvas.
constexpr float kBottomMargin = 60.f;
// How far apart the heights tried are, and how often a shown pill checks the screen under it.
constexpr float kSearchStep = 20.f;
constexpr float kCheckInterval = 0.2f;

GameObject* MakeUI(const std::string& name, Transform* parent) {
  GameObject* o = CreateObject(name, parent);
  o->SetLayer(Layers::UI);
  o->AddComponent<RectTransform>();
  return o;
}
}  // namespace

Toast* Toast::Current() {
  for (Toast* t : Engine::Current().FindObjectsOfType<Toast>(true))
    if (!t->gameObject()->IsDestroyed()) return t;
  return nullptr;
}

// Build has to run before Display, which writes only to a label, pill and group that exist.
void Toast::Show(const std::string& text) {
  Toast* t = Current();
  if (!t) {
    GameObject* root = MakeUI(kName, nullptr);
    DontDestroyOnLoad(root);
    t = root->AddComponent<Toast>();
    t->Build();
  }
  t->Display(text);
}

void Toast::Dismiss() {
  Toast* t = Current();
  if (!t || !t->showing || t->leaving) return;
  t->leaving = true;
  // On into the fade-out, at the opacity shown now.
  const float from = t->Opacity();
  // Picks the age at which the fade-out has the same opacity. Dismissed at age 0.1, the opacity is
  // 0.4, so the age becomes 2.25 + 0.6 * 0.25 = 2.4, where Opacity gives 0.4 again. The max keeps
  // the age from ever running backwards.
  t->age = std::max(t->age, kFade + kHold + (1.f - from) * kFade);
}

void Toast::Build() {
  GameObject* root = gameObject();
  root->GetComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->SetSortingOrder(kSortingOrder);
  auto* g = root->AddComponent<CanvasGroup>();
  // Touches have to pass through: a pill that caught the raycast in PressableBoxes would hide the
  // very buttons it should avoid.
  g->SetBlocksRaycasts(false);
  g->SetInteractable(false);
  g->SetAlpha(0.f);
  group = g;

  GameObject* p = MakeUI("Pill", root->transform());
  auto* img = p->AddComponent<Image>();
  img->SetSprite(Sprites::RoundedRect(192, 192, 64));
  img->SetType(ImageType::Sliced);
  img->SetColor({0.08f, 0.08f, 0.1f, 0.88f});
  img->SetRaycastTarget(false);
  pill = img;

  GameObject* l = MakeUI("Text", p->transform());
  l->GetComponent<RectTransform>()->Stretch(kPadX, kPadY, kPadX, kPadY);
  auto* t = l->AddComponent<Text>();
  t->SetFontSize(kFontSize);
  t->SetAlignment(TextAnchor::MiddleCenter);
  t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
  t->SetColor(Color::White());
  t->SetRaycastTarget(false);
  label = t;
}

void Toast::Display(const std::string& text) {
  // A message shown over another one comes in from the opacity that one had, without a blink.
  float from = Opacity();
  message = text;
  showing = true;
  leaving = false;
  // Inverts the fade-in ramp: an opacity of 0.6 gives age 0.15, and 0.15 / 0.25 is 0.6 again.
  age = from * kFade;
  if (Text* t = label.Get()) t->SetText(text);
  if (Image* p = pill.Get()) {
    // An estimate from the byte count, not a measurement. 40 bytes give 960, over the inner 788,
    // so two lines in a pill 900 wide and 180 high; an empty text still gets one line.
    float textWidth = kCharWidth * static_cast<float>(text.size());
    float inner = kMaxWidth - 2.f * kPadX;
    float width = std::min(kMaxWidth, textWidth + 2.f * kPadX);
    float lines = std::max(1.f, std::ceil(textWidth / inner));
    p->gameObject()->GetComponent<RectTransform>()->Place({0.5f, 0.f}, {0.5f, 0.f}, {0.f, kBottomMargin},
                                                          {width, lines * kLine + 2.f * kPadY});
  }
  // Needs the size just set, and starts its search again from the bottom margin.
  PlaceClear();
  if (CanvasGroup* g = group.Get()) g->SetAlpha(Opacity());
}

namespace {
// The screen boxes of what can be pressed now: every touchable part of a control
// that a touch at its middle would reach (a control under a cover cannot be).
std::vector<Rect> PressableBoxes(int belowSortingOrder) {
  std::vector<Rect> boxes;
  for (Canvas* c : Canvas::RootCanvases()) {
    if (c->sortingOrder() >= belowSortingOrder) continue;
    c->Walk([&](const UINode& n) {
      if (!n.blocksRaycasts) return;
      auto* g = n.object->GetComponent<Graphic>();
      if (!g || !g->raycastTarget() || !g->IsActiveAndEnabled()) return;
      Selectable* owner = nullptr;
      // The nearest active control at or above the graphic owns it, so a button's label counts as
      // part of the button.
      for (const Transform* t = n.object->transform(); t && !owner; t = t->parent())
        for (auto& comp : t->gameObject()->Components())
          if (auto* s = dynamic_cast<Selectable*>(comp.get()); s && s->IsActiveAndEnabled()) {
            owner = s;
            break;
          }
      if (!owner) return;
      // All four corners are needed because a rotated element's extremes may lie at any of them.
      Vector3 corner[4] = {n.toScreen.MultiplyPoint({n.rect.xMin(), n.rect.yMin(), 0}),
                           n.toScreen.MultiplyPoint({n.rect.xMax(), n.rect.yMax(), 0}),
                           n.toScreen.MultiplyPoint({n.rect.xMin(), n.rect.yMax(), 0}),
                           n.toScreen.MultiplyPoint({n.rect.xMax(), n.rect.yMin(), 0})};
      float x0 = corner[0].x, x1 = x0, y0 = corner[0].y, y1 = y0;
      for (const Vector3& p : corner) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      const Vector2 middle{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
      if (EventSystem::RaycastSelectable(middle) != owner) return;
      boxes.push_back(Rect::MinMax(x0, y0, x1, y1));
    });
  }
  return boxes;
}

float Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
  const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
  // Both sides are tested, since two negative ones would multiply to a positive area.
  return w > 0.f && h > 0.f ? w * h : 0.f;
}
}  // namespace

void Toast::PlaceClear() {
  Image* p = pill.Get();
  Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (!p || !canvas) return;
  auto* rt = p->gameObject()->GetComponent<RectTransform>();
  // Boxes are in screen pixels, the pill's size and height in canvas units; k converts between
  // them.
  const float k = canvas->scaleFactor();
  const Vector2 size = rt->sizeDelta(), screen = canvas->size() * k;
  const std::vector<Rect> boxes = PressableBoxes(kSortingOrder);
  // A negative bestCover means no height was tried yet; a pill too tall for the loop stays at the
  // bottom margin.
  float best = kBottomMargin, bestCover = -1.f;
  for (float y = kBottomMargin; y + size.y + kBottomMargin <= canvas->size().y; y += kSearchStep) {
    const Rect on = Rect::MinMax((screen.x - size.x * k) * 0.5f, y * k, (screen.x + size.x * k) * 0.5f,
                                 (y + size.y) * k);
    float cover = 0.f;
    for (const Rect& b : boxes) cover += Overlap(on, b);
    // The strict comparison keeps the lower of two equally covered heights.
    if (bestCover < 0.f || cover < bestCover) {
      best = y;
      bestCover = cover;
    }
    if (cover <= 0.f) break;
  }
  if (rt->anchoredPosition().y != best) rt->SetAnchoredPosition({0.f, best});
}

// With the present constants: rising until 0.25 s, full until 2.25 s, gone at 2.5 s.
float Toast::Opacity() const {
  if (!showing) return 0.f;
  if (age < kFade) return age / kFade;
  if (age < kFade + kHold) return 1.f;
  return std::max(0.f, 1.f - (age - kFade - kHold) / kFade);
}

void Toast::Update() {
  if (!showing) return;
  age += Time::unscaledDeltaTime();
  // What lies under a shown message may change (a button shows): keep it clear.
  sinceCheck += Time::unscaledDeltaTime();
  // A leaving pill is not moved, because the buttons now under it belong to another screen.
  if (sinceCheck >= kCheckInterval && !leaving) {
    sinceCheck = 0.f;
    PlaceClear();
  }
  if (age >= 2.f * kFade + kHold) {
    showing = false;
    leaving = false;
    age = 0.f;
  }
  // Runs after the reset above, so the last frame writes an alpha of exactly 0.
  if (CanvasGroup* g = group.Get()) g->SetAlpha(Opacity());
}

void Toast::RemapReferences(const Remapper& r) {
  r(group);
  r(pill);
  r(label);
}

}  // namespace ringfall::services
