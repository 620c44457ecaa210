#include "services/SoundManager.h"

#include <utility>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "player/Preference.h"

namespace ringfall {

using platform::AudioClip;
using platform::AudioSource;
using platform::Debug;
using platform::Tween;

namespace {
constexpr float FireFadeIn = 0.3f;
constexpr float FireFadeOut = 1.f;
}  // namespace

void SoundManager::Awake() {
  // An object authored with three or more sources uses its first three; any
  // other gets three new ones (the one or two it had are left alone).
  std::vector<AudioSource*> sources = gameObject()->GetComponents<AudioSource>();
  const bool made = sources.size() <= 2;
  if (made) {
    sources.clear();
    for (int i = 0; i < 3; ++i) sources.push_back(gameObject()->AddComponent<AudioSource>());
  }
  sfxAS = sources[0];
  musicAS = sources[1];
  fireAS = sources[2];
  if (!made) return;
  // Nobody authored the fire source: give it the loop, silent until PlayFire fades it in.
  const std::string firePath = resourceFolder + "/fire";
  if (auto clip = platform::Engine::Current().resources().LoadShared<AudioClip>(firePath)) {
    fireAS->SetClip(std::move(clip));
  } else {
    Debug::LogError(firePath + " not exist");
  }
  fireAS->SetLoop(true);
  fireAS->SetVolume(0.f);
}

void SoundManager::RemapReferences(const platform::Remapper& remap) {
  remap(sfxAS);
  remap(musicAS);
  remap(fireAS);
}

bool SoundManager::SfxOn() {
  const Preference* preference = Preference::Instance();
  return preference && preference->SfxOn();
}

bool SoundManager::MusicOn() {
  const Preference* preference = Preference::Instance();
  return preference && preference->MusicOn();
}

SoundManager::ClipCache& SoundManager::Dict() {
  if (!dict) dict.emplace();
  return *dict;
}

void SoundManager::Serialize() { Dict(); }

std::shared_ptr<const AudioClip> SoundManager::Lookup(const std::string& key, bool& loadedNow) {
  loadedNow = false;
  ClipCache& cache = Dict();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const std::string path = resourceFolder + "/" + key;
  std::shared_ptr<const AudioClip> clip = platform::Engine::Current().resources().LoadShared<AudioClip>(path);
  if (!clip) {
    // Not remembered: the next call tries the resources again.
    Debug::LogError(path + " not exist");
    return nullptr;
  }
  cache.emplace(key, clip);
  loadedNow = true;
  return clip;
}

void SoundManager::PlaySFX(const std::string& key, float pitch) {
  if (!SfxOn()) return;
  try {
    bool loadedNow = false;
    std::shared_ptr<const AudioClip> clip = Lookup(key, loadedNow);
    if (!clip) return;
    if (!loadedNow || pitch != 1.f) {
      if (AudioSource* sfx = sfxAS.Get()) {
        sfx->SetPitch(pitch);
        sfx->PlayOneShot(std::move(clip));
      }
    } else if (AudioSource* music = musicAS.Get()) {
      // A key's first play at pitch 1 goes out on the music source, at its own pitch.
      music->PlayOneShot(std::move(clip));
    }
  } catch (...) {
    // A sound effect never stops the game.
  }
}

void SoundManager::PlayFire(bool value) {
  if (!SfxOn()) return;
  AudioSource* fire = fireAS.Get();
  if (!fire) return;
  // A new switch overrides a fade still running, so a fade-out cannot stop a fire just lit.
  fireFade.Kill();
  if (value) {
    fire->Play();
    fireFade = Tween::Fade(fire, 1.f, FireFadeIn);
  } else {
    // Bound to the source: the stop never runs on a source that is gone.
    fireFade = Tween::Fade(fire, 0.f, FireFadeOut).OnComplete([fire] { fire->Stop(); });
  }
}

void SoundManager::PlayMusic(const std::string& key, bool /*loop*/, float /*delay*/) {
  if (!MusicOn() || key == currentMusicKey) return;
  currentMusicKey = key;
  bool loadedNow = false;
  std::shared_ptr<const AudioClip> clip = Lookup(key, loadedNow);
  if (!clip) return;
  if (AudioSource* source = (loadedNow ? sfxAS : musicAS).Get()) source->PlayOneShot(std::move(clip));
}

void SoundManager::StopMusic() {
  currentMusicKey.clear();
  if (AudioSource* music = musicAS.Get()) music->Stop();
}

void SoundManager::ResumeMusic() {
  if (!MusicOn()) return;
  if (AudioSource* music = musicAS.Get()) music->Play();
}

void SoundManager::SetLoopMusic(bool value) {
  if (AudioSource* music = musicAS.Get()) music->SetLoop(value);
}

}  // namespace ringfall
