// Playback: a backend that feeds a replay's frames and checks the game against it.
#include <algorithm>

#include "platform/replay/Replay.h"

namespace ringfall::platform {

// ---- playing ----

ReplayBackend::ReplayBackend(std::shared_ptr<const Replay> replay, std::unique_ptr<Backend> inner,
                             std::function<uint16_t()> check)
    : replay_(std::move(replay)), inner_(std::move(inner)), check_(std::move(check)) {}

// The hook set in Attach captures `this`, so it has to come off before the object goes. If Attach
// never ran, the fields are still null and 0 and there is nothing to remove.
ReplayBackend::~ReplayBackend() {
  if (engine_ && hook_) engine_->RemoveHook(hook_);
}

void ReplayBackend::Attach(Engine& engine) {
  if (inner_) inner_->Attach(engine);
  engine_ = &engine;
  // Only this hook moves `played_` on, so FrameDelta and PollInput read the same recorded frame
  // until the frame ends.
  hook_ = engine.AddEndOfFrameHook([this] {
    if (Finished()) return;
    const ReplayFrame& f = replay_->frames[static_cast<size_t>(played_)];
    uint16_t now = check_ ? check_() : 0;
    if (now != f.check)
      Differs(played_, "the game's state after frame " + std::to_string(played_) + " is not the recorded one");
    ++played_;
  });
}

double ReplayBackend::FrameDelta(double targetFrameTime) {
  if (inner_) inner_->FrameDelta(targetFrameTime);  // a window keeps its pace
  // Past the last recorded frame the index below would be out of range, so the delta time is 0
  // from then on.
  if (Finished()) return 0.0;
  return replay_->frames[static_cast<size_t>(played_)].deltaTime;
}

void ReplayBackend::PollInput(InputState& input) {
  if (inner_) inner_->PollInput(scratch_);  // the window's own events (closing it) still count
  if (Finished()) return;
  for (const InputEvent& e : replay_->frames[static_cast<size_t>(played_)].events) input.Apply(e);
}

void ReplayBackend::Present(Engine& engine) {
  if (inner_) inner_->Present(engine);
}

bool ReplayBackend::QuitRequested() const { return Finished() || (inner_ && inner_->QuitRequested()); }

bool ReplayBackend::CheckMark(const std::string& digest) {
  ++marksChecked_;
  if (nextMark_ >= replay_->marks.size()) {
    Differs(played_, "at frame " + std::to_string(played_) + " the game reached '" + digest +
                         "', where the recording has no more digests");
    return false;
  }
  // The mark is used up even when it differs, so the next call compares with the one after it.
  const ReplayMark& m = replay_->marks[nextMark_++];
  if (m.frame != played_ || m.digest != digest) {
    // The earlier of the two frames counts: a mark recorded at 100 but reached at 120 is reported
    // at 100.
    Differs(std::min(m.frame, played_), "recorded '" + m.digest + "' at frame " + std::to_string(m.frame) +
                                            ", replayed '" + digest + "' at frame " + std::to_string(played_));
    return false;
  }
  return true;
}

// Keeps the lowest frame, not the first report: with 120 held, a report for 100 replaces it, and a
// second one for 100 is dropped with its note.
void ReplayBackend::Differs(int frame, std::string note) {
  if (firstDifference_ && *firstDifference_ <= frame) return;
  firstDifference_ = frame;
  note_ = std::move(note);
}

}  // namespace ringfall::platform
