#pragma once
// One emitter of sound: a clip of its own that it plays, stops and loops, plus any
// number of overlapping one-shots. Pitch and volume apply to all of them.
// A default-constructed voice, or one whose device has gone, accepts every call
// and plays nothing.
#include <cstdint>
#include <memory>

namespace ringfall::platform {

class AudioClip;

namespace detail {
struct DeviceState;
}

class Voice {
 public:
  Voice() = default;
  Voice(Voice&& other) noexcept;
  Voice& operator=(Voice&& other) noexcept;
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  // Stops the voice's sounds, one-shots included, and gives its sources back.
  ~Voice();

  // True while the voice belongs to a live device.
  bool Valid() const;

  // A fresh voice on the same device with this one's clip, pitch, volume and loop, not playing.
  Voice Duplicate() const;

  // Setting a clip stops the voice's own sound (not its one-shots). Null clears it.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  const std::shared_ptr<const AudioClip>& Clip() const { return clip; }

  // Playback speed: 2 plays an octave up and twice as fast. Negative values count as 0.
  void SetPitch(float value);
  float Pitch() const { return pitch; }

  // Linear gain, clamped to [0, 1].
  void SetVolume(float value);
  float Volume() const { return volume; }

  // Whether the voice's own clip loops; takes effect at once, even while playing.
  void SetLoop(bool value);
  bool Loop() const { return loop; }

  // Plays the clip from its start (restarting it when already playing). No clip: nothing.
  void Play();
  // Stops the voice's own sound and every one-shot.
  void Stop();
  // Plays `clip` once at `volumeScale` times the volume, over whatever this voice
  // is already playing; nothing is cut off. Null clip: a warning, nothing played.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);

  // True while the voice's own clip or any of its one-shots is sounding.
  bool IsPlaying() const;

 private:
  friend class AudioDevice;
  Voice(std::weak_ptr<detail::DeviceState> device, std::uint32_t slot);
  void Release();

  std::weak_ptr<detail::DeviceState> device;
  std::uint32_t slot = 0;
  std::shared_ptr<const AudioClip> clip;
  float pitch = 1.f;
  float volume = 1.f;
  bool loop = false;
};

}  // namespace ringfall::platform
