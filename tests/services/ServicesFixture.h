#pragma once
// A headless run with the game's services on a fresh data folder, started by
// the game's start-up object without the boot scene, made fast: short check
// delay and time-outs. Reads back what the analytics sinks wrote.
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Config.h"
#include "foundation/EventManager.h"
#include "platform/io/Files.h"
#include "services/ServiceHost.h"
#include "shell/GameManager.h"
#include "support/BootedGame.h"
#include "support/LoopbackServer.h"

namespace ringfall::testing {

class ServicesTest : public BootedGameTest {
 protected:
  static services::ServiceOptions FastOptions() {
    services::ServiceOptions o = QuietOptions();
    o.fetchTimeout = 0.4f;
    return o;
  }

  // `options` installed and the start-up object made, which starts the services
  // (on a new run of the game first when `restart`).
  void StartServices(const services::ServiceOptions& options, bool restart = false) {
    if (restart) Restart();
    services::Configure(*engine, options);
    configsLoaded = 0;
    EventManager::Instance()->Subscribe(EventType::ConfigsLoaded,
                                        EventCallback(this, 1, [this](const std::any&) { ++configsLoaded; }));
    platform::CreateObject("GameManager")->AddComponent<GameManager>();
  }

  // Steps until ConfigsLoaded was delivered; false when it never came.
  bool WaitForConfigs() {
    return TickUntil(*engine, [this] { return configsLoaded > 0; });
  }

  std::vector<nlohmann::json> Lines(const std::string& sink) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(services::ServiceHost::AnalyticsFolder(*engine) / (sink + ".jsonl"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  std::string WriteDocument(const std::string& name, const std::string& text) const {
    auto path = dir.path() / name;
    platform::Files::WriteText(path, text);
    return path.string();
  }

  int configsLoaded = 0;
};

}  // namespace ringfall::testing
