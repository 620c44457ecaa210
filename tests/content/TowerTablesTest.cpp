// The readers of the designer's tower tables: each refuses a malformed table with
// a reason naming the place, and keeps every value of a good one.
#include <gtest/gtest.h>

#include <string>

#include "content/Tower.h"

namespace ringfall {
namespace {

// `base` with the first `from` replaced by `to`.
std::string With(std::string base, const std::string& from, const std::string& to) {
  // If `from` is absent the mismatch is reported and the table comes back unchanged, since
  // replace() would throw on npos. Only the first match changes, so `from` has to be long enough
  // to hit the intended place.
  size_t at = base.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) base.replace(at, from.size(), to);
  return base;
}

// One malformed table and a piece of the message it must produce. The piece is matched anywhere in
// the message, so it should hold the part that names the place or the reason.
struct Case {
  std::string table;
  const char* error;
};

// A template because each parser returns its own table type; all it needs is a call with text and
// error string whose result tests false on refusal.
template <class Parse>
void ExpectRefused(Parse parse, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Starts empty for every case, so a message left by the previous table cannot satisfy the
    // check for this one.
    std::string error;
    EXPECT_FALSE(parse(c.table, error)) << c.table;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nfor: " << c.table;
  }
}

// 360 is divisible by both 8 and 12, while 7 leaves a remainder of 3. The upper limit of 360 is
// tested separately from divisibility, because a huge count has to be refused before anything is
// built from it.
TEST(TowerTables, ShapeTableAcceptsCountsThatDivideTheRingAndKnownStyles) {
  const std::string good = R"({"groups":[{"Segments":[8,12],"Prefixes":["Slab","Bevel"]}]})";
  std::string error;
  auto groups = content::ParseShapeTable(good, error);
  // Stops the test when the good table is refused, printing the parser's reason. Continuing would
  // dereference an empty result, and the cases below would mean little, as they are all variations
  // of this table.
  ASSERT_TRUE(groups) << error;
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ(groups->front().Segments, (std::vector<int>{8, 12}));
  // Apart from the first two, each case changes one spot of the good table, so the refusal can
  // only come from that change. Indexes in the messages count from 0, so Segments[0] is the first
  // count of group 0.
  ExpectRefused(content::ParseShapeTable,
                {{"[", "not JSON"},
                 {R"({"group":[]})", "\"groups\" is missing"},
                 {With(good, "[8,12]", "[7]"), "7 segments do not divide"},
                 // A ring of a million fragments would be built, mesh and all, at load.
                 {With(good, "[8,12]", "[1000000]"), "group 0 Segments[0] must be a whole number from 2 to 360"},
                 {With(good, "[8,12]", "[\"8\"]"), "Segments[0] must be"},
                 {With(good, "\"Bevel\"", "\"Lace\""), "no fragment style \"Lace\""},
                 {With(good, "[8,12]", "[]"), "needs segment counts"}});
}

TEST(TowerTables, PatternTableChecksEveryFieldAndName) {
  // The good table uses each of its names in more than one place: Gate is defined and then used by
  // Loop, and the patterns are listed again below. Renaming one end of such a link, as the cases
  // do with Arch, Gone and Gap, leaves a reference to nothing.
  const std::string good =
      R"({"layouts":{"Gate":[[1,0,1],[0,1,1]]},)"
      R"("patterns":{"Fill":{"kind":"Blank","minLength":1,"maxLength":4},)"
      R"("Loop":{"kind":"CustomLoop","layout":"Gate","additionalGlass":false,"availableSection":[1,2]},)"
      R"("Lane":{"kind":"ObstacleLane","numberLane":2,"sameRotLayer":3,"deviationRot":-1,"deviationType":"Zikzak",)"
      R"("unlockLevel":4}},)"
      R"("patternData":["Lane","Loop"],"patternDataTestShort":[],"patternDataTestLong":["Fill"],"blankPattern":"Fill"})";
  std::string error;
  auto t = content::ParsePatternTable(good, error);
  ASSERT_TRUE(t) << error;
  ASSERT_EQ(t->patterns.size(), 3u);
  const content::PatternDefinition& lane = t->patterns[1];  // by name: Fill, Lane, Loop
  EXPECT_EQ(lane.name, "Lane");
  EXPECT_EQ(lane.numberLane, 2);
  // Zero is no lower limit here: a negative turn must come through with its sign, and only extreme
  // values are refused.
  EXPECT_EQ(lane.deviationRot, -1);
  // The text value of deviationType ends up as a flag, which is why an unknown word has to be an
  // error and not simply false.
  EXPECT_TRUE(lane.zikzak);
  EXPECT_FALSE(lane.minLength.has_value());  // left out: the pattern's own default
  EXPECT_EQ(t->patterns[2].availableSection, (std::vector<int>{1, 2}));
  // Each inner list is one ring, so layers[1] is the second list, [0,1,1].
  EXPECT_EQ(t->layouts.at("Gate").layers[1].fragments, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(t->blankPattern, "Fill");

  // Quotes are part of the search text, so "Blank" hits the kind and not blankPattern. In the case
  // with minLength 5 and maxLength 4 both numbers are acceptable alone and only their order is
  // wrong. The message "ring 0[2]" points at the third fragment of the first ring, the 2 in
  // [1,0,2].
  ExpectRefused(
      content::ParsePatternTable,
      {{"{}", "\"layouts\" is missing"},
       {With(good, "\"Blank\"", "\"Spiral\""), "pattern \"Fill\": no pattern kind \"Spiral\""},
       // Wrong types used to throw when the level was being built.
       {With(good, "\"minLength\":1", "\"minLength\":\"1\""), "pattern \"Fill\" minLength must be"},
       {With(good, "\"additionalGlass\":false", "\"additionalGlass\":0"), "additionalGlass must be true"},
       {With(good, "\"availableSection\":[1,2]", "\"availableSection\":2"), "availableSection must be a list"},
       {With(good, "\"availableSection\":[1,2]", "\"availableSection\":[3]"), "availableSection[0]"},
       // A filler of a billion rings would never finish building.
       {With(good, "\"minLength\":1", "\"minLength\":1000000000"), "minLength must be"},
       {With(good, "\"maxLength\":4", "\"maxLength\":0"), "maxLength must be"},
       {With(good, "\"minLength\":1,\"maxLength\":4", "\"minLength\":5,\"maxLength\":4"), "above maxLength"},
       // Turning by INT_MIN overflows the lane arithmetic.
       {With(good, "\"deviationRot\":-1", "\"deviationRot\":-2147483648"), "deviationRot must be"},
       {With(good, "\"Zikzak\"", "\"Sideways\""), "deviationType must be"},
       {With(good, "\"layout\":\"Gate\"", "\"layout\":\"Arch\""), "no layout \"Arch\""},
       {With(good, "[[1,0,1],[0,1,1]]", "[[1,0,2]]"), "layout \"Gate\" ring 0[2]"},
       {With(good, "[[1,0,1],[0,1,1]]", "[]"), "layout \"Gate\" must be a list of 1 to"},
       {With(good, "[\"Lane\",\"Loop\"]", "[\"Lane\",\"Gone\"]"), "patternData: no pattern \"Gone\""},
       {With(good, "\"blankPattern\":\"Fill\"", "\"blankPattern\":\"Gap\""), "blankPattern: no pattern"}});
}

// A colour may be written as a hex string or as a list of numbers from 0 to 1, and the good table
// mixes the two within one theme.
TEST(TowerTables, ColorTableTakesPairsOfColoursForEveryTheme) {
  const std::string good = R"({"listBackgroundColor":[{"color1":"#FFD3B6","color2":[0.5,0.25,1]}],)"
                           R"("listStackColor":[{"color1":"#000000","color2":"#FFFFFF"}]})";
  std::string error;
  auto t = content::ParseColorTable(good, error);
  ASSERT_TRUE(t) << error;
  // The list gives three numbers and the fourth, alpha, is filled in as 1.
  EXPECT_EQ(t->listBackgroundColor.front().color2, platform::Color(0.5f, 0.25f, 1.f, 1.f));
  // A bare 3 is valid JSON but no object. In the last case the only "}]}" is at the end of the
  // stack colours, so that list grows to two themes while the backgrounds keep one, and the
  // unequal lengths are refused.
  ExpectRefused(content::ParseColorTable,
                {{"3", "not a JSON object"},
                 {With(good, "\"#FFD3B6\"", "\"peach\""), "listBackgroundColor 0 color1 must be a colour"},
                 {With(good, "[0.5,0.25,1]", "[0.5,2,1]"), "color2 must be a colour"},
                 {With(good, "[0.5,0.25,1]", "[0.5,\"x\",1]"), "color2 must be a colour"},
                 {With(good, ",\"color2\":\"#FFFFFF\"", ""), "listStackColor 0: \"color2\" is missing"},
                 {With(good, "[{\"color1\":\"#000000\",\"color2\":\"#FFFFFF\"}]", "[]"), "must be a list of themes"},
                 {With(good, "}]}", "},{\"color1\":\"#000000\",\"color2\":\"#FFFFFF\"}]}"), "as many themes"}});
}

}  // namespace
}  // namespace ringfall
