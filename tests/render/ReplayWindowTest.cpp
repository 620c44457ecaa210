#include <gtest/gtest.h>

#include <set>

#include "studio/Replays.h"
#include "app/Session.h"
#include "content/GameContent.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "support/OffscreenGame.h"

using namespace ringfall;
using namespace ringfall::platform;

namespace {

// A window run, every frame of it recorded.
class ReplayWindow : public ringfall::testing::OffscreenTest {
 protected:
  ReplayWindow() {
    seed = 21;
    window.width = 270;
    window.height = 480;
    window.fixedFrameTime = 0.0;  // paced by the clock
  }
  std::unique_ptr<Backend> MakeBackend(EngineOptions& options) override {
    auto inner = OffscreenTest::MakeBackend(options);
    return inner ? recorder.Wrap(std::move(inner)) : nullptr;
  }
  studio::RunRecorder recorder;
  ringfall::testing::TempDir files;  // the recording, beside the data folder
};

}  // namespace

// A run drawn in the (offscreen) window, paced by the clock so that its frame
// times vary, plays back headless to the same checksums and digests.
TEST_F(ReplayWindow, AWindowRunReplaysHeadless) {
  const auto file = files.path() / "window.replay";
  Restart();
  ASSERT_NE(engine, nullptr);
  content::RegisterGameContent(*engine);
  std::string error;
  ASSERT_TRUE(recorder.Begin(*engine, file, error)) << error;
  app::Session::Begin(true);
  for (int i = 0; i < 300; ++i) engine->Tick();
  recorder.Finish();
  engine.reset();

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
