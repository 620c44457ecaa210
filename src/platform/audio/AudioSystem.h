#pragma once
// The sound of one engine run: its one AudioDevice, opened on first use and
// advanced at the end of every frame by the frame's unscaled time. Owned by the
// engine (an engine module) and closed with it. While one exists, the sound
// layer's messages go to the engine log. Main thread only.
#include <memory>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/Voice.h"
#include "platform/core/Engine.h"

namespace ringfall::platform {

class AudioSystem final : public EngineModule {
 public:
  // The sound of `engine`, made on first use. A headless engine gets the silent
  // device (sound is mixed into nothing, in step with the frames); any other
  // gets the system's output, or the silent device after one warning when there
  // is none.
  static AudioSystem& Of(Engine& engine);
  static AudioSystem& Current() { return Of(Engine::Current()); }
  // The sound of `engine` if it has been made; never makes it.
  static AudioSystem* Find(const Engine& engine) { return engine.FindModule<AudioSystem>(); }
  // Makes `engine` sound through `device` from now on (tests: a loopback device).
  // Voices of the device it had go quiet; audio sources make new ones when they
  // next play. A null device means no sound at all.
  static AudioSystem& UseDevice(Engine& engine, std::unique_ptr<AudioDevice> device);

  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  ~AudioSystem() override;

  // Null when no device could be opened.
  AudioDevice* Device() const { return device.get(); }
  // A new voice on the device; an inert one when there is no device.
  Voice CreateVoice();

  // Holds (true) or resumes every sound of the run, e.g. while the application is paused.
  void SetPaused(bool paused);
  bool Paused() const { return paused; }

 private:
  explicit AudioSystem(Engine& engine);
  void EndOfFrame();

  Engine& engine;
  std::unique_ptr<AudioDevice> device;
  int hook = 0;
  bool paused = false;
};

}  // namespace ringfall::platform
