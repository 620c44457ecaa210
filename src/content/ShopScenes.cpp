/*
 * Builds the shop and the popup for a coming skin. BuildShop lays out the header and calls
 * BuildSlot once per slot; each slot makes the parts for its possible states one over another and
 * stores them in its BallShopItemView, which is left to show the ones that fit. Presses travel
 * through a Ref to the view or the popup, so they do nothing once it has gone. Both roots are
 * switched on last, when the fields are filled.
 */
#include "content/ShopScenes.h"

#include "content/Icons.h"
#include "content/UiKit.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "shell/screens/ShopItemView.h"
#include "shell/screens/ShowItemPopup.h"
#include "shell/screens/UIShop.h"

namespace ringfall::content {

using namespace platform;
using namespace ui;

namespace {

const Color kBackdrop{0.05f, 0.06f, 0.1f, 0.98f};
const Color kSlotFill{0.16f, 0.17f, 0.23f, 0.95f};

// The grid: 3 columns, 7 rows of cells, centred in the room under the header (on
// a taller screen the block sits in the middle rather than up against the header).
constexpr int kColumns = 3, kRows = 7;
constexpr Vector2 kCell{320, 208};
// The steps leave gaps of 20 between columns and 18 between rows. Three columns take 2 * 340 + 320
// = 1000 of the 1080 width; seven rows take 6 * 226 + 208 = 1564, which is 1920 - 228 - 128.
constexpr float kColumnStep = 340, kRowStep = 226;
// The grid's room: below the header, above the bottom margin (on the 1080 x 1920
// design it fits the seven rows exactly).
constexpr float kGridTop = 228, kGridBottom = 128;
// Inside a cell: the plate above, the caption row below.
constexpr Vector2 kPlateAt{0, 22};
// From the cell's centre the plate spans -56 to 100. A pill 60 high at -74 spans -104 to -44, so
// it ends on the cell's lower edge and overlaps the lowest 12 of the plate.
constexpr float kPlate = 156, kPicture = 144, kCaptionY = -74;

// Made at the first call and shared from then on, so the slots do not each make a sprite of their
// own. The two shapes below work the same way.
std::shared_ptr<Sprite> DiscSprite() {
  static std::shared_ptr<Sprite> s = Sprites::Circle(256);
  return s;
}
std::shared_ptr<Sprite> SlotShape() {
  static std::shared_ptr<Sprite> s = Sprites::RoundedRect(120, 120, 40);
  return s;
}
std::shared_ptr<Sprite> SlotOutline() {
  static std::shared_ptr<Sprite> s = Sprites::RoundedFrame(132, 132, 46, 8.f);
  return s;
}

Image* Panel(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
             const std::shared_ptr<Sprite>& shape, Color color) {
  Image* img = Picture(parent, name, shape, color, anchor, position, size);
  // Sliced keeps the corners round while the middle stretches. The aspect must be free, or the
  // shape would not fill a box of other proportions.
  img->SetType(ImageType::Sliced);
  img->SetPreserveAspect(false);
  return img;
}

// A themed disc: the plate a skin's picture sits on.
Image* Plate(Transform* parent, Vector2 position, float diameter, ThemeTint::Source source, float shade) {
  Image* plate =
      Picture(parent, "Plate", DiscSprite(), Color{0.3f, 0.5f, 0.9f, 1.f}, kCentre, position, {diameter, diameter});
  auto* tint = plate->gameObject()->AddComponent<ThemeTint>();
  tint->source = source;
  tint->shade = shade;
  return plate;
}

// A button over the whole cell (a large target) whose visible part is a pill
// in the caption row; the pill's face shows the pressed and disabled looks.
Button* CellButton(Transform* slot, const std::string& name, Vector2 pillSize, ButtonLook look, Transform** pill) {
  GameObject* o = MakeUI(name, slot);
  o->GetComponent<RectTransform>()->Stretch();
  auto* hit = o->AddComponent<Image>();
  hit->SetColor({1, 1, 1, 0});
  GameObject* p = MakeUI("Pill", o->transform());
  Place(p, kCentre, {0, kCaptionY}, pillSize);
  const std::shared_ptr<Sprite> shape = Sprites::RoundedRect(96, 96, 32);
  // The same pill 5 lower and at 0.7 of the fill's brightness. It is made before the face, so only
  // a dark rim shows below it.
  Image* edge = Panel(p->transform(), "Edge", kCentre, {0, -5}, pillSize, shape,
                      {look.fill.r * 0.7f, look.fill.g * 0.7f, look.fill.b * 0.7f, 1.f});
  Image* face = Panel(p->transform(), "Face", kCentre, {0, 0}, pillSize, shape, look.fill);
  if (look.themed) {
    // The theme replaces the fixed colours, so the 0.7 is given again as a shade to keep the rim
    // darker than the face.
    for (auto [img, shade] : {std::pair{edge, 0.7f}, std::pair{face, 1.f}}) {
      auto* t = img->gameObject()->AddComponent<ThemeTint>();
      t->source = look.source;
      t->shade = shade;
    }
  }
  auto* button = o->AddComponent<Button>();
  // Only the face shows the button's states; the hit image is invisible.
  button->SetTargetGraphic(face);
  button->SetPressedScale(0.94f);
  *pill = p->transform();
  return button;
}

// An icon and a caption side by side, centred in a pill of `fill`, in the ink that reads on it.
Text* IconCaption(Transform* pill, Icons::Kind icon, const std::string& caption, float width, Color fill) {
  const Color ink = InkOn(fill);
  // Placed from the pill's left end: at width 210 the centre is -105 + 34 = -71, so the icon, 44
  // wide, begins 12 inside the pill.
  Picture(pill, "Icon", Icons::Get(icon), ink, kCentre, {-width * 0.5f + 34.f, 1}, {44, 44});
  Text* text = Label(pill, "Caption", caption, 38, kCentre, {22, 2}, {width - 60.f, 60});
  if (ink != Color::White()) UseDarkInk(text);
  return text;
}

// `method` is a pointer to a ShopItemView member, called on the view at the time of the press; a
// virtual one would still reach the derived view's version.
template <class F>
void Bind(Button* button, ShopItemView* view, F method) {
  Ref<ShopItemView> ref(view);
  button->onClick.AddListener([ref, method] {
    if (ShopItemView* v = ref.Get()) (v->*method)();
  });
}

BallShopItemView* BuildSlot(Transform* grid, int index) {
  const int col = index % kColumns, row = index / kColumns;
  GameObject* slot = MakeUI("Slot" + std::to_string(index), grid);
  // Slots fill row by row from the top left, around the grid's centre. Index 4 is column 1, row 1,
  // at x = 0 and y = (3 - 1) * 226 = 452; index 20 is column 2, row 6, at 340, -678.
  const float middleRow = static_cast<float>(kRows - 1) * 0.5f;
  Place(slot, kCentre,
        {static_cast<float>(col - 1) * kColumnStep, (middleRow - static_cast<float>(row)) * kRowStep}, kCell);
  auto* view = slot->AddComponent<BallShopItemView>();
  Transform* s = slot->transform();

  Panel(s, "Background", kCentre, {0, 0}, kCell, SlotShape(), kSlotFill);
  Plate(s, kPlateAt, kPlate, ThemeTint::Source::Tower, 1.f);
  view->image = Picture(s, "Image", nullptr, Color::White(), kCentre, kPlateAt, {kPicture, kPicture});
  view->lockIcon =
      Picture(s, "Lock", Icons::Get(Icons::Kind::Lock), Color::White(), kCentre, kPlateAt, {72, 72})->gameObject();

  // Coming soon: a dim plate with a question mark.
  GameObject* soon = MakeUI("ComingSoon", s);
  soon->GetComponent<RectTransform>()->Stretch();
  // 160 across against the plate's 156, so no bright rim of the plate is left around it. It is
  // made after the picture and the lock, and so dims them too.
  Picture(soon->transform(), "Dim", DiscSprite(), {kSlotFill.r, kSlotFill.g, kSlotFill.b, 0.85f}, kCentre, kPlateAt,
          {kPlate + 4, kPlate + 4});
  Label(soon->transform(), "Mark", "?", 96, kCentre, {kPlateAt.x, kPlateAt.y + 4}, {kPlate, kPlate});
  Label(soon->transform(), "Caption", "SOON", 38, kCentre, {0, kCaptionY}, {kCell.x, 60});
  view->comingSoon = soon;

  // SOON, this text, the three pills and IN USE share the caption row, so they exclude one
  // another. The buttons also cover the whole slot each: with two active, the one made later would
  // take the touch.
  Text* level = Label(s, "LevelText", "", 38, kCentre, {0, kCaptionY}, {kCell.x, 60});
  view->levelText = level;

  Transform* pill = nullptr;
  Button* select = CellButton(s, "SelectButton", {200, 60}, {}, &pill);
  Label(pill, "Caption", "SELECT", 38, kCentre, {0, 2}, {200, 60});
  Bind(select, view, &ShopItemView::Select);
  view->selectButton = select->gameObject();

  Button* buy = CellButton(s, "BuyButton", {210, 60}, {kGold, false}, &pill);
  // Empty here; the view keeps the label to write the price into.
  view->priceText = IconCaption(pill, Icons::Kind::Coin, "", 210, kGold);
  Bind(buy, view, &ShopItemView::Buy);
  view->buyButton = buy;

  Button* ad = CellButton(s, "AdButton", {210, 60}, {kGold, false}, &pill);
  IconCaption(pill, Icons::Kind::Video, "FREE", 210, kGold);
  Bind(ad, view, &ShopItemView::WatchAd);
  view->adButton = ad->gameObject();

  // In use: the slot outlined, a caption instead of a button.
  GameObject* selected = MakeUI("Selected", s);
  selected->GetComponent<RectTransform>()->Stretch();
  // 8 beyond the cell on each side, which still fits the gaps of 20 and 18 between cells.
  Panel(selected->transform(), "Outline", kCentre, {0, 0}, {kCell.x + 16, kCell.y + 16}, SlotOutline(), Color::White());
  Label(selected->transform(), "Caption", "IN USE", 38, kCentre, {0, kCaptionY}, {kCell.x, 60});
  view->selectedIcon = selected;
  return view;
}

void BuildShop() {
  GameObject* root = MakeCanvas("Shop");
  root->SetActive(false);
  auto* shop = root->AddComponent<UIShop>();
  shop->canvasGroup = root->AddComponent<CanvasGroup>();
  Transform* r = root->transform();
  Cover(r, "Backdrop", kBackdrop);

  // The header: the way back, the title, the coins.
  Button* back = IconButton(r, "BackButton", Icons::Get(Icons::Kind::Back), kTopLeft, {140, -150}, 140);
  OnClick(back, shop, &UIShop::Close);
  Label(r, "Title", "SHOP", 100, kTop, {0, -150}, {560, 140});
  Panel(r, "CoinPill", kTopRight, {-180, -150}, {270, 104}, SlotShape(), kSlotFill);
  // The icon and the number hang from the root, not from the pill, so moving the pill means moving
  // them too: -262 is 82 left of its centre.
  Picture(r, "CoinIcon", Icons::Get(Icons::Kind::Coin), kGold, kTopRight, {-262, -150}, {70, 70});
  shop->coinText = Label(r, "CoinText", "0", 56, kTopRight, {-155, -148}, {170, 90});

  GameObject* grid = MakeUI("Grid", r);
  // The insets are left, bottom, right, top.
  grid->GetComponent<RectTransform>()->Stretch(0, kGridBottom, 0, kGridTop);
  // The count is UIShop's, while the grid is fixed at 3 x 7: a slot with index 21 or more would
  // land below the last row. Entry i of targetItems is slot i.
  for (int i = 0; i < static_cast<int>(UIShop::kSlots); ++i)
    shop->targetItems.push_back(BuildSlot(grid->transform(), i));
  root->SetActive(true);
}

void BuildShowItemPopup() {
  Image* card = nullptr;
  auto* popup = PopupRoot<ShowItemPopup>("ShowItemPopup", {900, 1100}, &card);
  Transform* c = card->transform();
  popup->label = Label(c, "Label", "UNLOCK NEW CHARACTER", 60, kCentre, {0, 380}, {640, 160});
  Plate(c, {0, 80}, 380, ThemeTint::Source::Tower, 1.f);
  popup->itemImage = Picture(c, "ItemImage", nullptr, Color::White(), kCentre, {0, 80}, {348, 348});
  // A padlock badge: the skin is not there yet.
  Picture(c, "LockBadge", DiscSprite(), kObstacleDark, kCentre, {135, -50}, {116, 116});
  Picture(c, "Lock", Icons::Get(Icons::Kind::Lock), Color::White(), kCentre, {135, -50}, {70, 70});
  popup->text = Label(c, "Text", "", 48, kCentre, {0, -190}, {820, 80}, false);
  Button* more = TextButton(c, "MoreButton", "MORE CHARACTERS", kCentre, {0, -370}, {720, 170});
  // TextButton returns the button, so its caption is looked up among the children. `true` includes
  // inactive objects, which matters because the popup is switched on only at the end.
  popup->moreText = more->gameObject()->GetComponentInChildren<Text>(true);
  popup->moreText->SetFontSize(54);
  Ref<ShowItemPopup> ref(popup);
  more->onClick.AddListener([ref] {
    if (ShowItemPopup* p = ref.Get()) p->More();
  });
  Button* close =
      IconButton(c, "CloseButton", Icons::Get(Icons::Kind::Close), kTopRight, {-80, -80}, 132, {kObstacleDark, false});
  close->onClick.AddListener([ref] {
    if (ShowItemPopup* p = ref.Get()) p->Close();
  });
  popup->gameObject()->SetActive(true);
}

}  // namespace

void RegisterShopScenes(Engine& engine) {
  engine.RegisterScene("Shop", BuildShop);
  engine.RegisterScene("ShowItemPopup", BuildShowItemPopup);
}

}  // namespace ringfall::content
