#include "services/Toast.h"

#include <algorithm>
#include <cmath>

#include "foundation/Layers.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace ringfall::services {

using namespace platform;

namespace {
constexpr const char* kName = "Toast";
// Room a character of the toast's text takes on average, in canvas pixels.
constexpr float kCharWidth = 24.f;
constexpr float kMaxWidth = 900.f;
constexpr float kPadX = 56.f, kPadY = 34.f, kLine = 56.f;
constexpr float kBottomMargin = 260.f;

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

void Toast::Build() {
  GameObject* root = gameObject();
  root->GetComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->SetSortingOrder(kSortingOrder);
  auto* g = root->AddComponent<CanvasGroup>();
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
  age = from * kFade;
  if (Text* t = label.Get()) t->SetText(text);
  if (Image* p = pill.Get()) {
    float textWidth = kCharWidth * static_cast<float>(text.size());
    float inner = kMaxWidth - 2.f * kPadX;
    float width = std::min(kMaxWidth, textWidth + 2.f * kPadX);
    float lines = std::max(1.f, std::ceil(textWidth / inner));
    p->gameObject()->GetComponent<RectTransform>()->Place({0.5f, 0.f}, {0.5f, 0.f}, {0.f, kBottomMargin},
                                                          {width, lines * kLine + 2.f * kPadY});
  }
  if (CanvasGroup* g = group.Get()) g->SetAlpha(Opacity());
}

float Toast::Opacity() const {
  if (!showing) return 0.f;
  if (age < kFade) return age / kFade;
  if (age < kFade + kHold) return 1.f;
  return std::max(0.f, 1.f - (age - kFade - kHold) / kFade);
}

void Toast::Update() {
  if (!showing) return;
  age += Time::unscaledDeltaTime();
  if (age >= 2.f * kFade + kHold) {
    showing = false;
    age = 0.f;
  }
  if (CanvasGroup* g = group.Get()) g->SetAlpha(Opacity());
}

void Toast::RemapReferences(const Remapper& r) {
  r(group);
  r(pill);
  r(label);
}

}  // namespace ringfall::services
