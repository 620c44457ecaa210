#pragma once
// Building blocks of the screens' layouts on the 1080 x 1920 canvas: canvases,
// labels, rounded buttons with a darker bottom edge, round icon buttons and
// switches, in the game's one visual language.
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "shell/PopupAnimation.h"
#include "shell/screens/ThemeTint.h"

namespace ringfall::content::ui {

inline const platform::Color kObstacleDark{0.13f, 0.13f, 0.17f, 1.f};
inline const platform::Color kGold{1.f, 0.78f, 0.f, 1.f};
inline const platform::Color kShadow{0, 0, 0, 0.4f};

// Common anchors.
inline constexpr platform::Vector2 kTop{0.5f, 1.f}, kBottom{0.5f, 0.f}, kCentre{0.5f, 0.5f};
inline constexpr platform::Vector2 kTopLeft{0.f, 1.f}, kTopRight{1.f, 1.f};

// The colour for labels and icons on `fill`: white where it reads (the game's
// own), else the obstacles' near-black (on gold and other light fills).
platform::Color InkOn(platform::Color fill);
// Makes a label dark ink: no shadow under it.
void UseDarkInk(platform::Text* label);
// Gives a white label drawn straight over the game (whose backdrop may be any
// colour, white too) a dark outline, so it reads on every theme.
void OverTheGame(platform::Text* label);
inline const platform::Color kOutline{0.06f, 0.06f, 0.1f, 0.85f};

platform::GameObject* MakeUI(const std::string& name, platform::Transform* parent);
// A root canvas stretched over the screen.
platform::GameObject* MakeCanvas(const std::string& name, platform::Transform* parent = nullptr);
platform::RectTransform* Place(platform::GameObject* o, platform::Vector2 anchor, platform::Vector2 position,
                               platform::Vector2 size);
// White text with the soft dark shadow; it never takes touches.
platform::Text* Label(platform::Transform* parent, const std::string& name, const std::string& text, int size,
                      platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 box = {1000, 200},
                      bool bold = true);
// A plain picture that takes no touches.
platform::Image* Picture(platform::Transform* parent, const std::string& name, std::shared_ptr<platform::Sprite> sprite,
                         platform::Color color, platform::Vector2 anchor, platform::Vector2 position,
                         platform::Vector2 size);
// A rounded rectangle of a size (width, height, corner radius in pixels), painted
// once and shared by every picture and button of that size.
std::shared_ptr<platform::Sprite> RoundedShape(int w, int h, int r);
// A rectangle over the whole screen, edge to edge whatever the layout's safe
// column, that takes every touch (dims and blocks what is under it).
platform::Image* Cover(platform::Transform* parent, const std::string& name, platform::Color color);

struct ButtonLook {
  platform::Color fill = platform::Color::White();
  // Themed fill, taken from the running level each time the button shows.
  bool themed = true;
  Velmar::ThemeTint::Source source = Velmar::ThemeTint::Source::Tower;
  float shade = 1.f;
};

// A rounded button (corner radius a third of its height) with an upper-case label.
platform::Button* TextButton(platform::Transform* parent, const std::string& name, const std::string& label,
                             platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size,
                             ButtonLook look = {});
// A round button with an icon on a plate.
platform::Button* IconButton(platform::Transform* parent, const std::string& name,
                             std::shared_ptr<platform::Sprite> icon, platform::Vector2 anchor,
                             platform::Vector2 position, float diameter, ButtonLook look = {});
// A rounded card (a popup's body).
platform::Image* Card(platform::Transform* parent, const std::string& name, platform::Vector2 size,
                      platform::Color color);

// A popup's root, inactive until the caller has wired it: a canvas holding the
// popup component and the panel with its card, which flies in from below.
template <class T>
T* PopupRoot(const std::string& name, platform::Vector2 cardSize, platform::Image** card) {
  platform::GameObject* root = MakeCanvas(name);
  root->SetActive(false);
  auto* popup = root->AddComponent<T>();
  platform::GameObject* panel = MakeUI("Panel", root->transform());
  panel->GetComponent<platform::RectTransform>()->Stretch();
  *card = Card(panel->transform(), "Card", cardSize, {0.12f, 0.13f, 0.2f, 0.97f});
  auto* fly = root->AddComponent<Velmar::PopupFlyingAnimation>();
  fly->popup = popup;
  fly->target = panel->transform();
  fly->from = {0, -2100};
  fly->to = {0, 0};
  popup->animation = fly;
  return popup;
}

// Calls `fn` with the component `T` of `object` when the button is clicked.
template <class T>
void OnClick(platform::Button* button, T* target, void (T::*method)()) {
  platform::Ref<T> ref(target);
  button->onClick.AddListener([ref, method] {
    if (T* t = ref.Get()) (t->*method)();
  });
}

}  // namespace ringfall::content::ui
