#include "studio/TowerPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/TowerGeometry.h"
#include "foundation/Config.h"
#include "foundation/Layers.h"
#include "levelgen/Fragment.h"
#include "levelgen/Layer.h"
#include "levelgen/Level.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ringfall::studio {

using namespace platform;

namespace {

// The picture: portrait, as every picture of the game.
constexpr int kWidth = 1440, kHeight = 2560;
// Measures in world units. A ring's slot is a little wider than its widest (the
// width wave reaches 1.12 times the authored radius).
constexpr float kRingSlot = 2.f * content::kRingOuterRadius * 1.12f + 0.2f;
constexpr float kMargin = 5.f;  // labels, left of each column
constexpr float kBetweenViews = 0.8f;
constexpr float kColumnPad = 0.8f;  // right of each column
constexpr float kColumnWidth = kMargin + kRingSlot + kBetweenViews + kRingSlot + kColumnPad;
constexpr float kHeader = 3.f;  // the title and the column headings
constexpr float kFooter = 0.6f;
constexpr int kMaxColumns = 6;

// A pale backdrop, like paper: the rings keep the level's colours and the dark
// slices stand out from it, which they would not from a dark level background.
const Color kBackdrop{0.87f, 0.88f, 0.90f, 1.f};
const Color kInk{0.12f, 0.13f, 0.16f, 1.f};
const Color kFaintInk{0.35f, 0.37f, 0.42f, 1.f};
const Color kSectionLine{0.85f, 0.38f, 0.05f, 1.f};

GameObject* MakeUI(const char* name, Transform* parent) {
  GameObject* o = CreateObject(name, parent);
  o->SetLayer(Layers::UI);
  o->AddComponent<RectTransform>();
  return o;
}

// A rectangle of the canvas, from the picture's top left, in pixels.
RectTransform* PlaceRect(GameObject* o, float x, float y, float w, float h) {
  auto* rt = o->GetComponent<RectTransform>();
  rt->Place({0.f, 1.f}, {0.f, 1.f}, {x, -y}, {w, h});
  return rt;
}

void Bar(Transform* canvas, float x, float y, float w, float h, Color c) {
  GameObject* o = MakeUI("Mark", canvas);
  PlaceRect(o, x, y, w, h);
  auto* img = o->AddComponent<Image>();
  img->SetColor(c);
  img->SetRaycastTarget(false);
}

void Label(Transform* canvas, const std::string& s, float x, float y, float w, float h, int size, Color c,
           TextAnchor align = TextAnchor::UpperLeft, bool bold = false) {
  GameObject* o = MakeUI("Label", canvas);
  PlaceRect(o, x, y, w, h);
  auto* t = o->AddComponent<Text>();
  t->SetText(s);
  t->SetFontSize(size);
  t->SetFontStyle(bold ? FontStyle::Bold : FontStyle::Normal);
  t->SetAlignment(align);
  t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  t->SetColor(c);
  t->SetRaycastTarget(false);
}

std::string ShortKind(const std::string& kind) {
  return kind.rfind("Pattern", 0) == 0 && kind.size() > 7 ? kind.substr(7) : kind;
}

const char* Ordinal(int section) {
  static const char* names[] = {"first third", "second third", "last third"};
  return names[std::clamp(section, 0, 2)];
}

}  // namespace

bool DrawTowerPicture(const TowerViewOptions& options, std::string& error, TowerPictureLayout* layout,
                      Picture* picture) {
  if (!HasDisplay()) UseOffscreenVideo();
  SdlOptions win;
  win.width = kWidth;
  win.height = kHeight;
  win.hidden = true;
  win.resizable = false;
  win.fixedFrameTime = 1.0 / 60.0;
  win.msaaSamples = 4;
  auto backend = MakeSdlBackend(win, &error);
  if (!backend) return false;
  EngineOptions eo;
  eo.seed = options.seed;
  eo.headless = false;
  eo.dataDir = std::filesystem::temp_directory_path() / "ringfall-tower-view";
  Engine engine(eo, std::move(backend));
  BuiltTower tower = BuildTower(options);
  Level* level = tower.level;
  if (!level) {
    error = "the level template is missing";
    return false;
  }
  const Config& cfg = *Config::Instance();
  const int n = static_cast<int>(level->Layers.size());
  const float step = cfg.LayerStep;

  // As many columns as make the rings largest.
  int columns = 1;
  float ppu = 0;
  for (int c = 1; c <= kMaxColumns; ++c) {
    int perColumn = (n + c - 1) / c;
    float fit = std::min(kWidth / (c * kColumnWidth), kHeight / (kHeader + perColumn * step + kFooter));
    if (fit > ppu) ppu = fit, columns = c;
  }
  const int perColumn = std::max(1, (n + columns - 1) / columns);
  const float viewW = kWidth / ppu, viewH = kHeight / ppu;
  const float left = -(viewW - columns * kColumnWidth) / 2.f;  // world x of the picture's left edge
  const float top = 0.f;                                       // world y of its top edge
  auto pixelX = [&](float x) { return (x - left) * ppu; };
  auto pixelY = [&](float y) { return (top - y) * ppu; };

  // The view: straight at the tower from the ball's side, without perspective,
  // on the backdrop instead of the level's background.
  for (Camera* other : engine.FindObjectsOfType<Camera>()) other->SetEnabled(false);
  GameObject* camObj = CreateObject("TowerPictureCamera");
  camObj->transform()->SetPosition({left + viewW / 2.f, top - viewH / 2.f, -50.f});
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = viewH / 2.f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = kBackdrop;
  cam->cullingMask = Layers::GameplayMask | Layers::DefaultMask;
  cam->nearClipPlane = 1.f;
  cam->farClipPlane = 100.f;
  if (GameObject* stage = level->StageLayer.Get()) stage->SetActive(false);

  TowerPictureLayout out;
  out.width = kWidth;
  out.height = kHeight;
  out.rings = n;
  out.obstacleShare = ObstacleShare(*level);
  out.pixelsPerUnit = ppu;
  const float halfWidth = kRingSlot / 2.f * ppu;
  auto columnLeft = [&](int c) { return left + static_cast<float>(c) * kColumnWidth; };
  auto ringY = [&](int k) { return top - kHeader - static_cast<float>(k % perColumn) * step - step / 2.f; };
  for (int k = 0; k < n; ++k) {
    Layer* ring = level->Layers[static_cast<size_t>(n - 1 - k)].Get();
    const int c = k / perColumn;
    const float y = ringY(k);
    const float frontX = columnLeft(c) + kMargin + kRingSlot / 2.f;
    const float backX = frontX + kRingSlot + kBetweenViews;
    TowerPictureLayout::RingPlace place;
    place.top = static_cast<int>(std::lround(pixelY(y + cfg.LayerThickness / 2.f)));
    place.bottom = static_cast<int>(std::lround(pixelY(y - cfg.LayerThickness / 2.f)));
    place.frontX = static_cast<int>(std::lround(pixelX(frontX)));
    place.backX = static_cast<int>(std::lround(pixelX(backX)));
    place.halfWidth = static_cast<int>(halfWidth);
    out.places.push_back(place);
    if (!ring) continue;
    GameObject* go = ring->gameObject();
    go->SetActive(true);
    const float yaw = ring->transform()->eulerAngles().y;
    ring->transform()->SetPosition({frontX, y, 0.f});
    // The far side: a copy turned half a turn, so that its back faces the view.
    GameObject* back = Instantiate(go);
    back->transform()->SetPosition({backX, y, 0.f});
    back->transform()->SetLocalEulerAngles({0.f, yaw + 180.f, 0.f});
  }

  // The labels and marks, on a canvas of one unit a pixel.
  GameObject* canvasObj = MakeUI("TowerPictureCanvas", nullptr);
  auto* canvas = canvasObj->AddComponent<Canvas>();
  canvas->SetReferenceResolution({static_cast<float>(kWidth), static_cast<float>(kHeight)});
  canvas->SetMatchWidthOrHeight(0.f);
  canvasObj->GetComponent<RectTransform>()->Stretch();
  Transform* ui = canvasObj->transform();
  char title[200];
  std::snprintf(title, sizeof title, "Level %d, seed %u, %s level design: %d rings, %.0f%% of the slices dark",
                options.level, engine.seed(), options.newDesign ? "new" : "old", n,
                static_cast<double>(out.obstacleShare) * 100.0);
  Label(ui, title, 0, 0.35f * ppu, kWidth, 0.9f * ppu, std::max(14, static_cast<int>(0.55f * ppu)), kInk,
        TextAnchor::UpperCenter, true);
  const int small = std::max(11, static_cast<int>(0.36f * ppu));
  for (int c = 0; c < columns; ++c) {
    const float x = pixelX(columnLeft(c) + kMargin);
    const float y = pixelY(top - kHeader + 1.2f);
    Label(ui, "ball's side", x, y, kRingSlot * ppu, 0.8f * ppu, small, kFaintInk, TextAnchor::UpperCenter);
    Label(ui, "behind", x + (kRingSlot + kBetweenViews) * ppu, y, kRingSlot * ppu, 0.8f * ppu, small, kFaintInk,
          TextAnchor::UpperCenter);
  }
  // A mark in the gap above the first ring of every pattern; the thirds also
  // between the views and right of them.
  int lastSection = -1;
  for (const PatternSpan& p : tower.patterns) {
    if (p.rings <= 0) continue;
    const int c = p.firstRing / perColumn;
    const float colX = pixelX(columnLeft(c));
    const float gapY = pixelY(ringY(p.firstRing) + step / 2.f);
    const bool section = p.section != lastSection;
    lastSection = p.section;
    const float thick = section ? std::max(3.f, 0.1f * ppu) : std::max(2.f, 0.05f * ppu);
    const Color line = section ? kSectionLine : kFaintInk;
    const float marginW = (kMargin - 0.15f) * ppu;
    Bar(ui, colX + 0.1f * ppu, gapY - thick / 2.f, marginW - 0.1f * ppu, thick, line);
    if (section) {
      Bar(ui, colX + (kMargin + kRingSlot + 0.05f) * ppu, gapY - thick / 2.f, (kBetweenViews - 0.1f) * ppu, thick,
          line);
      Bar(ui, colX + (kColumnWidth - kColumnPad + 0.05f) * ppu, gapY - thick / 2.f, (kColumnPad - 0.1f) * ppu, thick,
          line);
    }
    char name[120];
    std::string kind = ShortKind(p.kind);
    if (section) kind += std::string(", ") + Ordinal(p.section);
    // A one-ring pattern has room for one line before the next mark.
    if (p.rings == 1 && !section) {
      std::snprintf(name, sizeof name, "%d  %s (%s)", p.firstRing + 1, p.name.c_str(), kind.c_str());
      Label(ui, name, colX + 0.2f * ppu, gapY + 0.1f * ppu, marginW, 0.6f * ppu, small * 4 / 5, kInk);
      continue;
    }
    std::snprintf(name, sizeof name, "%d  %s", p.firstRing + 1, p.name.c_str());
    Label(ui, name, colX + 0.2f * ppu, gapY + 0.1f * ppu, marginW, 0.6f * ppu, small, kInk);
    Label(ui, kind, colX + 0.2f * ppu, gapY + 0.65f * ppu, marginW, 0.6f * ppu, std::max(10, small * 4 / 5),
          section ? kSectionLine : kFaintInk, TextAnchor::UpperLeft, section);
  }

  if (!RenderFramesToPng(engine, 2, options.png, &error)) return false;
  if (picture) *picture = ReadPicture(engine.backend());
  RenderStats stats;
  if (GetRenderStats(engine.backend(), stats) && (stats.width != kWidth || stats.height != kHeight)) {
    error = "the picture came out " + std::to_string(stats.width) + "x" + std::to_string(stats.height);
    return false;
  }
  if (layout) *layout = std::move(out);
  return true;
}

}  // namespace ringfall::studio
