#pragma once
// What the parts of the random-touch soak (studio/Monkey.h) share: the run's
// options and report, the one random source they all draw from, in the order
// the frames ask, and the game of the present launch.
#include <memory>
#include <random>
#include <string>

#include "platform/core/Engine.h"
#include "shell/SceneBase.h"
#include "studio/Monkey.h"

namespace ringfall::services {
class LocalAdNetwork;
}

namespace ringfall::studio::detail {

constexpr int kFps = 60;
// Where "back, then a tap in the middle" taps, and around where holds land.
const platform::Vector2 kMiddle{540.f, 960.f};

struct Soak {
  Soak(const MonkeyOptions& o, MonkeyReport& r) : options(o), report(r), rng(o.seed) {}

  const MonkeyOptions& options;
  MonkeyReport& report;
  std::mt19937 rng;
  std::unique_ptr<platform::Engine> engine;
  services::LocalAdNetwork* network = nullptr;  // the game's ad network; none between launches
  long frame = 0;

  // The service of that type if the game has made it (the soak makes none).
  template <class T>
  T* Find() const {
    return engine ? engine->FindObjectOfType<T>() : nullptr;
  }

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }

  // Stops the run at the first break, with what broke and the frame.
  void Break(const std::string& what);
  // One more of an ad's outcomes (or of a revive) in the report.
  void Count(const std::string& what) { ++report.adOutcomes[what]; }
};

// A component of a live object: not a template, not destroyed.
bool Live(const platform::Component* c);
// Whether `t` is `root`'s transform or one below it.
bool Under(const platform::Transform* t, const platform::GameObject* root);
// The screen a graphic belongs to, if any.
SceneBase* ScreenOf(const platform::Transform* t);
std::string ScreenName(const SceneBase* s);

}  // namespace ringfall::studio::detail
