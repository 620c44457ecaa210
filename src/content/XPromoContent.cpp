/*
 * Makes the promotion's catalogue and clips available as resources, and builds the view that shows
 * them along with the notification object and its busy overlay. Registration reads the catalogue,
 * stores its text and gives each embedded item a factory under a prefixed name; a clip's folder is
 * searched when that factory runs. The builders create the objects first and then store the parts
 * in the component's fields, so the view and the indicator hold direct references to what they
 * drive. Resource names come from the promotion manager's constants, so both sides have to use the
 * same ones.
 */
#include "content/XPromoContent.h"

#include "content/Icons.h"
#include "content/UiKit.h"
#include "platform/core/Resources.h"
#include "platform/io/AssetsFolder.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/scene/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "services/MiniXPromoManager.h"
#include "services/pushnotification.h"
#include "shell/ActivityIndicator.h"

namespace ringfall::content {

namespace fs = std::filesystem;
using namespace platform;
using namespace ui;

// The copy beside the executable comes first and so wins over the generated one. With no
// executable folder the list holds just the generated path.
std::vector<fs::path> XPromoClipFolders() {
  const fs::path sub = fs::path("XPromo") / "Mini";
  std::vector<fs::path> folders;
  // Normalising works on the text alone: an executable in /game/bin gives
  // /game/assets/XPromo/Mini. It lets the comparison below recognise one folder written in two
  // ways and list it once.
  if (fs::path exe = ExecutableFolder(); !exe.empty())
    folders.push_back((exe / ".." / "assets" / sub).lexically_normal());
  const fs::path generated = (fs::path(RINGFALL_GENERATED_ASSETS) / sub).lexically_normal();
  if (folders.empty() || folders.front() != generated) folders.push_back(generated);
  return folders;
}

void RegisterXPromoContent(Engine& engine) {
  Resources& res = engine.resources();
  const std::string catalogue = Velmar::MiniXPromoManager::MINI_XPROMO_EMBEDED_CONFIG_FILE;
  // An unreadable catalogue ends the registration, and neither the clips nor the video player
  // template are registered.
  std::optional<std::string> text = Files::ReadText(AssetsFolder() / (catalogue + ".json"), Velmar::kMaxCatalogueBytes);
  if (!text) {
    Debug::LogError("Cross-promotion content: cannot read " + (AssetsFolder() / (catalogue + ".json")).string());
    return;
  }
  // The raw text is registered before it is parsed; if parsing fails, just the clip factories are
  // left out.
  res.Add<TextAsset>(catalogue, std::make_shared<TextAsset>(TextAsset{catalogue, *text}));
  // Every embedded item's clip, found in the build's generated assets.
  if (std::optional<Velmar::MiniXPromoList> list = Velmar::ReadMiniXPromoList(*text)) {
    for (const auto& item : list->items) {
      // An item with a url has no embedded clip. The file name is joined to a folder path below,
      // so it must be a bare name.
      if (!item->url.empty() || !Velmar::IsBareFileName(item->file)) continue;
      const std::string name = item->file;
      // The name is captured by value because the factory outlives the parsed list.
      res.AddFactory<VideoClip>(Velmar::MiniXPromoManager::EMBEDDED_PREFIX + name,
                                [name]() -> std::shared_ptr<VideoClip> {
                                  for (const fs::path& folder : XPromoClipFolders())
                                    if (Files::Exists(folder / name)) return std::make_shared<VideoClip>(folder / name);
                                  Debug::LogError("Cross-promotion content: the clip " + name + " was not built");
                                  return nullptr;
                                });
    }
  }
  res.RegisterTemplate(Velmar::MiniXPromoManager::VIDEO_PLAYER_RESOURCE, [] {
    GameObject* o = CreateObject("MiniXPromoVideoPlayer");
    o->AddComponent<VideoPlayer>()->isLooping = true;
    return o;
  });
}

Velmar::MiniXPromoView* BuildMiniXPromoView(Transform* screen) {
  GameObject* root = MakeUI("MiniXPromoView", screen);
  Place(root, kCentre, {0, -100}, {584, 660});
  auto* view = root->AddComponent<Velmar::MiniXPromoView>();
  // The popup: a dark card sized from the tuning values, the whole of it a button.
  Image* card =
      Card(root->transform(), "Popup", {584, 660}, {kObstacleDark.r, kObstacleDark.g, kObstacleDark.b, 0.92f});
  auto* popup = card->gameObject()->GetComponent<RectTransform>();
  view->popup = popup;
  auto* button = card->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(card);
  button->SetPressedScale(0.97f);
  // The click goes through a weak-style reference, so it does nothing once the view is gone.
  OnClick(button, view, &Velmar::MiniXPromoView::Click);

  view->title = Label(card->transform(), "Title", "", 52, kTop, {0, -56}, {540, 80});
  GameObject* video = MakeUI("Video", card->transform());
  video->GetComponent<RectTransform>()->Place(kCentre, {0.5f, 0.5f}, {0, 10}, {352, 396});
  auto* raw = video->AddComponent<RawImage>();
  // Touches have to reach the card behind, because its button covers the whole popup.
  raw->SetRaycastTarget(false);
  view->rawImage = raw;
  Text* incentive = Label(card->transform(), "IncentiveText", "", 38, kBottom, {0, 86}, {540, 100}, false);
  view->incentiveText = incentive;
  Image* badge =
      Picture(card->transform(), "Badge", Icons::Get(Icons::Kind::Video), kGold, kTopRight, {-44, -44}, {64, 64});
  badge->SetRaycastTarget(false);
  return view;
}

void BuildDeepLink(Transform* bootRoot) {
  // Its own root: it survives every scene change.
  GameObject* link = CreateObject("pushnotification");
  link->AddComponent<Velmar::pushnotification>();

  GameObject* overlay = MakeCanvas("ActivityIndicator", bootRoot);
  overlay->GetComponent<Canvas>()->SetSortingOrder(100);
  auto* indicator = overlay->AddComponent<Velmar::ActivityIndicator>();
  Image* spinner =
      Picture(overlay->transform(), "Spinner", Sprites::Ring(192, 22), {1, 1, 1, 0.9f}, kCentre, {0, 0}, {240, 240});
  spinner->SetType(ImageType::Filled);
  spinner->SetFillMethod(FillMethod::Radial360);
  // 0.7 of the circle draws 252 degrees and leaves a gap of 108; a full ring would look the same
  // at every angle.
  spinner->SetFillAmount(0.7f);
  spinner->SetRaycastTarget(false);
  indicator->spinner = spinner->gameObject();
  // Just the spinner is switched off; the overlay and its indicator component stay active.
  spinner->gameObject()->SetActive(false);
}

}  // namespace ringfall::content
