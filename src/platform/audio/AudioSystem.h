#pragma once
// The sound of one engine run: its one AudioDevice, opened ahead (by the game's
// start-up) or else on first use, and advanced at the end of every frame by the
// frame's unscaled time. Owned by the engine (an engine module) and closed with
// it. While one exists, the sound layer's messages go to the engine log. Main
// thread only.
#include <memory>
#include <string>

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
  // Starts opening the sound of `engine` on a thread of its own, unless it has
  // its sound already: opening takes milliseconds, mostly the sound library
  // loading its backends, and the caller goes on meanwhile. The device is taken,
  // waiting for it if it is not open yet, at the first use of the sound (Of,
  // Current) or once the scene `readyBy` (if any) has loaded, whichever is first.
  // Nothing in the browser, whose sound library is part of the page.
  static void OpenAhead(Engine& engine, const std::string& readyBy = {});
  // The sound of `engine` if it has been made (perhaps still opening); never makes it.
  static AudioSystem* Find(const Engine& engine) { return engine.FindModule<AudioSystem>(); }
  // Makes `engine` sound through `device` from now on (tests: a loopback device).
  // Voices of the device it had go quiet; audio sources make new ones when they
  // next play. A null device means no sound at all.
  static AudioSystem& UseDevice(Engine& engine, std::unique_ptr<AudioDevice> device);

  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  ~AudioSystem() override;

  // Null when no device could be opened. Takes a device still opening, as Of does.
  AudioDevice* Device();
  // The device OpenAhead started is not taken yet (it may be open by now).
  bool Opening() const { return pending != nullptr; }
  // A new voice on the device; an inert one when there is no device.
  Voice CreateVoice();

  // Holds (true) or resumes every sound of the run, e.g. while the application is paused.
  void SetPaused(bool paused);
  bool Paused() const { return paused; }

 private:
  explicit AudioSystem(Engine& engine);
  static AudioSystem& Make(Engine& engine);
  // The device that `engine`'s backend sounds through.
  static AudioOutput OutputFor(Engine& engine);
  // Waits for the device OpenAhead started, if any, and keeps it.
  void TakeOpened();
  void Keep(std::unique_ptr<AudioDevice> opened);
  void EndOfFrame();

  Engine& engine;
  std::unique_ptr<PendingAudioDevice> pending;
  int readyByListener = 0;
  std::unique_ptr<AudioDevice> device;
  int hook = 0;
  bool paused = false;
};

}  // namespace ringfall::platform
