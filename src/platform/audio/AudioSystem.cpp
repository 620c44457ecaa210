#include "platform/audio/AudioSystem.h"

#include <string>
#include <utility>

#include "platform/audio/AudioLog.h"
#include "platform/log/Debug.h"

namespace ringfall::platform {

namespace {

// Several engines can be alive at once (tests nest them); the sound layer's
// messages go to the engine log while any of them has sound.
int g_routedSystems = 0;
AudioLogSink g_sinkBefore;

void RouteAudioLog() {
  if (g_routedSystems++ > 0) return;
  g_sinkBefore = SetAudioLogSink([](AudioLogLevel level, std::string_view message) {
    std::string line = "audio: ";
    line += message;
    switch (level) {
      case AudioLogLevel::Info:
        Debug::Log(line);
        break;
      case AudioLogLevel::Warning:
        Debug::LogWarning(line);
        break;
      case AudioLogLevel::Error:
        Debug::LogError(line);
        break;
    }
  });
}

void UnrouteAudioLog() {
  if (--g_routedSystems > 0) return;
  SetAudioLogSink(std::exchange(g_sinkBefore, {}));
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine_) : engine(engine_) {
  RouteAudioLog();
  hook = engine.AddEndOfFrameHook([this] { EndOfFrame(); });
}

AudioSystem::~AudioSystem() {
  engine.RemoveHook(hook);
  if (readyByListener) engine.RemoveSceneLoadedListener(readyByListener);
  // Before the log goes back: closing may still report.
  pending.reset();
  device.reset();
  UnrouteAudioLog();
}

AudioSystem& AudioSystem::Make(Engine& engine) {
  // The log is routed before the device opens, so a failed open reports in the engine log.
  return engine.SetModule(std::unique_ptr<AudioSystem>(new AudioSystem(engine)));
}

AudioOutput AudioSystem::OutputFor(Engine& engine) {
  return engine.backend().IsHeadless() ? AudioOutput::Silent : AudioOutput::System;
}

AudioSystem& AudioSystem::Of(Engine& engine) {
  if (AudioSystem* existing = Find(engine)) {
    existing->TakeOpened();
    return *existing;
  }
  AudioSystem& made = Make(engine);
  made.Keep(OutputFor(engine) == AudioOutput::Silent ? AudioDevice::OpenSilent() : AudioDevice::Open());
  return made;
}

void AudioSystem::OpenAhead(Engine& engine, const std::string& readyBy) {
#ifdef __EMSCRIPTEN__
  // The browser's OpenAL is part of the page and loads no library: its device
  // opens at the first sound.
  static_cast<void>(engine);
  static_cast<void>(readyBy);
  return;
#else
  if (Find(engine)) return;
  AudioSystem& made = Make(engine);
  made.pending = AudioDevice::OpenInBackground(OutputFor(engine));
  if (readyBy.empty()) return;
  made.readyByListener = engine.AddSceneLoadedListener([&made, readyBy](const SceneInfo& scene, const auto&) {
    if (scene.name == readyBy) made.TakeOpened();
  });
#endif
}

AudioSystem& AudioSystem::UseDevice(Engine& engine, std::unique_ptr<AudioDevice> device) {
  AudioSystem* system = Find(engine);
  if (!system) system = &Make(engine);
  system->pending.reset();  // a device still opening is closed unused
  system->device = std::move(device);
  if (system->device) system->device->SetPaused(system->paused);
  return *system;
}

void AudioSystem::TakeOpened() {
  if (readyByListener) {
    engine.RemoveSceneLoadedListener(readyByListener);
    readyByListener = 0;
  }
  if (!pending) return;
  std::unique_ptr<PendingAudioDevice> opening = std::move(pending);
  Keep(opening->Take());
}

void AudioSystem::Keep(std::unique_ptr<AudioDevice> opened) {
  device = std::move(opened);
  if (!device) {
    Debug::LogError("audio: no sound device could be opened; the game runs without sound");
    return;
  }
  if (paused) device->SetPaused(true);
}

AudioDevice* AudioSystem::Device() {
  TakeOpened();
  return device.get();
}

Voice AudioSystem::CreateVoice() {
  TakeOpened();
  return device ? device->CreateVoice() : Voice{};
}

void AudioSystem::SetPaused(bool value) {
  paused = value;
  if (device) device->SetPaused(value);
}

void AudioSystem::EndOfFrame() {
  // Never waits: a silent device mixes the frame's share of sound, the others
  // only recycle finished one-shots.
  if (device) device->Update(engine.unscaledDeltaTime());
}

}  // namespace ringfall::platform
