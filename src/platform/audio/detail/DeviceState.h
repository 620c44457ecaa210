#pragma once
// What an AudioDevice owns on the OpenAL side. Only the audio .cpp files see this.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLog.h"

namespace ringfall::platform {
class AudioClip;
}

namespace ringfall::platform::detail {

// The library's side of opening a device: calls on the device being opened only,
// which OpenAL makes safe on any thread. Nothing is logged yet and no context is
// made current, so the opening can run on a thread of its own.
struct OpenedDevice {
  ALCdevice* device = nullptr;    // with its context, or neither
  ALCcontext* context = nullptr;
  AudioOutput output = AudioOutput::Silent;
  int channels = 0;
  struct Message {
    AudioLogLevel level;
    std::string text;
  };
  std::vector<Message> messages;  // what went wrong, in order, for the log
};

// A System device falls back to a Silent one, as AudioDevice::Open says.
OpenedDevice OpenAl(AudioOutput output, int sampleRate = 44100, int channels = 1);
// On the main thread: logs the messages and finishes the device (null when none opened).
std::shared_ptr<DeviceState> Finish(OpenedDevice opened);
// Closes a device that was opened but never finished.
void Close(OpenedDevice& opened);

struct OneShot {
  ALuint source = 0;
  std::shared_ptr<const AudioClip> clip;  // keeps the attached buffer alive
  float volumeScale = 1.f;
  std::uint64_t order = 0;  // start order, oldest first when sources run out
};

struct VoiceSlot {
  bool used = false;
  ALuint main = 0;                            // 0 until the voice first plays
  std::shared_ptr<const AudioClip> attached;  // clip whose buffer is on `main`
  std::vector<OneShot> oneShots;
};

struct CachedBuffer {
  std::weak_ptr<const AudioClip> clip;
  ALuint buffer = 0;
};

struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  AudioOutput output = AudioOutput::Silent;
  int sampleRate = 0;
  int channels = 0;
  bool floatBuffers = false;  // AL_EXT_FLOAT32: float clips upload as they are

  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALCDEVICEPAUSESOFT devicePause = nullptr;
  LPALCDEVICERESUMESOFT deviceResume = nullptr;
  bool canCheckConnection = false;

  bool paused = false;
  // Silent devices mix nothing: the sources that play keep their place in their clip
  // here, in seconds, and are stopped when they reach its end.
  struct SilentPlay {
    double position = 0;
    double length = 0;
  };
  std::unordered_map<ALuint, SilentPlay> silentPlays;

  std::vector<VoiceSlot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<ALuint> freeSources;
  std::size_t sourceCount = 0;
  std::size_t maxSources = 0;
  std::uint64_t nextOrder = 1;
  std::unordered_map<std::uint64_t, CachedBuffer> buffers;

  bool warnedNoSource = false;
  bool warnedDisconnected = false;

  DeviceState() = default;
  DeviceState(const DeviceState&) = delete;
  DeviceState& operator=(const DeviceState&) = delete;
  ~DeviceState();

  // Every entry point calls this first: several devices (tests) may share the process.
  void MakeCurrent() const;

  std::uint32_t NewSlot();
  void FreeSlot(std::uint32_t slot);

  void SetClip(std::uint32_t slot);  // the voice's clip changed: stop and detach
  void Apply(std::uint32_t slot, float pitch, float volume);
  void SetLoop(std::uint32_t slot, bool loop);
  void Play(std::uint32_t slot, const std::shared_ptr<const AudioClip>& clip, float pitch, float volume, bool loop);
  void Stop(std::uint32_t slot);
  void PlayOneShot(std::uint32_t slot, const std::shared_ptr<const AudioClip>& clip, float pitch, float volume,
                   float volumeScale);
  bool IsPlaying(std::uint32_t slot) const;

  void Update(float deltaSeconds);
  void RenderInto(float* out, int frames);
  // Silent devices: a source started playing `clip` from its start.
  void StartSilentPlay(ALuint source, const AudioClip& clip);
  void AdvanceSilentPlays(double seconds);
  std::size_t ActiveOneShots() const;

 private:
  ALuint AcquireSource();
  ALuint StealOldestOneShot();
  void ReleaseSource(ALuint source);
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
  void RecycleFinishedOneShots();
  void FreeUnusedBuffers();
};

}  // namespace ringfall::platform::detail
