#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "integration/RunGame.h"
#include "platform/replay/Replay.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::GameRun;
using ringfall::testing::RunGame;

namespace {

// The attempt lines of a run's output, without the memory figure.
std::vector<std::string> AttemptLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  static const std::regex attempt(R"(^(level +\d+ +(won|lost) +rings +\d+ +frames +\d+).*)");
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, m, attempt)) lines.push_back(m[1]);
  return lines;
}

std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

// One recorded bot run shared by the tests (recording it takes a few seconds).
class ReplayRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ringfall::testing::TempDir;
    file = dir->path() / "run.replay";
    recording = new GameRun(RunGame("--headless --autoplay --levels 3 --seed 9 --data-dir " +
                                    (dir->path() / "data").string() + " --record " + file.string()));
  }
  static void TearDownTestSuite() {
    delete recording;
    delete dir;
  }
  static Replay Load() {
    Replay r;
    EXPECT_EQ(ReadReplayFile(file, r).status, ReplayReadStatus::Ok);
    return r;
  }
  static GameRun Play(const Replay& r, const char* name) {
    std::string error;
    auto path = dir->path() / name;
    EXPECT_TRUE(WriteReplayFile(r, path, error)) << error;
    return RunGame("--replay " + path.string() + " --headless");
  }
  static inline ringfall::testing::TempDir* dir = nullptr;
  static inline std::filesystem::path file;
  static inline GameRun* recording = nullptr;
};

}  // namespace

TEST_F(ReplayRunTest, ABotRunReplaysToTheSameDigests) {
  ASSERT_EQ(recording->code, 0) << recording->out;
  Replay r = Load();
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.start.seed, 9u);
  EXPECT_EQ(r.marks.size(), 4u);  // three attempts and the end of the run
  EXPECT_NE(r.start.Value("config.SmashSpeed"), nullptr);
  GameRun replay = RunGame("--replay " + file.string() + " --headless");
  EXPECT_EQ(replay.code, 0) << replay.out;
  EXPECT_NE(replay.out.find("4 digests match"), std::string::npos) << replay.out;
  std::vector<std::string> played = AttemptLines(replay.out);
  EXPECT_EQ(played.size(), 3u);
  EXPECT_EQ(played, AttemptLines(recording->out));
}

// A touch a frame late changes the game from that frame on, and the replay says so.
TEST_F(ReplayRunTest, AChangedInputIsFoundAtItsFrame) {
  Replay r = Load();
  size_t at = 0;
  for (; at + 1 < r.frames.size(); ++at)
    if (at > 60 && !r.frames[at].events.empty() && r.frames[at].events[0].kind == InputEvent::Kind::FingerDown) break;
  ASSERT_LT(at + 1, r.frames.size());
  auto& next = r.frames[at + 1].events;
  next.insert(next.begin(), r.frames[at].events.begin(), r.frames[at].events.end());
  r.frames[at].events.clear();
  GameRun replay = Play(r, "late.replay");
  EXPECT_EQ(replay.code, 1) << replay.out;
  EXPECT_NE(replay.out.find("differs from the recording from frame " + std::to_string(at) + ":"), std::string::npos)
      << replay.out;
}

TEST_F(ReplayRunTest, UnplayableFilesAreRefusedWithAReason) {
  Replay other = Load();
  other.start.buildId = "0.0.1-someoneelse";
  GameRun r = Play(other, "other.replay");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("recorded by build 0.0.1-someoneelse"), std::string::npos) << r.out;

  const std::string bytes = ReadBytes(file);
  std::string newer = bytes;
  newer[8] = static_cast<char>(kReplayFormatVersion + 1);
  WriteBytes(dir->path() / "newer.replay", newer);
  r = RunGame("--replay " + (dir->path() / "newer.replay").string() + " --headless");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("newer than this build reads"), std::string::npos) << r.out;

  std::string damaged = bytes;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x11);
  WriteBytes(dir->path() / "damaged.replay", damaged);
  r = RunGame("--replay " + (dir->path() / "damaged.replay").string() + " --headless");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("is damaged"), std::string::npos) << r.out;

  r = RunGame("--replay " + (dir->path() / "missing.replay").string() + " --headless");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("cannot play"), std::string::npos) << r.out;
}

// What a crash leaves (the file cut in the middle of a record) still plays, as
// far as it goes, with every digest it holds checked.
TEST_F(ReplayRunTest, ACutShortRecordingPlaysAsFarAsItGoes) {
  const std::string bytes = ReadBytes(file);
  WriteBytes(dir->path() / "cut.replay", bytes.substr(0, bytes.size() * 3 / 4));
  GameRun r = RunGame("--replay " + (dir->path() / "cut.replay").string() + " --headless");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("cut short"), std::string::npos) << r.out;
  EXPECT_GE(AttemptLines(r.out).size(), 1u) << r.out;
}

// The remote values a run got (here from a file, which is gone when the replay
// plays) reach the replayed game at the same frames: the towers come out the
// same, though these values make them shorter than the defaults would.
TEST(ReplayRemoteValues, ReachTheReplayAtTheSameFrames) {
  ringfall::testing::TempDir dir;
  const auto values = dir.path() / "remote.json", file = dir.path() / "remote.replay";
  WriteBytes(values, R"({"min_layers": 30, "max_layers": 80})");
  GameRun recorded = RunGame("--headless --autoplay --levels 2 --seed 5 --remote-config " + values.string() +
                             " --data-dir " + (dir.path() / "data").string() + " --record " + file.string());
  ASSERT_EQ(recorded.code, 0) << recorded.out;
  std::filesystem::remove(values);
  Replay r;
  ASSERT_EQ(ReadReplayFile(file, r).status, ReplayReadStatus::Ok);
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_EQ(r.notes[1].name, "remote-config.activated");
  ASSERT_NE(r.notes[1].Value("value.min_layers"), nullptr);
  EXPECT_EQ(*r.notes[1].Value("value.min_layers"), "30");

  GameRun replay = RunGame("--replay " + file.string() + " --headless");
  EXPECT_EQ(replay.code, 0) << replay.out;
  std::vector<std::string> played = AttemptLines(replay.out);
  ASSERT_EQ(played.size(), 2u) << replay.out;
  EXPECT_EQ(played, AttemptLines(recorded.out));
  int rings = 0;
  ASSERT_EQ(std::sscanf(played[0].c_str(), "level %*d won rings %d", &rings), 1) << played[0];
  EXPECT_LT(rings, 40);  // a default first tower has about 47 rings
}
