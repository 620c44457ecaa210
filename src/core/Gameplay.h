#pragma once
// The controller of the gameplay scene: builds the level when the scene starts,
// runs one attempt through its states, turns the tower, reads the touch, keeps
// the score and the pitch of the ring-break sound, and carries out a win, a loss
// and a revive.
#include <functional>
#include <memory>
#include <string>

#include "core/Ball.h"
#include "core/CameraController.h"
#include "core/GameState.h"
#include "foundation/SceneID.h"
#include "levelgen/GradientBackground.h"
#include "levelgen/Level.h"
#include "levelgen/LevelSelection.h"
#include "platform/core/Engine.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/ui/Text.h"

namespace ringfall {

class Gameplay;

class InitState : public GameState {
 public:
  explicit InitState(Gameplay& g) : gameplay(g) {}
  void Enter() override;

 private:
  Gameplay& gameplay;
};
class PlayState : public GameState {
 public:
  explicit PlayState(Gameplay& g) : gameplay(g) {}
  void Enter() override;
  void Execute() override;

 private:
  Gameplay& gameplay;
};
class PauseState : public GameState {};
class WinState : public GameState {
 public:
  explicit WinState(Gameplay& g) : gameplay(g) {}
  void Enter() override;
  void Execute() override;

 private:
  Gameplay& gameplay;
};
class LoseState : public GameState {
 public:
  explicit LoseState(Gameplay& g) : gameplay(g) {}
  void Enter() override;

 private:
  Gameplay& gameplay;
};

class Gameplay : public platform::MonoBehaviour {
  RF_COMPONENT(Gameplay)
 public:
  Gameplay() = default;
  Gameplay(const Gameplay& o);

  // Authored references.
  platform::Ref<Ball> ball;
  platform::Ref<CameraController> cameraController;
  platform::Ref<GradientBackground> background;
  platform::Ref<platform::Text> levelText;
  platform::Ref<platform::Text> scoreText;
  // patternData, patternDataTestShort, patternDataTestLong and blankPattern.
  LevelSelection patterns;
  platform::Ref<platform::ParticleSystem> winEffect;

  // Pitch of the ring-break sound: +0.1 per broken ring, falling back to about 1.
  float pitch = 1.f;
  // A ring broke: its sound, "jump", plays 0.1 higher than the last one.
  void PlayRingBreak();

  static Gameplay* Instance() { return instance; }
  Ball* GetBall() const { return ball.Get(); }
  CameraController* GetCameraController() const { return cameraController.Get(); }
  Level* GetLevel() const { return level.Get(); }
  platform::GameObject* Garbage() const { return garbage.Get(); }
  bool Touched() const { return touched; }
  float Angle() const { return angle; }
  int Score() const { return score; }
  void SetScore(int value);
  // The coins this attempt's win added to the profile (0 before a win).
  int CoinsWon() const { return coinsWon; }

  void Play();
  void Pause();
  void Resume();
  void Win();
  void Lose();
  void Revive();
  void Init();
  void HideScore();
  void UpdatePlay();
  void UpdateWin();

  // Which state runs; for the runner, tools and tests.
  bool IsPlaying() const { return stateManager.State() == &playState; }
  bool IsPaused() const { return stateManager.State() == &pauseState; }
  bool IsWon() const { return stateManager.State() == &winState; }
  bool IsLost() const { return stateManager.State() == &loseState; }
  GameStateManager& StateManager() { return stateManager; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void RemapReferences(const platform::Remapper& r) override;

 private:
  friend class InitState;
  friend class PlayState;
  friend class WinState;
  friend class LoseState;
  void ABTestShowScore();
  void Spin();
  void ReadInput();
  void LevelEvent(int level, const char* what) const;
  void OpenScreen(SceneID screen) const;

  // Each copy of the controller gets its own states (the copy constructor leaves
  // them to these initialisers).
  GameStateManager stateManager;
  InitState initState{*this};
  PlayState playState{*this};
  PauseState pauseState;
  WinState winState{*this};
  LoseState loseState{*this};
  int score = 0;
  int coinsWon = 0;
  float angle = 0;
  bool touched = false;
  platform::Ref<Level> level;
  platform::Ref<platform::GameObject> garbage;

  static inline Gameplay* instance = nullptr;
};

}  // namespace ringfall
