#pragma once
// Remote configuration on this build: fetches the document (remote key -> value,
// see RemoteConfigDocument.h) from an http(s) address or a local file, and keeps
// the last values fetched from an address in the data folder. A fetch within the
// cache expiry of the last good one from the same address uses the kept values; a
// failed fetch from that address falls back to them, so a start without network
// still gets the last good values. Values read from a local file serve that run
// only and are never kept, and kept values from another address (or with no
// address) are never used. Only the copy of the game that holds the data
// folder's lock writes the cache.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/net/HttpRequest.h"
#include "services/ServiceInterfaces.h"
#include "services/ServiceOptions.h"

namespace ringfall::services {

struct RemoteConfigSettings {
  std::string source;  // http(s) address or file path; empty: none
  std::filesystem::path cacheFile;
  float timeout = 5.f;  // seconds, wall clock
  double cacheExpiry = kRemoteCacheExpiry;
};

class LocalRemoteConfig final : public RemoteConfigService {
 public:
  // Where the values of the last finished fetch came from.
  enum class Origin { None, Network, File, Cache };

  LocalRemoteConfig(platform::Engine& engine, RemoteConfigSettings settings);
  ~LocalRemoteConfig() override;

  void SetDefaults(std::map<std::string, RemoteDefault> defaults) override;
  void FetchAsync(std::function<void(FetchStatus)> done) override;
  bool Activate() override;
  ConfigValue GetValue(const std::string& key) const override;

  Origin LastOrigin() const { return origin_; }
  bool Fetching() const { return fetching_; }

 private:
  void FetchFromNetwork();
  void FetchFromFile();
  void Accept(std::map<std::string, std::string> values, Origin origin);
  void Fail(const std::string& why);
  void Finish(FetchStatus status);
  void EndOfFrame();
  bool LoadCache();
  void SaveCache();
  // Whether this copy may write the cache: it holds the data folder.
  bool KeepsCache();

  platform::Engine& engine_;
  RemoteConfigSettings settings_;
  std::map<std::string, RemoteDefault> defaults_;
  std::optional<std::map<std::string, std::string>> fetched_;
  std::map<std::string, std::string> active_;
  // The kept values, as read from the cache file.
  std::optional<std::map<std::string, std::string>> cached_;
  std::string cachedSource_;
  double cachedAt_ = 0;  // seconds since the epoch
  std::vector<std::function<void(FetchStatus)>> waiting_;
  std::shared_ptr<const platform::FolderClaim> claim_;  // taken at the first use of the cache
  std::optional<platform::HttpRequest> request_;
  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // callbacks check it is still there
  bool fetching_ = false;
  Origin origin_ = Origin::None;
  int hook_ = 0;
};

}  // namespace ringfall::services
