// What the game takes from the tables: the gameplay controller's pattern
// libraries and the colour themes.
#include "content/Tower.h"
#include "platform/log/Debug.h"

namespace ringfall::content {

using namespace platform;

// Looks the patterns up by resource path, so RegisterTower must have registered their templates
// first.
LevelSelection TowerPatterns() {
  const TowerTables& t = Tables();
  // Gives null, with a log entry, both for a missing template and for one without a Pattern
  // component.
  auto load = [](const std::string& name) -> Pattern* {
    GameObject* go = Resources::Load<GameObject>("Patterns/" + name);
    Pattern* p = go ? go->GetComponent<Pattern>() : nullptr;
    if (!p) Debug::LogError("Tower content: no pattern template \"Patterns/" + name + "\"");
    return p;
  };
  // Unresolved names are skipped, so the result can be shorter than the table's list; order and
  // repeats are kept.
  auto list = [&](const std::vector<std::string>& names) {
    std::vector<Ref<Pattern>> out;
    for (const std::string& n : names)
      if (Pattern* p = load(n)) out.emplace_back(p);
    return out;
  };
  LevelSelection s;
  s.patternData = list(t.patternData);
  s.patternDataTestShort = list(t.patternDataTestShort);
  s.patternDataTestLong = list(t.patternDataTestLong);
  // The name is empty when the pattern table was left out; the test avoids loading a path with no
  // name.
  if (!t.blankPattern.empty()) s.blankPattern = load(t.blankPattern);
  return s;
}

void ApplyColorThemes(ColorManager& manager) {
  manager.listBackgroundColor = Tables().listBackgroundColor;
  manager.listStackColor = Tables().listStackColor;
}

}  // namespace ringfall::content
