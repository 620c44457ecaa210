#include "content/GameplaySceneBuilder.h"

#include <cmath>

#include "BuildSettings.h"
#include "content/BallLooks.h"
#include "content/ComboGauge.h"
#include "content/Icons.h"
#include "content/Tower.h"
#include "content/TowerGeometry.h"
#include "content/TuningPanel.h"
#include "content/UiKit.h"
#include "core/Ball.h"
#include "core/CameraController.h"
#include "core/Gameplay.h"
#include "foundation/Layers.h"
#include "levelgen/ColorManager.h"
#include "levelgen/GradientBackground.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/effects/SpriteRenderer.h"
#include "platform/effects/TrailRenderer.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "shell/screens/FirstPlayHint.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/LevelProgress.h"

namespace ringfall::content {

using namespace platform;

namespace {

// Where the camera looks from, relative to the tower's axis (the ball is at -z).
constexpr float kCameraDistance = 10.f;
constexpr float kCameraHeightAboveTarget = 1.8f;
constexpr float kCameraPitch = 24.f;

constexpr int kShardCount = 12;
// The combo gauge's ring, painted once per engine and shared by every level.
const char* const kComboRingSprite = "Sprites/ComboRing";
constexpr int kGaugeRingPixels = 256;
constexpr float kGaugeRingThickness = 44.f, kGaugeSize = 170.f;

// A small irregular chunk: an octahedron with its corners pulled in and out.
std::shared_ptr<Mesh> ShardMesh(int variant) {
  const Vector3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int faces[8][3] = {{2, 4, 0}, {2, 1, 4}, {2, 5, 1}, {2, 0, 5}, {3, 0, 4}, {3, 4, 1}, {3, 1, 5}, {3, 5, 0}};
  Vector3 corner[6];
  for (int i = 0; i < 6; ++i) {
    float k = 0.7f + 0.3f * std::sin(static_cast<float>(variant * 7 + i * 3));
    corner[i] = dirs[i] * (0.16f * k);
  }
  std::vector<Vector3> v;
  std::vector<int> t;
  for (auto& f : faces) {
    // Unshared corners keep each face flat-shaded, like a broken piece.
    for (int k = 0; k < 3; ++k) {
      t.push_back(static_cast<int>(v.size()));
      v.push_back(corner[f[k]]);
    }
  }
  auto mesh = std::make_shared<Mesh>("BallShard" + std::to_string(variant));
  mesh->SetVertices(std::move(v));
  mesh->SetTriangles(std::move(t));
  mesh->RecalculateNormals();
  return mesh;
}

// The top buttons' reach from either side (the widest, a home switch: 140 in, 75
// across) and the gap kept between a label and a button.
constexpr float kTopButtonReach = 215.f, kTargetGap = 32.f;

// A label across the top between the corner buttons, `y` below the top; a long
// value shrinks to fit between them instead of running under them.
Text* MakeLabel(const char* name, Transform* canvas, float y, int size) {
  GameObject* o = ui::MakeUI(name, canvas);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0.f, 1.f}, {1.f, 1.f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition({0.f, y});
  rt->SetSizeDelta({-2.f * (kTopButtonReach + kTargetGap), static_cast<float>(size) * 1.4f});
  auto* text = o->AddComponent<Text>();
  text->SetFontSize(size);
  text->SetFontStyle(FontStyle::Bold);
  text->SetAlignment(TextAnchor::MiddleCenter);
  text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  text->SetColor(Color::White());
  text->SetShadow({0, 0, 0, 0.35f}, {5, -6});
  text->SetBestFit(true, size / 3);
  ui::OverTheGame(text);
  text->SetRaycastTarget(false);
  return text;
}

void ConfigureFire(ParticleSystem& fx) {
  fx.main.loop = true;
  fx.main.playOnAwake = false;
  fx.main.startLifetime = {0.25f, 0.5f};
  fx.main.startSpeed = {0.4f, 1.2f};
  fx.main.startSize = {0.35f, 0.7f};
  fx.main.colorMode = ParticleColorMode::BetweenTwoColors;
  fx.main.startColor = FireLook::kHot;
  fx.main.startColor2 = {1.f, 0.35f, 0.05f, 1.f};
  fx.main.gravityModifier = -0.15f;  // flames rise
  fx.main.simulationSpace = ParticleSimulationSpace::World;
  fx.main.maxParticles = 300;
  fx.emission.rateOverTime = 60.f;
  fx.emission.rateOverDistance = 6.f;
  fx.shape.shapeType = ParticleShapeType::Sphere;
  fx.shape.radius = 0.3f;
  fx.overLifetime.colorEnabled = true;
  fx.overLifetime.colorStart = Color::White();
  fx.overLifetime.colorEnd = {0.8f, 0.2f, 0.05f, 0.f};
  fx.overLifetime.sizeEnabled = true;
  fx.overLifetime.sizeStart = 1.f;
  fx.overLifetime.sizeEnd = 0.2f;
  fx.renderer.blendMode = ParticleBlendMode::Additive;
  fx.renderer.sortingOrder = 2;
}

void ConfigureConfetti(ParticleSystem& fx) {
  fx.main.loop = false;
  fx.main.playOnAwake = false;
  fx.main.duration = 0.5f;
  fx.main.startLifetime = {1.6f, 2.6f};
  fx.main.startSpeed = {5.f, 9.f};
  fx.main.startSize = {0.07f, 0.13f};
  fx.main.startRotation = {0.f, 360.f};
  fx.main.rotationSpeed = {-180.f, 180.f};
  fx.main.colorMode = ParticleColorMode::RandomHue;
  fx.main.saturation = {0.65f, 0.9f};
  fx.main.brightness = {0.95f, 1.f};
  fx.main.gravityModifier = 0.6f;
  fx.main.drag = 0.9f;
  fx.main.simulationSpace = ParticleSimulationSpace::World;
  fx.main.maxParticles = 400;
  fx.emission.rateOverTime = 0.f;
  fx.emission.bursts = {{0.f, 110}, {0.2f, 60}};
  fx.shape.shapeType = ParticleShapeType::Cone;
  fx.shape.angle = 40.f;
  fx.shape.radius = 0.5f;
  fx.overLifetime.colorEnabled = true;
  fx.overLifetime.colorStart = Color::White();
  fx.overLifetime.colorEnd = {1, 1, 1, 0};
  fx.renderer.sprite = Sprites::White();
  fx.renderer.aspect = 1.8f;
  fx.renderer.flutter = true;
  fx.renderer.sortingOrder = 3;
}

// The HUD's disc, painted once and shared by every level's HUD.
std::shared_ptr<Sprite> HudDisc() {
  static std::shared_ptr<Sprite> s = Sprites::Circle(128);
  return s;
}

// The level progress bar under the level title: the level's number, the bar,
// the next level's number, each number on a dark plate ringed in the theme colour.
void BuildLevelProgress(Transform* canvas) {
  GameObject* holder = ui::MakeUI("LevelProgress", canvas);
  holder->GetComponent<RectTransform>()->Place({0.5f, 1.f}, {0.5f, 0.5f}, {0, -345}, {620, 110});
  auto* progress = holder->AddComponent<LevelProgress>();
  GameObject* bar = ui::MakeUI("Bar", holder->transform());
  bar->GetComponent<RectTransform>()->Stretch();
  progress->bar = bar;
  const Vector2 trackSize{440, 30};
  const std::shared_ptr<Sprite> track = ui::RoundedShape(440, 30, 15);
  ui::Picture(bar->transform(), "Track", track, {ui::kObstacleDark.r, ui::kObstacleDark.g, ui::kObstacleDark.b, 0.7f},
              ui::kCentre, {0, 0}, trackSize);
  Image* fill = ui::Picture(bar->transform(), "Fill", track, Color::White(), ui::kCentre, {0, 0}, trackSize);
  fill->SetType(ImageType::Filled);
  fill->SetFillMethod(FillMethod::Horizontal);
  fill->SetFillAmount(0.f);
  progress->fill = fill;
  progress->themed.push_back(fill);
  for (int side : {-1, 1}) {
    const float x = static_cast<float>(side) * 245.f;
    Image* rim = ui::Picture(bar->transform(), side < 0 ? "LevelRim" : "NextRim", HudDisc(), Color::White(),
                             ui::kCentre, {x, 0}, {104, 104});
    progress->themed.push_back(rim);
    Image* plate = ui::Picture(rim->transform(), "Plate", HudDisc(), ui::kObstacleDark, ui::kCentre, {0, 0}, {84, 84});
    Text* number = ui::Label(plate->transform(), "Number", "1", 44, ui::kCentre, {0, 2}, {84, 84});
    (side < 0 ? progress->levelText : progress->nextText) = number;
  }
}

// The first-play hints, at the bottom of the screen where the player is not
// looking for the ball: a caption over a dark plate (so that it reads on every
// theme), and beside it, right of the tower, a hand pressing and holding or a
// dark slice under a "no" sign. Nothing of them lies over the column the ball falls
// through, and the pictures are clear of the tower at its widest. They take no
// touches.
void BuildFirstPlayHint(Transform* canvas) {
  // Canvas pixels: the row's height above the bottom edge, the pictures' offset from the middle.
  constexpr float kRowY = 220.f, kPictureX = 450.f, kPicture = 140.f;
  GameObject* holder = ui::MakeUI("FirstPlayHint", canvas);
  holder->GetComponent<RectTransform>()->Stretch();
  auto* hint = holder->AddComponent<FirstPlayHint>();
  auto* group = holder->AddComponent<CanvasGroup>();
  group->SetBlocksRaycasts(false);
  group->SetInteractable(false);
  hint->group = group;
  const Color plateColour{ui::kObstacleDark.r, ui::kObstacleDark.g, ui::kObstacleDark.b, 0.78f};
  auto caption = [&](Transform* parent, const char* text) {
    Image* plate =
        ui::Picture(parent, "Plate", ui::RoundedShape(600, 120, 60), plateColour, ui::kBottom, {0, kRowY}, {600, 120});
    ui::Label(plate->transform(), "Caption", text, 52, ui::kCentre, {0, 2}, {580, 110});
  };

  GameObject* hold = ui::MakeUI("HoldToSmash", holder->transform());
  hold->GetComponent<RectTransform>()->Stretch();
  hint->holdHint = hold;
  static const std::shared_ptr<Sprite> ripple = Sprites::Ring(256, 18);
  // The ripple spreads from the fingertip, at the hand's upper left.
  hint->press = ui::Picture(hold->transform(), "Press", ripple, Color::White(), ui::kBottom,
                            {kPictureX - 20, kRowY + 42}, {110, 110});
  Image* hand = ui::Picture(hold->transform(), "Hand", Icons::Get(Icons::Kind::Hand), Color::White(), ui::kBottom,
                            {kPictureX, kRowY}, {kPicture, kPicture});
  hint->hand = hand->transform();
  caption(hold->transform(), "HOLD TO SMASH");

  GameObject* dark = ui::MakeUI("AvoidTheDark", holder->transform());
  dark->GetComponent<RectTransform>()->Stretch();
  hint->darkHint = dark;
  // A dark slice as the tower shows one (its top lighter than its side) under a
  // red "no" sign: a ring struck through, which no one takes for a close button.
  Image* slice = ui::Picture(dark->transform(), "Slice", ui::RoundedShape(140, 84, 18), ui::kObstacleDark, ui::kBottom,
                             {kPictureX, kRowY}, {kPicture, 84});
  ui::Picture(slice->transform(), "Top", ui::RoundedShape(140, 36, 18), {0.3f, 0.3f, 0.36f, 1.f}, {0.5f, 1.f}, {0, -18},
              {kPicture, 36});
  const Color no{1.f, 0.3f, 0.25f, 1.f};
  ui::Picture(slice->transform(), "No", Sprites::Ring(256, 30), no, ui::kCentre, {0, 0}, {110, 110});
  Image* bar = ui::Picture(slice->transform(), "Bar", Sprites::White(), no, ui::kCentre, {0, 0}, {96, 13});
  bar->SetPreserveAspect(false);
  bar->transform()->SetLocalEulerAngles({0, 0, -45.f});
  caption(dark->transform(), "AVOID THE DARK");
}

// The background camera: orthographic, draws only the gradient, first.
GradientBackground* BuildBackgroundCamera(Transform* top) {
  GameObject* bgCam = CreateObject("BackgroundCamera", top);
  auto* bgCamera = bgCam->AddComponent<Camera>();
  bgCamera->orthographic = true;
  bgCamera->orthographicSize = 5.f;
  bgCamera->cullingMask = Layers::BackgroundMask;
  bgCamera->depth = -1.f;
  bgCamera->clearFlags = CameraClearFlags::SolidColor;
  bgCamera->backgroundColor = Color::Black();
  return bgCam->AddComponent<GradientBackground>();
}

// The game camera: perspective, looking at the ball's side of the tower from -z.
CameraController* BuildGameCamera(Transform* top) {
  GameObject* rig = CreateObject("CameraRig", top);
  rig->transform()->SetLocalPosition({0, kCameraHeightAboveTarget, -kCameraDistance});
  GameObject* cam = CreateObject("MainCamera", rig->transform());
  cam->SetTag("MainCamera");
  cam->transform()->SetLocalEulerAngles({kCameraPitch, 0, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 52.f;
  // Framed for a 9:16 phone by width: a taller phone shows more sky above and more
  // tower below, a wider screen (a tablet, a window on its side) the whole tower
  // at full height with the backdrop beside it.
  camera->keepWidthBelowAspect = 9.f / 16.f;
  camera->nearClipPlane = 0.5f;
  camera->farClipPlane = 120.f;
  camera->cullingMask = Layers::GameplayMask | Layers::DefaultMask;
  camera->clearFlags = CameraClearFlags::Depth;
  camera->depth = 0.f;
  return cam->AddComponent<CameraController>();
}

// The ball, on the side of the tower at world yaw 180 (-z), its parent at height 0,
// with its trail, the shards it breaks into and its fire.
Ball* BuildBall(Transform* game) {
  GameObject* ballObj = CreateObject("Ball", game);
  ballObj->SetLayer(Layers::Gameplay);
  ballObj->transform()->SetLocalPosition({0, 0, -kBallLaneRadius});
  auto* ball = ballObj->AddComponent<Ball>();
  auto* trail = ballObj->AddComponent<TrailRenderer>();
  trail->SetTime(0.22f);
  trail->SetMinVertexDistance(0.05f);
  trail->SetSortingOrder(1);
  ball->trail = trail;
  for (int i = 0; i < kShardCount; ++i) {
    GameObject* shard = CreateObject("Shard" + std::to_string(i), ballObj->transform());
    shard->SetLayer(Layers::Gameplay);
    shard->AddComponent<MeshFilter>(ShardMesh(i % 4));
    shard->AddComponent<MeshRenderer>();
    auto* rb = shard->AddComponent<Rigidbody>();
    rb->SetMass(0.2f);
    shard->AddComponent<MeshCollider>();
    shard->SetActive(false);
    ball->ballParts.push_back(rb);
  }
  GameObject* fire = CreateObject("FireFx", ballObj->transform());
  fire->SetLayer(Layers::Gameplay);
  auto* fireFx = fire->AddComponent<ParticleSystem>();
  ConfigureFire(*fireFx);
  ball->fireFx = fireFx;
  return ball;
}

// The confetti of a won level, bursting upwards from the ball's place.
ParticleSystem* BuildWinEffect(Transform* game) {
  GameObject* win = CreateObject("WinEffect", game);
  win->SetLayer(Layers::Gameplay);
  win->transform()->SetLocalPosition({0, 0, -kBallLaneRadius});
  win->transform()->SetLocalEulerAngles({-90, 0, 0});  // the cone opens upwards
  auto* confetti = win->AddComponent<ParticleSystem>();
  ConfigureConfetti(*confetti);
  return confetti;
}

// The fire on the ball: its flames (a glowing ribbon behind it, under the sparks)
// and a glow around it, both on children of the ball, put out until the fire lights.
FireLook* BuildFireLook(Ball& ball) {
  auto* look = ball.gameObject()->AddComponent<FireLook>();
  look->ball = &ball;
  GameObject* flames = CreateObject("Flames", ball.transform());
  flames->SetLayer(Layers::Gameplay);
  auto* trail = flames->AddComponent<TrailRenderer>();
  trail->SetTime(0.12f);
  trail->SetMinVertexDistance(0.04f);
  trail->SetAdditive(true);
  trail->SetStartColor(FireLook::kHot);
  trail->SetEndColor({FireLook::kEmber.r, FireLook::kEmber.g, FireLook::kEmber.b, 0.f});
  trail->SetSortingOrder(1);
  trail->SetEmitting(false);
  look->flames = trail;
  GameObject* glow = CreateObject("Glow", ball.transform());
  glow->SetLayer(Layers::Gameplay);
  // Half a ball behind its centre, so that the ball stands in the glow.
  glow->transform()->SetLocalPosition({0, 0, 0.5f});
  glow->transform()->SetLocalScale({2.6f, 2.6f, 1.f});
  auto* sprite = glow->AddComponent<SpriteRenderer>();
  sprite->SetSprite(Sprites::SoftDot(128));
  sprite->SetSortingOrder(0);
  glow->SetActive(false);
  look->glow = sprite;
  return look;
}

// The warm edges of the screen: clear in the middle, the colour growing towards
// every edge over the same width on the top and the sides. Painted white, tinted
// by the image.
std::shared_ptr<Sprite> EdgeGlow() {
  static std::shared_ptr<Sprite> s = [] {
    constexpr int w = 54, h = 96;
    constexpr float band = 15.f;
    auto tex = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
        const float d = std::min(std::min(fx, static_cast<float>(w) - fx), std::min(fy, static_cast<float>(h) - fy));
        const float a = Mathf::Clamp01(1.f - d / band);
        tex->SetPixel(x, y, {1.f, 1.f, 1.f, a * std::sqrt(a)});
      }
    tex->Apply();
    return Sprite::Create(tex, 100.f);
  }();
  return s;
}

// The fire's marks on the HUD, first on the canvas so that every label and button
// lies over them: the warm edges and the flash. They take no touches.
void BuildFireOverlay(Transform* canvas, FireLook& look) {
  Image* edges = ui::Cover(canvas, "FireEdges", Color::Clear());
  edges->SetSprite(EdgeGlow());
  edges->SetRaycastTarget(false);
  edges->gameObject()->SetActive(false);
  look.edges = edges;
  Image* flash = ui::Cover(canvas, "FireFlash", Color::Clear());
  flash->SetRaycastTarget(false);
  flash->gameObject()->SetActive(false);
  look.flash = flash;
}

// The chain's count and the fire's word, moved beside the ball every frame.
void BuildChainCount(Transform* canvas, Gameplay& gameplay) {
  GameObject* holder = ui::MakeUI("ChainCount", canvas);
  holder->GetComponent<RectTransform>()->Stretch();
  auto* chain = holder->AddComponent<ChainCount>();
  chain->gameplay = &gameplay;
  chain->canvas = canvas->gameObject()->GetComponent<Canvas>();
  auto label = [&](const char* name, int size, Vector2 box) {
    Text* t = ui::Label(holder->transform(), name, "", size, ui::kCentre, {0, 0}, box);
    t->SetFontStyle(FontStyle::Bold);
    ui::OverTheGame(t);
    t->SetRaycastTarget(false);
    t->gameObject()->SetActive(false);
    return t;
  };
  chain->count = label("Count", 80, {260, 120});
  chain->fire = label("Fire", 110, {480, 150});
}

// The HUD's canvas, over the whole screen.
Transform* BuildHudCanvas(Transform* top) {
  GameObject* canvasObj = ui::MakeCanvas("Canvas", top);
  // Nothing of the HUD shows beside the layout column (the badge waits off its edge).
  canvasObj->AddComponent<RectMask2D>();
  return canvasObj->transform();
}

// The combo gauge: a dark track, the arc the ball fills with a round cap at
// either end, and a flash when it closes. Hidden until the ball shows it.
void BuildComboGauge(Transform* canvas, Ball& ball) {
  GameObject* gauge = ui::MakeUI("ComboProgress", canvas);
  gauge->GetComponent<RectTransform>()->Place({0.5f, 1.f}, {0.5f, 0.5f}, {0, -470}, {kGaugeSize, kGaugeSize});
  const std::shared_ptr<Sprite> ring = Engine::Current().resources().LoadShared<Sprite>(kComboRingSprite);
  auto* back = gauge->AddComponent<Image>();
  back->SetSprite(ring);
  back->SetColor({0.f, 0.f, 0.05f, 0.35f});
  back->SetRaycastTarget(false);
  GameObject* fill = ui::MakeUI("Fill", gauge->transform());
  fill->GetComponent<RectTransform>()->Stretch();
  auto* indicator = fill->AddComponent<Image>();
  indicator->SetSprite(ring);
  indicator->SetType(ImageType::Filled);
  indicator->SetFillMethod(FillMethod::Radial360);
  indicator->SetFillOrigin(FillOrigin::Top);
  indicator->SetFillClockwise(true);
  indicator->SetFillAmount(0.f);
  indicator->SetRaycastTarget(false);
  const float band = kGaugeSize * kGaugeRingThickness / static_cast<float>(kGaugeRingPixels);
  auto* look = gauge->AddComponent<ComboGauge>();
  look->indicator = indicator;
  look->radius = kGaugeSize * 0.5f - band * 0.5f;
  look->startCap = ui::Picture(gauge->transform(), "StartCap", Sprites::Circle(64), Color::White(), ui::kCentre,
                               ComboGauge::EndOf(0.f, look->radius), {band, band});
  look->endCap =
      ui::Picture(gauge->transform(), "EndCap", Sprites::Circle(64), Color::White(), ui::kCentre, {0, 0}, {band, band});
  look->flash = ui::Picture(gauge->transform(), "Flash", ring, Color::White(), ui::kCentre, {0, 0},
                            {kGaugeSize, kGaugeSize});
  ball.comboProgress = gauge;
  ball.progressIndicator = indicator;
  gauge->SetActive(false);
}

// The restart button (top left, clear of the badge), and the badge of a skin that
// unlocks soon (hidden off the right edge).
void BuildTopButtons(Transform* canvas, Velmar::GameplayScene& hud) {
  Button* restart =
      ui::IconButton(canvas, "RestartButton", Icons::Get(Icons::Kind::Restart), ui::kTopLeft, {130, -190}, 140);
  ui::OnClick(restart, &hud, &Velmar::GameplayScene::Restart);
  hud.restartButton = restart->gameObject();
  Button* badge =
      ui::IconButton(canvas, "AvaibleItem", nullptr, ui::kTopRight, Velmar::GameplayScene::kBadgeHidden, 190);
  hud.avaibleItemRT = badge->gameObject()->GetComponent<RectTransform>();
  hud.avaibleItemImage =
      ui::Picture(badge->transform(), "Skin", nullptr, Color::White(), ui::kCentre, {0, 0}, {150, 150});
  Image* tag = ui::Picture(badge->transform(), "LevelsLeft", HudDisc(), ui::kGold, {0.f, 0.f}, {22, 22}, {76, 76});
  hud.avaibleItemText = ui::Label(tag->transform(), "Count", "", 44, ui::kCentre, {0, 2}, {76, 76});
  ui::UseDarkInk(hud.avaibleItemText.Get());
  ui::OnClick(badge, &hud, &Velmar::GameplayScene::OnAvaibleItemClicked);
}

void BuildGameplayScene() {
  // One root: the screen, with everything of the game below it.
  GameObject* screen = CreateObject("Gameplay");
  screen->SetActive(false);  // wired first, woken at the end
  auto* hud = screen->AddComponent<Velmar::GameplayScene>();
  Transform* top = screen->transform();

  // Colours first: the controller's level start reads the themes.
  GameObject* colors = CreateObject("ColorManager", top);
  ApplyColorThemes(*colors->AddComponent<ColorManager>());

  GameObject* root = CreateObject("Game", top);
  root->SetLayer(Layers::Gameplay);
  auto* gameplay = root->AddComponent<Gameplay>();
  gameplay->patterns = TowerPatterns();
  gameplay->background = BuildBackgroundCamera(top);
  gameplay->cameraController = BuildGameCamera(top);
  Ball* ball = BuildBall(root->transform());
  gameplay->ball = ball;
  gameplay->winEffect = BuildWinEffect(root->transform());
  FireLook* fireLook = BuildFireLook(*ball);
  root->AddComponent<ShardLook>()->gameplay = gameplay;

  // The HUD: the level and score labels, the combo gauge, the top buttons, the
  // level progress bar and the first-play hints.
  Transform* canvas = BuildHudCanvas(top);
  BuildFireOverlay(canvas, *fireLook);
  gameplay->levelText = MakeLabel("LevelText", canvas, -200, 120);
  gameplay->scoreText = MakeLabel("ScoreText", canvas, -260, 96);
  BuildComboGauge(canvas, *ball);
  BuildTopButtons(canvas, *hud);
  BuildLevelProgress(canvas);
  BuildFirstPlayHint(canvas);
  BuildChainCount(canvas, *gameplay);
  // The studio's tuning panel; the shipped game has none.
  if constexpr (build::kTuning) {
    if (Velmar::UITuning* tuning = BuildTuningPanel(top)) RegisterTuningOptions(*tuning);
  }
  screen->SetActive(true);
}

}  // namespace

void RegisterGameplayScene(Engine& engine) {
  engine.resources().AddFactory<Sprite>(kComboRingSprite, [] { return Sprites::Ring(kGaugeRingPixels, kGaugeRingThickness); });
  RegisterTuningPanel(engine.resources());
  engine.RegisterScene("Gameplay", BuildGameplayScene);
}

}  // namespace ringfall::content
