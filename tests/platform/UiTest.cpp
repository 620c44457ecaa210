// The UI data model headless: layout on different screens, the over-UI test,
// clicks, toggles, sliders, canvas order and groups, and the UI tweens.
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace ringfall::platform {
namespace {

using testing::EngineTest;

// Only x and y are compared; z is ignored.
void ExpectNear(Vector3 a, Vector2 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// Each test starts with one canvas and an event system. Until a test sets another screen, it is
// 1080 x 1920, the size of the reference layout, so one layout unit is one pixel. Touches are
// queued in the script by frame number and take effect as Frames runs past them.
class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvasObj = engine->CreateObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
    canvasObj->AddComponent<RectTransform>();
    engine->CreateObject("EventSystem")->AddComponent<EventSystem>();
  }
  // Anchor is a fraction of the parent's rectangle and pivot a fraction of the box's own; pos
  // leads from the anchor to the pivot, with y upwards. Pos and size are in layout units, not
  // pixels.
  RectTransform* Box(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    GameObject* o = engine->CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Place(anchor, pivot, pos, size);
    return rt;
  }
  // The image is what a touch hits and what shows the button's tint. clicks may be null when a
  // test counts nothing; otherwise the listener keeps the pointer, so the int has to outlive the
  // button's last click.
  Button* MakeButton(Transform* parent, Vector2 pos, Vector2 size, int* clicks) {
    RectTransform* rt = Box("Button", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    rt->gameObject()->AddComponent<Image>();
    auto* b = rt->gameObject()->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // A tap: down at frame f, up at frame f + 2, at screen pixels.
  void Tap(int frame, Vector2 down, Vector2 up) {
    // Frames are numbered from the start of the test, not from this call: after Frames(13) the
    // next tap goes down at 13.
    script->TouchDown(frame, 0, down);
    script->TouchUp(frame + 2, 0, up);
  }

  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
};

// A match of 0 scales by width, 1 by height, and values between blend the two ratios as powers.
// For 540 x 1920 the ratios are 0.5 and 1, so a match of 0.5 gives the square root of 0.5, about
// 0.7071.
TEST(CanvasScale, FollowsTheScreenAgainstTheReference) {
  struct Case {
    Vector2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1080, 1920}, 0.5f, 1.f}, {{540, 960}, 0.5f, 0.5f}, {{2160, 3840}, 0.f, 2.f},
      {{540, 1920}, 0.f, 0.5f},  {{540, 1920}, 1.f, 1.f},  {{540, 1920}, 0.5f, 0.70710678f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::ScaleFor(c.screen, {1080, 1920}, c.match), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
}

// The layout rectangle of every screen shape: the safe area, at most 3:4 wide,
// and the scale by the side that is shorter against 1080 x 1920.
TEST_F(UiTest, TheLayoutKeepsToTheSafeAreaInAPortraitColumn) {
  struct Case {
    int w, h;
    // The first inset comes off the top and the third off the bottom.
    SafeInsets insets;
    // In pixels from the bottom-left corner. For the phone on its side, the insets leave 2268 x
    // 1107; three quarters of 1107 is 830.25 wide, centred at 132 + (2268 - 830.25) / 2 = 850.875.
    Rect area;
    float scale;
  } cases[] = {
      {1080, 2400, {}, {0, 0, 1080, 2400}, 1.f},                          // 20:9: taller, same scale
      {1080, 2400, {132, 0, 96, 0}, {0, 96, 1080, 2172}, 1.f},            // a notch and a gesture bar
      {768, 1024, {}, {0, 0, 768, 1024}, 1024.f / 1920.f},                // 4:3: by its height
      {1280, 720, {}, {370, 0, 540, 720}, 0.375f},                        // on its side: a column
      {2532, 1170, {0, 132, 63, 132}, {850.875f, 63, 830.25f, 1107}, 1107.f / 1920.f},  // a phone sideways
  };
  for (const Case& c : cases) {
    engine->input().SetScreenSize(c.w, c.h);
    engine->input().SetSafeInsets(c.insets);
    // No frame runs between setting the screen and reading the layout: the canvas has to answer
    // for the new values at once.
    Rect a = canvas->layoutArea();
    EXPECT_NEAR(a.x, c.area.x, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(a.y, c.area.y, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(a.width, c.area.width, 0.01f) << c.w << "x" << c.h;
    EXPECT_NEAR(a.height, c.area.height, 0.01f) << c.w << "x" << c.h;
    // The smaller ratio wins. On 1280 x 720 the column gives 540 / 1080 = 0.5 and 720 / 1920 =
    // 0.375, so the scale is 0.375 and the canvas measures 1440 x 1920 units.
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.w << "x" << c.h;
    // The reference layout always fits.
    EXPECT_GE(canvas->size().x, 1080.f - 0.01f);
    EXPECT_GE(canvas->size().y, 1920.f - 0.01f);
  }
}

TEST_F(UiTest, ABackdropAnchoredToTheScreenCoversItBesideTheColumnAndBehindTheNotch) {
  engine->input().SetScreenSize(1280, 720);
  engine->input().SetSafeInsets({40, 0, 0, 0});
  RectTransform* dim = Box("Dim", canvasObj->transform(), {}, {0.5f, 0.5f}, {}, {});
  dim->Stretch();
  // Makes the anchors refer to the whole screen, insets included, while the panel below keeps to
  // the layout column.
  dim->SetAnchorsToScreen(true);
  RectTransform* panel = Box("Panel", canvasObj->transform(), {}, {0.5f, 0.5f}, {}, {});
  panel->Stretch();
  // Corners run clockwise from the bottom left: 0 bottom left, 1 top left, 2 top right, 3 bottom
  // right.
  Vector3 d[4], p[4];
  dim->GetScreenCorners(d);
  panel->GetScreenCorners(p);
  ExpectNear(d[0], {0, 0});
  ExpectNear(d[2], {1280, 720});
  ExpectNear(p[0], {(1280 - 510) / 2.f, 0});  // 680 high, 3:4: 510 wide
  ExpectNear(p[2], {(1280 + 510) / 2.f, 680});
}

TEST_F(UiTest, RectanglesFollowAnchorsPivotsAndTheScreen) {
  // A label hung from the top centre, 100 units down, on a half-size screen.
  engine->input().SetScreenSize(540, 960);
  // At scale 0.5 the label is 300 x 100 pixels and its top edge hangs 50 pixels below the top of
  // the screen.
  RectTransform* label = Box("Label", canvasObj->transform(), {0.5f, 1.f}, {0.5f, 1.f}, {0, -100}, {600, 200});
  Vector3 c[4];
  label->GetScreenCorners(c);
  ExpectNear(c[0], {270 - 150, 960 - 50 - 100});
  ExpectNear(c[2], {270 + 150, 960 - 50});
  // rect() stays in layout units, whatever the screen's scale.
  EXPECT_NEAR(label->rect().width, 600.f, 1e-3f);

  // Stretched with insets, then a child at its bottom-right corner.
  RectTransform* panel = Box("Panel", canvasObj->transform(), {}, {0.5f, 0.5f}, {}, {});
  // The insets go left, bottom, right, top, in units: left 40 and bottom 100 put the first corner
  // at pixel (20, 50).
  panel->Stretch(40, 100, 60, 200);
  Rect r = panel->rect();
  EXPECT_NEAR(r.width, 1080.f - 100.f, 1e-3f);
  EXPECT_NEAR(r.height, 1920.f - 300.f, 1e-3f);
  panel->GetScreenCorners(c);
  ExpectNear(c[0], {20, 50});
  ExpectNear(c[2], {540 - 30, 960 - 100});
  // Anchor and pivot are both the bottom-right corner, so the badge sits inside the panel's
  // corner, not the canvas's.
  RectTransform* badge = Box("Badge", panel->transform(), {1, 0}, {1, 0}, {0, 0}, {100, 100});
  badge->GetScreenCorners(c);
  ExpectNear(c[3], {540 - 30, 50});
  ExpectNear(c[1], {540 - 30 - 50, 100});

  // Scale and rotation come from the transform: a half-scale box turned a quarter.
  RectTransform* turned = Box("Turned", canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 100});
  // With the canvas scale of 0.5 the box is 50 x 25 pixels. Turned, it reaches 12.5 pixels to each
  // side of its centre and 25 up and down. Unturned, both answers below would be the opposite.
  turned->SetLocalScale({0.5f, 0.5f, 1});
  turned->transform()->SetLocalEulerAngles({0, 0, 90});
  EXPECT_TRUE(turned->ContainsScreenPoint({270, 960 / 2 + 20}));  // 25 px tall after turning
  EXPECT_FALSE(turned->ContainsScreenPoint({270 + 20, 480}));     // only 12.5 px wide
}

TEST_F(UiTest, OverUiOnlyForActiveGraphicsThatTakeTouches) {
  Button* button = MakeButton(canvasObj->transform(), {0, 0}, {400, 200}, nullptr);
  Image* image = button->gameObject()->GetComponent<Image>();
  script->TouchDown(1, 0, {540, 960});  // centre of a 1080 x 1920 screen
  script->TouchDown(1, 1, {540, 1500});
  // Runs past frame 1 so that both touches are down. Neither is lifted, so the later checks need
  // no further frames. The button covers y 860 to 1060: finger 0 is on it, finger 1 is not.
  Frames(2);
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  EXPECT_TRUE(es->IsPointerOverGameObject(0));
  EXPECT_TRUE(es->IsPointerOverGameObject(-1));  // the mouse is finger 0
  EXPECT_FALSE(es->IsPointerOverGameObject(1));
  EXPECT_FALSE(es->IsPointerOverGameObject(7));  // no such touch

  // From here each switch is turned off alone and then put back, so a false answer can come only
  // from that switch.
  image->SetRaycastTarget(false);
  EXPECT_FALSE(es->IsPointerOverGameObject(0));
  image->SetRaycastTarget(true);
  image->SetEnabled(false);
  EXPECT_FALSE(es->IsPointerOverGameObject(0));
  image->SetEnabled(true);
  // The group sits on the canvas object, above the button: its setting reaches the graphics below
  // it.
  auto* group = canvasObj->AddComponent<CanvasGroup>();
  group->SetBlocksRaycasts(false);
  EXPECT_FALSE(es->IsPointerOverGameObject(0));
  group->SetBlocksRaycasts(true);
  button->gameObject()->SetActive(false);
  EXPECT_FALSE(es->IsPointerOverGameObject(0));
  button->gameObject()->SetActive(true);
  canvas->SetEnabled(false);
  EXPECT_FALSE(es->IsPointerOverGameObject(0));
  canvas->SetEnabled(true);
  // A transparent image still takes touches.
  image->SetAlpha(0.f);
  EXPECT_TRUE(es->IsPointerOverGameObject(0));
}

TEST_F(UiTest, ClickIsDownAndUpOverTheSameButton) {
  int clicks = 0;
  Button* button = MakeButton(canvasObj->transform(), {0, 0}, {400, 200}, &clicks);
  // The finger moves a little between down and up but stays on the button, which still counts.
  Tap(1, {540, 960}, {560, 970});   // click
  Tap(5, {540, 960}, {540, 1500});  // slid off: no click
  Tap(9, {540, 1500}, {540, 960});  // went down elsewhere: no click
  Frames(13);
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(false);
  // The disabled tint is there at once, before any frame runs.
  EXPECT_EQ(button->gameObject()->GetComponent<Image>()->tint(), button->colors().disabledColor);
  Tap(13, {540, 960}, {540, 960});
  Frames(4);
  EXPECT_EQ(clicks, 1);
  // Pressed look while held, normal after.
  button->SetInteractable(true);
  // The release is queued only after the checks, so the pressed state is read while the finger is
  // still held.
  script->TouchDown(17, 0, {540, 960});
  Frames(2);
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(button->gameObject()->GetComponent<Image>()->tint(), button->colors().pressedColor);
  script->TouchUp(19, 0, {540, 960});
  Frames(2);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, TopCanvasAndLastSiblingTakeTheTouch) {
  int under = 0, over = 0, popup = 0;
  MakeButton(canvasObj->transform(), {0, 0}, {400, 200}, &under);
  MakeButton(canvasObj->transform(), {0, 0}, {400, 200}, &over);  // drawn later, on top
  Tap(1, {540, 960}, {540, 960});
  Frames(4);
  EXPECT_EQ(under, 0);
  EXPECT_EQ(over, 1);

  GameObject* top = engine->CreateObject("Popup");
  top->AddComponent<RectTransform>();
  // The popup is a canvas of its own, so its sorting order, not its place among siblings, puts it
  // over the first one.
  top->AddComponent<Canvas>()->SetSortingOrder(10);
  MakeButton(top->transform(), {0, 0}, {100, 100}, &popup);
  Tap(4, {540, 960}, {540, 960});
  Frames(4);
  EXPECT_EQ(popup, 1);
  EXPECT_EQ(over, 1);
  // A non-interactable group lets nothing click but still blocks.
  top->AddComponent<CanvasGroup>()->SetInteractable(false);
  Tap(8, {540, 960}, {540, 960});
  Frames(4);
  EXPECT_EQ(popup, 1);
  // The blocked touch is not handed down to the button beneath the popup either.
  EXPECT_EQ(over, 1);
}

// The look follows the state at once, with no frame in between: the button's own
// and that of every canvas group above it (switched off, made interactable again).
TEST_F(UiTest, AButtonShowsTheLookOfItsCanvasGroupsAtOnce) {
  // These boxes have no size: groups act through the chain of parents, not through the area they
  // cover.
  GameObject* panel = Box("Panel", canvasObj->transform(), {0, 0}, {1, 1}, {}, {})->gameObject();
  GameObject* inner = Box("Inner", panel->transform(), {0, 0}, {1, 1}, {}, {})->gameObject();
  Button* button = MakeButton(inner->transform(), {0, 0}, {400, 200}, nullptr);
  Image* look = button->gameObject()->GetComponent<Image>();
  auto* outer = panel->AddComponent<CanvasGroup>();
  auto* near = inner->AddComponent<CanvasGroup>();
  EXPECT_EQ(look->tint(), button->colors().normalColor);
  outer->SetInteractable(false);
  EXPECT_EQ(look->tint(), button->colors().disabledColor);
  // The nearer group refuses before the outer one allows again, so at no point do both allow.
  near->SetInteractable(false);
  outer->SetInteractable(true);
  EXPECT_EQ(look->tint(), button->colors().disabledColor);  // the nearer group still says no
  // A disabled group has no say, though it still holds interactable as false; enabling it brings
  // the refusal back.
  near->SetEnabled(false);
  EXPECT_EQ(look->tint(), button->colors().normalColor);
  near->SetEnabled(true);
  EXPECT_EQ(look->tint(), button->colors().disabledColor);
  engine->Destroy(near);
  // Unlike the switches above, the destroyed group is given a frame to go before the look is read.
  Frames(1);
  EXPECT_EQ(look->tint(), button->colors().normalColor);
}

TEST_F(UiTest, ButtonDestroyedByItsOwnClick) {
  int clicks = 0;
  Button* button = MakeButton(canvasObj->transform(), {0, 0}, {400, 200}, &clicks);
  GameObject* obj = button->gameObject();
  // The object goes while its own click event is still being raised. The counting listener was
  // added first, in MakeButton. After the tap the test uses neither button nor obj, only the count
  // and a lookup by name.
  button->onClick.AddListener([this, obj] { engine->Destroy(obj); });
  Tap(1, {540, 960}, {540, 960});
  Frames(5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(engine->Find("Button"), nullptr);
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsMark) {
  RectTransform* rt = Box("Toggle", canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 200});
  rt->gameObject()->AddComponent<Image>();
  auto* mark =
      Box("Mark", rt->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100})->gameObject()->AddComponent<Image>();
  auto* toggle = rt->gameObject()->AddComponent<Toggle>();
  toggle->SetGraphic(mark);
  std::vector<bool> seen;
  // Records just the changes that are announced, so silent ones can be told apart.
  toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(mark->enabled());
  Tap(1, {540, 960}, {540, 960});  // on the mark: its toggle above gets the click
  Frames(4);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(mark->enabled());
  toggle->SetIsOn(false);  // no change, no call
  // Turns the toggle back on silently: seen must still hold only the false from the tap.
  toggle->SetIsOnWithoutNotify(true);
  // The braces make a list of one false element, not a vector of a given size.
  EXPECT_EQ(seen, std::vector<bool>{false});
}

TEST_F(UiTest, SliderFollowsTheFingerAndClampsItsValue) {
  RectTransform* rt = Box("Slider", canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {800, 80});
  rt->gameObject()->AddComponent<Image>();
  // Created without a size: the slider shapes it through its anchors, so anchorMax().x reads as
  // the filled fraction of the track.
  RectTransform* fill = Box("Fill", rt->transform(), {0, 0}, {0.5f, 0.5f}, {}, {});
  auto* slider = rt->gameObject()->AddComponent<Slider>();
  slider->SetMinValue(10);
  slider->SetMaxValue(20);
  slider->SetFillRect(fill);
  std::vector<float> values;
  // Added after the range is set, so a change that the new limits make to the value is not
  // recorded.
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  // The track spans x 140..940 on the 1080-wide screen.
  script->TouchDown(1, 0, {340, 960});
  script->TouchMove(3, 0, {1040, 960});
  script->TouchUp(5, 0, {1040, 960});
  Frames(6);
  // One value from the press and one from the move; lifting at the same place adds none. The press
  // is 200 of 800 pixels along, so 10 + 0.25 * 10 = 12.5. The move ends past the track and is held
  // at 20.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], 12.5f, 1e-4f);
  EXPECT_FLOAT_EQ(values[1], 20.f);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.f);
  slider->SetWholeNumbers(true);
  slider->SetValue(13.6f);
  EXPECT_FLOAT_EQ(slider->value(), 14.f);
  // Held to the minimum of 10, not to zero, which leaves the fill empty.
  slider->SetValue(-5);
  EXPECT_FLOAT_EQ(slider->value(), 10.f);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.f);
}

TEST_F(UiTest, TweensOfFillAlphaAndAnchoredX) {
  auto* image = Box("Gauge", canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100})
                    ->gameObject()
                    ->AddComponent<Image>();
  image->SetType(ImageType::Filled);
  image->SetFillAmount(1.f);
  auto* text = Box("Label", canvasObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {120, -300}, {100, 100})
                   ->gameObject()
                   ->AddComponent<Text>();
  // The label's own rectangle, so the fade and the slide run on one object at the same time.
  RectTransform* badge = text->rectTransform();
  Tween::FillAmount(image, 0.f, 1.f).SetEase(Ease::Linear);
  Tween::Fade(text, 0.f, 0.5f).SetEase(Ease::Linear);
  bool slid = false;
  Tween::AnchorPosX(badge, -120.f, 0.5f).OnComplete([&] { slid = true; });
  // Half of the 0.5 s fade but only a quarter of the 1 s fill: alpha is 0.5 and the fill 0.75.
  Frames(15);  // a quarter second
  EXPECT_NEAR(image->fillAmount(), 0.75f, 1e-3f);
  EXPECT_NEAR(text->color().a, 0.5f, 1e-3f);
  // Frame 31, one past the end of the half-second tweens.
  Frames(16);
  EXPECT_TRUE(slid);
  EXPECT_FLOAT_EQ(badge->anchoredPosition().x, -120.f);
  // Sliding x leaves y as it was placed.
  EXPECT_FLOAT_EQ(badge->anchoredPosition().y, -300.f);
  EXPECT_FLOAT_EQ(text->color().a, 0.f);
  // A tween whose image goes mid-way ends quietly.
  bool done = false;
  Tween::FillAmount(image, 1.f, 1.f).OnComplete([&] { done = true; });
  Frames(10);
  // The first fill tween has run for only 41 of its 60 frames, so two tweens lose their image
  // here. The 60 frames that follow would take either past its end.
  engine->Destroy(image->gameObject());
  Frames(60);
  EXPECT_FALSE(done);
  // Fill amounts stay in [0, 1].
  image = engine->CreateObject("I")->AddComponent<Image>();
  image->SetFillAmount(3.f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.f);
  image->SetFillAmount(-1.f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.f);
}

TEST_F(UiTest, CopiedButtonsGetNoListenersButKeepTheirLayout) {
  int clicks = 0;
  Button* button = MakeButton(canvasObj->transform(), {0, 200}, {400, 200}, &clicks);
  GameObject* copy = engine->Instantiate(button->gameObject(), canvasObj->transform());
  auto* b2 = copy->GetComponent<Button>();
  // Listeners are not copied, so a click on the copy cannot raise the original's counter.
  EXPECT_EQ(b2->onClick.listenerCount(), 0);
  // The reference points to the copy's own image: a tint change on the copy must not colour the
  // original.
  EXPECT_EQ(b2->targetGraphic(), copy->GetComponent<Image>());
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition(), (Vector2{0, 200}));
}

}  // namespace
}  // namespace ringfall::platform
