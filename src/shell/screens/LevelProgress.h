#pragma once
// The HUD's level progress bar, under the level title: the level's number at
// the left, the next one at the right, and between them a bar filling with the
// share of the tower's rings broken, in the level's theme colours. It is full
// once the level is won, and it steps aside while the level-complete or the
// revive screen lies over the game.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ringfall {

class Gameplay;

class LevelProgress : public platform::MonoBehaviour {
  RF_COMPONENT(LevelProgress)
 public:
  platform::Ref<platform::GameObject> bar;  // everything the bar shows
  platform::Ref<platform::Text> levelText;
  platform::Ref<platform::Text> nextText;
  platform::Ref<platform::Image> fill;  // a horizontally filled image
  // Graphics coloured with the level's tower colour when a level starts.
  std::vector<platform::Ref<platform::Image>> themed;

  // The rings of the attempt's tower at its start, and those broken since (all
  // of them at a win).
  static int Rings(const Gameplay& game);
  static int RingsBroken(const Gameplay& game);
  // The share of the attempt's tower broken, in [0, 1]; 1 once won.
  static float Share(const Gameplay& game);

  void LateUpdate() override;
  void RemapReferences(const platform::Remapper& r) override;

 private:
  void StartLevel(int number);
  platform::ObjectHandle shownLevel;
};

}  // namespace ringfall
