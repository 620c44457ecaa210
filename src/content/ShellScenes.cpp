#include "content/ShellScenes.h"

#include "content/Icons.h"
#include "content/UiKit.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "shell/GameManager.h"
#include "shell/LoadingShield.h"
#include "shell/PopupAnimation.h"
#include "shell/SceneManager.h"
#include "shell/SceneShield.h"
#include "shell/screens/LevelEndStandIn.h"
#include "shell/screens/UIExit.h"
#include "shell/screens/UIHome.h"

namespace ringfall::content {

using namespace platform;
using namespace ui;

namespace {

const Color kNight{0.07f, 0.08f, 0.14f, 1.f};

// ---- boot scene ----

void BuildBootScene() {
  GameObject* events = CreateObject("EventSystem");
  events->AddComponent<EventSystem>();

  GameObject* root = CreateObject("SceneManager");
  // The overlays first (authored children of the manager); the manager puts
  // its nodes and them in layer order when it wakes.
  root->SetActive(false);
  GameObject* shieldObj = MakeCanvas("PopupShield", root->transform());
  auto* shield = shieldObj->AddComponent<SceneShield>();
  shield->image = Cover(shieldObj->transform(), "Dim", {0, 0, 0, 0});
  shieldObj->SetActive(false);

  GameObject* loadingObj = MakeCanvas("LoadingShield", root->transform());
  auto* loading = loadingObj->AddComponent<LoadingShield>();
  Image* cover = Cover(loadingObj->transform(), "Cover", {kNight.r, kNight.g, kNight.b, 0.f});
  loading->image = cover;
  Image* spinner =
      Picture(cover->transform(), "Spinner", Sprites::Ring(192, 22), {1, 1, 1, 0}, kCentre, {0, 0}, {170, 170});
  spinner->SetType(ImageType::Filled);
  spinner->SetFillMethod(FillMethod::Radial360);
  spinner->SetFillAmount(0.75f);
  loading->icon = spinner;
  loadingObj->SetActive(false);

  GameObject* splashLayer = MakeCanvas("Splash", root->transform());
  Image* splash = Cover(splashLayer->transform(), "SplashImage", kNight);
  Picture(splash->transform(), "Ring", Sprites::Ring(512, 56), {1.f, 0.55f, 0.25f, 1.f}, kCentre, {0, 140}, {360, 360});
  Picture(splash->transform(), "Ball", Sprites::Circle(256), Color::White(), kCentre, {0, 400}, {110, 110});
  Label(splash->transform(), "Title", "RINGFALL", 130, kCentre, {0, -180}, {1000, 220});

  auto* manager = root->AddComponent<SceneManager>();
  manager->loadingScreen = splash;
  manager->popupShield = shield;
  manager->loadingShield = loading;
  root->SetActive(true);

  // Starts the services; the end of the remote configuration opens the main scene.
  CreateObject("GameManager")->AddComponent<GameManager>();
}

// ---- home ----

// A switch: a round button whose icon shows the on or the off look.
CustomToggle* Switch(Transform* parent, const std::string& name, Icons::Kind onIcon, Icons::Kind offIcon,
                     Vector2 anchor, Vector2 position, Button** button) {
  Button* b = IconButton(parent, name, nullptr, anchor, position, 150);
  Image* on = Picture(b->transform(), "On", Icons::Get(onIcon), Color::White(), kCentre, {0, 0}, {96, 96});
  Image* off = Picture(b->transform(), "Off", Icons::Get(offIcon), {1, 1, 1, 0.4f}, kCentre, {0, 0}, {96, 96});
  auto* toggle = b->gameObject()->AddComponent<CustomToggle>();
  toggle->on = on->gameObject();
  toggle->off = off->gameObject();
  *button = b;
  return toggle;
}

void BuildHome() {
  GameObject* root = MakeCanvas("Home");
  root->SetActive(false);
  auto* home = root->AddComponent<UIHome>();
  root->AddComponent<CanvasGroup>();

  Button* sfx = nullptr;
  Button* vibrate = nullptr;
  home->sfxToggle =
      Switch(root->transform(), "SfxToggle", Icons::Kind::Sound, Icons::Kind::SoundOff, kTopLeft, {140, -190}, &sfx);
  home->vibrateToggle = Switch(root->transform(), "VibrationToggle", Icons::Kind::Vibration, Icons::Kind::VibrationOff,
                               kTopRight, {-140, -190}, &vibrate);
  OnClick(sfx, home, &UIHome::ToggleSfx);
  OnClick(vibrate, home, &UIHome::ToogleVibration);

  // "Tap to play" below the ball's band, with a hand that taps.
  Image* hand =
      Picture(root->transform(), "Hand", Icons::Get(Icons::Kind::Hand), Color::White(), kBottom, {0, 720}, {150, 150});
  Text* tap = Label(root->transform(), "TapToPlay", "TAP TO PLAY", 52, kBottom, {0, 580}, {900, 100});
  Tween::Scale(hand->transform(), 0.85f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  Tween::Fade(tap, 0.6f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

  Button* shop = IconButton(root->transform(), "ShopButton", Icons::Get(Icons::Kind::Shop), kBottom, {-130, 300}, 160);
  Label(shop->transform(), "Caption", "SHOP", 38, kBottom, {0, -40}, {260, 60});
  Button* rate = IconButton(root->transform(), "RateButton", Icons::Get(Icons::Kind::Star), kBottom, {130, 300}, 160,
                            {kGold, false});
  Label(rate->transform(), "Caption", "RATE", 38, kBottom, {0, -40}, {260, 60});
  OnClick(shop, home, &UIHome::Shop);
  OnClick(rate, home, &UIHome::Rate);
  home->rateButton = rate->gameObject()->GetComponent<RectTransform>();
  root->SetActive(true);
}

// ---- popups ----

// A popup's root: a canvas holding the screen, and the panel that flies in from below.
template <class T>
T* PopupRoot(const std::string& name, Vector2 cardSize, Image** card) {
  GameObject* root = MakeCanvas(name);
  root->SetActive(false);
  auto* popup = root->AddComponent<T>();
  GameObject* panel = MakeUI("Panel", root->transform());
  panel->GetComponent<RectTransform>()->Stretch();
  *card = Card(panel->transform(), "Card", cardSize, {0.12f, 0.13f, 0.2f, 0.97f});
  auto* fly = root->AddComponent<PopupFlyingAnimation>();
  fly->popup = popup;
  fly->target = panel->transform();
  fly->from = {0, -2100};
  fly->to = {0, 0};
  popup->animation = fly;
  return popup;
}

void BuildExit() {
  Image* card = nullptr;
  auto* exit = PopupRoot<UIExit>("Exit", {900, 640}, &card);
  Transform* c = card->transform();
  Label(c, "Title", "LEAVE THE GAME?", 72, kCentre, {0, 170}, {820, 120});
  Label(c, "Body", "Your progress is kept.", 46, kCentre, {0, 50}, {820, 80}, false);
  Button* stay = TextButton(c, "StayButton", "STAY", kCentre, {-200, -170}, {360, 160}, {kObstacleDark, false});
  Button* leave = TextButton(c, "ExitButton", "EXIT", kCentre, {200, -170}, {360, 160});
  OnClick(stay, exit, &UIExit::Back);
  OnClick(leave, exit, &UIExit::Exit);
  exit->gameObject()->SetActive(true);
}

// ---- stand-ins for the end of a level ----

void BuildStandIn(const char* name, float delay) {
  GameObject* root = MakeCanvas(name);
  auto* s = root->AddComponent<Velmar::LevelEndStandIn>();
  s->delay = delay;
}

}  // namespace

void LoadBootScene(Engine& engine) { engine.LoadSceneAsync("GameManager", LoadSceneMode::Additive); }

void RegisterShellScenes(Engine& engine) {
  engine.RegisterScene("GameManager", BuildBootScene);
  engine.RegisterScene("Home", BuildHome);
  engine.RegisterScene("Exit", BuildExit);
  engine.RegisterScene("Complete", [] { BuildStandIn("Complete", 0.f); });
  engine.RegisterScene("Revive", [] { BuildStandIn("Revive", 1.2f); });
}

}  // namespace ringfall::content
