/*
 * Runs one load job per frame from a fixed list, with next_ as the place in it, and switches
 * itself off once next_ reaches the list's length.
 */
#include "content/PicturesAhead.h"

#include "content/Icons.h"
#include "content/Pictures.h"
#include "shell/SceneManager.h"

namespace ringfall::content {

namespace {
// The shine first: the largest, and wanted by the first level won.
const std::vector<std::function<void()>>& Jobs() {
  static const std::vector<std::function<void()>> jobs = [] {
    std::vector<std::function<void()>> out{[] { Icons::Shine(); }};
    for (Icons::Kind kind : Icons::AllKinds()) out.emplace_back([kind] { Icons::Get(kind); });
    return out;
  }();
  return jobs;
}

bool PicturesOnDisk() {
  // Asked once and kept: the shine's file answers for the icons too.
  static const bool onDisk = PictureOnDisk(Icons::kShineName);
  return onDisk;
}
}  // namespace

bool PicturesAhead::Done() const { return next_ >= static_cast<int>(Jobs().size()); }

void PicturesAhead::Update() {
  if (Done()) {
    SetEnabled(false);
    return;
  }
  SceneManager* screens = SceneManager::Instance();
  // With files on disk, a missing manager also means wait.
  if (PicturesOnDisk() && (!screens || screens->SplashShown())) return;
  Jobs()[static_cast<size_t>(next_++)]();
}

}  // namespace ringfall::content
