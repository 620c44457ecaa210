/*
 * Covers the player record on its way to storage and back: UserData writes and parses the JSON,
 * Profile seals and opens that text under a pass phrase, and RepairRecord fills in what a loaded
 * record lacks. Parsing is strict about types and ranges but lenient about member order, unknown
 * members and absent ones. Failures come back as an empty optional, which RepairRecord accepts as
 * input and replaces with a new record.
 */
#include "player/UserData.h"

#include <gtest/gtest.h>

#include "player/Profile.h"
#include "player/Security.h"

namespace ringfall {
namespace {

UserData Record(int coins, std::string skin, std::vector<std::string> skins, std::string theme,
                std::vector<std::string> themes, int level, int score) {
  UserData d;
  d.nCoins = coins;
  d.ballSkin = std::move(skin);
  d.ballSkins = std::move(skins);
  d.theme = std::move(theme);
  d.themes = std::move(themes);
  d.level = level;
  d.score = score;
  return d;
}

TEST(UserData, WritesOneCompactObjectInFieldOrder) {
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so negating
  // that literal would give a wider type. Both ends of the range must print in full.
  UserData d = Record(-3, "ball \"q\"", {"a", "b\\c"}, "n\u00e9on \u65e5", {"x"}, 2147483647, -2147483647 - 1);
  EXPECT_EQ(d.ToJson(),
            "{\"nCoins\":-3,\"ballSkin\":\"ball \\\"q\\\"\",\"ballSkins\":[\"a\",\"b\\\\c\"],\"theme\":\"n\u00e9on "
            "\u65e5\",\"themes\":[\"x\"],\"level\":2147483647,\"score\":-2147483648}");
  EXPECT_EQ(UserData::FromJson(d.ToJson()), d);
  EXPECT_EQ(UserData().ToJson(),
            R"({"nCoins":0,"ballSkin":"","ballSkins":[],"theme":"","themes":[],"level":1,"score":0})");
}

TEST(UserData, AnyTextInTheNamesSurvivesTheRoundTrip) {
  std::string control;
  // JSON forbids raw characters below 32 inside strings, so these must be escaped on writing. The
  // loop starts at 1; the nul is covered by the ten-character name below.
  for (int c = 1; c < 32; ++c) control += static_cast<char>(c);
  UserData d = Record(1, control, {std::string("nul\0inside", 10), "\xF0\x9F\x8E\xB1"}, "", {}, 1, 0);
  EXPECT_EQ(UserData::FromJson(d.ToJson()), d);

  // Bytes that are not UTF-8 are replaced rather than failing the save.
  UserData bad = Record(1, "skin\xC3", {}, "", {}, 1, 0);
  auto back = UserData::FromJson(bad.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ballSkin, "skin\xEF\xBF\xBD");
}

TEST(UserData, ReadsMembersInAnyOrderAndSkipsUnknownOnes) {
  // A missing or null member reads as 0 or empty. That includes level, which is 1 in a
  // default-constructed UserData but 0 here. For a repeated member the last one wins, and a list
  // is replaced, not extended: ["a"] then ["b","c"] gives b and c. Fractions and exponents are
  // accepted inside unknown members, though not for the record's own numbers.
  const struct {
    const char* json;
    UserData expected;
  } cases[] = {
      {R"({"score":5,"level":3,"themes":["t"],"theme":"t","ballSkins":["a","b"],"ballSkin":"a","nCoins":7})",
       Record(7, "a", {"a", "b"}, "t", {"t"}, 3, 5)},
      {"{}", Record(0, "", {}, "", {}, 0, 0)},
      {R"( { "level" : 4 } )", Record(0, "", {}, "", {}, 4, 0)},
      {R"({"level":null,"ballSkins":null,"ballSkin":null,"nCoins":-0})", Record(0, "", {}, "", {}, 0, 0)},
      {R"({"extra":{"deep":[[[{"a":[1,2,{"b":null}]}]]],"s":"x"},"level":2,"more":[true,false,1.5,"z"],"n":1e9})",
       Record(0, "", {}, "", {}, 2, 0)},
      {R"({"level":2,"level":9})", Record(0, "", {}, "", {}, 9, 0)},
      {R"({"ballSkins":["a"],"ballSkins":["b","c"]})", Record(0, "", {"b", "c"}, "", {}, 0, 0)},
      {R"({"nCoins":-2147483648,"score":2147483647})", Record(-2147483648LL, "", {}, "", {}, 0, 2147483647)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto got = UserData::FromJson(c.json);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(UserData, RejectsAnythingThatIsNotTheRecord) {
  // Null is allowed as a member's value but not as the whole text or as a list element. The
  // numeric cases sit one past each end of int, and 18446744073709551615 would become -1 if it
  // were cut to 32 bits.
  const char* cases[] = {
      "",
      " ",
      "null",
      "[]",
      "7",
      R"("record")",
      "{",
      R"({"level":1,})",
      R"({"level":1} x)",
      R"({"level":1}{})",
      R"({level:1})",
      "{\"level\":1} // note",
      R"({"nCoins":"5"})",
      R"({"nCoins":true})",
      R"({"level":1.0})",
      R"({"level":1e2})",
      R"({"level":2147483648})",
      R"({"score":-2147483649})",
      R"({"score":18446744073709551615})",
      R"({"ballSkin":5})",
      R"({"ballSkin":["a"]})",
      R"({"theme":{}})",
      R"({"ballSkins":"a"})",
      R"({"ballSkins":{}})",
      R"({"ballSkins":[null]})",
      R"({"ballSkins":["a",1]})",
      R"({"themes":[["a"]]})",
      R"({"themes":[{"a":1}]})",
      "{\"ballSkin\":\"\xFF\"}",
  };
  for (const char* c : cases) EXPECT_FALSE(UserData::FromJson(c)) << c;
}

TEST(UserData, SealedRecordsOpenOnlyWhole) {
  UserData d = Record(12, "lvl5", {"starter"}, "", {}, 9, 40);
  std::string sealed = Profile::SealSaveText(d, "Pass4321x");
  EXPECT_EQ(Profile::OpenSaveText(sealed, "Pass4321x"), d);
  // By chance a wrong pass phrase can still leave valid padding, and then the JSON parser has to
  // turn down the resulting bytes.
  EXPECT_FALSE(Profile::OpenSaveText(sealed, "Pass4321y"));
  // Four characters are one Base64 group, so the shortened text still decodes and must be refused
  // for its incomplete last block.
  EXPECT_FALSE(Profile::OpenSaveText(sealed.substr(0, sealed.size() - 4), "Pass4321x"));
  // Decrypts correctly, but the JSON inside is cut off, so opening has to check the parse result
  // as well.
  EXPECT_FALSE(Profile::OpenSaveText(Security::Encrypt("{\"level\":", "Pass4321x"), "Pass4321x"));
}

TEST(UserData, RepairsMakeAPlayableRecord) {
  BallSkin first;
  first.id = "starter";
  std::optional<UserData> none;
  // The result tells whether a new record had to be made. It is true for an empty optional and
  // false below, where an existing record is corrected in place.
  EXPECT_TRUE(Profile::RepairRecord(none, &first));
  EXPECT_EQ(*none, Record(0, "starter", {"starter"}, "", {}, 1, 0));

  // An empty ballSkin takes the first skin's id even though the owned list lacks it, and level -4
  // is raised to 1. Coins and score stay as loaded.
  std::optional<UserData> loaded = Record(3, "", {"coins50"}, "", {}, -4, 1);
  EXPECT_FALSE(Profile::RepairRecord(loaded, &first));
  EXPECT_EQ(*loaded, Record(3, "starter", {"coins50"}, "", {}, 1, 1)) << "a non-empty owned list is kept as it is";

  std::optional<UserData> noCatalogue;
  // With no first skin the id is left empty, yet the owned list still gets one entry.
  EXPECT_TRUE(Profile::RepairRecord(noCatalogue, nullptr));
  EXPECT_EQ(*noCatalogue, Record(0, "", {""}, "", {}, 1, 0));
}

}  // namespace
}  // namespace ringfall
