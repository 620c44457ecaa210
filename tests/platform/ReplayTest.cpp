/*
 * Checks that a recorded session comes back from its file unchanged and that playing it feeds an
 * engine the same input on the same frames. The parser tests share one synthetic replay: Sample
 * builds it, Bytes sends it through the real writer and returns the raw file, and ParseReplay
 * turns those bytes, whole, cut or altered, into a second replay. The last test uses live engines
 * instead: a recording backend wraps a scripted one, the file is closed, and a replay backend then
 * drives a second engine whose touches and frame times are held against the first run's.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/replay/Replay.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;
using Kind = InputEvent::Kind;

namespace {

Replay Sample() {
  Replay r;
  r.start.buildId = "test-build";
  r.start.seed = 77;
  r.start.values = {{"profile.level", "4"}, {"config.SmashSpeed", "20"}};
  // The explicit length of 7 keeps the zero byte and the three letters after it; built from the
  // bare literal, the string would end at "bin".
  r.start.files = {{"save.dat", std::string("bin\0ary", 7)}, {"prefs.json", "{}"}};
  for (int i = 0; i < 1500; ++i) {
    ReplayFrame f;
    // Neither 1/30 nor 1/60 has an exact binary form, and frames are compared with exact equality,
    // so a format that rounded the times would fail.
    f.deltaTime = i % 7 == 0 ? 1.0 / 30.0 : 1.0 / 60.0;
    // The largest value is 1499 * 31 = 46469, which fits in 16 bits, so no two frames share a
    // check and a shifted frame shows up.
    f.check = static_cast<uint16_t>(i * 31);
    if (i == 0) f.events.push_back({Kind::ScreenSize, 0, {}, {}, 1080, 1920});
    if (i % 50 == 10) f.events.push_back({Kind::FingerDown, 0, {540.5f, 860.25f}});
    if (i % 50 == 11) f.events.push_back({Kind::FingerMove, -3, {1.f, -2.f}});
    if (i % 50 == 30) f.events.push_back({Kind::FingerUp, 0, {540.5f, 860.25f}});
    if (i == 700) {
      f.events.push_back({Kind::KeyDown, 0, {}, KeyCode::Escape});
      f.events.push_back({Kind::KeyUp, 0, {}, KeyCode::Space});
    }
    r.frames.push_back(f);
  }
  // The last mark sits at 1500, one past the last frame index of 1499, so a mark made after the
  // final frame has to survive too.
  r.marks = {{0, "start"}, {640, "level 1 won"}, {1500, "end"}};
  r.notes = {{31, "remote-config.fetched", {{"status", "0"}}}, {31, "remote-config.activated", {{"value.x", "2.5"}}}};
  r.complete = true;
  return r;
}

std::string Bytes(const Replay& r) {
  ringfall::testing::TempDir dir;
  std::string error;
  EXPECT_TRUE(WriteReplayFile(r, dir.path() / "r.replay", error)) << error;
  std::ifstream f(dir.path() / "r.replay", std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Compares the first n frames, so a replay cut short can be held against the whole one; callers
// that need equal lengths check that themselves. A failed ASSERT leaves this helper, not the test
// that called it.
void ExpectSameFrames(const std::vector<ReplayFrame>& a, const std::vector<ReplayFrame>& b, size_t n) {
  ASSERT_GE(a.size(), n);
  ASSERT_GE(b.size(), n);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(a[i].deltaTime, b[i].deltaTime) << i;
    ASSERT_EQ(a[i].check, b[i].check) << i;
    ASSERT_EQ(a[i].events.size(), b[i].events.size()) << i;
    for (size_t k = 0; k < a[i].events.size(); ++k) {
      const InputEvent &x = a[i].events[k], &y = b[i].events[k];
      EXPECT_TRUE(x.kind == y.kind && x.finger == y.finger && x.position == y.position && x.key == y.key &&
                  x.width == y.width && x.height == y.height)
          << "frame " << i << " event " << k;
    }
  }
}

}  // namespace

TEST(Replay, WrittenAndReadBackUnchanged) {
  const Replay original = Sample();
  Replay back;
  ReplayReadResult r = ParseReplay(Bytes(original), back);
  ASSERT_EQ(r.status, ReplayReadStatus::Ok) << r.message;
  EXPECT_TRUE(back.complete);
  EXPECT_EQ(back.start.buildId, "test-build");
  EXPECT_EQ(back.start.seed, 77u);
  EXPECT_EQ(back.start.values, original.start.values);
  EXPECT_EQ(back.start.files, original.start.files);
  ASSERT_EQ(back.marks.size(), 3u);
  EXPECT_EQ(back.marks[1].frame, 640);
  EXPECT_EQ(back.marks[1].digest, "level 1 won");
  ASSERT_EQ(back.notes.size(), 2u);
  EXPECT_EQ(back.notes[1].frame, 31);
  EXPECT_EQ(back.notes[1].name, "remote-config.activated");
  EXPECT_EQ(back.notes[1].values, original.notes[1].values);
  ASSERT_EQ(back.frames.size(), original.frames.size());
  ExpectSameFrames(original.frames, back.frames, original.frames.size());
}

// A file cut anywhere (a crash while writing) is read up to its last whole
// record, or refused with a message when even its start is missing; a changed
// byte anywhere is found.
TEST(Replay, CutOrDamagedFilesAreReadSafely) {
  const Replay original = Sample();
  const std::string bytes = Bytes(original);
  // Goes byte by byte up to 200 and then in steps of 37, so the beginning is covered fully and the
  // rest is sampled. The first cut is an empty file.
  for (size_t cut = 0; cut < bytes.size(); cut += (cut < 200 ? 1 : 37)) {
    Replay back;
    ReplayReadResult r = ParseReplay(bytes.substr(0, cut), back);
    if (r.status == ReplayReadStatus::Ok) {
      EXPECT_FALSE(back.complete) << cut;
      EXPECT_EQ(back.start.seed, 77u) << cut;
      // Whatever was kept must match the beginning of the original; how many frames a given cut
      // keeps is not checked.
      ExpectSameFrames(original.frames, back.frames, back.frames.size());
    } else {
      EXPECT_FALSE(r.message.empty()) << cut;
      EXPECT_TRUE(r.status == ReplayReadStatus::NotAReplay || r.status == ReplayReadStatus::Damaged) << cut;
    }
  }
  // Starting at 10 leaves the format version at byte 8 alone, since a raised version is reported
  // as NewerFormat and not as damage.
  for (size_t at = 10; at < bytes.size(); at += 53) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    Replay back;
    ReplayReadResult r = ParseReplay(changed, back);
    // Only a length byte made larger can look like a cut; nothing reads as a whole good file.
    EXPECT_FALSE(r.status == ReplayReadStatus::Ok && back.complete) << at;
    if (r.status == ReplayReadStatus::Damaged) {
      EXPECT_NE(r.message.find("damaged"), std::string::npos);
    }
  }
}

TEST(Replay, ForeignAndNewerFilesAreRefused) {
  std::string bytes = Bytes(Sample());
  Replay back;
  EXPECT_EQ(ParseReplay("", back).status, ReplayReadStatus::NotAReplay);
  EXPECT_EQ(ParseReplay("{\"level\": 3}", back).status, ReplayReadStatus::NotAReplay);
  std::string newer = bytes;
  newer[8] = static_cast<char>(kReplayFormatVersion + 1);
  ReplayReadResult r = ParseReplay(newer, back);
  EXPECT_EQ(r.status, ReplayReadStatus::NewerFormat);
  EXPECT_NE(r.message.find("newer"), std::string::npos);
  std::string trailing = bytes + "x";
  EXPECT_EQ(ParseReplay(trailing, back).status, ReplayReadStatus::Damaged);
}

// Recording and playing on an engine: every event fed between two frames, by
// the backend or by code in a frame, reaches the input at the same frame again,
// with the recorded frame times.
TEST(Replay, RecordedInputAndTimesArePlayedAtTheSameFrames) {
  ringfall::testing::TempDir dir;
  const auto file = dir.path() / "run.replay";
  std::vector<std::vector<Touch>> seen;
  std::vector<float> times;
  auto watch = [&](Engine& e) {
    seen.push_back(e.input().Touches());
    times.push_back(e.deltaTime());
  };
  {
    auto script = std::make_unique<HeadlessBackend>(1.0 / 60.0);
    script->TouchDown(3, 0, {10, 20}).TouchMove(5, 0, {12, 25}).TouchUp(9, 0, {12, 25}).Key(4, KeyCode::Space, true);
    // The recording backend takes over the script, so this pointer is good only while the engine
    // that owns both is alive.
    HeadlessBackend* raw = script.get();
    auto writer = std::make_shared<ReplayWriter>();
    // Read by reference as each frame's check value. It is declared before the engine so that it
    // outlives the callback.
    int n = 0;
    EngineOptions opt;
    opt.dataDir = dir.path();
    Engine engine(
        opt, std::make_unique<RecordingBackend>(std::move(script), writer, [&] { return static_cast<uint16_t>(n); }));
    std::string error;
    ReplayStart start;
    start.buildId = "b";
    ASSERT_TRUE(writer->Open(file, start, error)) << error;
    for (n = 0; n < 14; ++n) {
      raw->SetFrameTime(n % 3 == 0 ? 0.05 : 0.016);
      engine.Tick();
      watch(engine);
      if (n == 6) engine.input().FingerDown(1, {300, 400});  // fed in the middle of a run, like the bot
    }
    writer->Close();
  }
  auto replay = std::make_shared<Replay>();
  ASSERT_EQ(ReadReplayFile(file, *replay).status, ReplayReadStatus::Ok);
  ASSERT_EQ(replay->frames.size(), 14u);
  // Move construction leaves both vectors empty, so watch, which refers to them, can fill them
  // again from the second engine.
  std::vector<std::vector<Touch>> recorded = std::move(seen);
  std::vector<float> recordedTimes = std::move(times);
  int n = 0;
  EngineOptions opt;
  opt.dataDir = dir.path();
  auto backend = std::make_unique<ReplayBackend>(replay, nullptr, [&] { return static_cast<uint16_t>(n); });
  ReplayBackend* player = backend.get();
  Engine engine(opt, std::move(backend));
  for (n = 0; !player->Finished(); ++n) {
    engine.Tick();
    watch(engine);
  }
  EXPECT_FALSE(player->FirstDifference());
  ASSERT_EQ(seen.size(), recorded.size());
  EXPECT_EQ(times, recordedTimes);
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_EQ(seen[i].size(), recorded[i].size()) << "frame " << i;
    for (size_t k = 0; k < seen[i].size(); ++k) {
      EXPECT_EQ(seen[i][k].fingerId, recorded[i][k].fingerId);
      EXPECT_EQ(seen[i][k].phase, recorded[i][k].phase) << "frame " << i;
      EXPECT_EQ(seen[i][k].position, recorded[i][k].position);
    }
  }
  // Finger 1 went down after frame 6 and was not lifted, while the script's finger 0 went up, so
  // finger 1 is the one touch that may remain.
  EXPECT_TRUE(engine.input().Touches().empty() || engine.input().Touches()[0].fingerId == 1);
}
