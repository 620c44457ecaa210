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
  device.reset();  // before the log goes back: closing may still report
  UnrouteAudioLog();
}

AudioSystem& AudioSystem::Of(Engine& engine) {
  if (AudioSystem* existing = Find(engine)) return *existing;
  // The log is routed before the device opens, so a failed open reports in the engine log.
  AudioSystem& made = engine.SetModule(std::unique_ptr<AudioSystem>(new AudioSystem(engine)));
  made.device = engine.backend().IsHeadless() ? AudioDevice::OpenSilent() : AudioDevice::Open();
  if (!made.device) Debug::LogError("audio: no sound device could be opened; the game runs without sound");
  return made;
}

AudioSystem& AudioSystem::UseDevice(Engine& engine, std::unique_ptr<AudioDevice> device) {
  AudioSystem* system = Find(engine);
  if (!system) system = &engine.SetModule(std::unique_ptr<AudioSystem>(new AudioSystem(engine)));
  system->device = std::move(device);
  if (system->device) system->device->SetPaused(system->paused);
  return *system;
}

Voice AudioSystem::CreateVoice() { return device ? device->CreateVoice() : Voice{}; }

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
