#pragma once
// The player's progress: level, score, coins and ball skins, kept in an encrypted
// save file in the data folder. Loaded once when the profile is created; written
// back at the end of every frame in which something changed.
//
// Progress is never thrown away: a save file that cannot be read, or is not a
// file, is left alone and the run plays without saving (one warning says so), as
// does a second copy of the game on the same data folder; a save that was read
// but is damaged is kept beside its replacement as save.dat.damaged (and the
// two damaged before it as save.dat.damaged.1 and .2).
//
// A save that cannot be written is tried again a moment later (and at every
// change) until it is; when the disk is full, the files of less worth in the data
// folder give up room first (DiskRoom). The player is told once a run that the
// progress cannot be kept.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "BuildSettings.h"
#include "foundation/EventManager.h"
#include "foundation/Singleton.h"
#include "platform/io/Files.h"
#include "player/BallSkin.h"
#include "player/UserData.h"
#include "player/detail/SecurityEnvelope.h"

namespace ringfall {

class Profile : public Singleton<Profile> {
  RF_COMPONENT(Profile)
 public:
  // The save file's pass phrase, a build setting. Never log it.
  static inline const std::string PASSPHASE = build::kPassPhase;
  // The save file, relative to the data folder.
  static inline const std::string SAVE_FILE = "/save.dat";
  // Where a damaged save file is kept when it is replaced (the newest; the two
  // before it as .damaged.1 and .damaged.2).
  static inline const std::string DAMAGED_SUFFIX = ".damaged";
  // A save file larger than this is damaged, not a profile; a record whose save
  // text would be larger is not written (the last save that fits stays).
  static constexpr size_t kMaxSaveFileBytes = 1u << 20;
  // A save that could not be written is tried again after this many seconds of
  // the engine's real time (or at the next change, if sooner).
  static constexpr double kRetryDelay = 1.0;
  // What the player is told, once a run, when progress cannot be written: for a
  // full disk, and for any other cause.
  static inline const std::string NO_ROOM_MESSAGE = "Your device is full: progress can't be saved";
  static inline const std::string NOT_SAVED_MESSAGE = "Progress can't be saved right now";
  // How the player is told: set by the services, whose toast shows the message.
  // Without one only the log says it.
  using Notice = void (*)(const std::string& message);
  static void SetNotice(Notice notice);

  // The record; present once the profile has loaded.
  std::optional<UserData> data;
  // The record must be written at the end of this frame.
  bool modifed = false;

  // Loads and repairs the record and starts saving at the end of each frame.
  void Awake() override;
  void OnDestroy() override;

  // Without a record, reads give 0, 1 or empty and writes do nothing. Every write
  // marks the record modified, and the noted ones announce their event on the bus
  // even when the value does not change.
  int CoinAmount() const { return data ? data->nCoins : 0; }
  void SetCoinAmount(int value);  // announces CoinAmountChanged
  int Score() const { return data ? data->score : 0; }
  void SetScore(int value);
  int Level() const { return data ? data->level : 1; }
  void SetLevel(int value);
  // The next level; the last level there is stays the last.
  void AdvanceLevel();
  const std::string& BallSkinName() const;
  void SetBallSkinName(std::string value);  // resolves the skin, announces BallSkinChanged
  const std::string& ThemeName() const;
  void SetThemeName(std::string value);  // announces ThemeChanged

  // The catalogue skin of the selected id (the first skin when the id is unknown);
  // null when the catalogue is empty.
  const ringfall::BallSkin* BallSkin() const { return resolvedSkin ? &*resolvedSkin : nullptr; }

  // Adds the id to the owned skins unless BallSkinOwned already says so. No event.
  void AddBallSkin(std::string_view ballSkin);
  // Whether an owned entry contains the id (ordinal, case-sensitive substring).
  // Only the owned list counts: a level skin in it, reached or not, never makes
  // other skins owned (the shop would otherwise hand out coin and video skins).
  bool BallSkinOwned(std::string_view ballSkin) const;
  void RequestSave() { modifed = true; }
  // Writes the record now if anything changed or a write is still owed (as the
  // end of the frame would), for a change that must be on disk before it is told.
  void SaveNow() {
    if (modifed || unsaved) Save(true);
  }
  // Whether the last write failed, so the file is behind the record.
  bool SaveOwed() const { return unsaved; }
  // Announces ProfileReloaded; there is no cloud copy to reload.
  void LoadCloud();
  // Re-resolves BallSkin from the catalogue.
  void UpdateBallSkin();

  // The save file of the running engine.
  static std::string SavePath();
  // Whether changes reach the save file in this run.
  bool SavesProgress() const { return savesProgress; }

  // The load path without an engine, step by step.
  // The record sealed in a save file's text; nothing when the envelope, the pass
  // phrase or the JSON is wrong in any way. ASCII whitespace around the envelope
  // (an editor's final newline) is ignored; inside it, it is damage.
  static std::optional<UserData> OpenSaveText(std::string_view text, std::string_view passPhrase);
  // The same with the key of each salt from `derive` (the fuzz target's memo).
  static std::optional<UserData> OpenSaveText(std::string_view text, const detail::KeyDeriver& derive);
  // The save file's text for a record. Throws SecurityError when no random bytes can be had.
  static std::string SealSaveText(const UserData& record, std::string_view passPhrase);
  // The repairs after loading: a fresh record when there is none, level at least 1,
  // the starting skin selected when none is and owned when nothing is. Returns true
  // when a fresh record was made (it must be written); repairs of a loaded record
  // wait for the next change to reach the file.
  static bool RepairRecord(std::optional<UserData>& record, const ringfall::BallSkin* firstSkin);

 private:
  void Load();
  void SaveIfModified();
  // Writes the record; `tell`: a failure may be told to the player.
  void Save(bool tell);
  void Announce(Velmar::EventType type) const;

  // Says once per run why progress is not reaching the save file.
  void WarnOnce(const std::string& why);

  std::optional<ringfall::BallSkin> resolvedSkin;  // a copy: it outlives the catalogue at quit
  int saveHook = 0;
  std::shared_ptr<const platform::FolderClaim> folderClaim;
  bool savesProgress = false;
  bool keepDamaged = false;  // the file read was damaged: set it aside before the first write
  bool warned = false;
  bool unsaved = false;  // the last write failed: it is tried again at retryAt
  double retryAt = 0;    // the engine's real time
  bool toldPlayer = false;
};

}  // namespace ringfall
