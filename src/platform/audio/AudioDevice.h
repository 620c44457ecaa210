#pragma once
// The sound output of the process: one OpenAL device and context, the OpenAL
// buffers of the clips it has played, and a pool of sources shared by every voice.
// Main thread only.
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/Voice.h"

namespace ringfall::platform {

namespace detail {
struct DeviceState;
struct OpenedDevice;
}  // namespace detail

class PendingAudioDevice;

enum class AudioOutput {
  System,    // the system's default output: sound is heard
  Silent,    // no output: sound is mixed into nothing, in step with Update
  Loopback,  // no output: sound is mixed only by Render, for tests
};

class AudioDevice {
 public:
  // Opens the system's default output. Without one (no sound card) it logs one
  // warning and opens a Silent device instead. Null only when even that fails,
  // which the caller treats as "no sound" (voices made without a device are inert).
  static std::unique_ptr<AudioDevice> Open();
  // A device that never touches the system's sound: time moves with Update.
  static std::unique_ptr<AudioDevice> OpenSilent();
  // A device mixed only on request, into memory, as 32-bit float frames of
  // `channels` (1 or 2) samples at `sampleRate`. Null when it cannot be made.
  static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate = 44100, int channels = 1);
  // The device of `output` (as Open, OpenSilent or OpenLoopback with its defaults
  // make it), opened on a thread of its own while the caller goes on: opening
  // takes milliseconds, most of them the first time in the process, when the
  // sound library loads its backends' libraries (two dozen where PulseAudio and
  // JACK are installed).
  static std::unique_ptr<PendingAudioDevice> OpenInBackground(AudioOutput output);

  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  // Stops every sound. Voices that outlive the device become inert.
  ~AudioDevice();

  AudioOutput Output() const;
  int SampleRate() const;
  // Samples per frame of Render (a System device reports its usual stereo).
  int OutputChannels() const;

  // A new voice: stopped, no clip, pitch 1, volume 1, no loop.
  Voice CreateVoice();

  // Once per frame: hands the sources of finished one-shots back to the pool and
  // frees the buffers of clips nobody holds any more. A Silent device also mixes
  // `deltaSeconds` of sound (at most one second per call), so sounds end on time.
  void Update(float deltaSeconds);

  // Pauses (true) or resumes all sound, e.g. while the application is in the background.
  void SetPaused(bool paused);
  bool Paused() const;

  // Mixes the next `frames` frames and returns them interleaved. Loopback and
  // Silent devices only; a System device returns nothing.
  std::vector<float> Render(int frames);

  // Sources currently playing one-shots, and clips with an uploaded buffer.
  std::size_t ActiveOneShots() const;
  std::size_t CachedBuffers() const;

 private:
  friend class PendingAudioDevice;
  explicit AudioDevice(std::shared_ptr<detail::DeviceState> state);
  static std::unique_ptr<AudioDevice> Made(std::shared_ptr<detail::DeviceState> state);
  std::shared_ptr<detail::DeviceState> state;
};

// A device being opened by AudioDevice::OpenInBackground (in the browser, which
// has no threads, it is open at once). Main thread only, as the device it makes.
class PendingAudioDevice {
 public:
  PendingAudioDevice(const PendingAudioDevice&) = delete;
  PendingAudioDevice& operator=(const PendingAudioDevice&) = delete;
  // Waits for the opening to end; a device that was never taken is closed.
  ~PendingAudioDevice();

  // The device, once open (waits for it until then): what Open, OpenSilent or
  // OpenLoopback would have given, their messages logged now, on this thread.
  // Null when it could not be opened, and on every call after the first.
  std::unique_ptr<AudioDevice> Take();

 private:
  friend class AudioDevice;
  explicit PendingAudioDevice(AudioOutput output);
  std::unique_ptr<detail::OpenedDevice> opened;  // written by the worker until it ends
  std::thread worker;
};

}  // namespace ringfall::platform
