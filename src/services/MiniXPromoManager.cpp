/*
 * Chooses one promoted app and prepares its video for playing. Init loads a local catalogue or
 * downloads a newer one; Load filters and sorts it, then FindAppropriate starts a routine that
 * walks the items until one has a video ready. PrepareVideo gives that item to the player, and
 * PlayVideo has no effect until the preparation has finished. `state` guards the search and
 * `videoState` the preparation, so the two can run side by side. Cache files are written or
 * deleted only while this copy holds the data folder.
 */
#include "services/MiniXPromoManager.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include <unordered_set>

#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/io/Files.h"
#include "platform/io/KeyValueStore.h"
#include "platform/log/Debug.h"
#include "platform/net/HttpRequest.h"
#include "services/ServiceHost.h"
#include "services/Utils.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

// Callers add a file name straight after this text, so the directory constant must end with a
// separator.
std::string MiniXPromoManager::Directory() { return Application::persistentDataPath() + MINI_XPROMO_DIRECTORY; }

// ---- catalogue ----

void MiniXPromoManager::StartFromRemoteConfig(bool remoteFetched) {
  // Without fetched values the address stays empty, which sends Init to the catalogue already on
  // the device.
  std::string url;
  int version = 0;
  if (remoteFetched) {
    services::RemoteConfigService& remote = services::ServiceHost::Current().remoteConfig();
    url = remote.GetValue("mini_xpromo_config_url").StringValue();
    int64_t v = remote.GetValue("mini_xpromo_config_version").LongValue();
    // Clamped before narrowing: 5'000'000'000 becomes 1'000'000'000 instead of wrapping, and a
    // negative version becomes 0.
    version = static_cast<int>(std::clamp<int64_t>(v, 0, 1'000'000'000));
  }
  if (!url.empty() && !IsWebAddress(url)) {
    Debug::LogWarning("MiniXPromo: the catalogue address is not an http or https address; the cached one is used");
    url.clear();
  }
  if (MiniXPromoManager* m = Instance()) m->Init(url, version);
}

bool MiniXPromoManager::KeepsCache() {
  // The claim has said in its own warning when this copy does not hold the folder.
  if (!claim) claim = FolderClaim::Take(Application::persistentDataPath());
  return claim->MayWrite();
}

void MiniXPromoManager::Init(const std::string& url, int version) {
  if (KeepsCache()) Files::CreateDirectories(Directory());
  // The default of -1 is below any version passed in, so a device with no stored version downloads
  // even version 0. With 3 stored, a remote 3 loads the local catalogue and a remote 4 starts a
  // download.
  int localVersion = PlayerPrefs::GetInt(MINI_XPROMO_CONFIG_VERSION, -1);
  if (localVersion >= version || url.empty()) {
    LoadLocal(localVersion);
    return;
  }
  // The stored version goes along so that a failed download can still pick the right local
  // catalogue.
  StartCoroutine(this, DownloadConfig(url, version, localVersion));
}

void MiniXPromoManager::LoadLocal(int localVersion) {
  // The cached catalogue counts only when it is newer than the one in the game; after a game
  // update that brings an equal or newer one, the embedded catalogue wins.
  if (localVersion > MINI_XPROMO_EMBEDDED_CONFIG_VERSION) {
    std::optional<std::string> text = Files::ReadText(ConfigFile(), kMaxCatalogueBytes);
    if (text && Load(*text)) return;
    Debug::LogWarning("MiniXPromo: the cached catalogue cannot be read; the game's own is used");
  }
  LoadEmbedded();
}

void MiniXPromoManager::LoadEmbedded() {
  const TextAsset* asset = Resources::Load<TextAsset>(MINI_XPROMO_EMBEDED_CONFIG_FILE);
  // A game without its own catalogue promotes nothing, and that is not reported as an error.
  if (!asset || asset->text.empty()) return;
  if (!Load(asset->text)) Debug::LogError("MiniXPromo: the game's own catalogue does not read");
}

Routine MiniXPromoManager::DownloadConfig(std::string url, int version, int localVersion) {
  HttpOptions options;
  options.maxBytes = kMaxCatalogueBytes;
  options.timeout = 20.f;
  HttpRequest request = HttpRequest::Get(url, options);
  HttpResponse r = co_await request;
  if (!r.ok()) {
    Debug::LogWarning(std::string("MiniXPromo: the catalogue did not download (") + HttpResultName(r.result) + ")");
    // The stored version is left alone, so the next start tries the download again.
    LoadLocal(localVersion);
    co_return;
  }
  std::string text = r.text();
  // CleanUpLocal reads the previous catalogue, so it runs before the new one is written.
  if (!Load(text)) {
    // A document that does not read is not cached: the one on the device stays in use.
    Debug::LogWarning("MiniXPromo: the downloaded catalogue does not read; the cached one is used");
    LoadLocal(localVersion);
    co_return;
  }
  // Another copy of the game plays with it for this run and leaves the cache as it is.
  if (!KeepsCache()) co_return;
  // Load has already put the new items, with their full paths, into xpromoList, and CleanUpLocal
  // compares the old files against those.
  CleanUpLocal();
  if (!Files::WriteText(ConfigFile(), text)) Debug::LogWarning("MiniXPromo: cannot cache the catalogue");
  PlayerPrefs::SetInt(MINI_XPROMO_CONFIG_VERSION, version);
}

bool MiniXPromoManager::Load(const std::string& json) {
  std::string error;
  std::optional<MiniXPromoList> read = ReadMiniXPromoList(json, &error);
  if (!read) {
    Debug::LogWarning("MiniXPromo: " + error);
    return false;
  }
  // A new list object replaces the old one. A search waiting on a download holds its own reference
  // to the item, so the item outlives the swap.
  xpromoList = std::make_shared<MiniXPromoList>(std::move(*read));
  auto& items = xpromoList->items;
  if (items.empty()) return true;
  // Walked from the back, so an erase moves only items that were already looked at.
  for (size_t i = items.size(); i-- > 0;) {
    MiniXPromoItem& item = *items[i];
    bool drop = !item.Active();
    if (!drop && !IsBareFileName(item.file)) {
      Debug::LogWarning("MiniXPromo: item '" + item.id + "' dropped: its file name is not a plain name");
      drop = true;
    } else if (!drop && !item.url.empty() && !IsWebAddress(item.url)) {
      Debug::LogWarning("MiniXPromo: item '" + item.id + "' dropped: its video address is not http or https");
      drop = true;
    } else if (!drop && !item.url.empty() && !IsVideoFileName(item.file)) {
      Debug::LogWarning("MiniXPromo: item '" + item.id + "' dropped: its file name is one of the cache's own");
      drop = true;
    }
    if (drop) {
      items.erase(items.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // Runs after the name checks, because it turns `file` into a path, and a path with slashes
    // would fail them.
    item.Init();
  }
  // Lower numbers come first, and items of equal priority keep their catalogue order. Priorities
  // of 0 or less are already gone.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->priority < b->priority; });
  FindAppropriate();
  return true;
}

void MiniXPromoManager::CleanUpLocal() {
  if (!KeepsCache()) return;
  std::optional<std::string> text = Files::ReadText(ConfigFile(), kMaxCatalogueBytes);
  if (!text || text->empty()) return;
  std::optional<MiniXPromoList> old = ReadMiniXPromoList(*text);
  if (!old || old->items.empty()) return;
  // Holds full paths, since Load has run Init on these items. The old items below were only read,
  // so their names are still plain and need the folder in front before the comparison.
  std::unordered_set<std::string> kept;
  if (xpromoList)
    for (const auto& item : xpromoList->items) kept.insert(item->file);
  const std::string dir = Directory();
  for (const auto& item : old->items) {
    if (item->url.empty()) continue;
    // The old catalogue came from the network too: a name that is not plain
    // could point anywhere, and one of the cache's own names is not a video, so
    // nothing is deleted for it.
    if (!IsVideoFileName(item->file)) {
      Debug::LogWarning("MiniXPromo: an old item's file name is not a plain video name; nothing deleted for it");
      continue;
    }
    std::string file = dir + item->file;
    // A file the new catalogue still names stays, even if its version went up; Init compares the
    // version file to decide whether it must be fetched again.
    if (kept.count(file)) continue;
    Files::Delete(file);
    Files::Delete(file + ".version");
  }
}

void MiniXPromoManager::TrimVideoCache(const std::string& keep) {
  namespace fs = std::filesystem;
  // Time and size are read once per file, so the sort and the running total work from the same
  // figures.
  struct Cached {
    fs::file_time_type time;
    uint64_t size;
    fs::path path;
  };
  if (!KeepsCache()) return;
  std::vector<Cached> videos;
  uint64_t total = 0;
  for (const fs::path& p : Files::List(Directory())) {
    std::error_code ec;
    const std::string name = p.filename().string();
    // The cache's own files neither count towards the total nor get deleted.
    if (name == MINI_XPROMO_CONFIG_FILE || p.extension() == ".version" || Files::IsTemporary(p)) continue;
    // symlink_status does not follow links, so a link is passed over, whatever it points to.
    if (!fs::is_regular_file(fs::symlink_status(p, ec))) continue;
    Cached c{fs::last_write_time(p, ec), fs::file_size(p, ec), p};
    if (ec) continue;
    total += c.size;
    videos.push_back(std::move(c));
  }
  if (total <= kVideoCacheCap) return;
  // Oldest by last write first. With a cap of 100 MB and videos of 50, 40 and 30 MB in that order,
  // the total of 120 falls to 70 after the first deletion and the loop stops.
  std::sort(videos.begin(), videos.end(), [](const Cached& a, const Cached& b) { return a.time < b.time; });
  int dropped = 0;
  for (const Cached& c : videos) {
    if (total <= kVideoCacheCap) break;
    // The video just downloaded is spared even if it is the oldest, so the total may stay above
    // the cap when it is larger than the cap by itself.
    if (c.path.string() == keep) continue;
    Files::Delete(c.path);
    Files::Delete(c.path.string() + ".version");
    total -= c.size;
    ++dropped;
    // An item whose video was deleted must not be chosen as playable; a later search has to
    // download it again.
    if (xpromoList)
      for (const auto& item : xpromoList->items)
        if (item->file == c.path.string()) item->Available = false;
  }
  if (dropped > 0)
    Debug::Log("MiniXPromo: " + std::to_string(dropped) + " of the oldest cached videos deleted to keep the cache under " +
               std::to_string(kVideoCacheCap >> 20) + " MB");
}

std::shared_ptr<MiniXPromoItem> MiniXPromoManager::ShowableOne() const {
  // Asked on every call, so turning the promotion off hides the found item at once without
  // forgetting it.
  Config* config = Config::Instance();
  return config && config->MiniXPromoEnabled() ? showableOne : nullptr;
}

void MiniXPromoManager::FindAppropriate() {
  // A second routine would move the same iActive, so only one search runs at a time. After a
  // finished search a new one may start, and it begins again at the first item.
  if (state == State::Finding || !xpromoList || xpromoList->items.empty()) return;
  // Set before the routine starts, because the routine itself writes the final state.
  state = State::Finding;
  iActive = 0;
  StartCoroutine(this, CheckNextItem());
}

Routine MiniXPromoManager::CheckNextItem() {
  // One routine walks the items; each step that waits (a download) resumes it.
  for (;;) {
    // Taken afresh on each pass, as Load may replace the list while a download waits; the index is
    // then checked against the current list.
    std::shared_ptr<MiniXPromoList> list = xpromoList;
    if (!list || iActive >= static_cast<int>(list->items.size())) {
      state = State::None;
      showableOne = nullptr;
      co_return;
    }
    std::shared_ptr<MiniXPromoItem> item = list->items[static_cast<size_t>(iActive)];
    if (Refused(*item)) {
      ++iActive;
      continue;
    }
    // The first playable item ends the search, so later items are not looked at.
    if (item->Available) {
      showableOne = item;
      state = State::Found;
      co_return;
    }
    // Another copy of the game downloads nothing into the holder's cache.
    if (Utils::IsAppInstalled(item->packageName) || !KeepsCache()) {
      ++iActive;
      continue;
    }
    // This local lives in the coroutine's frame across the wait, so the callback's reference to it
    // stays valid.
    bool downloaded = false;
    co_await item->Download([&downloaded](bool ok) { downloaded = ok; });
    if (downloaded) {
      // The new video is named as the one to keep, so making room cannot delete it.
      TrimVideoCache(item->file);
      showableOne = item;
      state = State::Found;
      co_return;
    }
    // A failed download is not repeated in this search; the next one starts from the front and
    // tries it again.
    ++iActive;
  }
}

void MiniXPromoManager::OnApplicationPause(bool paused) {
  // Coming back to the game starts a new search unless one is running, which gives failed
  // downloads another chance.
  if (!paused) FindAppropriate();
}

// ---- video ----

VideoPlayer* MiniXPromoManager::VideoPlayer() {
  // The reference gives null once the player has been destroyed, and a new one is then made from
  // the prefab.
  if (auto* p = videoPlayer.Get()) return p;
  GameObject* prefab = Resources::Load<GameObject>(VIDEO_PLAYER_RESOURCE);
  if (!prefab) return nullptr;
  GameObject* made = Instantiate(prefab, transform());
  // The qualifier is needed because inside this class the plain name VideoPlayer means the method.
  auto* player = made ? made->GetComponent<platform::VideoPlayer>() : nullptr;
  videoPlayer = player;
  return player;
}

void MiniXPromoManager::PrepareVideo() {
  Config* config = Config::Instance();
  if (!config || !config->MiniXPromoEnabled()) return;
  std::shared_ptr<MiniXPromoItem> item = ShowableOne();
  if (!item || Refused(*item)) return;
  // A preparation under way is not interrupted, and an item already prepared is not loaded twice.
  // A different item replaces a prepared one.
  if (videoState == VideoState::Preparing || (videoState == VideoState::Prepared && item == ShowingOne)) return;
  platform::VideoPlayer* player = VideoPlayer();
  if (!player) {
    Debug::LogError("MiniXPromo: no video player resource " + VIDEO_PLAYER_RESOURCE);
    return;
  }
  player->Stop();
  // After Init an embedded item's `file` is a resource name and a downloaded one's is a path on
  // disk, so each needs its own kind of source.
  if (item->Embbeded()) {
    std::shared_ptr<VideoClip> clip = Engine::Current().resources().LoadShared<VideoClip>(item->file);
    if (!clip) {
      Debug::LogError("MiniXPromo: no video clip resource " + item->file);
      return;
    }
    player->SetClip(std::move(clip));
  } else if (!player->SetUrl(item->file)) {
    return;
  }
  // Both are set before the routine starts, because PreparePlayer reports its outcome through them
  // and GiveUpPreparing needs ShowingOne to know which item failed.
  videoState = VideoState::Preparing;
  ShowingOne = item;
  prepareRoutine = StartCoroutine(this, PreparePlayer());
}

Routine MiniXPromoManager::PreparePlayer() {
  platform::VideoPlayer* player = VideoPlayer();
  if (!player) co_return;
  player->Prepare();
  float elapsed = 0.f;
  for (;;) {
    // Fetched again after each wait, since the player may have been destroyed meanwhile and the
    // earlier pointer would dangle.
    player = VideoPlayer();
    if (!player) {
      GiveUpPreparing("the video player is gone");
      co_return;
    }
    if (player->isPrepared()) {
      videoState = VideoState::Prepared;
      co_return;
    }
    if (player->failed()) {
      GiveUpPreparing(player->error());
      co_return;
    }
    if (elapsed > PREPARE_TIMEOUT) {
      GiveUpPreparing("not prepared within " + std::to_string(PREPARE_TIMEOUT) + " s");
      co_return;
    }
    co_await WaitForSeconds{0.1f};
    // Adds the nominal wait, not measured time, so long frames stretch the real limit beyond
    // PREPARE_TIMEOUT.
    elapsed += 0.1f;
  }
}

void MiniXPromoManager::GiveUpPreparing(const std::string& why) {
  Debug::LogWarning("MiniXPromo: the video of '" + (ShowingOne ? ShowingOne->id : std::string()) +
                    "' is not shown: " + why);
  if (ShowingOne) {
    refused.insert(ShowingOne->file);
    // A downloaded video that does not play only takes room: it goes, and a
    // later search may fetch it again.
    if (!ShowingOne->Embbeded()) {
      // Without the claim the files stay for the copy that holds the folder, but the item is still
      // marked unavailable for this run.
      if (KeepsCache()) {
        Files::Delete(ShowingOne->file);
        Files::Delete(ShowingOne->VersionFile);
      }
      ShowingOne->Available = false;
    }
  }
  // Uses the reference directly; VideoPlayer() could create a player only to stop it.
  if (auto* player = videoPlayer.Get()) player->Stop();
  // The preparation ends here, so a later level can prepare another item; the
  // search is left alone while it runs, and otherwise looks for another item.
  videoState = VideoState::None;
  ShowingOne = nullptr;
  // showableOne is cleared before the new search, because the search writes it only at its end and
  // PrepareVideo could otherwise pick the failed item again meanwhile. A running search sets it
  // itself.
  if (state != State::Finding) {
    state = State::None;
    showableOne = nullptr;
    FindAppropriate();
  }
}

void MiniXPromoManager::PlayVideo() {
  auto* player = videoPlayer.Get();
  // A call before the video is prepared is not remembered; the caller has to call again later.
  if (videoState == VideoState::Prepared && player && !player->isPlaying()) player->Play();
}

void MiniXPromoManager::StopVideo() {
  auto* player = videoPlayer.Get();
  // videoState is left alone, so a later PlayVideo may call Play again without another
  // PrepareVideo.
  if (player && player->isPlaying()) player->Stop();
}

}  // namespace Velmar
