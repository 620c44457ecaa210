// The combo gauge reads as a gauge: a round cap rides the end of the arc the
// ball fills, in the arc's colour, and closing the arc flashes once.
#include <gtest/gtest.h>

#include "content/ComboGauge.h"
#include "content/UiKit.h"
#include "platform/ui/Sprite.h"
#include "support/EngineFixture.h"

namespace ringfall::testing {
namespace {

using namespace platform;
using content::ComboGauge;

// Builds a bare gauge of arc, cap and flash for each test. The tests change the arc's fill or
// colour, run frames, and look at what ComboGauge did with the two pictures.
class ComboGaugeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* canvas = content::ui::MakeCanvas("Hud");
    GameObject* gauge = content::ui::MakeUI("Gauge", canvas->transform());
    // The gauge stays inactive while it is wired up, so it becomes active with its arc, radius and
    // pictures already set.
    gauge->SetActive(false);
    arc = gauge->AddComponent<Image>();
    arc->SetType(ImageType::Filled);
    look = gauge->AddComponent<ComboGauge>();
    look->indicator = arc;
    look->radius = 70.f;
    look->endCap = content::ui::Picture(gauge->transform(), "EndCap", Sprites::Circle(16), Color::White(),
                                        content::ui::kCentre, {0, 0}, {30, 30});
    look->flash = content::ui::Picture(gauge->transform(), "Flash", Sprites::Circle(16), Color::White(),
                                       content::ui::kCentre, {0, 0}, {170, 170});
    gauge->SetActive(true);
  }
  Vector2 Cap() { return look->endCap->gameObject()->GetComponent<RectTransform>()->anchoredPosition(); }
  Image* arc = nullptr;
  ComboGauge* look = nullptr;
};

TEST_F(ComboGaugeTest, TheEndCapRidesTheArcClockwiseFromTheTop) {
  struct Case {
    float fill;
    // A fill f ends at 360f degrees clockwise from the top, so the cap belongs at (70 sin, 70 cos)
    // of that angle: 0.25 is 90 degrees, giving (70, 0).
    Vector2 at;
  } cases[] = {{0.25f, {70, 0}}, {0.5f, {0, -70}}, {0.75f, {-70, 0}}, {1.f, {0, 70}}};
  for (const Case& c : cases) {
    arc->SetFillAmount(c.fill);
    Frames(1);
    EXPECT_NEAR(Cap().x, c.at.x, 0.01f) << c.fill;
    EXPECT_NEAR(Cap().y, c.at.y, 0.01f) << c.fill;
    EXPECT_TRUE(look->endCap->gameObject()->activeSelf());
  }
  arc->SetColor({1, 0, 0, 1});  // the power-up's red
  Frames(1);
  EXPECT_EQ(look->endCap->color(), (Color{1, 0, 0, 1}));
  arc->SetFillAmount(0.f);
  Frames(1);
  EXPECT_FALSE(look->endCap->gameObject()->activeSelf()) << "an empty gauge shows no cap";
}

TEST_F(ComboGaugeTest, ClosingTheArcFlashesOnceAndTheFlashFades) {
  // Starting just short of full makes the next change the one that closes the arc.
  arc->SetFillAmount(0.9f);
  Frames(1);
  EXPECT_FALSE(look->flash->gameObject()->activeSelf());
  arc->SetFillAmount(1.f);
  Frames(1);
  ASSERT_TRUE(look->Flashing());
  float alpha = look->flash->color().a;
  Frames(5);
  EXPECT_LT(look->flash->color().a, alpha) << "it fades";
  // The flash time becomes frames at 60 a second, with two to spare for rounding; the five frames
  // already run add further margin.
  Frames(static_cast<int>(ComboGauge::kFlashTime * 60.f) + 2);
  EXPECT_FALSE(look->flash->gameObject()->activeSelf()) << "once, then gone";
  arc->SetFillAmount(1.f);  // still full: no second flash
  Frames(3);
  EXPECT_FALSE(look->Flashing());
}

}  // namespace
}  // namespace ringfall::testing
