/*
 * Runs each content module's own register function on the engine it is given, then loads the skin
 * table to pass to the ad creatives.
 */
#include "content/GameContent.h"

#include <optional>
#include <vector>

#include "content/AdCreatives.h"
#include "content/GameplaySceneBuilder.h"
#include "content/ShellScenes.h"
#include "content/ShopScenes.h"
#include "content/SkinCatalogue.h"
#include "content/SoundAssets.h"
#include "content/Tower.h"
#include "content/XPromoContent.h"

namespace ringfall::content {

void RegisterGameContent(platform::Engine& engine) {
  RegisterTower(engine.resources());
  RegisterSkins(engine.resources());
  RegisterSounds(engine.resources());
  RegisterXPromoContent(engine);
  RegisterGameplayScene(engine);
  RegisterShellScenes(engine);
  RegisterShopScenes(engine);
  std::optional<std::vector<SkinEntry>> skins = LoadSkinTable();
  // A table that failed to load becomes an empty list, so the creatives are still registered, just
  // with no skins.
  RegisterAdCreatives(engine.resources(), skins ? std::move(*skins) : std::vector<SkinEntry>{});
}

}  // namespace ringfall::content
