#pragma once
// The player's sound-effect, music and vibration switches, kept in the key-value
// store and written through on every change.
#include <string>

#include "foundation/Singleton.h"

namespace ringfall {

class Preference : public Singleton<Preference> {
  RF_COMPONENT(Preference)
 public:
  static inline const std::string OPTION_SFX = "OPTION_SFX";
  static inline const std::string OPTION_MUSIC = "OPTION_MUSIC";
  static inline const std::string OPTION_VIBRATION = "OPTION_VIBRATION";

  // Reads the stored switches; a missing one is on, except music (SetMusicToDefault).
  void Awake() override;

  bool SfxOn() const { return sfxOn; }
  void SetSfxOn(bool on);
  bool MusicOn() const { return musicOn; }
  void SetMusicOn(bool on);
  bool VibrationOn() const { return vibrationOn; }
  void SetVibrationOn(bool on);

  // Music follows the stored choice when there is one, else Config::DefaultMusic.
  // Writes nothing, so a later remote default still applies.
  void SetMusicToDefault();

 private:
  bool sfxOn = true;
  bool musicOn = true;
  bool vibrationOn = true;
};

}  // namespace ringfall
