// Recording: a backend that writes every frame of another one into a replay.
#include "platform/replay/Replay.h"

namespace ringfall::platform {

// ---- recording ----

RecordingBackend::RecordingBackend(std::unique_ptr<Backend> inner, std::shared_ptr<ReplayWriter> writer,
                                   std::function<uint16_t()> check)
    : inner_(inner ? std::move(inner) : std::make_unique<HeadlessBackend>()),
      writer_(std::move(writer)),
      check_(std::move(check)) {}

RecordingBackend::~RecordingBackend() {
  if (input_) input_->SetObserver(nullptr);
  if (engine_ && hook_) engine_->RemoveHook(hook_);
}

void RecordingBackend::Attach(Engine& engine) {
  inner_->Attach(engine);
  engine_ = &engine;
  input_ = &engine.input();
  // The size the run starts at, then every event as it is fed.
  pending_.push_back({InputEvent::Kind::ScreenSize, 0, {}, {}, input_->screenWidth(), input_->screenHeight()});
  input_->SetObserver([this](const InputEvent& e) { pending_.push_back(e); });
  hook_ = engine.AddEndOfFrameHook([this] {
    frame_.check = check_ ? check_() : 0;
    writer_->AddFrame(frame_);
    frame_ = ReplayFrame{};
  });
}

double RecordingBackend::FrameDelta(double targetFrameTime) {
  frame_.deltaTime = inner_->FrameDelta(targetFrameTime);
  return frame_.deltaTime;
}

void RecordingBackend::PollInput(InputState& input) {
  // Everything fed since the last frame's input was read comes into this frame.
  inner_->PollInput(input);
  frame_.events = std::move(pending_);
  pending_.clear();
}

}  // namespace ringfall::platform
