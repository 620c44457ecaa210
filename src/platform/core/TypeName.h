#pragma once
#include <string>
#include <string_view>

namespace ringfall::platform {

// The namespace-qualified name of T as written in the source ("ringfall::Profile").
template <class T>
std::string QualifiedTypeName() {
  std::string_view f = __PRETTY_FUNCTION__;
  // "... [with T = ringfall::Profile; ...]"
  auto start = f.find("T = ");
  if (start == std::string_view::npos) return "?";
  start += 4;
  auto end = f.find_first_of(";]", start);
  return std::string(f.substr(start, end - start));
}

}  // namespace ringfall::platform
