#pragma once
// What the game asks of its service platform (dependency check, remote
// configuration, primary analytics sink) and of the app-events sink. The local
// implementations in this folder stand behind these interfaces; a phone SDK's
// bindings can take their place. All calls come from the main thread, and every
// callback is called on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ringfall::services {

// Whether the service platform can run on this device, and if not, why.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class DependencyCheck {
 public:
  virtual ~DependencyCheck() = default;
  // Finishes later (possibly on another thread); `continuation` then runs on the main thread.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;
};

// A registered default: text, 64-bit integer, double or boolean.
using RemoteDefault = std::variant<std::string, int64_t, double, bool>;

enum class ValueSource { Static, Default, Remote };

// A key's value, read as the caller needs it. A fetched value that cannot be read
// as the asked type reads as the registered default; no default reads as the
// type's zero (empty text, 0, 0.0, false).
class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::optional<std::string> remote, std::optional<RemoteDefault> def)
      : remote_(std::move(remote)), default_(std::move(def)) {}
  std::string StringValue() const;
  int64_t LongValue() const;
  double DoubleValue() const;
  bool BooleanValue() const;
  ValueSource Source() const;

 private:
  std::optional<std::string> remote_;
  std::optional<RemoteDefault> default_;
};

enum class FetchStatus { Success, Failure, Cancelled };

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;
  virtual void SetDefaults(std::map<std::string, RemoteDefault> defaults) = 0;
  // Fetches with the default cache expiry; `done` runs on the main thread on a
  // later frame, whatever the outcome.
  virtual void FetchAsync(std::function<void(FetchStatus)> done) = 0;
  // Makes the last fetched values the ones read; true when that changed anything.
  virtual bool Activate() = 0;
  virtual ConfigValue GetValue(const std::string& key) const = 0;
};

using AnalyticsParameter = std::pair<std::string, std::string>;

class PrimaryAnalyticsSink {
 public:
  virtual ~PrimaryAnalyticsSink() = default;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
};

// The name of the sink's predefined sign-up-method user property.
inline constexpr const char* kSignUpMethodProperty = "sign_up_method";

class AppEventsSink {
 public:
  virtual ~AppEventsSink() = default;
  // Starts the sink; it reports itself initialised some time later.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                           const std::optional<std::map<std::string, std::string>>& parameters) = 0;
};

}  // namespace ringfall::services
