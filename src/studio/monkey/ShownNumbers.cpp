/*
 * Compares the numbers on the visible screens with the values the game keeps and describes the
 * mismatches. WrongShownNumber works out what is expected from the profile, the run, the tower or
 * the shop, and hands it to Check with the text that shows it. Check pulls the first number out of
 * the text and gathers the complaints in one string. While the profile, the run, its level or the
 * screens are absent, nothing is compared and the result is empty.
 */
#include "studio/monkey/ShownNumbers.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "player/Statistics.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/LevelProgress.h"
#include "shell/screens/ShowItemPopup.h"
#include "shell/screens/UIComplete.h"
#include "shell/screens/UIShop.h"

namespace ringfall::studio::detail {

using namespace platform;

namespace {

// The first whole number in a text ("LEVEL 12", "+25", "COMPLETE LEVEL 2 TO UNLOCK").
std::optional<long long> NumberIn(const std::string& text) {
  // isdigit is undefined for negative values other than EOF, which the bytes of non-ASCII text can
  // be as plain char, hence unsigned char.
  auto digit = std::find_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  if (digit == text.end()) return std::nullopt;
  long long n = 0;
  // The bound stops n soon after it passes 2^40, so a very long run of digits cannot overflow. A
  // sign is not read: "+25" and "-25" both give 25.
  for (; digit != text.end() && std::isdigit(static_cast<unsigned char>(*digit)) && n < (1LL << 40); ++digit)
    n = n * 10 + (*digit - '0');
  return n;
}

// Collects the disagreements.
class Check {
 public:
  // The text `t` of `where` must show `kept` (or, when given, `alsoRight`).
  void Shows(const char* where, const Text* t, long long kept, const char* meaning,
             std::optional<long long> alsoRight = std::nullopt) {
    // A text that is absent or hidden shows the player nothing, so it is passed over; a visible
    // text without a number is a mismatch.
    if (!t || !t->gameObject()->activeInHierarchy()) return;
    const std::optional<long long> n = NumberIn(t->text());
    if (n && (*n == kept || (alsoRight && *n == *alsoRight))) return;
    if (!wrong_.empty()) wrong_ += "; ";
    wrong_ += std::string(where) + " shows '" + t->text() + "' where the game keeps " + std::to_string(kept) + " (" +
              meaning + ")";
  }
  std::string Result() && { return std::move(wrong_); }

 private:
  std::string wrong_;
};

template <class T>
T* ShownScreen(SceneManager& screens, SceneID id) {
  auto* s = dynamic_cast<T*>(screens.GetLoadedScene(id));
  return s && s->gameObject()->activeInHierarchy() ? s : nullptr;
}

const BallSkin* SkinOf(const ShopManager* shop, const std::string& id) {
  if (!shop) return nullptr;
  for (const BallSkin& s : shop->BallSkins())
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace

std::string WrongShownNumber() {
  Profile* profile = Profile::Instance();
  Gameplay* game = Gameplay::Instance();
  SceneManager* screens = SceneManager::Instance();
  if (!profile || !game || !game->GetLevel() || !screens) return {};
  Check check;
  // The level played: the profile has moved on to the next one at a win.
  const long long level = profile->Level() - (game->IsWon() ? 1 : 0);
  const Level& tower = *game->GetLevel();
  const Ball* ball = game->GetBall();

  check.Shows("the game's title", game->levelText.Get(), level, "the level played");
  check.Shows("the game's score", game->scoreText.Get(), game->Score(), "the rings the run has broken");
  if (auto* bar = Engine::Current().FindObjectOfType<LevelProgress>()) {
    check.Shows("the progress bar", bar->levelText.Get(), level, "the level played");
    check.Shows("the progress bar's next level", bar->nextText.Get(), level + 1, "the next level");
  }
  // At profile level 5 a skin unlocked at level 8 has 3 levels left; from 8 on the badge is not
  // checked.
  if (auto* hud = ShownScreen<GameplayScene>(*screens, SceneID::Gameplay); hud && hud->showingItem && hud->avaibleItem)
    if (const long long left = hud->avaibleItem->levelToUnlock - profile->Level(); left > 0)
      check.Shows("the skin badge", hud->avaibleItemText.Get(), left, "the levels left to win");

  if (auto* complete = ShownScreen<UIComplete>(*screens, SceneID::Complete)) {
    Statistics* stats = Statistics::Instance();
    check.Shows("the screen Complete's level", complete->levelText.Get(), level, "the level won");
    check.Shows("the screen Complete's score", complete->scoreText.Get(), game->Score(),
                "the rings the run has broken");
    // A tower that began with 60 layers and holds 3 has lost 57. The size is made signed before
    // the subtraction, since an unsigned one would wrap instead of going below 0, and max then
    // holds the result at 0.
    const long long lost =
        ball ? std::max<long long>(0, ball->TotalLayer() - static_cast<long long>(tower.Layers.size())) : 0;
    check.Shows("the screen Complete's rings broken", complete->ringsText.Get(), lost, "the rings the tower has lost");
    if (stats)
      check.Shows("the screen Complete's best run", complete->bestText.Get(), stats->BestScore(),
                  "the best run's rings");
    // Coins on their way are shown apart, "+N", until they reach the counter: the
    // win's, then the video's extra once its offer is taken.
    const Config* config = Config::Instance();
    const long long coming = complete->CoinsOfferState() == UIComplete::CoinsOffer::Taken && config
                                 ? UIComplete::CoinsVideoExtra(game->CoinsWon(), config->CoinsVideoMultiplier())
                                 : game->CoinsWon();
    const bool flying = complete->coinFly && complete->coinFly->gameObject()->activeInHierarchy();
    // The profile already holds the coins in flight. With 120 kept and 25 coming, the counter may
    // show 120 or 95 while coinFly is visible, and only 120 once it is not.
    check.Shows("the screen Complete's coins", complete->coinText.Get(), profile->CoinAmount(), "the player's coins",
                flying ? std::optional<long long>(profile->CoinAmount() - coming) : std::nullopt);
    check.Shows("the screen Complete's coins on their way", complete->coinFlyText.Get(), coming,
                "the coins the win or its video gave");
    // Looked up by id, so the screen is held against the shop's own list. A skin unlocked at level
    // 8 must name level 7, since winning 7 brings the profile to 8.
    if (complete->nextBallSkin)
      if (const BallSkin* skin = SkinOf(ShopManager::Instance(), complete->nextBallSkin->id))
        check.Shows("the screen Complete's next skin", complete->nextBallText.Get(), skin->levelToUnlock - 1,
                    "the level whose win unlocks it");
  }
  if (auto* shop = ShownScreen<UIShop>(*screens, SceneID::Shop))
    check.Shows("the screen Shop", shop->coinText.Get(), profile->CoinAmount(), "the player's coins");
  for (auto& ref : screens->VisiblePopups())
    if (auto* popup = dynamic_cast<ShowItemPopup*>(ref.Get()); popup && popup->item)
      if (const long long left = popup->item->levelToUnlock - profile->Level(); left > 0)
        check.Shows("the popup ShowItemPopup", popup->text.Get(), left, "the levels left to win");
  return std::move(check).Result();
}

}  // namespace ringfall::studio::detail
