#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "support/Clips.h"
#include "support/EngineFixture.h"
#include "support/WallClock.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::EngineTest;
using ringfall::testing::MakeColourClip;
using ringfall::testing::NearColour;
using ringfall::testing::TickUntil;

namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

class VideoTest : public EngineTest {
 protected:
  VideoPlayer* NewPlayer() { return CreateObject("Player")->AddComponent<VideoPlayer>(); }
  Color Centre(const VideoPlayer& p) const {
    const Texture2D& t = *p.texture();
    return t.GetPixel(t.width() / 2, t.height() / 2);
  }
  void Play(const VideoPlayer& p, int frames) { ringfall::testing::StepWithVideo(*engine, p, frames); }
  std::filesystem::path Clip() {
    auto file = dir.path() / "rgb.mp4";
    EXPECT_TRUE(MakeColourClip(file, {kRed, kGreen, kBlue}));
    return file;
  }
};

TEST_F(VideoTest, DecoderGivesEveryFrameInOrderWithItsColour) {
  auto file = Clip();
  std::string error;
  auto d = VideoDecoder::Open(file, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->info().width, 64);
  EXPECT_NEAR(d->info().frameRate, 10.0, 1e-6);
  VideoFrame f;
  std::vector<Color> seen;
  double last = -1;
  while (d->Next(f)) {
    EXPECT_GT(f.time, last);
    last = f.time;
    seen.push_back({f.rgba[0] / 255.f, f.rgba[1] / 255.f, f.rgba[2] / 255.f, 1});
  }
  EXPECT_TRUE(d->error().empty()) << d->error();
  // The encoder writes a repeated picture as an empty frame, and the last one may decode to nothing.
  ASSERT_GE(seen.size(), 14u);
  ASSERT_LE(seen.size(), 15u);
  EXPECT_TRUE(NearColour(seen[2], kRed));
  EXPECT_TRUE(NearColour(seen[7], kGreen));
  EXPECT_TRUE(NearColour(seen[12], kBlue));
}

TEST_F(VideoTest, PreparedClipPlaysItsColoursLoopsAndStops) {
  VideoPlayer* p = NewPlayer();
  ASSERT_TRUE(p->SetClip(std::make_shared<VideoClip>(Clip())));
  p->Prepare();
  EXPECT_FALSE(p->isPrepared());  // decoding runs off the main thread
  ASSERT_TRUE(TickUntil(*engine, [&] { return p->isPrepared(); }));
  EXPECT_TRUE(NearColour(Centre(*p), kRed));
  EXPECT_FALSE(p->isPlaying());
  // Waiting to play, the worker decodes only a few pictures ahead.
  ASSERT_TRUE(TickUntil(*engine, [&] { return p->queuedFrames() >= size_t{VideoPlayer::kFramesAhead} - 1; }));
  for (int i = 0; i < 20; ++i) {
    engine->Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LE(p->decodedFrames(), size_t{VideoPlayer::kFramesAhead} + 1);  // the one shown and those ahead
  EXPECT_EQ(p->frame(), 0);

  p->Play();
  Play(*p, 36);  // 0.6 s: the green part
  EXPECT_TRUE(p->isPlaying());
  EXPECT_TRUE(NearColour(Centre(*p), kGreen));
  Play(*p, 30);  // 1.1 s: blue
  EXPECT_TRUE(NearColour(Centre(*p), kBlue));
  Play(*p, 30);  // 1.6 s: past the 1.5 s end, looped to red
  EXPECT_TRUE(p->isPlaying());
  EXPECT_TRUE(NearColour(Centre(*p), kRed));
  EXPECT_LT(p->time(), 0.5);
  Play(*p, 36);  // and on through the second pass
  EXPECT_TRUE(NearColour(Centre(*p), kGreen));
  EXPECT_GT(p->decodedFrames(), 15u);

  p->Stop();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->isPrepared());
  EXPECT_EQ(p->frame(), 0);
  EXPECT_TRUE(NearColour(Centre(*p), kRed));
  Play(*p, 10);
  EXPECT_EQ(p->frame(), 0);
  p->Play();
  Play(*p, 36);  // from the start again
  EXPECT_TRUE(NearColour(Centre(*p), kGreen));
  EXPECT_NEAR(p->time(), 0.6, 0.02);
  p->Stop();

  p->isLooping = false;
  p->Play();
  Play(*p, 80);
  EXPECT_TRUE(NearColour(Centre(*p), kBlue));
  Play(*p, 20);  // past the end: it stops on the last picture
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->decodeFinished());
}

TEST_F(VideoTest, MissingOrDamagedSourcesFailWithoutPreparing) {
  auto damaged = dir.path() / "damaged.mp4";
  std::string bytes(4000, '\x42');
  Files::WriteText(damaged, bytes);
  auto cut = dir.path() / "cut.mp4";
  auto whole = Files::ReadText(Clip());
  ASSERT_TRUE(whole);
  Files::WriteText(cut, whole->substr(0, 200));
  LogCapture log;
  for (const auto& path : {dir.path() / "none.mp4", damaged, cut}) {
    VideoPlayer* p = NewPlayer();
    ASSERT_TRUE(p->SetUrl(path.string()));
    p->Prepare();
    ASSERT_TRUE(TickUntil(*engine, [&] { return p->failed(); })) << path;
    EXPECT_FALSE(p->isPrepared()) << path;
    EXPECT_FALSE(p->error().empty()) << path;
    p->Play();
    EXPECT_FALSE(p->isPlaying()) << path;
  }
  VideoPlayer* none = NewPlayer();
  EXPECT_FALSE(none->SetUrl(""));
  none->Prepare();
  EXPECT_TRUE(none->failed());
}

// A clip past the caps is refused when opened, before a picture is decoded: a
// file of a few megabytes can claim pictures of hundreds.
TEST_F(VideoTest, ClipsPastTheSizeOrRateCapsAreRefusedBeforeDecoding) {
  const struct {
    const char* what;
    ClipSpec spec;
  } cases[] = {
      {"a side past the cap", {VideoDecoder::kMaxSourceSide + 16, 16, 25, 2, 200'000}},
      {"more pixels than the cap", {4096, 2176, 25, 1, 200'000}},
      {"a frame rate past the cap", {16, 16, 240, 4, 200'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = dir.path() / "big.mkv";
    std::string error;
    ASSERT_TRUE(WriteClip(file, c.spec, [](int, std::vector<uint8_t>& rgba) { std::fill(rgba.begin(), rgba.end(), 90); },
                          &error))
        << error;
    error.clear();
    EXPECT_EQ(VideoDecoder::Open(file, &error), nullptr);
    EXPECT_NE(error.find("a clip may"), std::string::npos) << error;
  }
  ClipSpec within{1920, 1080, 60, 1, 200'000};
  auto file = dir.path() / "within.mkv";
  ASSERT_TRUE(WriteClip(file, within, [](int, std::vector<uint8_t>& rgba) { std::fill(rgba.begin(), rgba.end(), 9); }));
  EXPECT_NE(VideoDecoder::Open(file), nullptr) << "a full-HD clip at 60 frames a second plays";
}

TEST_F(VideoTest, DestroyingAPreparingPlayerDropsItsFrames) {
  VideoPlayer* p = NewPlayer();
  p->SetClip(std::make_shared<VideoClip>(Clip()));
  p->Prepare();
  Destroy(p->gameObject());
  Frames(5);  // frames posted for the gone player are dropped, not delivered to freed memory
  SUCCEED();
}

}  // namespace
