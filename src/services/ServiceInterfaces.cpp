/*
 * Reads configuration values kept as text in the type the caller asks for. Each typed getter of
 * ConfigValue first parses the remote text strictly, then falls back to the registered default,
 * which DefaultAs converts, and finally to the type's zero. The parsers answer nothing rather than
 * a partial result, and that is what triggers the fallback.
 */
#include "services/ServiceInterfaces.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace ringfall::services {

// Reading values.

namespace {

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  size_t b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::optional<int64_t> ParseLong(const std::string& text) {
  std::string s = Trim(text);
  if (s.empty()) return std::nullopt;
  // JSON integers beyond 64 bits arrive as doubles; those and fractions do not read.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // The whole text must be consumed: "42" reads as 42, while "1.0" stops at the dot and gives
  // nothing.
  if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
  return static_cast<int64_t>(v);
}

std::optional<double> ParseDouble(const std::string& text) {
  std::string s = Trim(text);
  if (s.empty()) return std::nullopt;
  std::istringstream in(s);
  // The classic locale keeps the dot as decimal separator whatever the global locale is.
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  // Without the end-of-input test "1.5x" would read as 1.5.
  if (in.fail() || !in.eof() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<bool> ParseBool(const std::string& text) {
  std::string s = Trim(text);
  // The unsigned char cast matters: std::tolower is undefined for negative values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
  if (s == "false" || s == "0" || s == "no" || s == "off") return false;
  return std::nullopt;
}

// Converts by the pair of asked type T and stored type V, chosen at compile time.
template <class T>
T DefaultAs(const std::optional<RemoteDefault>& def) {
  if (!def) return T{};
  return std::visit(
      [](const auto& v) -> T {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if constexpr (std::is_same_v<V, std::string>) {
            return v;
          } else if constexpr (std::is_same_v<V, bool>) {
            return v ? "true" : "false";
          } else {
            return nlohmann::json(v).dump();
          }
        } else if constexpr (std::is_same_v<V, std::string>) {
          // A text default is not parsed: "5" asked for as a number gives 0, and "true" asked for
          // as a boolean gives false.
          return T{};
        } else {
          // A double asked for as an integer loses its fraction, 2.9 giving 2; a nonzero number
          // asked for as a boolean is true.
          return static_cast<T>(v);
        }
      },
      *def);
}

}  // namespace

// Remote text comes back as it is, without the trimming the other getters apply.
std::string ConfigValue::StringValue() const { return remote_ ? *remote_ : DefaultAs<std::string>(default_); }

int64_t ConfigValue::LongValue() const {
  if (remote_)
    if (auto v = ParseLong(*remote_)) return *v;
  return DefaultAs<int64_t>(default_);
}

double ConfigValue::DoubleValue() const {
  if (remote_)
    if (auto v = ParseDouble(*remote_)) return *v;
  return DefaultAs<double>(default_);
}

bool ConfigValue::BooleanValue() const {
  if (remote_)
    if (auto v = ParseBool(*remote_)) return *v;
  return DefaultAs<bool>(default_);
}

// Tells where a value is present, not whether it could be read: remote text "abc" answers Remote
// even though LongValue then returns the default.
ValueSource ConfigValue::Source() const {
  if (remote_) return ValueSource::Remote;
  return default_ ? ValueSource::Default : ValueSource::Static;
}

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
      return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "Unknown";
}

}  // namespace ringfall::services
