/*
 * Keeps a sound source's settings and mirrors them to a voice that is made only when there is
 * something to play. Setters store the value first and forward it only to a live voice; LiveVoice
 * copies the stored settings into a new one, so changes made while there was no voice are not
 * lost. Play and PlayOneShot pass CanPlay before LiveVoice, so a disabled source never creates a
 * voice.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"

namespace ringfall::platform {

// voice_ is left out and starts empty: a voice cannot be copied, and the copy gets its own slot
// when it first plays.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      pitch_(other.pitch_),
      volume_(other.volume_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_) {}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> value) {
  clip_ = std::move(value);
  if (voice_.Valid()) voice_.SetClip(clip_);
}

void AudioSource::SetPitch(float value) {
  // std::max and std::clamp return a NaN unchanged because comparisons with it are false, so it
  // has to be rejected first.
  if (std::isnan(value)) return;
  pitch_ = std::max(value, 0.f);
  if (voice_.Valid()) voice_.SetPitch(pitch_);
}

void AudioSource::SetVolume(float value) {
  if (std::isnan(value)) return;
  volume_ = std::clamp(value, 0.f, 1.f);
  if (voice_.Valid()) voice_.SetVolume(volume_);
}

void AudioSource::SetLoop(bool value) {
  loop_ = value;
  if (voice_.Valid()) voice_.SetLoop(loop_);
}

Voice* AudioSource::LiveVoice() {
  if (!voice_.Valid()) {
    // First play, or the run's device was replaced: a fresh voice with our settings.
    voice_ = AudioSystem::Current().CreateVoice();
    // With no device the settings stay in the source, and the next play tries again.
    if (!voice_.Valid()) return nullptr;
    voice_.SetClip(clip_);
    voice_.SetPitch(pitch_);
    voice_.SetVolume(volume_);
    voice_.SetLoop(loop_);
  }
  return &voice_;
}

bool AudioSource::CanPlay(const char* what) const {
  if (IsActiveAndEnabled()) return true;
  GameObject* go = gameObject();
  Debug::LogWarning(std::string("AudioSource.") + what + ": cannot play a disabled audio source" +
                    (go ? " on '" + go->name() + "'" : std::string()));
  return false;
}

void AudioSource::Play() {
  if (!clip_ || !CanPlay("Play")) return;
  if (Voice* v = LiveVoice()) v->Play();
}

void AudioSource::Stop() {
  if (voice_.Valid()) voice_.Stop();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Debug::LogWarning("AudioSource.PlayOneShot was called with a null clip");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  if (Voice* v = LiveVoice()) v->PlayOneShot(std::move(oneShot), volumeScale);
}

bool AudioSource::isPlaying() const { return voice_.IsPlaying(); }

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Assigning an empty voice makes the old one release its slot now rather than in the destructor.
void AudioSource::OnDestroy() { voice_ = Voice{}; }

void AudioSource::OnApplicationPause(bool paused) {
  // Every running source hears the pause; the first one holds the whole run's sound.
  if (!Engine::HasCurrent()) return;
  // Find, unlike Current, does not create the system, so a pause opens no device for a silent run.
  if (AudioSystem* system = AudioSystem::Find(Engine::Current())) system->SetPaused(paused);
}

// Declared with the other tweens; lives here so the tween facility needs no sound.
Tween Tween::Fade(AudioSource* source, float to, float duration) {
  if (!source) return Tween{};
  return Tween::Float(
      source, [source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, to, duration);
}

}  // namespace ringfall::platform
