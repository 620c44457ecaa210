// Every label and icon of the home screen, the HUD and the shop reads on every
// colour theme of the game: against the fill drawn behind it at 4.5:1 (display
// text of 96 and up at 3:1; a switch's glyph in both its states), and, drawn
// straight over the game (whose backdrop may be any colour), through a dark
// outline. Gold stays for rewards: the shop's SELECT pill never wears the price
// pills' gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "levelgen/ColorManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "shell/screens/ShopItemView.h"
#include "shell/screens/UIShop.h"
#include "shell/screens/ThemeTint.h"
#include "support/BootedGame.h"

namespace ringfall::testing {
namespace {

using namespace platform;
using Velmar::ThemeTint;

Rect ScreenRect(const UINode& n) {
  Vector3 a = n.toScreen.MultiplyPoint({n.rect.xMin(), n.rect.yMin(), 0});
  Vector3 b = n.toScreen.MultiplyPoint({n.rect.xMax(), n.rect.yMax(), 0});
  return Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

bool UnderTheTuningPanel(const GameObject* o) {
  for (const Transform* t = o->transform(); t; t = t->parent())
    if (t->gameObject()->name() == "UITuning") return true;  // a studio control, never a player's
  return false;
}

class ContrastTest : public BootedGameTest {
 protected:
  // Applies theme `i` to every themed graphic, as showing the screens would.
  void UseTheme(int i) {
    ColorManager::Instance()->currentIndex = i;
    for (ThemeTint* t : engine->FindObjectsOfType<ThemeTint>()) t->OnEnable();
  }
  int Themes() {
    ColorManager* c = ColorManager::Instance();
    return static_cast<int>(std::min(c->listBackgroundColor.size(), c->listStackColor.size()));
  }

  // Walks every shown canvas; each label and icon is checked against the last
  // opaque fill drawn before it under its centre, or needs an outline.
  void ExpectReadable(const std::string& where) {
    struct Fill {
      Rect rect;
      Color color;
    };
    std::vector<Fill> fills;
    int checked = 0;
    for (Canvas* canvas : Canvas::RootCanvases())
      canvas->Walk([&](const UINode& node) {
        if (node.alpha < 0.5f || UnderTheTuningPanel(node.object)) return;
        const Rect r = ScreenRect(node);
        auto* text = node.object->GetComponent<Text>();
        auto* image = node.object->GetComponent<Image>();
        // A button's glyph; a switch's look for on and for off, drawn in one picture or as a glyph over a plate.
        const std::string& name = node.object->name();
        const bool icon = image && image->enabled() && (name == "Icon" || name == "On" || name == "Off");
        if ((text && text->enabled() && !text->text().empty()) || icon) {
          // A translucent glyph mixes with the fill under it: what is drawn counts.
          Color ink = text ? text->color() : image->color();
          float need = text && text->fontSize() >= 96 ? ThemeTint::kDisplayContrast : ThemeTint::kTextContrast;
          const Fill* behind = nullptr;
          for (const Fill& f : fills)
            if (f.rect.Contains(r.center())) behind = &f;
          bool outlined = text && text->outlineColor().a >= 0.8f && text->outlineWidth() >= 2.f &&
                          ThemeTint::Contrast(ink, text->outlineColor()) >= need;
          ++checked;
          if (outlined) return;
          ASSERT_NE(behind, nullptr) << where << ": " << node.object->name() << " lies over the game, unoutlined";
          // A translucent fill shows the game through it: the worst of the game
          // all white or all black behind it counts.
          auto over = [&](Color under) {
            const float a = behind->color.a;
            return Color{behind->color.r * a + under.r * (1 - a), behind->color.g * a + under.g * (1 - a),
                         behind->color.b * a + under.b * (1 - a), 1.f};
          };
          auto contrast = [&](Color under) {
            const Color fill = over(under);
            const Color drawn{ink.r * ink.a + fill.r * (1 - ink.a), ink.g * ink.a + fill.g * (1 - ink.a),
                              ink.b * ink.a + fill.b * (1 - ink.a), 1.f};
            return ThemeTint::Contrast(drawn, fill);
          };
          const float worst = std::min(contrast(Color::White()), contrast(Color::Black()));
          EXPECT_GE(worst, need) << where << ": " << node.object->name() << (text ? " \"" + text->text() + "\"" : "")
                                 << " on " << behind->color.r << "," << behind->color.g << "," << behind->color.b;
          return;
        }
        if (node.object->name() == "Outline") return;  // a frame, hollow
        // Any other image is a fill for what is drawn over it: plates, pills, discs
        // (a faint one is left out: the game shows through it).
        if (image && image->enabled() && image->color().a >= 0.5f) fills.push_back({r, image->color()});
      });
    EXPECT_GT(checked, 1) << where;
  }
};

TEST_F(ContrastTest, LabelsAndIconsReadOnEveryTheme) {
  Boot();
  ASSERT_GT(Themes(), 1);
  for (bool on : {true, false}) {
    // The sound and vibration switches, on and off.
    if (Home()->sfxToggle->on->activeSelf() != on) TapOn(Home()->sfxToggle.Get());
    if (Home()->vibrateToggle->on->activeSelf() != on) TapOn(Home()->vibrateToggle.Get());
    ASSERT_EQ(Home()->sfxToggle->off->activeSelf(), !on);
    ASSERT_EQ(Home()->vibrateToggle->off->activeSelf(), !on);
    for (int i = 0; i < Themes(); ++i) {
      UseTheme(i);
      ExpectReadable(std::string("home, switches ") + (on ? "on" : "off") + ", theme " + std::to_string(i));
    }
  }
  Tap(540, 1100);  // into play
  Frames(20);
  ASSERT_EQ(Home(), nullptr);
  for (int i = 0; i < Themes(); ++i) {
    UseTheme(i);
    ExpectReadable("play, theme " + std::to_string(i));
  }
  Screens().OpenScene(SceneID::Shop);
  Settle();
  Frames(20);
  for (int i = 0; i < Themes(); ++i) {
    UseTheme(i);
    ExpectReadable("shop, theme " + std::to_string(i));
  }
}

TEST_F(ContrastTest, TheSelectPillNeverWearsThePricesGold) {
  Boot();
  Profile::Instance()->SetLevel(7);
  Profile::Instance()->SetCoinAmount(120);
  Screens().OpenScene(SceneID::Shop);
  Settle();
  Frames(20);
  auto* shop = dynamic_cast<UIShop*>(Screens().GetLoadedScene(SceneID::Shop));
  ASSERT_NE(shop, nullptr);
  auto faceOf = [&](auto button) -> Color {
    for (auto& view : shop->targetItems) {
      GameObject* o = button(*view.Get());
      if (!o || !o->activeInHierarchy()) continue;
      if (Transform* face = o->transform()->Find("Pill/Face")) return face->gameObject()->GetComponent<Image>()->color();
    }
    ADD_FAILURE() << "no such button shown";
    return {};
  };
  for (int i = 0; i < Themes(); ++i) {
    UseTheme(i);
    Color select = faceOf([](ShopItemView& v) { return v.selectButton.Get(); });
    Color price = faceOf([](ShopItemView& v) -> GameObject* {
      Button* b = v.buyButton.Get();
      return b ? b->gameObject() : nullptr;
    });
    EXPECT_GT(ThemeTint::Contrast(select, price), 1.8f) << "theme " << i << ": SELECT and a price look alike";
  }
}

}  // namespace
}  // namespace ringfall::testing
