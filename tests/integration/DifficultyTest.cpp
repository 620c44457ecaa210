#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "studio/Difficulty.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::studio;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), {"ringfall", "difficulty"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunDifficulty(static_cast<int>(argv.size()), argv.data());
}

int Wins(const std::vector<GameResult>& results) {
  int n = 0;
  for (auto& r : results) n += r.finished && r.won ? 1 : 0;
  return n;
}

// Pixels within a small distance of the colour.
int CountColor(const platform::ChartImage& image, const platform::Color& c) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      platform::Color p = image.At(x, y);
      if (std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) < 0.06f) ++n;
    }
  return n;
}

}  // namespace

// The command writes one row per game, in level and seed order for each design,
// and a picture; the same seeds give the same rows however many processes play.
TEST(Difficulty, ReportOfASmallRunIsCompleteAndRepeatable) {
  ringfall::testing::TempDir dir;
  const auto a = dir.path() / "a", b = dir.path() / "b";
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(RunTool({"--levels", "2-3", "--seeds", "2", "--new-design", "--jobs", "3", "--quiet", "--out", a.string()}),
            0);
  ASSERT_EQ(RunTool({"--levels", "2-3", "--seeds", "2", "--new-design", "--jobs", "1", "--quiet", "--out", b.string()}),
            0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("8 games"), std::string::npos) << out;

  const std::string csv = ReadFile(a / "difficulty.csv");
  EXPECT_EQ(csv, ReadFile(b / "difficulty.csv"));
  std::vector<std::string> rows = Lines(csv);
  ASSERT_EQ(rows.size(), 9u) << csv;
  EXPECT_EQ(rows[0], "level,seed,design,won,rings,rings_broken,obstacle_share,seconds,smashes,fire_powerups");
  const char* keys[] = {"2,1,old,", "2,2,old,", "3,1,old,", "3,2,old,", "2,1,new,", "2,2,new,", "3,1,new,", "3,2,new,"};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rows[i + 1].rfind(keys[i], 0), 0u) << rows[i + 1];

  const std::string png = ReadFile(a / "difficulty.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// Each design gets its line in every panel, one point per level, and the lines
// are in the picture.
TEST(Difficulty, ChartHasALinePerDesign) {
  std::vector<GameResult> results;
  for (int design = 0; design < 2; ++design)
    for (int level = 1; level <= 6; ++level) {
      GameResult r;
      r.level = level;
      r.newDesign = design == 1;
      r.finished = true;
      // The designs apart in every panel, so that neither line hides the other.
      r.won = (level + design) % 2 == 0;
      r.rings = 40 + level * 5 + design * 30;
      r.seconds = 10.f + static_cast<float>(level + design * 8);
      results.push_back(r);
    }
  platform::LineChart chart = DifficultyChart(results, "test");
  ASSERT_EQ(chart.panels.size(), 3u);
  platform::ChartImage image;
  ASSERT_TRUE(platform::DrawLineChart(chart, image));
  for (auto& panel : chart.panels) {
    ASSERT_EQ(panel.series.size(), 2u);
    for (auto& s : panel.series) EXPECT_EQ(s.points.size(), 6u);
  }
  // Three lines of 6 points across the picture in each colour, and the legend.
  for (auto& s : chart.panels[0].series) EXPECT_GT(CountColor(image, s.color), 3 * 1000) << s.label;
  EXPECT_DOUBLE_EQ(chart.panels[0].series[0].points[1].second, 100.0);  // level 2 won
  EXPECT_DOUBLE_EQ(chart.panels[0].series[0].points[0].second, 0.0);
}

// The perfect bot wins at least as often as the model, and the model, with a
// person's reaction, loses some games the bot wins.
TEST(Difficulty, TheBotWinsAtLeastAsOftenAsTheModel) {
  DifficultyOptions o;
  o.firstLevel = 10;
  o.lastLevel = 14;
  o.seeds = 3;
  o.progress = false;
  std::vector<GameResult> model = PlayGames(o);
  o.player = PlayerKind::Bot;
  std::vector<GameResult> bot = PlayGames(o);
  ASSERT_EQ(model.size(), 15u);
  ASSERT_EQ(bot.size(), 15u);
  EXPECT_GE(Wins(bot), Wins(model));
  EXPECT_LT(Wins(model), 15);
  for (size_t i = 0; i < bot.size(); ++i) {
    EXPECT_TRUE(bot[i].finished && model[i].finished);
    // The same seed builds the same tower for both players.
    EXPECT_EQ(bot[i].rings, model[i].rings);
    EXPECT_FLOAT_EQ(bot[i].obstacleShare, model[i].obstacleShare);
  }
}

// Reaction and timing error are what make the model lose: a quicker, steadier
// player wins more of the same games.
TEST(Difficulty, AQuickerModelWinsMore) {
  DifficultyOptions o;
  o.firstLevel = 10;
  o.lastLevel = 14;
  o.seeds = 3;
  o.progress = false;
  o.model = {0.05f, 0.02f};
  const int quick = Wins(PlayGames(o));
  o.model = {0.35f, 0.08f};
  const int slow = Wins(PlayGames(o));
  EXPECT_GT(quick, slow);
}

TEST(Difficulty, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {},  // no --out
      {"--out", "x", "--levels", "5-2"},
      {"--out", "x", "--levels", "0-3"},
      {"--out", "x", "--seeds", "none"},
      {"--out", "x", "--reaction", "-0.1"},
      {"--out", "x", "--player", "robot"},
      {"--out", "x", "--bogus"},
  };
  ::testing::internal::CaptureStderr();
  for (auto& args : bad) EXPECT_EQ(RunTool(args), 2) << (args.empty() ? "" : args.back());
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("usage:"), std::string::npos) << said;
  EXPECT_NE(said.find("Run 'ringfall difficulty --help' for its options."), std::string::npos) << said;
}
