#pragma once
// The small state machine of one attempt of a level.

namespace ringfall {

class GameState {
 public:
  virtual ~GameState() = default;
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void Execute() {}
};

class GameStateManager {
 public:
  // Exit the current state, switch, then Enter the new one; the switch happens
  // before Enter, so an Enter may change state again and that change wins.
  void ChangeState(GameState* nextState) {
    if (nextState == state) return;
    if (state) state->Exit();
    state = nextState;
    if (nextState) nextState->Enter();
  }
  void Update() {
    if (state) state->Execute();
  }
  GameState* State() const { return state; }

 private:
  GameState* state = nullptr;
};

}  // namespace ringfall
