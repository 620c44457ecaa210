/*
 * Stores a voice's settings and forwards playback to its slot in the shared device state. The
 * device is held weakly and locked for the length of a call, so a voice neither keeps a closed
 * device alive nor uses it afterwards. Settings are stored even without a device, and Play passes
 * them all again.
 */
#include "platform/audio/Voice.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/AudioLog.h"
#include "platform/audio/detail/DeviceState.h"

namespace ringfall::platform {

Voice::Voice(std::weak_ptr<detail::DeviceState> device_, std::uint32_t slot_)
    : device(std::move(device_)), slot(slot_) {}

// The source must lose its device, or its destructor would free the slot that now belongs to this
// voice.
Voice::Voice(Voice&& other) noexcept
    : device(std::move(other.device)),
      slot(other.slot),
      clip(std::move(other.clip)),
      pitch(other.pitch),
      volume(other.volume),
      loop(other.loop) {
  other.device.reset();
}

Voice& Voice::operator=(Voice&& other) noexcept {
  if (this != &other) {
    // Gives back the slot held so far before its number is overwritten; the self-assignment test
    // keeps a voice from freeing its own.
    Release();
    device = std::move(other.device);
    other.device.reset();
    slot = other.slot;
    clip = std::move(other.clip);
    pitch = other.pitch;
    volume = other.volume;
    loop = other.loop;
  }
  return *this;
}

Voice::~Voice() { Release(); }

void Voice::Release() {
  if (auto d = device.lock()) d->FreeSlot(slot);
  // Makes a second Release do nothing, so a slot is freed once.
  device.reset();
}

bool Voice::Valid() const { return !device.expired(); }

// Takes a new slot, so the two voices play and stop independently. Without a live device the copy
// still carries the settings.
Voice Voice::Duplicate() const {
  Voice copy;
  if (auto d = device.lock()) copy = Voice(device, d->NewSlot());
  copy.clip = clip;
  copy.pitch = pitch;
  copy.volume = volume;
  copy.loop = loop;
  return copy;
}

void Voice::SetClip(std::shared_ptr<const AudioClip> value) {
  // Setting the same clip again returns before the device is told, so it does not interrupt
  // playback.
  if (value == clip) return;
  clip = std::move(value);
  if (auto d = device.lock()) d->SetClip(slot);
}

void Voice::SetPitch(float value) {
  if (std::isnan(value)) return;
  pitch = std::max(value, 0.f);
  if (auto d = device.lock()) d->Apply(slot, pitch, volume);
}

void Voice::SetVolume(float value) {
  if (std::isnan(value)) return;
  volume = std::clamp(value, 0.f, 1.f);
  if (auto d = device.lock()) d->Apply(slot, pitch, volume);
}

void Voice::SetLoop(bool value) {
  loop = value;
  if (auto d = device.lock()) d->SetLoop(slot, loop);
}

void Voice::Play() {
  if (!clip) return;
  if (auto d = device.lock()) d->Play(slot, clip, pitch, volume, loop);
}

void Voice::Stop() {
  if (auto d = device.lock()) d->Stop(slot);
}

void Voice::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    AudioLog(AudioLogLevel::Warning, "a one-shot was asked to play no clip");
    return;
  }
  // NaN and negative scales become silence. There is no upper limit here, so a scale of 2 reaches
  // the device as 2.
  if (std::isnan(volumeScale)) volumeScale = 0.f;
  if (auto d = device.lock()) d->PlayOneShot(slot, oneShot, pitch, volume, std::max(volumeScale, 0.f));
}

bool Voice::IsPlaying() const {
  auto d = device.lock();
  return d && d->IsPlaying(slot);
}

}  // namespace ringfall::platform
