#pragma once
// The game's sound effects, the looping fire of the powered-up ball, and a small
// music interface. Clips are looked up by key in the resource folder "Sounds",
// loaded on first use and kept for the rest of the run.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "foundation/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/tween/Tween.h"

namespace ringfall {

class SoundManager : public Singleton<SoundManager> {
  RF_COMPONENT(SoundManager)
 public:
  using ClipCache = std::unordered_map<std::string, std::shared_ptr<const platform::AudioClip>>;

  // Uses the first three audio sources of its object (effects, music, fire) when
  // it has three or more; otherwise adds three new ones and sets up the fire
  // source itself: the "fire" clip, looping, starting silent.
  void Awake() override;
  void RemapReferences(const platform::Remapper& remap) override;

  // Plays the effect `key` once. Nothing while sound effects are off. A key
  // without a clip logs "Sounds/<key> not exist" and plays nothing; nothing
  // else is ever reported to the caller.
  void PlaySFX(const std::string& key, float pitch);
  // Starts (true) the fire loop, fading it in over 0.3 s, or fades it out over
  // 1 s and stops it (false). Nothing while sound effects are off.
  void PlayFire(bool value);

  // Music; the game itself plays none. `loop` and `delay` have no effect.
  void PlayMusic(const std::string& key, bool loop, float delay);
  void StopMusic();
  void ResumeMusic();
  void SetLoopMusic(bool value);
  bool MusicPlaying() const { return !currentMusicKey.empty(); }

  // Makes the empty clip cache if there is none yet.
  void Serialize();
  // The clip cache, made when missing.
  ClipCache& Dict();

  platform::AudioSource* SfxSource() const { return sfxAS.Get(); }
  platform::AudioSource* MusicSource() const { return musicAS.Get(); }
  platform::AudioSource* FireSource() const { return fireAS.Get(); }

 private:
  // The player's switches, read at every call; off once the preferences are gone (quitting).
  static bool SfxOn();
  static bool MusicOn();
  // The clip of `key` from the cache, else from the resources (then cached, and
  // `loadedNow` set). Null, with the error line, when there is none.
  std::shared_ptr<const platform::AudioClip> Lookup(const std::string& key, bool& loadedNow);

  platform::Ref<platform::AudioSource> sfxAS;
  platform::Ref<platform::AudioSource> musicAS;
  platform::Ref<platform::AudioSource> fireAS;
  std::string currentMusicKey;
  std::string resourceFolder = "Sounds";
  std::optional<ClipCache> dict;
  platform::Tween fireFade;
};

}  // namespace ringfall
