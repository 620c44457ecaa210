#include <gtest/gtest.h>

#include <set>

#include "app/Session.h"
#include "content/GameContent.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "studio/Replays.h"
#include "support/EngineFixture.h"

using namespace ringfall;
using namespace ringfall::platform;

// A run drawn in the (offscreen) window, paced by the clock so that its frame
// times vary, plays back headless to the same checksums and digests.
TEST(ReplayWindow, AWindowRunReplaysHeadless) {
  ringfall::testing::TempDir dir;
  const auto file = dir.path() / "window.replay";
  {
    UseOffscreenVideo();
    SdlOptions win;
    win.hidden = true;
    win.width = 270;
    win.height = 480;
    std::string error;
    auto window = MakeSdlBackend(win, &error);
    ASSERT_TRUE(window) << error;
    studio::RunRecorder recorder;
    EngineOptions opt;
    opt.seed = 21;
    opt.headless = false;
    opt.dataDir = dir.path() / "data";
    Engine engine(opt, recorder.Wrap(std::move(window)));
    content::RegisterGameContent(engine);
    ASSERT_TRUE(recorder.Begin(engine, file, error)) << error;
    app::Session::Begin(true);
    for (int i = 0; i < 300; ++i) engine.Tick();
    recorder.Finish();
  }
  Replay replay;
  ASSERT_EQ(ReadReplayFile(file, replay).status, ReplayReadStatus::Ok);
  std::set<double> times;
  for (auto& f : replay.frames) times.insert(f.deltaTime);
  EXPECT_GT(times.size(), 3u) << "the window's frame times should vary";

  app::CommandLine cl;
  cl.replay = file.string();
  cl.headless = true;
  ::testing::internal::CaptureStdout();
  int rc = studio::RunReplay(cl);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("300 frames played"), std::string::npos) << out;
}
