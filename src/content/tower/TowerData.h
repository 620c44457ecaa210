#pragma once
// The designer tables as read once per process, for the template builders.
#include <map>
#include <memory>
#include <string>

#include "content/Tower.h"
#include "levelgen/Pattern.h"

namespace ringfall::content::detail {

// Everything the tables say, for the template builders.
struct Parsed {
  TowerTables tables;
  std::map<std::string, PatternDefinition> patterns;
  std::map<std::string, std::shared_ptr<const CustomPatternLayer>> layouts;
};

// The tables, read from assets/ on first use.
const Parsed& Data();

}  // namespace ringfall::content::detail
