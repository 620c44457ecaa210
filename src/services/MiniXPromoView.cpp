/*
 * Drives a promotion popup whose item, video player and playback state all belong to
 * MiniXPromoManager; the view holds only references to its UI parts. Its object starts hidden, and
 * Play shows it once the manager has both a prepared video and a chosen item. Playing, Stop and
 * Click ask the manager again on each call, so they follow whatever item it currently holds.
 */
#include "services/MiniXPromoView.h"

#include "foundation/Config.h"
#include "platform/device/Device.h"
#include "platform/log/Debug.h"
#include "services/Analytics.h"
#include "services/MiniXPromoManager.h"

namespace Velmar {

using namespace ringfall;
using namespace ringfall::platform;

void MiniXPromoView::Awake() { gameObject()->SetActive(false); }

bool MiniXPromoView::Playing() const {
  MiniXPromoManager* m = MiniXPromoManager::Instance();
  if (!m || !gameObject()->activeSelf() || !m->ShowingOne) return false;
  auto* player = m->VideoPlayer();
  return player && player->isPlaying();
}

bool MiniXPromoView::Play() {
  MiniXPromoManager* m = MiniXPromoManager::Instance();
  if (!m || m->videoState != MiniXPromoManager::VideoState::Prepared || !m->ShowingOne) {
    gameObject()->SetActive(false);
    return false;
  }
  const MiniXPromoItem& item = *m->ShowingOne;
  // UI parts are optional here and below: an unset one is skipped, and Play still answers true.
  if (auto* t = title.Get()) t->SetText(item.title);
  if (auto* t = incentiveText.Get()) t->SetText(item.incentiveText);
  if (Config* config = Config::Instance(); config && popup.Get())
    popup->SetSizeDelta(
        {static_cast<float>(config->MiniXPromoWidth()), static_cast<float>(config->MiniXPromoHeight())});
  if (auto* img = rawImage.Get())
    if (auto* player = m->VideoPlayer()) img->SetTexture(player->texture());
  m->PlayVideo();
  if (Analytics* a = Analytics::Instance()) a->LogEvent("mini_cross_show", "id", item.id);
  gameObject()->SetActive(true);
  return true;
}

// Stops the video only; the object stays active.
void MiniXPromoView::Stop() {
  if (MiniXPromoManager* m = MiniXPromoManager::Instance()) m->StopVideo();
}

void MiniXPromoView::Click() {
  MiniXPromoManager* m = MiniXPromoManager::Instance();
  if (!m || !m->ShowingOne) return;
  // Only the addresses the device opens (http, https, market) ever leave the game.
  std::shared_ptr<MiniXPromoItem> item = m->ShowingOne;
  // The local shared_ptr keeps the item alive through this call and the logging, even if the
  // manager drops it meanwhile. A refused address logs no click.
  if (!Device::OpenURL(item->storeUrl)) {
    Debug::LogWarning("MiniXPromo: the store address of '" + item->id + "' was refused");
    return;
  }
  if (Analytics* a = Analytics::Instance()) a->LogEvent("mini_cross_clicked", "id", item->id);
}

void MiniXPromoView::RemapReferences(const Remapper& r) {
  r(popup);
  r(rawImage);
  r(title);
  r(incentiveText);
}

}  // namespace Velmar
