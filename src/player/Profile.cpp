#include "player/Profile.h"

#include <cerrno>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/math/Math.h"
#include "player/DiskRoom.h"
#include "player/Security.h"
#include "player/detail/SecurityEnvelope.h"
#include "player/ShopManager.h"

namespace ringfall {

using platform::Application;
using platform::Engine;
using platform::Files;
using Velmar::EventManager;
using Velmar::EventType;

namespace {
const std::string kEmpty;
Profile::Notice g_notice = nullptr;
}  // namespace

void Profile::SetNotice(Notice notice) { g_notice = notice; }

void Profile::Awake() {
  Load();
  // The hook holds the profile weakly, so it can never call into a destroyed one.
  saveHook = Engine::Current().AddEndOfFrameHook([self = platform::Ref<Profile>(this)] {
    if (Profile* p = self.Get()) p->SaveIfModified();
  });
}

void Profile::OnDestroy() {
  // The last chance for a write still owed; the player is no longer there to be told.
  if (unsaved && data) Save(false);
  if (saveHook) Engine::Current().RemoveHook(saveHook);
  saveHook = 0;
  Singleton<Profile>::OnDestroy();
}

std::string Profile::SavePath() { return platform::Application::persistentDataPath() + SAVE_FILE; }

// The lambda holds only a view of the phrase, so the deriver must not outlive this call.
std::optional<UserData> Profile::OpenSaveText(std::string_view text, std::string_view passPhrase) {
  return OpenSaveText(text, [passPhrase](std::span<const uint8_t> salt, std::span<uint8_t> key) {
    detail::DerivePassPhraseKey(passPhrase, salt, key);
  });
}

std::optional<UserData> Profile::OpenSaveText(std::string_view text, const detail::KeyDeriver& derive) {
  constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";
  // Trims surrounding white space: for "\n abc \n" first is 2 and the last is 4, giving 3
  // characters. Blank text becomes an empty view, since substr would throw on npos.
  const size_t first = text.find_first_not_of(kAsciiSpace);
  text = first == std::string_view::npos ? std::string_view()
                                         : text.substr(first, text.find_last_not_of(kAsciiSpace) - first + 1);
  std::string json;
  try {
    json = detail::OpenEnvelope(text, derive);
  } catch (const SecurityError&) {
    return std::nullopt;
  }
  return UserData::FromJson(json);
}

// May throw SecurityError, which SaveIfModified catches.
std::string Profile::SealSaveText(const UserData& record, std::string_view passPhrase) {
  return Security::Encrypt(record.ToJson(), passPhrase);
}

// Makes any record playable and answers true only when it had to create one. The order counts: the
// chosen skin is filled in first because it then seeds an empty owned list. Repairs to a loaded
// record do not count as fresh, so they reach the file with the next change.
bool Profile::RepairRecord(std::optional<UserData>& record, const ringfall::BallSkin* firstSkin) {
  bool fresh = false;
  if (!record) {
    record.emplace();
    fresh = true;
  }
  if (record->level <= 0) record->level = 1;
  if (record->ballSkin.empty() && firstSkin) record->ballSkin = firstSkin->id;
  if (record->ballSkins.empty()) record->ballSkins.push_back(record->ballSkin);
  return fresh;
}

void Profile::Load() {
  folderClaim = platform::FolderClaim::Take(Application::persistentDataPath());
  // Another copy on the folder, or a folder that cannot be written, has been
  // reported by the claim.
  savesProgress = folderClaim->MayWrite();
  const std::string path = SavePath();
  platform::FileRead read = Files::Read(path, kMaxSaveFileBytes);
  switch (read.status) {
    case platform::ReadStatus::Missing:
      break;
    case platform::ReadStatus::Ok:
      // Text that cannot be opened or parsed leaves data empty. RepairRecord below then makes a
      // fresh record, and keepDamaged has the old file moved away before that record is written.
      if (std::optional<UserData> loaded = OpenSaveText(read.data, PASSPHASE))
        data = std::move(loaded);
      else
        keepDamaged = true;
      break;
    case platform::ReadStatus::TooLarge:
      keepDamaged = true;
      break;
    case platform::ReadStatus::NotAFile:
      if (savesProgress) WarnOnce("The save file " + path + " is not a file (a folder?): progress will not be kept");
      savesProgress = false;
      break;
    case platform::ReadStatus::Failed:
      // Perhaps readable at the next start: never overwrite what could not be read.
      if (savesProgress)
        WarnOnce("The save file " + path + " cannot be read (" + read.ErrorText() +
                 "): this run starts a fresh profile, leaves the file as it is and keeps no progress");
      savesProgress = false;
      break;
  }
  // A damaged file is reported when it is set aside, before the first write:
  // only then is it known whether it could be kept.
  warned = false;  // that was the load; a later failure to write is news
  const ShopManager* shop = ShopManager::Instance();
  const ringfall::BallSkin* first = shop && !shop->BallSkins().empty() ? &shop->BallSkins().front() : nullptr;
  // Marking a fresh record modified gets it written at the end of a frame without waiting for the
  // player to change something. The skin is resolved afterwards because the repair may have just
  // chosen it.
  if (RepairRecord(data, first)) modifed = true;
  UpdateBallSkin();
}

void Profile::WarnOnce(const std::string& why) {
  if (warned) return;
  warned = true;
  platform::Debug::LogWarning(why);
}

void Profile::SaveIfModified() {
  if (!data) return;
  if (modifed || (unsaved && Engine::Current().realtimeSinceStartup() >= retryAt)) Save(true);
}

void Profile::Save(bool tell) {
  if (!data) return;
  modifed = false;
  unsaved = false;
  if (!savesProgress) return;
  std::string text;
  try {
    text = SealSaveText(*data, PASSPHASE);
  } catch (const SecurityError&) {
    WarnOnce("Progress cannot be sealed for the save file (no secure random bytes); it is not saved");
    return;
  }
  const std::string path = SavePath();
  // The loader refuses anything larger, so such a file would lose every later
  // change too: keep the last save that fits.
  if (text.size() > kMaxSaveFileBytes) {
    WarnOnce("The profile has outgrown the save file's limit of " + std::to_string(kMaxSaveFileBytes) +
             " bytes: it is not saved, and " + path + " keeps the last save that fitted");
    return;
  }
  int error = 0;
  if (keepDamaged) {
    if (!Files::SetAside(path, &error) && error != ENOENT) {
      WarnOnce("The save file " + path + " is damaged and cannot be set aside (" + std::strerror(error) +
               "): a fresh profile starts, the file is left as it is and progress will not be kept");
      savesProgress = false;
      return;
    }
    keepDamaged = false;
    WarnOnce("The save file " + path + " is damaged: a fresh profile starts, and the damaged file is kept as " +
             Files::SetAsideName(path).string());
    warned = false;
  }
  // Files::WriteText replaces the file atomically: a failed or interrupted write
  // leaves the previous save whole. On a full disk what keeps files of less worth
  // gives up room, and the save is tried again at once.
  bool ok = Files::WriteText(path, text, &error);
  if (!ok && DiskRoom::IsFull(error) && DiskRoom::Free(folderClaim->folder()))
    ok = Files::WriteText(path, text, &error);
  if (!ok) {
    WarnOnce("Progress cannot be written to " + path + " (" + std::strerror(error) +
             "); it stays in memory and is tried again in a moment");
    unsaved = true;
    retryAt = Engine::Current().realtimeSinceStartup() + kRetryDelay;
    if (tell && !toldPlayer && g_notice) {
      toldPlayer = true;
      g_notice(DiskRoom::IsFull(error) ? NO_ROOM_MESSAGE : NOT_SAVED_MESSAGE);
    }
    return;
  }
  warned = false;
}

void Profile::Announce(EventType type) const {
  if (EventManager* bus = EventManager::Instance()) bus->Annouce(type);
}

// The value is stored before the event goes out, so a listener that reads the profile sees the new
// amount.
void Profile::SetCoinAmount(int value) {
  if (!data) return;
  data->nCoins = value;
  Announce(EventType::CoinAmountChanged);
  modifed = true;
}

void Profile::SetScore(int value) {
  if (!data) return;
  data->score = value;
  modifed = true;
}

void Profile::SetLevel(int value) {
  if (!data) return;
  data->level = value;
  modifed = true;
}

// Saturates, so the highest int stays where it is instead of overflowing.
void Profile::AdvanceLevel() { SetLevel(platform::Mathf::SaturatingAdd(Level(), 1)); }

const std::string& Profile::BallSkinName() const { return data ? data->ballSkin : kEmpty; }

void Profile::SetBallSkinName(std::string value) {
  if (!data) return;
  data->ballSkin = std::move(value);
  // Resolved before the event, so listeners do not find the previous skin's data.
  UpdateBallSkin();
  Announce(EventType::BallSkinChanged);
  modifed = true;
}

const std::string& Profile::ThemeName() const { return data ? data->theme : kEmpty; }

void Profile::SetThemeName(std::string value) {
  if (!data) return;
  data->theme = std::move(value);
  Announce(EventType::ThemeChanged);
  modifed = true;
}

void Profile::AddBallSkin(std::string_view id) {
  if (!data || BallSkinOwned(id)) return;
  data->ballSkins.emplace_back(id);
  modifed = true;
}

bool Profile::BallSkinOwned(std::string_view id) const {
  if (!data) return false;
  for (const std::string& owned : data->ballSkins)
    if (owned.find(id) != std::string::npos) return true;
  return false;
}

void Profile::LoadCloud() { Announce(EventType::ProfileReloaded); }

// Copies the catalogue entry into resolvedSkin, so this must run again whenever the chosen id
// changes. Without a record the first skin stands in; without a shop or a matching entry the
// result is empty.
void Profile::UpdateBallSkin() {
  const ShopManager* shop = ShopManager::Instance();
  const ringfall::BallSkin* skin = nullptr;
  if (shop) {
    if (data)
      skin = shop->GetBallSkin(data->ballSkin);
    else if (!shop->BallSkins().empty())
      skin = &shop->BallSkins().front();
  }
  if (skin)
    resolvedSkin = *skin;
  else
    resolvedSkin.reset();
}

}  // namespace ringfall
