/*
 * Loads the skin catalogue, orders it once on waking, and answers lookups by linear search over
 * the sorted list. The lookups go through BallSkins, so a missing catalogue reads as an empty one.
 * Because the first match wins, `order` decides between skins that share a level.
 */
#include "player/ShopManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"
#include "player/Profile.h"

namespace ringfall {

using platform::Debug;
using platform::GameObject;
using platform::Resources;

namespace {
// BallSkins returns a reference, so the empty case needs an object that outlives the call.
const std::vector<BallSkin> kNoSkins;
}

void ShopManager::Awake() {
  if (!data) {
    GameObject* prototype = Resources::Load<GameObject>("ShopData");
    if (!prototype) {
      Debug::LogError("The skin catalogue \"ShopData\" is missing; the shop has no skins");
      return;
    }
    GameObject* copy = platform::Instantiate(prototype);
    copy->transform()->SetParent(transform(), false);
    data = copy->GetComponent<ShopData>();
    if (!data) {
      Debug::LogError("The skin catalogue \"ShopData\" has no ShopData component; the shop has no skins");
      return;
    }
  }
  std::vector<BallSkin>& skins = data->ballSkins;
  std::stable_sort(skins.begin(), skins.end(), [](const BallSkin& a, const BallSkin& b) { return a.order < b.order; });
}

const std::vector<BallSkin>& ShopManager::BallSkins() const {
  const ShopData* d = data.Get();
  return d ? d->ballSkins : kNoSkins;
}

const BallSkin* ShopManager::GetBallSkin(std::string_view id) const {
  const auto& skins = BallSkins();
  if (skins.empty()) return nullptr;
  for (const BallSkin& s : skins)
    if (s.id == id) return &s;
  return &skins.front();
}

bool ShopManager::HasBallSkin(std::string_view itemId) const { return GetBallSkin(itemId) != nullptr; }

const ShopItemData* ShopManager::GetItemByLevel(int level) const {
  // Zero marks skins with no level requirement; searching for it would return the first of those.
  if (level == 0) return nullptr;
  return FirstWithLevel(level);
}

const BallSkin* ShopManager::GetNewBall() const {
  Profile* profile = Profile::Instance();
  return profile ? FirstWithLevel(profile->Level()) : nullptr;
}

const BallSkin* ShopManager::GetNextBall() const {
  Profile* profile = Profile::Instance();
  // Widened before adding, so a level at the int maximum gives a value no skin can match instead
  // of overflowing.
  return profile ? FirstWithLevel(static_cast<long long>(profile->Level()) + 1) : nullptr;
}

const ShopItemData* ShopManager::GetNearItem(int level) const {
  // 64-bit bounds: a level near the int limit must not wrap the window round.
  const long long low = level, high = static_cast<long long>(level) + 3;
  // For level 4 this accepts 5, 6 and 7. The list runs by `order`, so a skin for 7 placed ahead of
  // one for 5 is returned. The zero test matters for a negative level, whose window can include 0.
  for (const BallSkin& s : BallSkins())
    if (s.levelToUnlock != 0 && low < s.levelToUnlock && s.levelToUnlock <= high) return &s;
  return nullptr;
}

const BallSkin* ShopManager::FirstWithLevel(long long levelToUnlock) const {
  for (const BallSkin& s : BallSkins())
    if (s.levelToUnlock == levelToUnlock) return &s;
  return nullptr;
}

}  // namespace ringfall
