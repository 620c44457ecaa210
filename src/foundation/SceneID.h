#pragma once
// The game's screens: each is an engine scene of the same name whose content
// hangs under one screen component.
#include <array>
#include <string>

namespace Velmar {

enum class SceneID {
  GameManager = 0,  // the boot scene; never opened through the scene manager
  Gameplay = 1,
  Home = 2,
  Shop = 3,
  Rate = 4,
  Revive = 5,
  Exit = 6,
  Complete = 7,
  ShowItemPopup = 8,
  END = 9,  // no particular screen; also the number of names
};

// How an opened scene joins the visible ones.
enum class SceneOpenType { Single = 0, Additive = 1 };

struct SceneNames {
  static inline const std::array<std::string, 9> ScenesNameArray = {
      "GameManager", "Gameplay", "Home", "Shop", "Rate", "Revive", "Exit", "Complete", "ShowItemPopup"};
  static inline const std::string INVALID_SCENE = "InvalidScene";

  // The engine scene's name of a screen; "InvalidScene" for GameManager and END.
  static const std::string& GetSceneName(SceneID scene) {
    int i = static_cast<int>(scene);
    return i >= 1 && i < static_cast<int>(ScenesNameArray.size()) ? ScenesNameArray[i] : INVALID_SCENE;
  }
  // The screen of an engine scene's name; END when no screen has that name.
  static SceneID GetSceneID(const std::string& name) {
    for (size_t i = 0; i < ScenesNameArray.size(); ++i)
      if (ScenesNameArray[i] == name) return static_cast<SceneID>(i);
    return SceneID::END;
  }
};

struct ExtentionHelpers {
  static const std::string& GetName(SceneID scene) { return SceneNames::GetSceneName(scene); }
};

}  // namespace Velmar

namespace ringfall {
using Velmar::SceneID;
using Velmar::SceneNames;
using Velmar::SceneOpenType;
}  // namespace ringfall
