// Reading the three tables from assets/, once per process; a table that cannot be
// read or is malformed is logged and left out.
#include "content/tower/TowerData.h"

#include "platform/io/AssetsFolder.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"

namespace ringfall::content {

using namespace platform;

namespace detail {

namespace {

// Logs the failure itself, which is why the callers below only clear their flag when no text comes
// back.
std::optional<std::string> ReadTable(const std::string& file) {
  auto path = AssetsFolder() / file;
  auto text = Files::ReadText(path);
  if (!text) Debug::LogError("Tower content: cannot read " + path.string());
  return text;
}

}  // namespace

// The tables are independent: one that fails leaves its own fields empty while the others are
// still filled. `ok` ends up true only if all three were read and accepted.
Parsed Parse() {
  Parsed p;
  bool ok = true;
  // One string serves all three parsers, because each clears it on entry.
  std::string error;
  auto report = [&] {
    Debug::LogError("Tower content: a table is malformed: " + error);
    ok = false;
  };
  if (auto text = ReadTable("shapes.json")) {
    if (auto groups = ParseShapeTable(*text, error))
      p.tables.shapeGroups = std::move(*groups);
    else
      report();
  } else {
    ok = false;
  }
  if (auto text = ReadTable("patterns.json")) {
    if (auto t = ParsePatternTable(*text, error)) {
      // The names go into the public tables and the layouts themselves into the map used by the
      // template builders.
      for (auto& [name, layout] : t->layouts) {
        p.layouts[name] = std::make_shared<CustomPatternLayer>(layout);
        p.tables.layouts.push_back(name);
      }
      for (PatternDefinition& d : t->patterns) {
        p.tables.patterns.push_back({d.name, d.kind});
        // The name and kind were copied on the line before, as this one moves the definition away.
        p.patterns.emplace(d.name, std::move(d));
      }
      p.tables.patternData = std::move(t->patternData);
      p.tables.patternDataTestShort = std::move(t->patternDataTestShort);
      p.tables.patternDataTestLong = std::move(t->patternDataTestLong);
      p.tables.blankPattern = std::move(t->blankPattern);
    } else {
      report();
    }
  } else {
    ok = false;
  }
  if (auto text = ReadTable("colors.json")) {
    if (auto t = ParseColorTable(*text, error)) {
      p.tables.listBackgroundColor = std::move(t->listBackgroundColor);
      p.tables.listStackColor = std::move(t->listStackColor);
    } else {
      report();
    }
  } else {
    ok = false;
  }
  p.tables.ok = ok;
  return p;
}

// The static local is filled on the first call and kept until the process ends. A failed read is
// kept as well, so a later call does not try again.
const Parsed& Data() {
  static const Parsed parsed = Parse();
  return parsed;
}

}  // namespace detail

const TowerTables& Tables() { return detail::Data().tables; }

}  // namespace ringfall::content
