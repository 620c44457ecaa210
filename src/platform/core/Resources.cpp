/*
 * A path leads to a builder, and from the first load on to the one root it made, which later loads
 * share.
 */
#include "platform/core/Resources.h"

#include <algorithm>

namespace ringfall::platform {

void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
  // Registering a path again replaces its builder, but a template already built stays in use.
  builders_[path] = std::move(builder);
}

GameObject* Resources::LoadTemplate(const std::string& path) {
  auto it = templates_.find(path);
  if (it != templates_.end()) return it->second;
  auto b = builders_.find(path);
  if (b == builders_.end()) return nullptr;
  // Runs a copy, so a builder that registers its own path again does not replace the function
  // being executed.
  TemplateBuilder builder = b->second;
  GameObject* root = Engine::Current().BuildTemplate(builder);
  templates_[path] = root;
  return root;
}

std::vector<std::string> Resources::TemplatesIn(const std::string& folder) const {
  std::vector<std::string> out;
  // The slash keeps "ui" from matching "uikit/a"; an empty folder matches every path.
  std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (auto& [p, b] : builders_)
    if (p.rfind(prefix, 0) == 0) out.push_back(p);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace ringfall::platform
