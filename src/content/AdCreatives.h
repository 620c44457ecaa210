#pragma once
// The local ad network's look: the full-screen layout of its ads (the template
// services::AdOverlay::TEMPLATE) and the animated card on it, a skin of the
// catalogue turning and bouncing on a small turning tower, with a title.
#include <memory>
#include <vector>

#include "content/SkinCatalogue.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdOverlay.h"

namespace ringfall::platform {
class Resources;
}

namespace ringfall::content {

// Animates the card from the overlay's played time, so it stands still with the ad.
class AdCard : public platform::MonoBehaviour {
  RF_COMPONENT(AdCard)
 public:
  static constexpr int kTurnFrames = 16;
  static constexpr int kBallPixels = 176;

  platform::Ref<services::AdOverlay> overlay;
  platform::Ref<platform::Image> ball;
  platform::Ref<platform::Image> shadow;
  platform::Ref<platform::Text> subtitle;
  std::vector<platform::Ref<platform::Image>> rings;
  std::vector<platform::Ref<platform::Image>> obstacles;
  std::shared_ptr<const std::vector<SkinEntry>> skins;

  void Start() override;
  void Update() override;
  void RemapReferences(const platform::Remapper& r) override;

  // Picture `frame` of kTurnFrames of one turn of a skin's ball, read from the
  // build's pictures (or painted) when first asked for. The pictures of the skin
  // last shown are kept; asking for another skin's lets them go.
  static std::shared_ptr<platform::Sprite> TurnFrame(const SkinEntry& entry, int frame);
  // Its file name among the build's pictures, and its painter.
  static std::string TurnFrameName(const SkinEntry& entry, int frame);
  static std::shared_ptr<platform::Texture2D> PaintTurnFrame(const SkinEntry& entry, int frame);

 private:
  const SkinEntry* skin = nullptr;
};

// Picture `frame` of `frameCount` of a ball wearing `look` turning once about its
// vertical axis: `pixels` square, lit from the top left, on a clear background.
std::shared_ptr<platform::Sprite> DrawBallFrame(const SkinLook& look, int frame, int frameCount, int pixels);

void RegisterAdCreatives(platform::Resources& resources, std::vector<SkinEntry> skins);

}  // namespace ringfall::content
