#pragma once
// A component that plays sound: a clip of its own (played, stopped, looped) and
// any number of overlapping one-shots, all at the source's pitch and volume.
//
//   auto* source = obj->AddComponent<AudioSource>();
//   source->SetClip(Engine::Current().resources().LoadShared<AudioClip>("Sounds/fire"));
//   source->SetLoop(true);
//   source->Play();
//
// The source plays through the engine's AudioSystem, which it opens the first
// time it has something to play unless the game's start-up opened it ahead. A disabled or inactive source plays nothing;
// disabling it stops it. It costs nothing per frame.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Voice.h"
#include "platform/scene/Component.h"

namespace ringfall::platform {

class AudioSource : public Behaviour {
  RF_COMPONENT(AudioSource)
 public:
  AudioSource() = default;
  // A copy has the settings (clip, pitch, volume, loop, play on awake) but plays nothing.
  AudioSource(const AudioSource& other);

  // Setting a clip stops the source's own clip (not its one-shots). Null clears it.
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<const AudioClip> clip);

  // Playback speed, applied at once to everything the source is playing:
  // 2 sounds an octave up and twice as fast. Negative values count as 0; NaN is ignored.
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);

  // Linear gain in [0, 1] (values outside are clamped; NaN is ignored).
  float volume() const { return volume_; }
  void SetVolume(float volume);

  // Whether the source's own clip loops; takes effect at once, even while playing.
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  // Play the clip each time the source becomes enabled and active. Off by default.
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

  // Plays the clip from its start, restarting it when it is already playing.
  // No clip: nothing. Disabled or inactive: a warning, nothing.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // Plays `clip` once at `volumeScale` times the volume, over whatever the
  // source is playing; nothing is cut off. Null clip, or a disabled or inactive
  // source: a warning, nothing.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);

  // True while the clip or any one-shot of this source is sounding (also while
  // the application is paused with it).
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  // The voice on the current device, made (with the source's settings) when
  // there is something to play; null when there is no sound.
  Voice* LiveVoice();
  bool CanPlay(const char* what) const;

  std::shared_ptr<const AudioClip> clip_;
  float pitch_ = 1.f;
  float volume_ = 1.f;
  bool loop_ = false;
  bool playOnAwake_ = false;
  Voice voice_;
};

}  // namespace ringfall::platform
