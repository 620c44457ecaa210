#pragma once
// The game's haptic signals, felt only while the vibration switch is on: a light
// tick for every ring a smash breaks, a strong one on a death. They reach the
// device and nothing else: the game plays the same with the switch either way.
namespace ringfall {

class Haptics {
 public:
  static void RingBroken();
  static void Death();
};

}  // namespace ringfall
