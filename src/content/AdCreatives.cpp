/*
 * Builds the full-screen ad and moves the picture on its card. RegisterAdCreatives registers a
 * factory that runs BuildOverlay, which lays out the canvas and hands the moving parts to an
 * AdCard and the controls to the AdOverlay. The card's Start turns the overlay's creative number
 * into a title and a skin, and Update then works out the whole pose from the overlay's elapsed
 * time, keeping no animation state of its own. The overlays share one constant skin list, and the
 * cards share one static cache of ball pictures.
 */
#include "content/AdCreatives.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "content/Icons.h"
#include "content/Pictures.h"
#include "content/SkinModels.h"
#include "content/SkinPictures.h"
#include "content/UiKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Texture2D.h"

namespace ringfall::content {

using namespace platform;
using namespace ui;

namespace {

const Color kBackdrop{0.03f, 0.035f, 0.06f, 1.f};
const Color kCardColor{0.1f, 0.11f, 0.19f, 1.f};
const Color kRingColor{0.35f, 0.75f, 1.f, 1.f};

constexpr int kRings = 5;
// Ring centres lie 80 apart and rings are 64 high, which leaves gaps of 16; the five centres run
// from -80 down to -400.
constexpr float kRingWidth = 560.f, kRingHeight = 64.f, kRingStep = 80.f;
constexpr float kRingTop = -80.f;  // card coordinates of the top ring's centre
constexpr float kObstacleWidth = 150.f;
constexpr float kBallSize = 190.f;
constexpr float kBouncePeriod = 0.9f, kBounceHeight = 230.f;

// "ball_lava" -> "LAVA".
std::string DisplayName(const std::string& id) {
  // Searching from position 0 matches the prefix at the start only; an id without it is kept
  // whole. The cast to unsigned char below is needed because toupper is undefined for negative
  // values.
  std::string name = id.rfind("ball_", 0) == 0 ? id.substr(5) : id;
  for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void BuildOverlay(const std::shared_ptr<const std::vector<SkinEntry>>& skins, GameObject*& out) {
  GameObject* root = MakeCanvas("AdOverlay");
  // Inactive until the last reference below is set, so the ad is not live while half wired; the
  // matching SetActive(true) must stay at the end.
  root->SetActive(false);
  auto* overlay = root->AddComponent<services::AdOverlay>();
  Image* backdrop = Cover(root->transform(), "Backdrop", kBackdrop);

  // The card, a touch on which is a click on the ad.
  Image* cardImg = Card(backdrop->transform(), "Card", {880, 1240}, kCardColor);
  cardImg->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({0, 40});
  auto* cardButton = cardImg->gameObject()->AddComponent<Button>();
  cardButton->SetTargetGraphic(cardImg);
  cardButton->SetPressedScale(0.98f);
  overlay->card = cardButton;
  Transform* c = cardImg->transform();
  overlay->title = Label(c, "Title", "RINGFALL", 72, kCentre, {0, 520}, {840, 110});
  Text* subtitle = Label(c, "Subtitle", "Hold to smash through the rings", 46, kCentre, {0, 430}, {820, 70}, false);

  auto* animation = cardImg->gameObject()->AddComponent<AdCard>();
  animation->overlay = overlay;
  animation->subtitle = subtitle;
  animation->skins = skins;
  for (int i = 0; i < kRings; ++i) {
    float y = kRingTop - kRingStep * static_cast<float>(i);
    Image* ring = Card(c, "Ring" + std::to_string(i), {kRingWidth, kRingHeight}, kRingColor);
    ring->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({0, y});
    // Rings, obstacles and the PLAY NOW plate are not raycast targets, so a touch on them is left
    // to the card's button.
    ring->SetRaycastTarget(false);
    Image* obstacle = Card(ring->transform(), "Obstacle", {kObstacleWidth, kRingHeight}, kObstacleDark);
    obstacle->SetRaycastTarget(false);
    animation->rings.push_back(ring);
    animation->obstacles.push_back(obstacle);
  }
  // The shadow lies on the top ring's upper edge, -80 + 32 = -48, the same line Update lands the
  // ball on.
  Image* shadow = Picture(c, "Shadow", Sprites::SoftDot(128), {0, 0, 0, 0.45f}, kCentre,
                          {0, kRingTop + kRingHeight * 0.5f}, {200, 44});
  shadow->SetPreserveAspect(false);
  animation->shadow = shadow;
  animation->ball = Picture(c, "Ball", Sprites::Circle(256), Color::White(), kCentre, {0, 120}, {kBallSize, kBallSize});

  Image* cta = Card(c, "PlayNow", {560, 130}, kGold);
  cta->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({0, -530});
  cta->SetRaycastTarget(false);
  Text* ctaLabel = Label(cta->transform(), "Label", "PLAY NOW", 60, kCentre, {0, 4}, {520, 120});
  ctaLabel->SetColor(kObstacleDark);
  ctaLabel->SetShadow({0, 0, 0, 0});

  // What the player reads and presses lies on the canvas, which keeps to the
  // screen's safe area; the backdrop and the card reach past it, edge to edge.
  Transform* safe = root->transform();
  // The "AD" tag, top left.
  Image* tag = Card(safe, "AdTag", {128, 72}, kGold);
  // The offsets lead to the centre: a margin of 48 plus half the width of 128, and 96 plus half
  // the height of 72. The close button below uses the same margins with half its size, 70.
  Place(tag->gameObject(), kTopLeft, {48 + 64, -(96 + 36)}, {128, 72});
  tag->SetRaycastTarget(false);
  Text* tagLabel = Label(tag->transform(), "Label", "AD", 44, kCentre, {0, 2}, {120, 70});
  tagLabel->SetColor(kObstacleDark);
  tagLabel->SetShadow({0, 0, 0, 0});

  // The close button, top right, shown once the ad may be closed.
  overlay->closeButton = IconButton(safe, "CloseButton", Icons::Get(Icons::Kind::Close), kTopRight,
                                    {-(48 + 70), -(96 + 70)}, 140, {kObstacleDark, false});

  // Progress bar and countdown near the bottom.
  Image* track =
      Picture(safe, "ProgressTrack", Sprites::RoundedRect(64, 28, 14), {1, 1, 1, 0.15f}, kBottom, {0, 200}, {900, 28});
  track->SetType(ImageType::Sliced);
  track->SetPreserveAspect(false);
  Image* fill = Picture(track->transform(), "Fill", Sprites::White(), kGold, kCentre, {0, 0}, {900, 28});
  fill->SetPreserveAspect(false);
  // Filled from the left and empty at first; AdCard does not touch the bar, which is reached
  // through the overlay's progressFill.
  fill->SetType(ImageType::Filled);
  fill->SetFillMethod(FillMethod::Horizontal);
  fill->SetFillOrigin(FillOrigin::Left);
  fill->SetFillAmount(0.f);
  overlay->progressFill = fill;
  overlay->countdown = Label(safe, "Countdown", "", 48, kBottom, {0, 270}, {900, 80}, false);
  root->SetActive(true);
  out = root;
}

}  // namespace

// A frame count of zero or less is treated as 1, so the division holds. Frame 4 of 16 is a turn of
// 90 degrees.
std::shared_ptr<Sprite> DrawBallFrame(const SkinLook& look, int frame, int frameCount, int pixels) {
  const float turn = 360.f * static_cast<float>(frame) / static_cast<float>(std::max(frameCount, 1));
  return Sprite::Create(PaintBall(look, pixels, turn));
}

// The name is also the key LoadOrPaint looks the picture up by, so a change here must reach the
// stored pictures too. Frame 3 of "ball_lava" is "ad_ball_lava_3".
std::string AdCard::TurnFrameName(const SkinEntry& entry, int frame) {
  return "ad_" + entry.skin.id + "_" + std::to_string(frame);
}

std::shared_ptr<Texture2D> AdCard::PaintTurnFrame(const SkinEntry& entry, int frame) {
  const float turn = 360.f * static_cast<float>(frame) / static_cast<float>(kTurnFrames);
  return PaintBall(entry.look, kBallPixels, turn);
}

// The cache is keyed by the skin's id and filled one frame at a time. Sprites already handed out
// outlive a change of skin, being shared pointers.
std::shared_ptr<Sprite> AdCard::TurnFrame(const SkinEntry& entry, int frame) {
  static std::string shown;
  static std::vector<std::shared_ptr<Sprite>> frames;
  if (shown != entry.skin.id) {
    shown = entry.skin.id;
    frames.assign(kTurnFrames, nullptr);
  }
  // Wraps negative numbers as well, since % keeps the sign: -1 becomes 15, and 16 becomes 0.
  frame = ((frame % kTurnFrames) + kTurnFrames) % kTurnFrames;
  auto& sprite = frames[static_cast<size_t>(frame)];
  if (!sprite)
    sprite = Sprite::Create(
        LoadOrPaint(TurnFrameName(entry, frame), kBallPixels, [&] { return PaintTurnFrame(entry, frame); }));
  return sprite;
}

// Even creatives name the skin in the title and odd ones use the general title, while each pair
// shares a skin. With three skins, creatives 4 and 5 both show skin 2, and 6 starts over at skin
// 0. With no skins, the ball stays white and the rings take kRingColor.
void AdCard::Start() {
  services::AdOverlay* o = overlay.Get();
  if (!o) return;
  Text* title = o->title.Get();
  bool showSkin = skins && !skins->empty() && o->creative % 2 == 0;
  // Points into the shared list, which the card's own `skins` keeps alive.
  if (skins && !skins->empty()) skin = &(*skins)[static_cast<size_t>(o->creative / 2) % skins->size()];
  if (title) title->SetText(showSkin ? "THE " + DisplayName(skin->skin.id) + " BALL" : "SMASH THE TOWER");
  if (Text* s = subtitle.Get())
    s->SetText(showSkin ? "New balls unlock as you play" : "Hold to smash through the rings");
  Color ringColor = skin ? skin->skin.color : kRingColor;
  ringColor.a = 1.f;
  for (size_t i = 0; i < rings.size(); ++i)
    if (Image* r = rings[i].Get()) {
      // Each ring is 9% darker than the one above, down to 0.64 of the colour for the fifth.
      float k = 1.f - 0.09f * static_cast<float>(i);
      r->SetColor({ringColor.r * k, ringColor.g * k, ringColor.b * k, 1.f});
    }
  if (Image* b = ball.Get()) {
    if (skin) {
      b->SetSprite(TurnFrame(*skin, 0));
    } else {
      b->SetColor(Color::White());
    }
  }
  // Sets the pose for the current time at once, so the layout's resting positions are not what
  // shows first.
  Update();
}

void AdCard::Update() {
  services::AdOverlay* o = overlay.Get();
  if (!o) return;
  float t = o->Elapsed();
  // The tower turns: each ring's obstacle swings to and fro along it.
  for (size_t i = 0; i < obstacles.size(); ++i)
    if (Image* ob = obstacles[i].Get()) {
      // (560 - 150) / 2 - 12 = 193, so an obstacle at full swing stops 12 short of the ring's end.
      // The 1.3 per ring below puts the swings out of step.
      float reach = (kRingWidth - kObstacleWidth) * 0.5f - 12.f;
      float x = std::sin(t * 1.6f + static_cast<float>(i) * 1.3f) * reach;
      ob->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({x, 0});
    }
  // The ball bounces on the top ring, squashed a little as it lands, and turns.
  float phase = std::fmod(t, kBouncePeriod) / kBouncePeriod;
  // A parabola that is 0 at both landings and 1 halfway: a quarter into the bounce it is 0.75, or
  // 172.5 units up.
  float height = 4.f * phase * (1.f - phase);
  // Squashes only below a sixth of the full height, down to 0.82 on landing; the width grows by
  // the inverse, to about 1.22.
  float squash = 1.f - 0.18f * std::max(0.f, 1.f - height * 6.f);
  float bottom = kRingTop + kRingHeight * 0.5f;
  if (Image* b = ball.Get()) {
    auto* rt = b->gameObject()->GetComponent<RectTransform>();
    // Half the squashed height is added, so the ball's underside, not its centre, meets the ring.
    rt->SetAnchoredPosition({0, bottom + kBallSize * 0.5f * squash + height * kBounceHeight});
    rt->SetLocalScale({1.f / squash, squash, 1.f});
    if (skin) {
      // Ten pictures a second, so a full turn of 16 takes 1.6 seconds.
      b->SetSprite(TurnFrame(*skin, static_cast<int>(t * 10.f) % kTurnFrames));
    }
  }
  if (Image* s = shadow.Get()) {
    // The higher the ball, the smaller and fainter the shadow: at the top it has half the size and
    // an alpha of 0.225.
    float k = 1.f - 0.5f * height;
    s->gameObject()->GetComponent<RectTransform>()->SetLocalScale({k, k, 1.f});
    s->SetAlpha(0.45f * k);
  }
}

// A new reference to a scene object must be added here. The skin pointer needs no remapping, as it
// points into the shared list.
void AdCard::RemapReferences(const Remapper& r) {
  r(overlay);
  r(ball);
  r(shadow);
  r(subtitle);
  for (auto& ring : rings) r(ring);
  for (auto& o : obstacles) r(o);
}

// The factory holds its own share of the list, so the list lives as long as the registration does.
void RegisterAdCreatives(Resources& resources, std::vector<SkinEntry> skins) {
  auto shared = std::make_shared<const std::vector<SkinEntry>>(std::move(skins));
  resources.RegisterTemplate(services::AdOverlay::TEMPLATE, [shared] {
    GameObject* root = nullptr;
    BuildOverlay(shared, root);
    return root;
  });
}

}  // namespace ringfall::content
