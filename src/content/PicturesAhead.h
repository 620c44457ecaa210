#pragma once
// Reads the screens' larger pictures before a screen first asks for them, one a
// frame, so the frame that first opens a screen (the level-complete screen's
// shine, 512 pixels square, and its icons) does not also read or paint them.
// Read from the build's files, they wait until the home screen shows (a read is
// cheap, and the splash then ends no later); painted (no files, as in the
// browser), they start behind the splash, where a slow frame shows nothing.
#include "platform/scene/GameObject.h"

namespace ringfall::content {

class PicturesAhead : public platform::MonoBehaviour {
  RF_COMPONENT(PicturesAhead)
 public:
  void Update() override;
  // Every picture is ready (the component then switches itself off).
  bool Done() const;

 private:
  int next_ = 0;
};

}  // namespace ringfall::content
