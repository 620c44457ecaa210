/*
 * Builds the pieces the screens are laid out from, as plain functions that create objects and
 * return the component the caller goes on to use. Everything starts from MakeUI, which guarantees
 * the RectTransform that the later steps use without checking. Buttons are put together in stages:
 * Body lays down the hit area, edge and face, the caller adds a label or an icon on top, and
 * Finish attaches the Button. Rounded shapes and the disc are cached for the life of the process
 * and shared.
 */
#include "content/UiKit.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "foundation/Layers.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Sprite.h"

namespace ringfall::content::ui {

using namespace platform;

// The map slot is taken by reference, so a shape painted on the first request is stored in the
// same step and later calls with the same three numbers return it.
std::shared_ptr<Sprite> RoundedShape(int w, int h, int r) {
  static std::map<std::tuple<int, int, int>, std::shared_ptr<Sprite>> made;
  auto& s = made[{w, h, r}];
  if (!s) s = Sprites::RoundedRect(w, h, r);
  return s;
}

namespace {
std::shared_ptr<Sprite> Disc() {
  static std::shared_ptr<Sprite> s = Sprites::Circle(256);
  return s;
}
// A look that isn't themed gets no tint component and keeps the colour it was given. For a themed
// one the shades multiply: a look of 0.9 with an edge factor of 0.7 gives 0.63.
void Theme(GameObject* o, const ButtonLook& look, float extraShade) {
  if (!look.themed) return;
  auto* t = o->AddComponent<Velmar::ThemeTint>();
  t->source = look.source;
  t->shade = look.shade * extraShade;
}
// Scales the colour channels and leaves alpha alone, so a see-through fill gets an equally
// see-through edge. Gold at 0.7 becomes 0.7, 0.546, 0.
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

Color InkOn(Color fill) {
  return Velmar::ThemeTint::Contrast(Color::White(), fill) >= Velmar::ThemeTint::kTextContrast ? Color::White()
                                                                                                 : kObstacleDark;
}

void UseDarkInk(Text* label) {
  label->SetColor(kObstacleDark);
  label->SetShadow(Color::Clear());
}

// The outline grows with the text but is never thinner than 3: size 84 gets 6, and sizes up to 42
// get 3.
void OverTheGame(Text* label) { label->SetOutline(kOutline, std::max(3.f, static_cast<float>(label->fontSize()) / 14.f)); }

GameObject* MakeUI(const std::string& name, Transform* parent) {
  GameObject* o = CreateObject(name, parent);
  o->SetLayer(Layers::UI);
  o->AddComponent<RectTransform>();
  return o;
}

GameObject* MakeCanvas(const std::string& name, Transform* parent) {
  GameObject* o = MakeUI(name, parent);
  o->AddComponent<Canvas>();
  o->GetComponent<RectTransform>()->Stretch();
  return o;
}

// The pivot is fixed at the centre, so `position` is where the middle of the object lies relative
// to the anchor. With kBottom, {-200, 120} puts it 200 left of the middle and 120 above the bottom
// edge.
RectTransform* Place(GameObject* o, Vector2 anchor, Vector2 position, Vector2 size) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->Place(anchor, {0.5f, 0.5f}, position, size);
  return rt;
}

// Text that doesn't fit may shrink to a third of its size, but not below 12: size 60 can go down
// to 20, size 30 only to 12.
Text* Label(Transform* parent, const std::string& name, const std::string& text, int size, Vector2 anchor,
            Vector2 position, Vector2 box, bool bold) {
  GameObject* o = MakeUI(name, parent);
  Place(o, anchor, position, box);
  auto* t = o->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetFontStyle(bold ? FontStyle::Bold : FontStyle::Normal);
  t->SetAlignment(TextAnchor::MiddleCenter);
  t->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
  t->SetColor(Color::White());
  t->SetShadow(kShadow, {3, -4});
  // Whatever value it shows (a long number, a long word), a label keeps to its box.
  t->SetBestFit(true, std::max(12, size / 3));
  t->SetRaycastTarget(false);
  return t;
}

Image* Picture(Transform* parent, const std::string& name, std::shared_ptr<Sprite> sprite, Color color, Vector2 anchor,
               Vector2 position, Vector2 size) {
  GameObject* o = MakeUI(name, parent);
  Place(o, anchor, position, size);
  auto* img = o->AddComponent<Image>();
  img->SetSprite(std::move(sprite));
  img->SetColor(color);
  img->SetPreserveAspect(true);
  img->SetRaycastTarget(false);
  return img;
}

Image* Cover(Transform* parent, const std::string& name, Color color) {
  GameObject* o = MakeUI(name, parent);
  auto* rt = o->GetComponent<RectTransform>();
  rt->Stretch();
  rt->SetAnchorsToScreen(true);
  auto* img = o->AddComponent<Image>();
  img->SetColor(color);
  img->SetRaycastTarget(true);
  return img;
}

Image* Card(Transform* parent, const std::string& name, Vector2 size, Color color) {
  GameObject* o = MakeUI(name, parent);
  Place(o, kCentre, {0, 0}, size);
  auto* img = o->AddComponent<Image>();
  // One 192 pixel sprite serves cards of different sizes, since slicing stretches its middle and
  // leaves the corners unstretched.
  img->SetSprite(RoundedShape(192, 192, 64));
  img->SetType(ImageType::Sliced);
  img->SetColor(color);
  img->SetRaycastTarget(true);  // a touch on the card is not a touch on the game
  return img;
}

namespace {
// The common make of a button: a clear hit area, a darker edge below, the face on it.
Image* Body(GameObject* o, const std::shared_ptr<Sprite>& shape, ImageType type, const ButtonLook& look) {
  auto* hit = o->AddComponent<Image>();
  hit->SetSprite(shape);
  hit->SetType(type);
  hit->SetColor({1, 1, 1, 0});
  GameObject* edge = MakeUI("Edge", o->transform());
  // The edge has the size of the button but sits 8 lower, so a strip 8 high shows under the face.
  // It is created before the face so that the face is drawn over it.
  edge->GetComponent<RectTransform>()->Stretch(0, -8, 0, 8);
  auto* edgeImg = edge->AddComponent<Image>();
  edgeImg->SetSprite(shape);
  edgeImg->SetType(type);
  edgeImg->SetColor(Darker(look.fill, 0.7f));
  edgeImg->SetRaycastTarget(false);
  Theme(edge, look, 0.7f);
  GameObject* face = MakeUI("Face", o->transform());
  face->GetComponent<RectTransform>()->Stretch();
  auto* faceImg = face->AddComponent<Image>();
  faceImg->SetSprite(shape);
  faceImg->SetType(type);
  faceImg->SetColor(look.fill);
  faceImg->SetRaycastTarget(false);
  Theme(face, look, 1.f);
  return faceImg;
}
Button* Finish(GameObject* o, Image* face) {
  auto* button = o->AddComponent<Button>();
  button->SetTargetGraphic(face);
  button->SetPressedScale(0.94f);
  return button;
}
}  // namespace

Button* TextButton(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                   Vector2 position, Vector2 size, ButtonLook look) {
  GameObject* o = MakeUI(name, parent);
  Place(o, anchor, position, size);
  // A button of 340 by 150 gets a radius of 50 and a 150 pixel square sprite, in which corners and
  // middle take a third each. Buttons with the same shorter side share that sprite.
  int radius = static_cast<int>(std::min(size.x, size.y) / 3.f);
  Image* face = Body(o, RoundedShape(3 * radius, 3 * radius, radius), ImageType::Sliced, look);
  Text* text = Label(o->transform(), "Label", label, 60, kCentre, {0, 4}, {size.x - 40, size.y});
  // A themed fill is kept dark enough for white; a fixed light one (gold) takes dark ink.
  if (!look.themed && InkOn(look.fill) != Color::White()) UseDarkInk(text);
  return Finish(o, face);
}

Button* IconButton(Transform* parent, const std::string& name, std::shared_ptr<Sprite> icon, Vector2 anchor,
                   Vector2 position, float diameter, ButtonLook look) {
  GameObject* o = MakeUI(name, parent);
  Place(o, anchor, position, {diameter, diameter});
  Image* face = Body(o, Disc(), ImageType::Simple, look);
  // A null icon leaves a bare plate. At 0.62 of the diameter the icon's square stays inside the
  // disc: for 100 it is 62 wide, with a diagonal of about 88.
  if (icon)
    Picture(o->transform(), "Icon", std::move(icon), look.themed ? Color::White() : InkOn(look.fill), kCentre,
            {0, 0}, {diameter * 0.62f, diameter * 0.62f});
  return Finish(o, face);
}

}  // namespace ringfall::content::ui
