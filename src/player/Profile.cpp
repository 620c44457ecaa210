#include "player/Profile.h"

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "player/Security.h"
#include "player/ShopManager.h"

namespace ringfall {

using platform::Engine;
using platform::Files;
using Velmar::EventManager;
using Velmar::EventType;

namespace {
const std::string kEmpty;
}

void Profile::Awake() {
  Load();
  // The hook holds the profile weakly, so it can never call into a destroyed one.
  saveHook = Engine::Current().AddEndOfFrameHook([self = platform::Ref<Profile>(this)] {
    if (Profile* p = self.Get()) p->SaveIfModified();
  });
}

void Profile::OnDestroy() {
  if (saveHook) Engine::Current().RemoveHook(saveHook);
  saveHook = 0;
  Singleton<Profile>::OnDestroy();
}

std::string Profile::SavePath() { return platform::Application::persistentDataPath() + SAVE_FILE; }

std::optional<UserData> Profile::OpenSaveText(std::string_view text, std::string_view passPhrase) {
  std::string json;
  try {
    json = Security::Decrypt(text, passPhrase);
  } catch (const SecurityError&) {
    return std::nullopt;
  }
  return UserData::FromJson(json);
}

std::string Profile::SealSaveText(const UserData& record, std::string_view passPhrase) {
  return Security::Encrypt(record.ToJson(), passPhrase);
}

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
  // Any failure (no file, unreadable, too big, damaged envelope, wrong pass phrase,
  // not the record) leaves `data` as it was: a damaged file is no profile at all.
  if (std::optional<std::string> text = Files::ReadText(SavePath(), kMaxSaveFileBytes)) {
    if (std::optional<UserData> loaded = OpenSaveText(*text, PASSPHASE)) data = std::move(loaded);
  }
  const ShopManager* shop = ShopManager::Instance();
  const ringfall::BallSkin* first = shop && !shop->BallSkins().empty() ? &shop->BallSkins().front() : nullptr;
  if (RepairRecord(data, first)) modifed = true;
  UpdateBallSkin();
}

void Profile::SaveIfModified() {
  if (!modifed || !data) return;
  modifed = false;
  // Files::WriteText replaces the file atomically: a failed or interrupted write
  // leaves the previous save whole. Failures are not retried before the next change.
  try {
    Files::WriteText(SavePath(), SealSaveText(*data, PASSPHASE));
  } catch (const SecurityError&) {
  }
}

void Profile::Announce(EventType type) const {
  if (EventManager* bus = EventManager::Instance()) bus->Annouce(type);
}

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

const std::string& Profile::BallSkinName() const { return data ? data->ballSkin : kEmpty; }

void Profile::SetBallSkinName(std::string value) {
  if (!data) return;
  data->ballSkin = std::move(value);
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
