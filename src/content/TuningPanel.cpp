/*
 * Builds the tuning card in code and ties its sliders to the fields of Config. BuildTuningPanel
 * creates an inactive canvas, fills it with the card, the scrolling list, the buttons and the
 * corner toggle, hands those to the UITuning component and then activates it.
 * RegisterTuningOptions afterwards adds a row per table entry, whose callback writes the slider's
 * value straight into Config, and ends by loading the saved values. RegisterTuningPanel has to run
 * before the panel is built, because the row template is fetched by name. A small component on the
 * canvas root takes the back key while the card is up.
 */
#include "content/TuningPanel.h"

#include <cmath>

#include "content/UiKit.h"
#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "services/AdOverlay.h"

namespace ringfall::content {

using namespace platform;
using namespace ui;

namespace {

const Color kBar{1, 1, 1, 0.25f};

// The back key closes the card while it is shown, as the switch does, and the
// screens below do not see that press. The key is taken from the frame the card
// shows to the end of the frame it closes in (so the press that closed it reaches
// nothing else); an ad over the game keeps the key for itself.
class TuningBackKey : public MonoBehaviour {
  RF_COMPONENT(TuningBackKey)
 public:
  Ref<Toggle> toggle;
  Ref<GameObject> card;

  void Update() override {
    InputState& input = Engine::Current().input();
    // A press counts only once LateUpdate has taken the key, so the back key does nothing here in
    // the frame the card first shows.
    if (!taking || !input.TakenKeyDown(KeyCode::Escape) || !Shown()) return;
    if (Engine::Current().FindObjectOfType<services::AdOverlay>()) return;
    // The card is closed through the toggle instead of being hidden directly, so the switch and
    // the card cannot disagree.
    if (Toggle* t = toggle.Get()) t->SetIsOn(false);
  }
  void LateUpdate() override { Take(Shown()); }
  // LateUpdate no longer runs on a disabled component, so the key has to be given back here or it
  // would stay taken.
  void OnDisable() override { Take(false); }
  void RemapReferences(const Remapper& r) override {
    r(toggle);
    r(card);
  }

 private:
  // A card that is gone counts as not shown, which makes the next LateUpdate release the key.
  bool Shown() const {
    const GameObject* c = card.Get();
    return c && c->activeSelf();
  }
  void Take(bool take) {
    if (take == taking) return;
    InputState& input = Engine::Current().input();
    take ? input.TakeKey(KeyCode::Escape) : input.ReleaseKey(KeyCode::Escape);
    taking = take;
  }
  // Whether this component holds the key now. Take compares against it, so TakeKey and ReleaseKey
  // are called in pairs and not once a frame.
  bool taking = false;
};

// Builds one 760 wide row. Measured from its left edge, the name covers 10 to 290, the bar 290 to
// 590 and the value 625 to 755, so widening one part means moving its neighbours.
GameObject* BuildRow() {
  GameObject* row = MakeUI("TuningRow", nullptr);
  row->GetComponent<RectTransform>()->SetSizeDelta({760, kTuningRowHeight});
  auto* s = row->AddComponent<Velmar::UISlider>();
  Text* name = Label(row->transform(), "Name", "", 38, {0.f, 0.5f}, {150, 0}, {280, 90}, false);
  name->SetAlignment(TextAnchor::MiddleLeft);
  s->txtName = name;
  Text* value = Label(row->transform(), "Value", "0", 38, {1.f, 0.5f}, {-70, 0}, {130, 90});
  value->SetAlignment(TextAnchor::MiddleRight);
  s->txtNumb = value;

  GameObject* bar = MakeUI("Slider", row->transform());
  bar->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {60, 0}, {300, 60});
  Image* track = Picture(bar->transform(), "Track", nullptr, kBar, kCentre, {0, 0}, {300, 14});
  track->SetRaycastTarget(false);
  // The slider's own graphic takes the touches over its whole height.
  auto* hit = bar->AddComponent<Image>();
  // With zero alpha the hit area stays unseen: the player sees a track 14 high but can grab a
  // strip 60 high.
  hit->SetColor({1, 1, 1, 0});
  auto* slider = bar->AddComponent<Slider>();
  slider->SetTargetGraphic(hit);
  GameObject* fill = MakeUI("Fill", bar->transform());
  auto* fillRt = fill->GetComponent<RectTransform>();
  fillRt->SetAnchors({0, 0.5f}, {0, 0.5f});
  fillRt->SetSizeDelta({0, 14});
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->SetColor(kGold);
  fillImg->SetRaycastTarget(false);
  slider->SetFillRect(fillRt);
  GameObject* handle = MakeUI("Handle", bar->transform());
  auto* handleRt = handle->GetComponent<RectTransform>();
  handleRt->SetSizeDelta({44, 44});
  auto* knob = handle->AddComponent<Image>();
  knob->SetSprite(Sprites::Circle(64));
  knob->SetRaycastTarget(false);
  slider->SetHandleRect(handleRt);
  s->slider = slider;
  return row;
}

}  // namespace

void RegisterTuningPanel(Resources& resources) { resources.RegisterTemplate(kTuningRowTemplate, BuildRow); }

Velmar::UITuning* BuildTuningPanel(Transform* parent) {
  GameObject* root = MakeCanvas("UITuning", parent);
  root->GetComponent<Canvas>()->SetSortingOrder(kTuningSortingOrder);
  root->SetActive(false);  // wired first: the panel wakes with its references set
  auto* tuning = root->AddComponent<Velmar::UITuning>();
  tuning->rowTemplate = Resources::Load<GameObject>(kTuningRowTemplate);

  // The panel: a card with the rows, clipped and scrolling, and the two buttons.
  Image* card =
      Card(root->transform(), "TunningPanel", {860, 1100}, {kObstacleDark.r, kObstacleDark.g, kObstacleDark.b, 0.94f});
  // Card centres itself on its parent, so it is placed a second time to lift it by 40.
  Place(card->gameObject(), kCentre, {0, 40}, {860, 1100});
  tuning->TunningPanel = card->gameObject();
  Label(card->transform(), "Title", "TUNING", 64, kTop, {0, -70}, {800, 100});

  GameObject* viewportObj = MakeUI("Viewport", card->transform());
  auto* viewport = viewportObj->GetComponent<RectTransform>();
  // The margins are left, bottom, right and top. The 240 below clears the buttons, which reach
  // from 45 to 195 above the card's bottom edge, and the 140 above clears the title, which ends
  // 120 below the top. That leaves a window of 780 by 720.
  viewport->Stretch(40, 240, 40, 140);
  auto* catcher = viewportObj->AddComponent<Image>();
  catcher->SetColor({1, 1, 1, 0.04f});
  viewportObj->AddComponent<RectMask2D>();
  auto* scroll = viewportObj->AddComponent<ScrollRect>();
  scroll->SetTargetGraphic(catcher);
  scroll->viewport = viewport;

  GameObject* contentObj = MakeUI("Content", viewportObj->transform());
  auto* content = contentObj->GetComponent<RectTransform>();
  // Anchored and pivoted at the top edge, the list grows downwards as rows are added. Nine rows of
  // 110 with gaps of 12 and padding of 8 come to 1102, more than the 720 visible, hence the
  // scrolling.
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 0});
  content->SetSizeDelta({0, 0});
  auto* layout = contentObj->AddComponent<VerticalLayoutGroup>();
  layout->spacing = 12.f;
  layout->padding = {8, 8, 8, 8};
  layout->fitHeightToContent = true;
  scroll->content = content;
  tuning->content = content;

  Button* save = TextButton(card->transform(), "SaveButton", "SAVE", kBottom, {-200, 120}, {340, 150});
  Button* load = TextButton(card->transform(), "LoadButton", "LOAD", kBottom, {200, 120}, {340, 150});
  tuning->btnSave = save;
  tuning->btnLoad = load;

  // The switch: small and quiet in the corner, out of the way of play.
  GameObject* toggleObj = MakeUI("ToggleHide", root->transform());
  // The toggle hangs from the root and not from the card, so it is still there to bring the card
  // back after hiding it.
  Place(toggleObj, {0.f, 0.f}, {114, 114}, {132, 132});
  auto* plate = toggleObj->AddComponent<Image>();
  plate->SetSprite(Sprites::Circle(128));
  plate->SetColor({kObstacleDark.r, kObstacleDark.g, kObstacleDark.b, 0.35f});
  auto* toggle = toggleObj->AddComponent<Toggle>();
  toggle->SetTargetGraphic(plate);
  Image* mark = Picture(toggleObj->transform(), "On", Sprites::Circle(64), kGold, kCentre, {0, 0}, {40, 40});
  mark->SetRaycastTarget(false);
  toggle->SetGraphic(mark);
  Text* caption = Label(toggleObj->transform(), "Caption", "TUNE", 30, kCentre, {0, -44}, {132, 40});
  caption->SetColor({1, 1, 1, 0.6f});
  tuning->toggleHide = toggle;
  // This too sits on the root: on the card it would stop running when the card is hidden.
  auto* back = root->AddComponent<TuningBackKey>();
  back->toggle = toggle;
  back->card = card->gameObject();
  root->SetActive(true);
  return tuning;
}

namespace {

// One row of the panel. Exactly one of `real` and `whole` is set, and it selects the Config field
// and its type; the limits are floats in both cases.
struct TuningOption {
  const char* id;
  float Config::*real = nullptr;
  int Config::*whole = nullptr;
  float min, max;
};

const TuningOption kOptions[] = {
    {"jump_high", &Config::JumpHeight, nullptr, 0.3f, 4.f},
    {"jump_low", &Config::JumpHeightLow, nullptr, 0.05f, 1.5f},
    {"gravity", &Config::Gravity, nullptr, 2.f, 30.f},
    {"smash_speed", &Config::SmashSpeed, nullptr, 5.f, 50.f},
    {"rotation_speed", &Config::RotationSpeed, nullptr, 0.f, 360.f},
    {"super_combo", nullptr, &Config::SuperCombo, 3.f, 60.f},
    {"super_combo_duration", &Config::SuperComboDuration, nullptr, 0.25f, 8.f},
    {"min_layers", nullptr, &Config::MinLayers, 10.f, 300.f},
    {"max_layers", nullptr, &Config::MaxLayers, 10.f, 300.f},
};

}  // namespace

// Without a Config no row is added and nothing is loaded.
void RegisterTuningOptions(Velmar::UITuning& panel) {
  Config* config = Config::Instance();
  if (!config) return;
  for (const TuningOption& o : kOptions) {
    const float value = o.real ? config->*o.real : static_cast<float>(config->*o.whole);
    const TuningOption option = o;
    // The callback outlives this loop, so it carries its own copy of the option and asks for
    // Config anew on each change, doing nothing once Config is gone. Integer fields are rounded,
    // not cut: 12.6 is stored as 13.
    panel.AddNewTunningOption(o.id, value, o.min, o.max, [option](float v) {
      Config* c = Config::Instance();
      if (!c) return;
      if (option.real)
        c->*option.real = v;
      else
        c->*option.whole = static_cast<int>(std::lround(v));
    });
    if (o.whole)
      if (Velmar::UISlider* row = panel.dictUISlider[o.id].Get())
        if (Slider* s = row->slider.Get()) s->SetWholeNumbers(true);
  }
  // Loading comes last because the saved values need their rows, and the whole-number setting, in
  // place first.
  panel.Load();
}

}  // namespace ringfall::content
