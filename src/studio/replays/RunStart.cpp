// The start values of a run: the profile and the tuning values, by name.
#include "studio/replays/RunStart.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Config.h"
#include "platform/device/Calendar.h"
#include "player/Profile.h"

namespace ringfall::studio::detail {

using namespace platform;

namespace {

std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// The tuning values of the run, by name: written into a replay and set again
// before it is played, so that the game runs on the values the recording had.
struct Tuning {
  const char* name;
  float Config::*f = nullptr;
  int Config::*i = nullptr;
  bool Config::*b = nullptr;
};
const Tuning kTuning[] = {
    {"JumpHeight", &Config::JumpHeight},
    {"JumpHeightLow", &Config::JumpHeightLow},
    {"Gravity", &Config::Gravity},
    {"LayerThickness", &Config::LayerThickness},
    {"LayerStep", &Config::LayerStep},
    {"SmashSpeed", &Config::SmashSpeed},
    {"RotationSpeed", &Config::RotationSpeed},
    {"BallRadius", &Config::BallRadius},
    {"SuperCombo", nullptr, &Config::SuperCombo},
    {"LightComboThreshold", &Config::LightComboThreshold},
    {"SuperComboDuration", &Config::SuperComboDuration},
    {"ComboDimSpeed", &Config::ComboDimSpeed},
    {"MinLayers", nullptr, &Config::MinLayers},
    {"MaxLayers", nullptr, &Config::MaxLayers},
    {"DefaultMusic", nullptr, nullptr, &Config::DefaultMusic},
    {"ShowScore", nullptr, nullptr, &Config::ShowScore},
    {"NewLevelDesign", nullptr, nullptr, &Config::NewLevelDesign},
};

}  // namespace

// What the run starts from, in the same order for recording and playing (the
// profile is made here, on both sides, before the boot scene).
std::vector<std::pair<std::string, std::string>> StartValues() {
  std::vector<std::pair<std::string, std::string>> v;
  if (Profile* p = Profile::Instance()) {
    v.emplace_back("profile.level", std::to_string(p->Level()));
    v.emplace_back("profile.score", std::to_string(p->Score()));
    v.emplace_back("profile.skin", p->BallSkinName());
  }
  if (Config* c = Config::Instance()) {
    for (const Tuning& t : kTuning) {
      std::string value = t.f ? FloatText(c->*t.f) : t.i ? std::to_string(c->*t.i) : (c->*t.b ? "true" : "false");
      v.emplace_back(std::string("config.") + t.name, value);
    }
    // Service values are only read back: the remote step sets them.
    v.emplace_back("config.SafeInCombo", c->SafeInCombo() ? "true" : "false");
    v.emplace_back("config.GamesForRating", std::to_string(c->GamesForRating()));
  }
  // The day on the device's calendar: what the daily gift offers depends on it.
  v.emplace_back("device.today", std::to_string(Calendar::Today()));
  return v;
}

RecordedDay::RecordedDay(const ReplayStart& start) {
  const std::string* day = start.Value("device.today");
  if (!day) return;
  const int today = std::atoi(day->c_str());
  before_ = Calendar::SetToday([today] { return today; });
  set_ = true;
}

RecordedDay::~RecordedDay() {
  if (set_) Calendar::SetToday(std::move(before_));
}

void ApplyTuning(const ReplayStart& start) {
  Config* c = Config::Instance();
  if (!c) return;
  for (const Tuning& t : kTuning) {
    const std::string* v = start.Value(std::string("config.") + t.name);
    if (!v) continue;
    if (t.f)
      c->*t.f = std::strtof(v->c_str(), nullptr);
    else if (t.i)
      c->*t.i = std::atoi(v->c_str());
    else
      c->*t.b = *v == "true";
  }
}

}  // namespace ringfall::studio::detail
