#pragma once
// The numbers the screens show that the game also keeps, against the kept
// values: the level (in the game's title, on the progress bar and on the
// level-complete screen, the level just won), the run's rings broken (the score),
// the rings the tower lost, the best run, the coins (on level complete, less
// those on their way into the counter, the win's or its video's; in the shop),
// and how far off a skin is (the level whose win unlocks it, the levels left to
// win on the badge and its popup). Only what is shown is read.
#include <string>

namespace ringfall::studio::detail {

// Every shown number that disagrees with the game, described and joined by "; "
// ("the screen Complete's rings broken shows '0' where the game keeps 57 (the
// rings the tower has lost)"); empty when every one agrees.
std::string WrongShownNumber();

}  // namespace ringfall::studio::detail
