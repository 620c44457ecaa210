/*
 * Picks and places pattern templates until each third of a new tower is full. RandomLevel gives
 * the tower its shape first, since patterns read it while building, then draws suitable templates
 * for one section after another and subtracts the rings each copy reports. Copies are added in the
 * order they are drawn, which later becomes their order from the top down. The caller still has to
 * run Level::Init on the result.
 */
#include "levelgen/LevelSelection.h"

#include <algorithm>

#include "foundation/Config.h"
#include "levelgen/VelmarUtils.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/log/Debug.h"

namespace ringfall {

using namespace platform;

namespace {
// Null entries are dropped before the draw, and a template listed twice is kept twice, which
// raises its chance.
Pattern* Choose(const std::vector<Ref<Pattern>>& source, int section, int availableSlot, int level) {
  std::vector<Pattern*> kept;
  for (const Ref<Pattern>& ref : source)
    if (Pattern* p = ref.Get(); p && LevelSelection::Suits(*p, section, availableSlot, level)) kept.push_back(p);
  if (kept.empty()) return nullptr;
  return VelmarUtils::GetRandomElement(kept);
}

// A copy of `tmpl` under the level, built with at most `maxNumberLayer` rings.
Pattern* Place(const Pattern& tmpl, Level& level, bool filler, int slots) {
  Pattern* copy = Instantiate(&tmpl);
  copy->transform()->SetParent(level.transform(), true);
  // The filler ignores its own maxLength, so the space left is the only bound passed on for it.
  copy->CreatePattern(&level, filler ? slots : std::min(slots, copy->maxLength));
  return copy;
}
}  // namespace

// The minLength test also protects the room count in RandomLevel: a pattern draws at least
// minLength rings and otherwise fewer than the room, so a suitable template never takes more than
// is left.
bool LevelSelection::Suits(const Pattern& p, int section, int availableSlot, int level) {
  const auto& s = p.availableSection;
  return std::find(s.begin(), s.end(), section) != s.end() && level >= p.unlockLevel && availableSlot >= p.minLength;
}

int LevelSelection::TotalLayers(int level) {
  const Config* cfg = Config::Instance();
  // In 64 bits: a level near the int limit must not wrap the length round.
  const long long length = static_cast<long long>(cfg->MinLayers) + 5LL * level - 5;
  return length < cfg->MinLayers ? cfg->MinLayers : length > cfg->MaxLayers ? cfg->MaxLayers : static_cast<int>(length);
}

Pattern* LevelSelection::RandomPattern(int section, int availableSlot, int level) const {
  return Choose(patternData, section, availableSlot, level);
}

Pattern* LevelSelection::RandomTestPattern(bool longPattern, int section, int availableSlot, int level) const {
  return Choose(longPattern ? patternDataTestLong : patternDataTestShort, section, availableSlot, level);
}

Level* LevelSelection::RandomLevel(int level, const Shape& shape) const {
  const Config* cfg = Config::Instance();
  const int total = TotalLayers(level);
  GameObject* tmpl = Resources::Load<GameObject>("Layers/LevelPrefab");
  if (!tmpl || !tmpl->GetComponent<Level>()) {
    Debug::LogError("LevelSelection: no level template \"Layers/LevelPrefab\"");
    return nullptr;
  }
  Level* tower = Instantiate(tmpl)->GetComponent<Level>();
  tower->shape = shape;

  bool longNext = true;
  for (int section = 0; section < 3; ++section) {
    // Integer division drops the remainder: a total of 50 gives 16 slots per section. If a
    // template with lengths 8 to 15 then draws 9 rings, 7 slots remain, it no longer suits, and
    // without another candidate the filler gets the 7.
    int slots = total / 3;
    // Every authored template builds at least one ring, so the loop ends once the
    // room is too small for any of them; the guard only stops broken data.
    for (int picks = 0; picks <= total; ++picks) {
      Pattern* candidate = nullptr;
      if (cfg->NewLevelDesign) {
        // Long and short turns alternate, also across sections, but one short turn in five becomes
        // long. If the chosen list has nothing suitable, the section ends without trying the other
        // list.
        const bool lng = longNext || Random::Range(0, 5) == 0;
        candidate = RandomTestPattern(lng, section, slots, level);
        longNext = !longNext;
      } else {
        candidate = RandomPattern(section, slots, level);
      }
      if (!candidate) break;
      Pattern* copy = Place(*candidate, *tower, false, slots);
      slots -= copy->numberLayer();
      if (picks == total) Debug::LogError("LevelSelection: a pattern template builds no rings (minLength below 1)");
    }
    if (slots >= 1) {
      if (Pattern* blank = blankPattern.Get())
        Place(*blank, *tower, true, slots);
      else
        Debug::LogError("LevelSelection: no blank filler pattern");
    }
  }
  return tower;
}

}  // namespace ringfall
