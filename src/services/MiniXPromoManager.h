#pragma once
// The cross-promotion service: the catalogue of promoted apps (downloaded from a
// configurable address and cached in the data folder, or embedded in the game),
// the search for the item to show, and the preparation and playing of its
// video for the level-complete screen's view.
//
// Nothing in the shipped game calls Init, and Config.MiniXPromoEnabled is false
// there, so the view stays hidden; a studio build (RINGFALL_XPROMO) starts it.
//
// Only the copy of the game that holds the data folder's lock writes the cache
// folder: another copy uses the cached catalogue and videos as they are (a
// downloaded catalogue serves it for the run), and downloads, replaces and
// deletes nothing there.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "foundation/Singleton.h"
#include "platform/core/Routine.h"
#include "platform/io/Files.h"
#include "platform/video/VideoPlayer.h"
#include "services/MiniXPromoItem.h"

namespace Velmar {

class MiniXPromoManager : public Singleton<MiniXPromoManager> {
  RF_COMPONENT(MiniXPromoManager)
 public:
  enum class State { None = 0, Finding = 1, Found = 2 };
  enum class VideoState { None = 0, Preparing = 1, Prepared = 2 };

  static inline const std::string MINI_XPROMO_CONFIG_VERSION = "MiniXPromoConfigVersion";
  static inline const std::string MINI_XPROMO_CONFIG_FILE = "Config.json";
  static inline const std::string MINI_XPROMO_EMBEDED_CONFIG_FILE = "XPromo/Mini/Config";
  static inline const std::string MINI_XPROMO_DIRECTORY = "/MiniXPromo/";
  static constexpr int MINI_XPROMO_EMBEDDED_CONFIG_VERSION = 1;
  static inline const std::string EMBEDDED_PREFIX = "XPromo/Mini/";
  static inline const std::string VIDEO_PLAYER_RESOURCE = "XPromo/Mini/VideoPlayer";
  static constexpr float PREPARE_TIMEOUT = 2.0f;
  // The downloaded videos kept in the cache folder, in bytes at most: past it the
  // oldest go first.
  static constexpr uint64_t kVideoCacheCap = 64u << 20;

  // The data folder + "/MiniXPromo/", and its "Config.json".
  static std::string Directory();
  static std::string ConfigFile() { return Directory() + MINI_XPROMO_CONFIG_FILE; }

  // ---- catalogue ----
  std::shared_ptr<MiniXPromoList> xpromoList;
  State state = State::None;
  int iActive = 0;
  std::shared_ptr<MiniXPromoItem> showableOne;

  // Loads a catalogue (downloaded when `version` is newer than the cached
  // one) and starts the search.
  void Init(const std::string& url, int version);
  // Start-up of a build with the cross-promotion on: Init with the remote
  // values "mini_xpromo_config_url" and "mini_xpromo_config_version" (their
  // defaults when the remote fetch did not succeed).
  static void StartFromRemoteConfig(bool remoteFetched);
  // The chosen item while Config.MiniXPromoEnabled, else null.
  std::shared_ptr<MiniXPromoItem> ShowableOne() const;
  void FindAppropriate();

  // ---- video ----
  VideoState videoState = VideoState::None;
  std::shared_ptr<MiniXPromoItem> ShowingOne;
  bool VideoPrepared() const { return videoState == VideoState::Prepared; }
  // The player, made from the "XPromo/Mini/VideoPlayer" resource on first use
  // (null when there is no such resource).
  ringfall::platform::VideoPlayer* VideoPlayer();
  void SetVideoPlayer(ringfall::platform::VideoPlayer* player) { videoPlayer = player; }

  void PrepareVideo();
  void PlayVideo();
  void StopVideo();

  void OnApplicationPause(bool paused) override;

  // Steps of the catalogue, public for the tests.
  void LoadLocal(int localVersion);
  bool Load(const std::string& json);
  void CleanUpLocal();
  // Deletes the oldest cached videos (and their version files) until the cache
  // is within kVideoCacheCap, never `keep` (a resolved file path).
  void TrimVideoCache(const std::string& keep);
  // Whether this copy may write the cache folder: it holds the data folder.
  bool KeepsCache();

 private:
  void LoadEmbedded();
  ringfall::platform::Routine DownloadConfig(std::string url, int version, int localVersion);
  ringfall::platform::Routine CheckNextItem();
  ringfall::platform::Routine PreparePlayer();
  void GiveUpPreparing(const std::string& why);
  bool Refused(const MiniXPromoItem& item) const { return refused.count(item.file) != 0; }

  ringfall::platform::Ref<ringfall::platform::VideoPlayer> videoPlayer;
  // Videos that failed to prepare this run (by resolved file): never chosen again.
  std::set<std::string> refused;
  uint64_t prepareRoutine = 0;
  std::shared_ptr<const ringfall::platform::FolderClaim> claim;  // taken at the first use of the cache
};

}  // namespace Velmar

namespace ringfall {
using Velmar::MiniXPromoManager;
}
