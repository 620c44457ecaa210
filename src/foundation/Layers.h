#pragma once
// The engine's render layers that the game uses, and their bit masks for
// camera culling masks.
namespace ringfall {

class Layers {
 public:
  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int Ignore_Raycast = 2;
  static constexpr int Water = 4;
  static constexpr int UI = 5;
  static constexpr int Gameplay = 8;
  static constexpr int Background = 9;

  static constexpr int DefaultMask = 1 << Default;
  static constexpr int TransparentFXMask = 1 << TransparentFX;
  static constexpr int Ignore_RaycastMask = 1 << Ignore_Raycast;
  static constexpr int WaterMask = 1 << Water;
  static constexpr int UIMask = 1 << UI;
  static constexpr int GameplayMask = 1 << Gameplay;
  static constexpr int BackgroundMask = 1 << Background;
};

}  // namespace ringfall
