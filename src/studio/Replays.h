#pragma once
// Replays of whole runs of the game:
//   ringfall --record run.replay [other options]     writes one as the run goes
//   ringfall --replay run.replay [--headless]         plays it back and checks it
// A replay holds the build id, the seed, the data folder's save and settings as
// the run found them, the tuning values in effect, every frame's delta time and
// input event, a checksum of the game after every frame and a digest of it at
// the end of every attempt and of the run.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/Engine.h"
#include "platform/replay/Replay.h"

namespace ringfall::studio {

// The id of this build: its version and a hash of its sources and assets.
std::string BuildId();

// A checksum of the game's state now (the attempt's state, score, the tower's
// turn, the ball's height, state and fire), folded to 16 bits.
uint16_t GameChecksum();

// Records a run. Wrap the backend before the engine is made, Begin once the
// engine has its content (before the first frame), Finish after the last frame.
class RunRecorder {
 public:
  ~RunRecorder();
  // The backend recording `inner` (null: a headless one).
  std::unique_ptr<platform::Backend> Wrap(std::unique_ptr<platform::Backend> inner);
  bool Begin(platform::Engine& engine, const std::filesystem::path& file, std::string& error);
  // Writes the run's last digest and closes the file.
  void Finish();
  long long Bytes() const { return writer_->Size(); }
  int Frames() const { return writer_->FrameCount(); }

 private:
  std::shared_ptr<platform::ReplayWriter> writer_ = std::make_shared<platform::ReplayWriter>();
  bool begun_ = false;
};

// `ringfall --replay F [--headless] [--window WxH] [--frames N]`. Returns the exit
// status: 0 when the game matched the recording, 1 when it did not, 2 when the
// file cannot be played (unreadable, damaged, of a newer format or another build).
int RunReplay(const app::CommandLine& cl);

}  // namespace ringfall::studio
