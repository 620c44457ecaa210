/*
 * Checks how the shop loads its ball skins, sorts them and finds them by id or by level. A test
 * that needs its own skins fills `catalogue` first and then calls Restart(), and only after that
 * asks for the shop; the others work on the fixture's five default skins. Lookups answer with a
 * pointer that may be null, so most results are compared as ids.
 */
#include "player/ShopManager.h"

#include <gtest/gtest.h>

#include "platform/log/Debug.h"
#include "player/PlayerFixture.h"
#include "player/Profile.h"

namespace ringfall::test {
namespace {

std::vector<std::string> Ids(const std::vector<BallSkin>& skins) {
  std::vector<std::string> out;
  for (const auto& s : skins) out.push_back(s.id);
  return out;
}

// Turns a null item into text, so a table row can expect "no item" the same way as an id and a
// failure prints readably.
std::string IdOf(const ShopItemData* item) { return item ? item->id : "(nothing)"; }

class ShopManagerTest : public PlayerTest {
 protected:
  ShopManager& shop() { return *ShopManager::Instance(); }
};

TEST_F(ShopManagerTest, SortsByOrderKeepingAuthoredOrderForTies) {
  // Orders 1 and 2 are shared: a comes before b, and tie1, tie2, tie3 stay in that sequence, which
  // an unstable sort could break. The negative order goes ahead of them all.
  catalogue = {Skin("c", 3),    Skin("a", 1),    Skin("tie1", 2), Skin("b", 1),
               Skin("tie2", 2), Skin("tie3", 2), Skin("neg", -1)};
  Restart();
  EXPECT_EQ(Ids(shop().BallSkins()), (std::vector<std::string>{"neg", "a", "b", "tie1", "tie2", "tie3", "c"}));
}

TEST_F(ShopManagerTest, LoadsACopyOfTheCatalogueTemplateUnderItself) {
  ShopManager& s = shop();
  ASSERT_TRUE(s.data);
  EXPECT_FALSE(s.data->gameObject()->IsTemplate());
  EXPECT_EQ(s.data->transform()->parent(), s.transform());
  EXPECT_EQ(Ids(s.BallSkins()), (std::vector<std::string>{"starter", "coins50", "lvl5", "video", "lvl10"}));
  // The template itself stays in authored order for the next copy.
  auto* prototype = engine->resources().LoadTemplate("ShopData");
  EXPECT_EQ(prototype->GetComponent<ShopData>()->ballSkins.front().id, "starter");
  // lvl5 is second here but third in the sorted copy, so sorting the template in place would show
  // up on this line.
  EXPECT_EQ(prototype->GetComponent<ShopData>()->ballSkins[1].id, "lvl5");
}

TEST_F(ShopManagerTest, UsesACatalogueSetInTheScene) {
  auto* obj = platform::CreateObject("shop");
  // Inactive until `data` is set, since activation wakes the manager and it must find the
  // catalogue by then.
  obj->SetActive(false);
  auto* data = obj->AddComponent<ShopData>();
  data->ballSkins = {Skin("z", 2), Skin("y", 1)};
  auto* manager = obj->AddComponent<ShopManager>();
  manager->data = data;
  obj->SetActive(true);  // wakes the manager
  EXPECT_EQ(ShopManager::Instance(), manager);
  EXPECT_EQ(Ids(manager->BallSkins()), (std::vector<std::string>{"y", "z"}));
}

TEST_F(ShopManagerTest, AMissingCatalogueIsLoggedAndLeavesTheShopEmpty) {
  platform::LogCapture log;
  // Destroys the old engine first; assigning the new one directly would build it while the old one
  // was still alive.
  engine.reset();
  engine = std::make_unique<platform::Engine>(platform::EngineOptions{.seed = 1, .dataDir = dir.path()});
  ShopManager& s = shop();
  EXPECT_EQ(log.Count(platform::LogLevel::Error, "ShopData"), 1);
  EXPECT_TRUE(s.BallSkins().empty());
  // With no skins there is no first one to fall back to, so even this lookup gives null.
  EXPECT_EQ(s.GetBallSkin("starter"), nullptr);
  EXPECT_FALSE(s.HasBallSkin("starter"));
  EXPECT_EQ(s.GetNearItem(1), nullptr);
  EXPECT_EQ(s.GetNewBall(), nullptr);
}

TEST_F(ShopManagerTest, GetBallSkinFallsBackToTheFirstSkin) {
  ShopManager& s = shop();
  EXPECT_EQ(IdOf(s.GetBallSkin("video")), "video");
  EXPECT_EQ(IdOf(s.GetBallSkin("no_such")), "starter");
  EXPECT_EQ(IdOf(s.GetBallSkin("Video")), "starter") << "ids are case-sensitive";
  EXPECT_EQ(IdOf(s.GetBallSkin("vid")), "starter") << "ids match whole";
  // An unknown id still counts as present, in line with the fallback; only the empty shop above
  // answers false.
  EXPECT_TRUE(s.HasBallSkin("no_such"));
}

TEST_F(ShopManagerTest, LevelLookups) {
  // Authored so that catalogue order and level order disagree.
  catalogue = {Skin("free", 0),      Skin("l8", 1, 0, 8),   Skin("l6", 2, 0, 6),  Skin("l7", 3, 0, 7),
               Skin("l6b", 4, 0, 6), Skin("l12", 5, 0, 12), Skin("coins", 6, 100)};
  Restart();
  ShopManager& s = shop();
  // `near` looks one to three levels ahead: from 9, l12 is three away and found; from 8 it is four
  // away and is not.
  const struct {
    int level;
    const char* byLevel;
    const char* near;
  } cases[] = {
      {0, "(nothing)", "(nothing)"},  // nothing with levelToUnlock 0 is ever returned
      {5, "(nothing)", "l8"},         // first in catalogue order, not the lowest level
      {6, "l6", "l8"},
      {7, "l7", "l8"},
      {8, "l8", "(nothing)"},  // closest is 12: four levels away
      {9, "(nothing)", "l12"},
      {12, "l12", "(nothing)"},
      {-3, "(nothing)", "(nothing)"},
      {2147483647, "(nothing)", "(nothing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    EXPECT_EQ(IdOf(s.GetItemByLevel(c.level)), c.byLevel);
    EXPECT_EQ(IdOf(s.GetNearItem(c.level)), c.near);
  }
}

TEST_F(ShopManagerTest, NewAndNextBallFollowTheProfileLevel) {
  Profile& p = *Profile::Instance();
  ShopManager& s = shop();
  const struct {
    int level;
    const char* newBall;
    const char* nextBall;
  } cases[] = {
      {1, "(nothing)", "(nothing)"}, {4, "(nothing)", "lvl5"},    {5, "lvl5", "(nothing)"}, {9, "(nothing)", "lvl10"},
      {10, "lvl10", "(nothing)"},    {0, "starter", "(nothing)"},  // a level of 0 matches the skins tied to no level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // The same shop is kept through the loop, so it has to read the profile's level at each call.
    p.SetLevel(c.level);
    EXPECT_EQ(IdOf(s.GetNewBall()), c.newBall);
    EXPECT_EQ(IdOf(s.GetNextBall()), c.nextBall);
  }
  // At the largest int, adding the look-ahead to the level would overflow; the answer must still
  // be null.
  p.SetLevel(2147483647);
  EXPECT_EQ(s.GetNextBall(), nullptr);
}

}  // namespace
}  // namespace ringfall::test
