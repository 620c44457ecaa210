#pragma once
// `ringfall tower --png`: the whole generated tower drawn by the game's renderer
// offscreen. The rings stand in columns, top to bottom and left to right; every
// ring is shown twice, from the ball's side (the slice under the ball in the
// middle) and from behind, in the level's colours with the Obstacle slices dark.
// The patterns are marked and named in the margin left of each column, and the
// borders of the tower's thirds run through the margins in yellow.
#include <string>
#include <vector>

#include "content/TowerView.h"
#include "platform/backend/sdl/SdlBackend.h"

namespace ringfall::studio {

// Where the picture put things, in pixels from the top left.
struct TowerPictureLayout {
  int width = 0, height = 0;
  int rings = 0;
  float obstacleShare = 0;  // of all the tower's fragments
  float pixelsPerUnit = 0;
  struct RingPlace {
    int top = 0, bottom = 0;    // the ring's band, rows [top, bottom)
    int frontX = 0, backX = 0;  // the middle of its two views
    int halfWidth = 0;          // half the drawn width of a ring at its widest
  };
  std::vector<RingPlace> places;  // ring 0 is the top ring
};

// Draws the tower into `options.png`; fills `layout` and `picture` when given.
bool DrawTowerPicture(const TowerViewOptions& options, std::string& error, TowerPictureLayout* layout = nullptr,
                      platform::Picture* picture = nullptr);

}  // namespace ringfall::studio
