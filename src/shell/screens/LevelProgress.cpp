#include "shell/screens/LevelProgress.h"

#include <algorithm>

#include "core/Gameplay.h"
#include "levelgen/Level.h"
#include "platform/scene/GameObject.h"
#include "player/Profile.h"
#include "shell/SceneManager.h"
#include "shell/screens/ThemeTint.h"

namespace ringfall {

using namespace platform;

namespace {
// The numbers sit on round plates: a longer number gets a smaller size, so that
// it stays inside its plate (a bold digit is about 0.7 of the size wide).
constexpr int kNumberSize = 44;
constexpr float kNumberRoom = 76.f;
void SetNumber(Text* t, int number) {
  if (!t) return;
  const std::string digits = std::to_string(number);
  const int fits = static_cast<int>(kNumberRoom / (0.7f * static_cast<float>(digits.size())));
  t->SetFontSize(std::min(kNumberSize, fits));
  t->SetText(digits);
}

bool Shown(SceneManager& screens, SceneID id) {
  SceneBase* s = screens.GetLoadedScene(id);
  return s && s->gameObject()->activeInHierarchy();
}
}  // namespace

int LevelProgress::Rings(const Gameplay& game) {
  const Ball* ball = game.GetBall();
  return game.GetLevel() && ball ? std::max(ball->TotalLayer(), 0) : 0;
}

int LevelProgress::RingsBroken(const Gameplay& game) {
  // Broken rings leave the tower's list; the ball counted them all at the level's start.
  const Level* level = game.GetLevel();
  const int rings = Rings(game);
  return level ? std::clamp(rings - static_cast<int>(level->Layers.size()), 0, rings) : 0;
}

float LevelProgress::Share(const Gameplay& game) {
  if (game.IsWon()) return 1.f;
  const int rings = Rings(game);
  return rings > 0 ? static_cast<float>(RingsBroken(game)) / static_cast<float>(rings) : 0.f;
}

void LevelProgress::StartLevel(int number) {
  SetNumber(levelText.Get(), number);
  SetNumber(nextText.Get(), Mathf::SaturatingAdd(number, 1));
  for (auto& ref : themed) {
    if (Image* img = ref.Get()) img->SetColor(ThemeTint::Pick(ThemeTint::Source::Tower, 1.f, 1.f, img->color()));
  }
}

void LevelProgress::LateUpdate() {
  GameObject* shown = bar.Get();
  if (!shown) return;
  Gameplay* game = Gameplay::Instance();
  Level* level = game ? game->GetLevel() : nullptr;
  SceneManager* screens = SceneManager::Instance();
  const bool covered = screens && (Shown(*screens, SceneID::Complete) || Shown(*screens, SceneID::Revive));
  const bool show = level && !covered;
  if (shown->activeSelf() != show) shown->SetActive(show);
  if (!show) return;
  if (level->Handle() != shownLevel) {
    // A new tower: its numbers (taken before a win moves the profile on) and its colours.
    shownLevel = level->Handle();
    const Profile* profile = Profile::Instance();
    StartLevel(profile ? profile->Level() : 1);
  }
  if (Image* f = fill.Get()) f->SetFillAmount(Share(*game));
}

void LevelProgress::RemapReferences(const Remapper& r) {
  r(bar);
  r(levelText);
  r(nextText);
  r(fill);
  r.All(themed);
}

}  // namespace ringfall
