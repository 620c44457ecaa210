/*
 * Reads the tower's text description back and checks that its parts agree, then tries the command
 * line. The header lines give the number of rings and segments, the pattern ranges must add up to
 * that number of rings, and the drawing must have one row per ring. The order of the text matters,
 * because everything before the "Rings from the top" line is read as header and everything after
 * it as rows.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "content/TowerView.h"

using namespace ringfall;

namespace {

// getline drops the line break, and a break at the very end of the text adds no empty last line
// that would be counted as a ring.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(TowerView, TheSameSeedGivesTheSameTowerAndEveryRingIsALine) {
  TowerViewOptions o;
  o.level = 4;
  o.seed = 321;
  std::string a = DescribeTower(o), b = DescribeTower(o);
  EXPECT_EQ(a, b);
  o.seed = 322;
  EXPECT_NE(DescribeTower(o), a);

  auto lines = Lines(a);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Tower of level 4, seed 321, old level design");
  // stoi stops at the first character that is no digit, so words after the number do no harm.
  int rings = std::stoi(lines[1].substr(std::string("Rings: ").size()));
  int segments = std::stoi(lines[2].substr(std::string("Shape: ").size()));
  EXPECT_GE(rings, 40);
  EXPECT_LE(rings, 63);
  int rows = 0, lastRange = 0;
  bool inRings = false;
  for (auto& l : lines) {
    if (l.rfind("Rings from the top", 0) == 0) {
      inRings = true;
      continue;
    }
    if (!inRings) {
      // Pattern ranges cover the rings from 1 without gaps.
      int from = 0, to = 0;
      // Only lines that start with two numbers joined by a dash give 2; other header lines are
      // passed over. After "1-4" the next range has to begin at 5.
      if (std::sscanf(l.c_str(), " %d-%d", &from, &to) == 2) {
        EXPECT_EQ(from, lastRange + 1) << l;
        lastRange = to;
      }
      continue;
    }
    ++rows;
    std::string cells = l.substr(l.find_last_of(' ') + 1);
    EXPECT_EQ(static_cast<int>(cells.size()), segments) << l;
    EXPECT_EQ(cells.find_first_not_of(".#"), std::string::npos) << l;
    // A ring without a gap would let nothing through, so each row needs at least one '.'.
    EXPECT_NE(cells.find('.'), std::string::npos) << l;
  }
  EXPECT_EQ(rows, rings);
  EXPECT_EQ(lastRange, rings);
  o.newDesign = true;
  EXPECT_NE(DescribeTower(o).find("new level design"), std::string::npos);
}

TEST(TowerView, BadArgumentsAreRefused) {
  auto run = [](std::vector<std::string> args) {
    // argv points into the strings of args, which live until the call returns. No null pointer
    // closes the array, so the count has to be respected.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return RunTowerView(static_cast<int>(argv.size()), argv.data());
  };
  EXPECT_EQ(run({"ringfall", "tower"}), 2);
  EXPECT_EQ(run({"ringfall", "tower", "--level"}), 2);
  EXPECT_EQ(run({"ringfall", "tower", "--level", "x"}), 2);
  EXPECT_EQ(run({"ringfall", "tower", "--level", "0"}), 2);
  EXPECT_EQ(run({"ringfall", "tower", "--level", "3", "--seed", "-1"}), 2);
  EXPECT_EQ(run({"ringfall", "tower", "--bogus"}), 2);
  EXPECT_EQ(run({"tower_view", "--help"}), 0);
}

}  // namespace
