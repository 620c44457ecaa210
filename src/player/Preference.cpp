/*
 * Loads three switches from PlayerPrefs as integers, on when above zero; each setter updates
 * memory and store together.
 */
#include "player/Preference.h"

#include "foundation/Config.h"
#include "platform/io/KeyValueStore.h"

namespace ringfall {

using platform::PlayerPrefs;

void Preference::Awake() {
  sfxOn = PlayerPrefs::GetInt(OPTION_SFX, 1) > 0;
  SetMusicToDefault();
  vibrationOn = PlayerPrefs::GetInt(OPTION_VIBRATION, 1) > 0;
}

void Preference::SetSfxOn(bool on) {
  sfxOn = on;
  PlayerPrefs::SetInt(OPTION_SFX, on ? 1 : 0);
}

void Preference::SetMusicOn(bool on) {
  musicOn = on;
  PlayerPrefs::SetInt(OPTION_MUSIC, on ? 1 : 0);
}

void Preference::SetVibrationOn(bool on) {
  vibrationOn = on;
  PlayerPrefs::SetInt(OPTION_VIBRATION, on ? 1 : 0);
}

// SetMusicOn creates the key, so from then on the Config default is ignored. With neither key nor
// Config, musicOn keeps the value it had.
void Preference::SetMusicToDefault() {
  if (PlayerPrefs::HasKey(OPTION_MUSIC)) {
    musicOn = PlayerPrefs::GetInt(OPTION_MUSIC) > 0;
  } else if (const Config* config = Config::Instance()) {
    musicOn = config->DefaultMusic;
  }
}

}  // namespace ringfall
