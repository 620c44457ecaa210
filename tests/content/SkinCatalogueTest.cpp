/*
 * Checks the shipped skin table, the parser that reads it and its registration with the game. The
 * first tests read the table straight from its file and judge its contents: how skins are
 * unlocked, that their names don't clash and that their colours can be told apart. The parser test
 * feeds in tables made in memory, each with one thing wrong. The last tests run on a game whose
 * shop was filled from the table.
 */
#include "content/SkinCatalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/log/Debug.h"
#include "player/PlayerFixture.h"
#include "player/Profile.h"
#include "player/ShopManager.h"

namespace ringfall::test {
namespace {

using content::SkinEntry;

// Fails the calling test if the table can't be read, yet still returns an empty list so that the
// caller can go on. The loops below would pass over an empty list without a complaint, so that
// recorded failure is what shows the problem.
std::vector<SkinEntry> Table() {
  auto table = content::LoadSkinTable();
  EXPECT_TRUE(table) << "assets/skins.json must parse";
  return table.value_or(std::vector<SkinEntry>{});
}

TEST(SkinCatalogue, OffersAStartingSkinAndSkinsForLevelsCoinsAndVideos) {
  auto table = Table();
  ASSERT_GE(table.size(), 12u);

  // Sorting pointers leaves the table itself in file order. The sort is stable, so of two skins
  // with the same order the one earlier in the file comes first.
  std::vector<const SkinEntry*> sorted;
  for (const auto& e : table) sorted.push_back(&e);
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->skin.order < b->skin.order; });
  const BallSkin& first = sorted.front()->skin;
  EXPECT_EQ(first.price, 0);
  EXPECT_EQ(first.levelToUnlock, 0) << "the starting skin is owned from the start";

  int byLevel = 0, byCoins = 0, byVideo = 0, starting = 0;
  std::set<int> levels;
  for (const auto& e : table) {
    const BallSkin& s = e.skin;
    SCOPED_TRACE(s.id);
    // The level is tested before the price, so each skin lands in exactly one group. Without a
    // level, the sign of the price decides: above zero is bought with coins, below zero is earned
    // by video, and zero is the starting skin.
    if (s.levelToUnlock > 0) {
      ++byLevel;
      EXPECT_EQ(s.price, 0) << "a level skin has no price";
      EXPECT_TRUE(levels.insert(s.levelToUnlock).second) << "one skin per level";
      EXPECT_LE(s.levelToUnlock, 30);
    } else if (s.price > 0) {
      ++byCoins;
    } else if (s.price < 0) {
      ++byVideo;
    } else {
      ++starting;
    }
  }
  EXPECT_EQ(starting, 1) << "a skin with no level and no price can only be the starting one";
  EXPECT_GE(byLevel, 5);
  EXPECT_GE(byCoins, 2);
  EXPECT_GE(byVideo, 2);
  // Must stop the test here: the next two lines dereference the ends of the set. The set is
  // sorted, so its first element is the lowest unlock level and its last the highest.
  ASSERT_FALSE(levels.empty());
  EXPECT_LE(*levels.begin(), 5) << "the first level skin comes early";
  EXPECT_GE(*levels.rbegin(), 25) << "level skins are spread over the first 30 levels";
}

TEST(SkinCatalogue, IdsAndResourcesAreDistinct) {
  auto table = Table();
  std::set<std::string> assets, materials, images;
  for (const auto& a : table) {
    SCOPED_TRACE(a.skin.id);
    EXPECT_TRUE(assets.insert(a.skin.ballAsset).second);
    EXPECT_TRUE(materials.insert(a.skin.material).second);
    EXPECT_TRUE(images.insert(a.skin.image).second);
    // A search backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(a.skin.ballAsset.rfind("Balls/", 0), 0u) << a.skin.ballAsset;
    for (const auto& b : table) {
      // Ownership is a substring test: no id may be found inside another one.
      if (&a == &b) continue;
      // Both loops run over the whole table, so each pair is tried in both directions: "cat" and
      // "cat2" would fail when a is "cat". Two equal ids fail as well, since only the entry itself
      // is skipped, by address.
      EXPECT_EQ(b.skin.id.find(a.skin.id), std::string::npos) << a.skin.id << " inside " << b.skin.id;
    }
  }
}

TEST(SkinCatalogue, PatternsAndFacesShowOnTheirBall) {
  // Sums the differences of red, green and blue, from 0 for equal colours to 3 for black against
  // white. Alpha is left out. Red against white gives 0 + 1 + 1 = 2.
  auto distance = [](platform::Color x, platform::Color y) {
    return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
  };
  for (const auto& e : Table()) {
    SCOPED_TRACE(e.skin.id);
    const auto& look = e.look;
    // A solid ball is let off this check, so its accent may equal its base.
    if (look.pattern != content::SkinPattern::Solid) {
      EXPECT_GT(distance(look.base, look.accent), 0.3f);
    }
    EXPECT_GT(distance(look.base, look.face), 0.5f) << "the face must show on the ball";
  }
}

TEST(SkinCatalogue, TableErrorsNameTheEntryAndField) {
  // A complete entry that parses. The cases below differ from it in one spot each, so an error can
  // come only from that spot.
  const std::string good =
      R"({"id":"a","order":1,"price":0,"levelToUnlock":0,"image":"a","ballAsset":"Balls/A","material":"a",)"
      R"("color":[1,0,0,1],"look":{"base":"#FF0000","accent":"#FFFFFF","pattern":"solid","count":0,"gloss":0.5,)"
      R"("glow":0,"face":"#000000"}})";
  std::string error;
  auto ok = content::ParseSkinTable(R"({"skins":[)" + good + "]}", error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->front().look.base, platform::Color(1, 0, 0, 1));

  // Puts the good entry first and a changed copy second, which is why the messages speak of skin
  // 1: entries are counted from 0. The text in `from` must occur in the good entry, or the replace
  // throws, and only its first occurrence is changed.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return R"({"skins":[)" + good + "," + s + "]}";
  };
  const struct {
    std::string table;
    const char* error;
  } cases[] = {
      {"{", "not JSON"},
      {R"({"skin":[]})", "\"skins\" list"},
      {replaced(R"("id":"a",)", ""), "skin 1: \"id\" is missing"},
      {replaced(R"("price":0)", R"("price":"free")"), "skin 1: \"price\" must be"},
      {replaced("[1,0,0,1]", "[1,0,0]"), "skin 1: \"color\" must be"},
      {replaced("[1,0,0,1]", "[2,0,0,1]"), "skin 1: \"color\" must be"},
      {replaced(R"("pattern":"solid")", R"("pattern":"plaid")"), "skin 1 look: \"pattern\" must be"},
      {replaced(R"("base":"#FF0000")", R"("base":"red")"), "skin 1 look: \"base\" must be"},
      {replaced(R"("gloss":0.5)", R"("gloss":3)"), "skin 1 look: \"gloss\" must be"},
      // A look of millions of facets would take the game's memory building the ball.
      {replaced(R"("count":0)", R"("count":257)"), "skin 1 look: \"count\" must be"},
      {replaced(R"("count":0)", R"("count":-1)"), "skin 1 look: \"count\" must be"},
      {replaced(R"("order":1)", R"("order":2)"), "skin 1: the id \"a\" is taken"},
  };
  // Only part of the message is compared, so its wording may grow around the entry and field named
  // here. The error is cleared so that no case passes on the text of the one before.
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(content::ParseSkinTable(c.table, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

class SkinCatalogueInGame : public PlayerTest {
 protected:
  // Fills the shop from the real table in place of the fixture's own catalogue.
  void RegisterCatalogue() override { ASSERT_TRUE(content::RegisterSkins(engine->resources())); }
};

TEST_F(SkinCatalogueInGame, TheFirstSkinStartsAFreshProfile) {
  auto table = Table();
  ShopManager& shop = *ShopManager::Instance();
  ASSERT_EQ(shop.BallSkins().size(), table.size());
  for (size_t i = 1; i < shop.BallSkins().size(); ++i)
    EXPECT_LE(shop.BallSkins()[i - 1].order, shop.BallSkins()[i].order);

  Profile& profile = *Profile::Instance();
  const BallSkin& first = shop.BallSkins().front();
  EXPECT_EQ(profile.BallSkinName(), first.id);
  EXPECT_EQ(profile.data->ballSkins, std::vector<std::string>{first.id});
  ASSERT_NE(profile.BallSkin(), nullptr);
  EXPECT_EQ(*profile.BallSkin(), first);

  // Every level skin is what the level-complete screen finds on reaching its level.
  for (const BallSkin& s : shop.BallSkins()) {
    // The shop lists skins by order, not by level, so the profile's level may go up or down from
    // one step to the next. The result is compared by address: GetNewBall has to point into the
    // shop's own list, not at a copy.
    if (s.levelToUnlock <= 0) continue;
    profile.SetLevel(s.levelToUnlock);
    EXPECT_EQ(shop.GetNewBall(), &s);
  }
}

TEST_F(SkinCatalogueInGame, AMissingTableRegistersNothing) {
  platform::LogCapture log;
  // A resource set of its own, as the engine's already holds the registered table and would hide a
  // missing template.
  platform::Resources resources;
  EXPECT_FALSE(content::RegisterSkins(resources, dir.path() / "no_such_table.json"));
  EXPECT_FALSE(resources.HasTemplate("ShopData"));
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "skin table"), 1);
}

}  // namespace
}  // namespace ringfall::test
