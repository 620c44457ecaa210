#include "content/ShellScenes.h"

#include "content/Icons.h"
#include "content/PicturesAhead.h"
#include "content/UiKit.h"
#include "content/XPromoContent.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "shell/GameManager.h"
#include "shell/LoadingShield.h"
#include "shell/PopupAnimation.h"
#include "shell/SceneManager.h"
#include "shell/SceneShield.h"
#include "shell/screens/DailyGiftView.h"
#include "shell/screens/UIComplete.h"
#include "shell/screens/UIExit.h"
#include "shell/screens/UIHome.h"
#include "shell/screens/UIRate.h"
#include "shell/screens/UIRevive.h"

namespace ringfall::content {

using namespace platform;
using namespace ui;

namespace {

// The splash's background. The loading cover takes the same colour at alpha 0, so it starts out
// unseen.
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
  // Alpha 0, so the shield starts clear. SceneShield gets the image itself, since the look of the
  // dim is changed through it.
  shield->image = Cover(shieldObj->transform(), "Dim", {0, 0, 0, 0});
  shieldObj->SetActive(false);

  GameObject* loadingObj = MakeCanvas("LoadingShield", root->transform());
  auto* loading = loadingObj->AddComponent<LoadingShield>();
  Image* cover = Cover(loadingObj->transform(), "Cover", {kNight.r, kNight.g, kNight.b, 0.f});
  loading->image = cover;
  // The spinner is a child of the cover and starts at alpha 0 as well, so neither shows until
  // LoadingShield's two images are given some alpha.
  Image* spinner =
      Picture(cover->transform(), "Spinner", Sprites::Ring(192, 22), {1, 1, 1, 0}, kCentre, {0, 0}, {170, 170});
  spinner->SetType(ImageType::Filled);
  spinner->SetFillMethod(FillMethod::Radial360);
  // Three quarters of the ring, 270 degrees. A full ring looks the same at every angle, so turning
  // it would not be seen.
  spinner->SetFillAmount(0.75f);
  loading->icon = spinner;
  loadingObj->SetActive(false);

  GameObject* splashLayer = MakeCanvas("Splash", root->transform());
  Image* splash = Cover(splashLayer->transform(), "SplashImage", kNight);
  Picture(splash->transform(), "Ring", Sprites::Ring(512, 56), {1.f, 0.55f, 0.25f, 1.f}, kCentre, {0, 140}, {360, 360});
  Picture(splash->transform(), "Ball", Sprites::Circle(256), Color::White(), kCentre, {0, 400}, {110, 110});
  Label(splash->transform(), "Title", "RINGFALL", 130, kCentre, {0, -180}, {1000, 220});
  // The deep link, and its activity indicator above every other layer.
  BuildDeepLink(root->transform());

  auto* manager = root->AddComponent<SceneManager>();
  root->AddComponent<PicturesAhead>();
  // Set while the root is still asleep, so that the manager has its splash and both shields in
  // place when SetActive(true) wakes it.
  manager->loadingScreen = splash;
  manager->popupShield = shield;
  manager->loadingShield = loading;
  root->SetActive(true);

  // Starts the services; the end of the remote configuration opens the main scene.
  CreateObject("GameManager")->AddComponent<GameManager>();
}

// ---- home ----

// A switch: a round button with the on or the off look. Off, its plate is shaded
// and its icon struck through; the icon is as white as when on, so that it
// reads as well.
CustomToggle* Switch(Transform* parent, const std::string& name, Icons::Kind onIcon, Icons::Kind offIcon,
                     Vector2 anchor, Vector2 position, Button** button) {
  constexpr float kSize = 150.f, kIcon = 96.f;
  Button* b = IconButton(parent, name, nullptr, anchor, position, kSize);
  auto look = [&](const char* state, Icons::Kind icon) {
    GameObject* holder = MakeUI(state, b->transform());
    holder->GetComponent<RectTransform>()->Stretch();
    Picture(holder->transform(), "Icon", Icons::Get(icon), Color::White(), kCentre, {0, 0}, {kIcon, kIcon});
    return holder;
  };
  GameObject* on = look("On", onIcon);
  GameObject* off = look("Off", offIcon);
  Image* shade =
      Picture(off->transform(), "Shade", Sprites::Circle(256), {0, 0, 0, 0.4f}, kCentre, {0, 0}, {kSize, kSize});
  shade->transform()->SetSiblingIndex(0);
  auto* toggle = b->gameObject()->AddComponent<CustomToggle>();
  toggle->on = on;
  toggle->off = off;
  *button = b;
  return toggle;
}

// The daily gift under the vibration switch, above the ball's band: a gold plate
// with the gift, and under it a dark plate with its coins and its day (part of
// its touch area, readable on every theme), and the "+N" that rises when it is
// taken.
void BuildDailyGift(Transform* home) {
  GameObject* holder = MakeUI("DailyGift", home);
  holder->GetComponent<RectTransform>()->Stretch();
  auto* view = holder->AddComponent<Velmar::DailyGiftView>();
  Button* gift =
      IconButton(holder->transform(), "GiftButton", Icons::Get(Icons::Kind::Gift), kTopRight, {-140, -400}, 150,
                 {kGold, false});
  const Color plateColour{kObstacleDark.r, kObstacleDark.g, kObstacleDark.b, 0.9f};
  Image* plate = Card(gift->transform(), "Caption", {176, 112}, plateColour);
  plate->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({0, -142});
  Text* coins = Label(plate->transform(), "Coins", "+20", 46, kCentre, {0, 20}, {160, 60});
  coins->SetColor(kGold);
  coins->SetBestFit(true, 28);
  Text* day = Label(plate->transform(), "Day", "DAY 1", 36, kCentre, {0, -28}, {160, 46});
  OnClick(gift, view, &Velmar::DailyGiftView::Take);
  view->gift = gift->gameObject()->GetComponent<RectTransform>();
  view->coinsText = coins;
  view->dayText = day;

  GameObject* rise = MakeUI("GiftTaken", holder->transform());
  Place(rise, kTopRight, {-140, -400}, {190, 110});
  view->taken = rise->AddComponent<CanvasGroup>();
  Text* amount = Label(rise->transform(), "Amount", "+20", 76, kCentre, {0, 0}, {190, 110});
  amount->SetColor(kGold);
  amount->SetBestFit(true, 40);
  OverTheGame(amount);
  view->takenText = amount;
  rise->SetActive(false);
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
  OverTheGame(tap);
  Tween::Scale(hand->transform(), 0.85f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  Tween::Fade(tap, 0.6f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

  // The captions under the icons are part of their buttons: a tap on the word presses it.
  Button* shop = IconButton(root->transform(), "ShopButton", Icons::Get(Icons::Kind::Shop), kBottom, {-130, 300}, 160);
  Text* shopCaption = Label(shop->transform(), "Caption", "SHOP", 38, kBottom, {0, -40}, {220, 60});
  shopCaption->SetRaycastTarget(true);
  OverTheGame(shopCaption);
  // Gold is for rewards: the rating button wears the theme like the shop's.
  Button* rate = IconButton(root->transform(), "RateButton", Icons::Get(Icons::Kind::Star), kBottom, {130, 300}, 160);
  Text* rateCaption = Label(rate->transform(), "Caption", "RATE", 38, kBottom, {0, -40}, {220, 60});
  rateCaption->SetRaycastTarget(true);
  OverTheGame(rateCaption);
  OnClick(shop, home, &UIHome::Shop);
  OnClick(rate, home, &UIHome::Rate);
  home->rateButton = rate->gameObject()->GetComponent<RectTransform>();
  BuildDailyGift(root->transform());
  root->SetActive(true);
}

// ---- popups ----

void BuildExit() {
  Image* card = nullptr;
  // PopupRoot returns the screen component and gives the panel back through `card`; the widgets
  // hang from the panel, so their positions count from it and not from the canvas.
  auto* exit = PopupRoot<UIExit>("Exit", {900, 640}, &card);
  Transform* c = card->transform();
  Label(c, "Title", "LEAVE THE GAME?", 72, kCentre, {0, 170}, {820, 120});
  Label(c, "Body", "Your progress is kept.", 46, kCentre, {0, 50}, {820, 80}, false);
  // The look {colour, false} is a fixed fill that does not follow the theme. EXIT passes no look
  // and gets the default one.
  Button* stay = TextButton(c, "StayButton", "STAY", kCentre, {-200, -170}, {360, 160}, {kObstacleDark, false});
  Button* leave = TextButton(c, "ExitButton", "EXIT", kCentre, {200, -170}, {360, 160});
  OnClick(stay, exit, &UIExit::Back);
  OnClick(leave, exit, &UIExit::Exit);
  exit->gameObject()->SetActive(true);
}

void BuildRate() {
  Image* card = nullptr;
  auto* rate = PopupRoot<UIRate>("Rate", {940, 980}, &card);
  Transform* c = card->transform();
  Label(c, "Title", "ENJOYING RINGFALL?", 60, kCentre, {-20, 340}, {720, 110});
  Label(c, "Body", "Tap a star to rate the game", 46, kCentre, {0, 250}, {860, 80}, false);
  for (int i = 0; i < 5; ++i) {
    GameObject* star = MakeUI("Star" + std::to_string(i), c);
    // Five stars centred on the card, 168 apart: i = 0 stands at -336, i = 2 at 0, i = 4 at 336.
    // At 150 wide they leave gaps of 18, and the outer edges at 411 stay inside the card's half
    // width of 470.
    Place(star, kCentre, {static_cast<float>(i - 2) * 168.f, 70}, {150, 150});
    auto* img = star->AddComponent<Image>();
    img->SetSprite(Icons::Get(Icons::Kind::Star));
    img->SetPreserveAspect(true);
    // The starting gray is UIRate's own, so the colour of an unlit star is defined in one place.
    img->SetColor(rate->gray);
    auto* b = star->AddComponent<Button>();
    b->SetTargetGraphic(img);
    b->SetPressedScale(0.9f);
    // The listener holds a Ref and asks it on each press, so a press that comes after the screen
    // has gone does nothing. `i` is captured by value, which gives each star its own index from 0
    // to 4.
    Ref<UIRate> ref(rate);
    b->onClick.AddListener([ref, i] {
      if (UIRate* r = ref.Get()) r->ClickStar(i);
    });
    // The place in `stars` must match the index sent to ClickStar, and the array needs room for
    // five: this assigns, it does not append.
    rate->stars[static_cast<size_t>(i)] = img;
  }
  Button* send = TextButton(c, "RateButton", "RATE", kCentre, {0, -230}, {620, 170});
  // Same place and size as RATE, so the two are alternatives. With both active this one would
  // cover the other, being made later. UIRate holds both buttons.
  Button* thanks = TextButton(c, "ThankButton", "THANK YOU!", kCentre, {0, -230}, {620, 170}, {kGold, false});
  Button* close =
      IconButton(c, "CloseButton", Icons::Get(Icons::Kind::Close), kTopRight, {-80, -80}, 132, {kObstacleDark, false});
  OnClick(send, rate, &UIRate::Rate);
  OnClick(close, rate, &UIRate::Close);
  rate->rateButton = send;
  rate->thankButton = thanks;
  rate->closeButton = close;
  rate->gameObject()->SetActive(true);
}

// ---- level complete ----

void BuildComplete() {
  GameObject* root = MakeCanvas("Complete");
  root->SetActive(false);
  auto* complete = root->AddComponent<UIComplete>();
  // The dim takes every touch: nothing of the finished level under it acts. Dark
  // enough that the ball still bouncing below does not show through the panel.
  Cover(root->transform(), "Dim", {0, 0, 0, 0.9f});

  GameObject* block = MakeUI("CompleteBlock", root->transform());
  complete->completeRT = Place(block, kTop, {0, -890}, {1000, 300});
  complete->levelText = Label(block->transform(), "LevelText", "LEVEL 1", 110, kCentre, {0, 60}, {1000, 140});
  Text* done = Label(block->transform(), "Complete", "COMPLETE!", 96, kCentre, {0, -70}, {1000, 130});
  done->SetColor(kGold);

  GameObject* score = MakeUI("Score", root->transform());
  complete->scoreRT = Place(score, kCentre, {0, 100}, {800, 300});
  Label(score->transform(), "Caption", "SCORE", 52, kCentre, {0, 90}, {800, 80});
  complete->scoreText = Label(score->transform(), "ScoreText", "0", 170, kCentre, {0, -40}, {800, 200});

  // The skin the next level unlocks: its picture on a plate, and the level to reach.
  GameObject* next = MakeUI("NextBall", root->transform());
  complete->nextBall = Place(next, kCentre, {0, 20}, {900, 560});
  Image* plate = Picture(next->transform(), "Plate", Sprites::Circle(256), kObstacleDark, kCentre, {0, 60}, {340, 340});
  plate->gameObject()->AddComponent<Velmar::ThemeTint>()->shade = 0.8f;
  Image* nextImg = Picture(plate->transform(), "Skin", nullptr, {0.25f, 0.25f, 0.3f, 1.f}, kCentre, {0, 0}, {280, 280});
  complete->nextBallImage = nextImg;
  Picture(plate->transform(), "Lock", Icons::Get(Icons::Kind::Lock), Color::White(), kCentre, {0, 0}, {110, 110});
  complete->nextBallText =
      Label(next->transform(), "NextBallText", "COMPLETE LEVEL 2 TO UNLOCK", 44, kCentre, {0, -200}, {900, 80});

  // A skin unlocked just now: shine behind it, and a button to take it.
  GameObject* fresh = MakeUI("NewBall", root->transform());
  complete->newBall = Place(fresh, kCentre, {0, 20}, {900, 620});
  Image* shine =
      Picture(fresh->transform(), "Shine", Icons::Shine(), {1.f, 0.85f, 0.3f, 0.85f}, kCentre, {0, 80}, {620, 620});
  complete->shineRT = shine->gameObject()->GetComponent<RectTransform>();
  Image* freshPlate =
      Picture(fresh->transform(), "Plate", Sprites::Circle(256), kObstacleDark, kCentre, {0, 80}, {340, 340});
  freshPlate->gameObject()->AddComponent<Velmar::ThemeTint>();
  complete->newBallImage =
      Picture(freshPlate->transform(), "Skin", nullptr, Color::White(), kCentre, {0, 0}, {280, 280});
  Label(fresh->transform(), "Unlocked", "NEW BALL UNLOCKED!", 56, kCentre, {0, -150}, {900, 80});
  Button* use =
      TextButton(fresh->transform(), "UseNowButton", "USE NOW", kCentre, {0, -290}, {520, 150}, {kGold, false});
  OnClick(use, complete, &UIComplete::UseNow);

  complete->miniXPromoView = BuildMiniXPromoView(root->transform());

  // Neither a skin nor a video: the level's result in two rows.
  GameObject* result = MakeUI("Result", root->transform());
  complete->resultRT = Place(result, kCentre, {0, 60}, {900, 420});
  Label(result->transform(), "RingsCaption", "RINGS BROKEN", 50, kCentre, {0, 150}, {900, 70});
  complete->ringsText = Label(result->transform(), "RingsText", "0", 120, kCentre, {0, 60}, {900, 140});
  Label(result->transform(), "BestCaption", "BEST RUN", 50, kCentre, {0, -60}, {900, 70});
  Text* best = Label(result->transform(), "BestText", "0", 120, kCentre, {0, -150}, {900, 140});
  best->SetColor(kGold);
  complete->bestText = best;

  Button* next2 = TextButton(root->transform(), "NextButton", "NEXT", kBottom, {0, 300}, {680, 180});
  OnClick(next2, complete, &UIComplete::Next);

  // The offer to multiply the win's coins, between the middle and NEXT: a dark
  // plate with the video badge, the multiplier and a coin in the rewards' gold.
  Button* multiply = TextButton(root->transform(), "MultiplyButton", "\u00d73", kBottom, {0, 502}, {600, 150},
                                {kObstacleDark, false});
  Text* times = multiply->transform()->Find("Label")->gameObject()->GetComponent<Text>();
  times->SetColor(kGold);
  times->SetFontSize(76);
  Picture(multiply->transform(), "Video", Icons::Get(Icons::Kind::Video), kGold, kCentre, {-140, 2}, {100, 100});
  Picture(multiply->transform(), "Coin", Icons::Get(Icons::Kind::Coin), kGold, kCentre, {140, 2}, {88, 88});
  OnClick(multiply, complete, &UIComplete::MultiplyCoins);
  complete->multiplyButton = multiply->gameObject()->GetComponent<RectTransform>();
  complete->multiplyText = times;
  multiply->gameObject()->SetActive(false);

  // The wallet at the top right, where the shop keeps it, and the win's "+N" that
  // flies into it (drawn last, over all).
  Image* pill =
      Card(root->transform(), "CoinCounter", {270, 104}, {kObstacleDark.r, kObstacleDark.g, kObstacleDark.b, 0.9f});
  pill->SetRaycastTarget(false);
  complete->coinCounter = Place(pill->gameObject(), kTopRight, {-180, -150}, {270, 104});
  Picture(pill->transform(), "CoinIcon", Icons::Get(Icons::Kind::Coin), kGold, kCentre, {-82, 0}, {70, 70});
  complete->coinText = Label(pill->transform(), "CoinText", "0", 56, kCentre, {25, 2}, {170, 90});
  GameObject* fly = MakeUI("CoinFly", root->transform());
  complete->coinFly = Place(fly, kTopRight, UIComplete::kCoinFlyFrom, {460, 150});
  complete->coinFlyText = Label(fly->transform(), "Amount", "+10", 100, kCentre, {-55, 0}, {340, 150});
  complete->coinFlyText.Get()->SetAlignment(TextAnchor::MiddleRight);
  complete->coinFlyText.Get()->SetColor(kGold);
  Picture(fly->transform(), "Coin", Icons::Get(Icons::Kind::Coin), kGold, kCentre, {170, 0}, {104, 104});
  root->SetActive(true);
}

// ---- revive ----

void BuildRevive() {
  GameObject* root = MakeCanvas("Revive");
  root->SetActive(false);
  auto* revive = root->AddComponent<UIRevive>();
  Cover(root->transform(), "Dim", {0, 0, 0, 0.6f});
  Label(root->transform(), "Title", "CONTINUE?", 104, kTop, {0, -430}, {1000, 150});

  // The countdown: a ring that empties, the seconds inside it.
  Picture(root->transform(), "RingBack", Sprites::Ring(512, 46), {1, 1, 1, 0.18f}, kCentre, {0, 130}, {480, 480});
  // Same sprite, place and size as the faint ring made just before it, so the part that empties
  // uncovers the faint ring exactly.
  Image* fill = Picture(root->transform(), "RingFill", Sprites::Ring(512, 46), kGold, kCentre, {0, 130}, {480, 480});
  fill->SetType(ImageType::Filled);
  fill->SetFillMethod(FillMethod::Radial360);
  fill->SetFillOrigin(FillOrigin::Top);
  // Filling runs counter-clockwise from the top, so as the amount falls the gap opens at twelve
  // o'clock and grows clockwise. At 0.75 the ring is empty from twelve to three.
  fill->SetFillClockwise(false);
  revive->fillImage = fill;
  revive->txtTime = Label(root->transform(), "Seconds", "5", 190, kCentre, {0, 130}, {400, 260});

  // The blanks in front shift the centred word to the right, clear of the video icon placed at
  // -190.
  Button* watch = TextButton(root->transform(), "ReviveButton", "    REVIVE", kCentre, {0, -300}, {680, 180});
  Picture(watch->transform(), "Video", Icons::Get(Icons::Kind::Video), Color::White(), kCentre, {-190, 4}, {104, 104});
  OnClick(watch, revive, &UIRevive::Revive);
  // A group on the button alone lets its face, word and icon change their look together, without
  // touching the rest of the screen.
  revive->reviveLook = watch->gameObject()->AddComponent<CanvasGroup>();

  // "No thanks": plain text that takes the touch.
  GameObject* decline = MakeUI("NoThanksButton", root->transform());
  Place(decline, kCentre, {0, -520}, {520, 132});
  // An image at alpha 0 draws nothing but still gives the touch an area, so the whole 520 x 132
  // box reacts and not just the letters.
  auto* hit = decline->AddComponent<Image>();
  hit->SetColor({1, 1, 1, 0});
  Text* label = Label(decline->transform(), "Label", "No thanks", 50, kCentre, {0, 0}, {520, 132}, false);
  auto* b = decline->AddComponent<Button>();
  // The words are the button's graphic because the hit image cannot be seen: a pressed look on
  // that one would not show.
  b->SetTargetGraphic(label);
  b->SetPressedScale(0.94f);
  OnClick(b, revive, &UIRevive::Close);
  root->SetActive(true);
}

}  // namespace

void LoadBootScene(Engine& engine) { engine.LoadSceneAsync("GameManager", LoadSceneMode::Additive); }

void RegisterShellScenes(Engine& engine) {
  // The name is the only link to LoadBootScene, so it must be spelled the same there, and the
  // scenes have to be registered before that load is asked for.
  engine.RegisterScene("GameManager", BuildBootScene);
  engine.RegisterScene("Home", BuildHome);
  engine.RegisterScene("Exit", BuildExit);
  engine.RegisterScene("Rate", BuildRate);
  engine.RegisterScene("Complete", BuildComplete);
  engine.RegisterScene("Revive", BuildRevive);
}

}  // namespace ringfall::content
